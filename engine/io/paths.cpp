/*
 * Takes paths apart and builds new ones purely as text, apart from the lookup of the running
 * program's directory. The splitting functions share one search for the last separator, so a
 * directory part and a file name part join up to the original path unless the style's length limit
 * cuts them. The output name is composed from these pieces, and its result is cut to the same
 * limit.
 */
#include "engine/io/paths.h"

#include <filesystem>
#include <system_error>

namespace veskor {
namespace {

char Separator(PathStyle style) {
  return style == PathStyle::Dos ? '\\' : '/';
}

bool IsBoundary(char c, PathStyle style) {
  return c == Separator(style) || (style == PathStyle::Dos && c == ':');
}

// Index just past the last separator (or drive colon), 0 if there is none.
std::size_t NameStart(std::string_view path, PathStyle style) {
  // i stays one past the byte looked at, which lets the unsigned count stop at 0. "C:A.TXT" gives
  // 2 in the Dos style and 0 in the Posix style.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsBoundary(path[i - 1], style)) {
      return i;
    }
  }
  return 0;
}

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string CutText(std::string_view text, std::size_t max) {
  return std::string(text.substr(0, max));
}

std::string AddTrailingBackslash(std::string_view path, PathStyle style) {
  const std::size_t max = PathTextMax(style);
  // A path already at the limit gets no separator, so a caller cannot count on one being there.
  if ((!path.empty() && path.back() == Separator(style)) || path.size() >= max) {
    return CutText(path, max);
  }
  std::string result(path);
  result += Separator(style);
  return result;
}

std::string RemoveTrailingBackslash(std::string_view path, PathStyle style) {
  // Just one separator goes: "a//" becomes "a/", and "/" becomes empty.
  if (!path.empty() && path.back() == Separator(style)) {
    path.remove_suffix(1);
  }
  return CutText(path, PathTextMax(style));
}

std::string DirectoryPart(std::string_view path, PathStyle style) {
  return CutText(path.substr(0, NameStart(path, style)), PathTextMax(style));
}

std::string FileNamePart(std::string_view path, PathStyle style) {
  return CutText(path.substr(NameStart(path, style)), PathTextMax(style));
}

std::string ReplaceExtension(std::string_view path, std::string_view ext, PathStyle style) {
  std::string result;
  std::size_t i = path.size();
  // Stopping at a boundary keeps a dot in a directory name from being taken for an extension: with
  // ".TXT", "a.b/c" becomes "a.b/c.TXT". A name whose only dot comes first is replaced whole,
  // ".abc" becoming ".TXT".
  while (i > 0 && path[i - 1] != '.' && !IsBoundary(path[i - 1], style)) {
    --i;
  }
  if (i > 0 && path[i - 1] == '.') {
    result.assign(path.substr(0, i - 1));
  } else {
    result.assign(path);
  }
  result += ext;
  // The cut comes after ext is added, so an overlong result loses its end, extension first.
  return CutText(result, PathTextMax(style));
}

std::string UpperCaseAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = UpperAscii(c);
  }
  return result;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = LowerAscii(c);
  }
  return result;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::string ProgramDirectory() {
  std::error_code ec;
  // On Linux this link names the running executable; if it can't be read, the current directory
  // stands in.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    return AddTrailingBackslash(std::filesystem::current_path(ec).string());
  }
  return DirectoryPart(exe.string());
}

std::string BuildOutputName(std::string_view outputDir, std::string_view sourcePath,
                            PathStyle style) {
  const std::string name = ReplaceExtension(
      AddTrailingBackslash(outputDir, style) + FileNamePart(sourcePath, style), ".TXT", style);
  if (style == PathStyle::Dos) {
    return UpperCaseAscii(name);
  }
  const std::size_t start = NameStart(name, style);
  // In the Posix style "out" and "src/a.doc" give "out/a.TXT", then "out/A.TXT".
  return name.substr(0, start) + UpperCaseAscii(std::string_view(name).substr(start));
}

}  // namespace veskor
