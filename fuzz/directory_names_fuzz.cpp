// The directory-name rules against what their header promises, in both styles.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/paths.h"
#include "fuzz/fuzz_pass.h"
#include "ui/dialogs/directorynames.h"

namespace {

using namespace veskor;
using fuzz::Check;

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find(sep, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) {
      return parts;
    }
    at = end + 1;
  }
}

bool DosAllowed(char c) {
  constexpr std::string_view kOthers = "!#$%&()-.\\^_{}~";
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || kOthers.find(c) != kOthers.npos;
}

// The Dos rule as the header words it: drive letter, colon, backslash, then components of at
// most 8 characters of the allowed set (a last one without a backslash behind it unmeasured),
// no blank, no two backslashes in a row.
bool DosRule(std::string_view path) {
  const std::string s = UpperCaseAscii(path);
  if (s.size() < 3 || s[0] < 'A' || s[0] > 'Z' || s[1] != ':' || s[2] != '\\') {
    return false;
  }
  if (s.find("\\\\") != std::string::npos) {
    return false;
  }
  const std::string_view rest = std::string_view(s).substr(3);
  if (!std::all_of(rest.begin(), rest.end(), DosAllowed)) {
    return false;
  }
  const std::vector<std::string_view> parts = Split(rest, '\\');
  return std::all_of(parts.begin(), parts.end() - 1,
                     [](std::string_view p) { return p.size() <= 8; });
}

// The Posix rule as the header words it.
bool PosixRule(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.size() > PathTextMax(PathStyle::Posix) ||
      path.find("//") != std::string_view::npos) {
    return false;
  }
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      return false;
    }
  }
  const std::vector<std::string_view> parts = Split(path, '/');
  return std::all_of(parts.begin(), parts.end(),
                     [](std::string_view p) { return p.size() <= 255; });
}

void CheckStyle(std::string_view text, PathStyle style) {
  const char sep = style == PathStyle::Dos ? '\\' : '/';
  const bool valid = IsValidDirectoryName(text, style);
  Check(valid == (style == PathStyle::Dos ? DosRule(text) : PosixRule(text)),
        "the name rule differs from its header");

  // Stored: the text (upper-cased in the Dos style) with one trailing separator; a text of the
  // full length cut to it and left without.
  const std::string base = style == PathStyle::Dos ? UpperCaseAscii(text) : std::string(text);
  const std::string stored = StoredDirectoryName(text, style);
  const bool keep = (!base.empty() && base.back() == sep) || base.size() >= PathTextMax(style);
  Check(stored == (keep ? CutText(base, PathTextMax(style)) : base + sep),
        "the stored name is not the text and a separator");

  // New: the stored name, or empty (Posix) for an empty text or one that would not fit.
  const std::string fresh = NewDirectoryName(text, style);
  if (style == PathStyle::Dos) {
    Check(fresh == stored, "the Dos new name differs from the stored one");
  } else if (text.empty() || text.size() + (text.back() == sep ? 0 : 1) > PathTextMax(style)) {
    Check(fresh.empty(), "a name that does not fit was offered");
  } else {
    Check(fresh == stored, "the Posix new name differs from the stored one");
  }
  // A valid Posix name stays valid when stored (a Dos one need not: its last part is measured
  // once a backslash stands behind it).
  Check(style == PathStyle::Dos || !valid || IsValidDirectoryName(stored, style),
        "a valid name became invalid when stored");

  // Absolute: unchanged for Dos, empty and absolute texts; else absolute.
  const std::string absolute = AbsoluteDirectoryName(text, style);
  if (style == PathStyle::Dos || text.empty() || text[0] == '/') {
    Check(absolute == text, "a name that needs no change was changed");
  } else {
    Check(!absolute.empty() && absolute[0] == '/', "a relative name did not become absolute");
    const std::string steps = absolute + "/";
    Check(steps.find("/./") == std::string::npos && steps.find("/../") == std::string::npos,
          "an absolute name keeps . or .. steps");
  }

  // Existing: empty text names none; one trailing separator is ignored.
  if (text.empty()) {
    Check(!NamesExistingDirectory(text, style), "an empty text named a directory");
  } else if (text.size() < PathTextMax(style) && text.back() != sep) {
    Check(NamesExistingDirectory(text, style) ==
              NamesExistingDirectory(std::string(text) + sep, style),
          "a trailing separator changed whether the directory exists");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckStyle(text, PathStyle::Dos);
  CheckStyle(text, PathStyle::Posix);
  return 0;
}
