/*
 * Checks, tests, creates and reshapes directory names held as plain text, in the Dos or the Posix
 * style the caller picks. A typed name can be made absolute first and then tested for existence; a
 * missing one gets its final form from NewDirectoryName and is judged by IsValidDirectoryName
 * before ForceDirectories makes it. The functions share no state, and the name rule itself does
 * not touch the disk.
 */
#include "ui/dialogs/directorynames.h"

#include <filesystem>
#include <system_error>

#include "engine/io/fileerror.h"

namespace veskor {

namespace {

constexpr std::size_t kDosComponentMax = 8;
constexpr std::size_t kPosixComponentMax = 255;

// The 51 characters a Dos directory name may hold once upper-cased.
bool DosAllowed(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == 0x21 || (u >= 0x23 && u <= 0x26) || u == 0x28 || u == 0x29 || u == 0x2D ||
         u == 0x2E || (u >= 0x30 && u <= 0x39) || (u >= 0x41 && u <= 0x5A) || u == 0x5C ||
         u == 0x5E || u == 0x5F || u == 0x7B || u == 0x7D || u == 0x7E;
}

bool ValidDos(std::string_view path) {
  const std::string s = UpperCaseAscii(path);
  if (s.size() < 3) {
    return false;
  }
  bool valid = s[0] >= 'A' && s[0] <= 'Z';
  valid = s[1] == ':' && valid;
  valid = s[2] == '\\' && valid;
  const std::string_view rest = std::string_view(s).substr(3);
  // The backslash after the drive and one that begins the rest are two in a row too.
  if (!rest.empty() && rest[0] == '\\') {
    valid = false;
  }
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string_view r = rest.substr(i);
    const std::size_t slash = r.find('\\');
    // slash is the distance from this position to the next backslash, so a component's first
    // character measures it whole: 8 characters give 8 + 1 = 9 and pass, 9 give 10 and fail.
    if (slash != std::string_view::npos && slash + 1 >= kDosComponentMax + 2) {
      valid = false;
    }
    if (r.size() > 1 && r[0] == '\\' && r[1] == '\\') {
      valid = false;
    }
    if (r[0] == ' ') {
      valid = false;
    }
    if (!DosAllowed(r[0])) {
      valid = false;
    }
  }
  return valid;
}

bool ValidPosix(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.size() > kPosixPathMax) {
    return false;
  }
  // Counts the bytes since the last slash, so a character of several bytes uses up several of the
  // 255.
  std::size_t component = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c == 0x7F) {
      return false;
    }
    if (c == '/') {
      if (i > 0 && path[i - 1] == '/') {
        return false;
      }
      component = 0;
    } else if (++component > kPosixComponentMax) {
      return false;
    }
  }
  return true;
}

char Separator(PathStyle style) {
  return style == PathStyle::Dos ? '\\' : '/';
}

}  // namespace

bool IsValidDirectoryName(std::string_view path, PathStyle style) {
  return style == PathStyle::Dos ? ValidDos(path) : ValidPosix(path);
}

bool NamesExistingDirectory(std::string_view text, PathStyle style) {
  if (text.empty() || text.size() > PathTextMax(style)) {
    return false;
  }
  if (text.back() == Separator(style)) {
    text.remove_suffix(1);
  }
  if (text.empty()) {
    // A lone separator: the root in the Posix style; nothing in the Dos one.
    if (style == PathStyle::Dos) {
      return false;
    }
    text = "/";
  }
  std::error_code ec;
  // With an error code the test answers false for a path that is missing or cannot be examined,
  // instead of throwing.
  return std::filesystem::is_directory(std::filesystem::path(text), ec);
}

void ForceDirectories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The error code decides, not the return value: create_directories also returns false, without
  // an error, when the directory is already there.
  if (ec) {
    ThrowFileError(dir, ec.value());
  }
}

std::string AbsoluteDirectoryName(std::string_view text, PathStyle style) {
  if (style == PathStyle::Dos || text.empty() || text[0] == '/') {
    return std::string(text);
  }
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) {
    return std::string(text);
  }
  // The steps are taken out of the text alone, without following symbolic links: in /home/u the
  // name "../x" becomes /home/x.
  std::string absolute = (cwd / std::filesystem::path(text)).lexically_normal().string();
  // "." alone gives the current directory with a slash; a name typed with a slash keeps it.
  if (absolute.size() > 1 && absolute.back() == '/' && text.back() != '/') {
    absolute.pop_back();
  }
  return absolute;
}

std::string StoredDirectoryName(std::string_view text, PathStyle style) {
  return style == PathStyle::Dos ? AddTrailingBackslash(UpperCaseAscii(text), style)
                                 : AddTrailingBackslash(text, style);
}

std::string NewDirectoryName(std::string_view text, PathStyle style) {
  if (style == PathStyle::Dos) {
    return StoredDirectoryName(text, style);
  }
  // One byte is kept for the slash still to be added, so a text of exactly kPosixPathMax bytes
  // fits only when it already ends in one. An empty text passes the first comparison, so back() is
  // not called on it.
  const bool fits =
      text.size() < kPosixPathMax || (text.size() == kPosixPathMax && text.back() == '/');
  if (text.empty() || !fits) {
    return std::string();
  }
  return StoredDirectoryName(text, style);
}

}  // namespace veskor
