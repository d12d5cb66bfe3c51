// One-line messages of veskor-convert on its error stream, safe to call from several workers,
// and the progress line that a terminal shows between them.
#pragma once

#include <cstddef>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace veskor::cli {

inline constexpr const char* kProgramName = "veskor-convert";

// Writes "veskor-convert: <name>: <text>\n" into line, with no allocation: bytes of name that
// are not printable ASCII become '?', and what does not fit is cut, the line break kept.
// Returns the length written.
std::size_t FormatLineWithoutMemory(std::span<char> line, std::string_view name,
                                    std::string_view text) noexcept;

class Reporter {
 public:
  // quiet drops warnings and progress; errors always show.
  explicit Reporter(std::ostream& err, bool quiet = false) : err_(err), quiet_(quiet) {}

  // Writes "veskor-convert: <name>: <text>" as one whole line, the name quoted where it holds
  // bytes that are not printable. Out of memory, the line is made without allocating, its
  // name's unprintable bytes as '?', and it may be cut short; nothing is thrown.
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
  void FileMessageWithoutMemory(std::string_view name, std::string_view text) noexcept;

  std::ostream& err_;
  bool quiet_;
  std::mutex mutex_;
  std::string progress_;
};

}  // namespace veskor::cli
