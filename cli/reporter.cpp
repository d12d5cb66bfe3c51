#include "cli/reporter.h"

#include <string>

namespace veskor::cli {

void Reporter::FileMessage(std::string_view name, std::string_view text) {
  std::string line(name);
  line += ": ";
  line += text;
  Message(line);
}

void Reporter::Message(std::string_view text) {
  std::string line(kProgramName);
  line += ": ";
  line += text;
  line += '\n';
  // One write per line under the lock, so that lines of parallel conversions never interleave.
  const std::lock_guard lock(mutex_);
  err_.write(line.data(), static_cast<std::streamsize>(line.size()));
  err_.flush();
}

}  // namespace veskor::cli
