#include "cli/reporter.h"

#include <new>
#include <string>

#include "cli/quoting.h"

namespace veskor::cli {
namespace {

// Back to the start of the line, and the line erased.
constexpr std::string_view kEraseLine = "\r\x1b[K";

}  // namespace

std::size_t FormatLineWithoutMemory(std::span<char> line, std::string_view name,
                                    std::string_view text) noexcept {
  if (line.empty()) {
    return 0;
  }
  // The last place is kept for the line break.
  const std::size_t room = line.size() - 1;
  std::size_t n = 0;
  const auto put = [&](std::string_view part, bool printableOnly) {
    for (const char c : part) {
      if (n == room) {
        return;
      }
      const bool printable = c >= 0x20 && c < 0x7F;
      line[n++] = printableOnly && !printable ? '?' : c;
    }
  };
  put(kProgramName, false);
  put(": ", false);
  put(name, true);
  put(": ", false);
  put(text, true);
  line[n++] = '\n';
  return n;
}

void Reporter::FileMessage(std::string_view name, std::string_view text) {
  try {
    std::string line = QuotedName(name);
    line += ": ";
    line += text;
    Message(line);
  } catch (const std::bad_alloc&) {
    FileMessageWithoutMemory(name, text);
  }
}

void Reporter::FileMessageWithoutMemory(std::string_view name, std::string_view text) noexcept {
  char line[1024];
  const std::size_t n = FormatLineWithoutMemory(line, name, text);
  try {
    const std::lock_guard lock(mutex_);
    WriteLocked({line, n});
  } catch (...) {
    // The error stream itself failed: there is nowhere left to say it.
  }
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
