// One-line messages of veskor-convert on its error stream, safe to call from several workers,
// and the progress line that a terminal shows between them.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace veskor::cli {

inline constexpr const char* kProgramName = "veskor-convert";

class Reporter {
 public:
  // quiet drops warnings and progress; errors always show.
  explicit Reporter(std::ostream& err, bool quiet = false) : err_(err), quiet_(quiet) {}

  // Writes "veskor-convert: <name>: <text>" as one whole line, the name quoted where it holds
  // bytes that are not printable.
  void FileMessage(std::string_view name, std::string_view text);
  // Writes "veskor-convert: <text>" as one whole line.
  void Message(std::string_view text);
  // FileMessage with "warning: " before the text, unless quiet.
  void Warning(std::string_view name, std::string_view text);

  bool Quiet() const { return quiet_; }
  // Shows text on the progress line (a terminal's line rewritten in place), replacing what it
  // showed; the messages above keep their lines.
  void ShowProgress(std::string_view text);
  // Clears the progress line, if shown.
  void ClearProgress();

 private:
  void WriteLocked(std::string_view bytes);

  std::ostream& err_;
  bool quiet_;
  std::mutex mutex_;
  std::string progress_;
};

}  // namespace veskor::cli
