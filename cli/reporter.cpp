#include "cli/reporter.h"

#include <string>

#include "cli/quoting.h"

namespace veskor::cli {
namespace {

// Back to the start of the line, and the line erased.
constexpr std::string_view kEraseLine = "\r\x1b[K";

}  // namespace

void Reporter::FileMessage(std::string_view name, std::string_view text) {
  std::string line = QuotedName(name);
  line += ": ";
  line += text;
  Message(line);
}

void Reporter::Warning(std::string_view name, std::string_view text) {
  if (!quiet_) {
    FileMessage(name, std::string("warning: ") + std::string(text));
  }
}

void Reporter::Message(std::string_view text) {
  std::string line;
  line += kProgramName;
  line += ": ";
  line += text;
  line += '\n';
  // One write per line under the lock, so that lines of parallel conversions never interleave.
  const std::lock_guard lock(mutex_);
  if (!progress_.empty()) {
    line = std::string(kEraseLine) + line + progress_;
  }
  WriteLocked(line);
}

void Reporter::ShowProgress(std::string_view text) {
  if (quiet_) {
    return;
  }
  const std::lock_guard lock(mutex_);
  progress_ = text;
  WriteLocked(std::string(kEraseLine) + progress_);
}

void Reporter::ClearProgress() {
  const std::lock_guard lock(mutex_);
  if (!progress_.empty()) {
    progress_.clear();
    WriteLocked(kEraseLine);
  }
}

void Reporter::WriteLocked(std::string_view bytes) {
  err_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  err_.flush();
}

}  // namespace veskor::cli
