// One-line messages of veskor-convert on its error stream, safe to call from several workers.
#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

namespace veskor::cli {

inline constexpr const char* kProgramName = "veskor-convert";

class Reporter {
 public:
  explicit Reporter(std::ostream& err) : err_(err) {}

  // Writes "veskor-convert: <name>: <text>" as one whole line.
  void FileMessage(std::string_view name, std::string_view text);
  // Writes "veskor-convert: <text>" as one whole line.
  void Message(std::string_view text);

 private:
  std::ostream& err_;
  std::mutex mutex_;
};

}  // namespace veskor::cli
