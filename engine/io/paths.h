// Path and text helpers shared by the conversion engine and the commands that name files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veskor {

// Dos: backslash separators and drive colons. Posix: slash separators, no drive.
enum class PathStyle { Dos, Posix };

inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;

// Longest text of the short string type: messages, tag and reference buffers, search text.
inline constexpr std::size_t kShortTextMax = 255;
// Longest path text of the Posix style; a path cut at 255 bytes would name another file here.
inline constexpr std::size_t kPosixPathMax = 4095;

// Longest path text in the given style.
constexpr std::size_t PathTextMax(PathStyle style) {
  return style == PathStyle::Dos ? kShortTextMax : kPosixPathMax;
}

// The text cut to at most max bytes.
std::string CutText(std::string_view text, std::size_t max = kShortTextMax);

// The text with one trailing separator; unchanged if it already ends with one or is full length.
std::string AddTrailingBackslash(std::string_view path, PathStyle style = kNativePathStyle);
// The text without its last byte when that byte is a separator.
std::string RemoveTrailingBackslash(std::string_view path, PathStyle style = kNativePathStyle);
// Everything up to and including the last separator (or drive colon); empty if none.
std::string DirectoryPart(std::string_view path, PathStyle style = kNativePathStyle);
// Everything after the last separator (or drive colon); the whole path if none.
std::string FileNamePart(std::string_view path, PathStyle style = kNativePathStyle);
// The path with the extension of its last name replaced by ext, or ext appended if it has none.
std::string ReplaceExtension(std::string_view path, std::string_view ext,
                             PathStyle style = kNativePathStyle);

// Only the letters a to z change; every other byte, accented letters included, stays.
std::string UpperCaseAscii(std::string_view text);
// Only the letters A to Z change.
std::string LowerCaseAscii(std::string_view text);
// Equal after UpperCaseAscii of both.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Directory of the running program, with its trailing separator.
std::string ProgramDirectory();

// AddTrailingBackslash(dir) + FileNamePart(source) with the extension ".TXT", upper-cased:
// the whole path in the Dos style, only the file name in the Posix style (directories are
// case-sensitive there).
std::string BuildOutputName(std::string_view outputDir, std::string_view sourcePath,
                            PathStyle style = kNativePathStyle);

}  // namespace veskor
