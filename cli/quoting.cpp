/*
 * Makes a name printable by splitting it into runs. PrintableLength decodes one UTF-8 character at
 * a time, and its zero means the byte must be escaped. QuotedName first scans for such a byte, and
 * only when it finds one builds alternating '...' and $'...' pieces, which a shell joins back into
 * the same bytes.
 */
#include "cli/quoting.h"

#include <cstdint>
#include <cstdio>

namespace veskor::cli {
namespace {

// Length of the printable UTF-8 character at the start of s, or 0 for a control byte, a C1
// control or a byte that is not part of a valid sequence.
std::size_t PrintableLength(std::string_view s) {
  // Reads s[0] unchecked, so s must not be empty; both callers stop at the end of the name.
  const auto b = static_cast<std::uint8_t>(s[0]);
  if (b < 0x20 || b == 0x7F) {
    return 0;
  }
  if (b < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (s.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    if ((c & 0xC0) != 0x80) {
      return 0;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // A longer form than needed is refused: E0 80 AF decodes to 0x2F, below 0x800, and gives 0.
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  const bool invalid = overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
  const bool c1 = cp >= 0x80 && cp < 0xA0;
  return invalid || c1 ? 0 : length;
}

std::string Escaped(std::uint8_t b) {
  switch (b) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case 0x1B:
      return "\\E";
    default: {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      return octal;
    }
  }
}

}  // namespace

std::string QuotedName(std::string_view name) {
  bool plain = true;
  for (std::size_t i = 0; i < name.size() && plain;) {
    const std::size_t n = PrintableLength(name.substr(i));
    plain = n > 0;
    i += n;
  }
  // Spaces and quotes count as printable, so it's comes back unchanged.
  if (plain) {
    return std::string(name);
  }
  std::string quoted;
  bool inPlain = false;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = PrintableLength(name.substr(i));
    if (n > 0) {
      if (!inPlain) {
        quoted += '\'';
        inPlain = true;
      }
      if (name[i] == '\'') {
        // Nothing can be escaped inside single quotes: this closes them, adds \' and reopens them.
        quoted += "'\\''";
      } else {
        quoted.append(name.substr(i, n));
      }
      i += n;
      continue;
    }
    if (inPlain) {
      quoted += '\'';
      inPlain = false;
    }
    quoted += "$'";
    // One byte per step, even for a longer sequence: C2 9B, a C1 control, becomes \302\233, since
    // 9B alone is not printable either.
    for (; i < name.size() && PrintableLength(name.substr(i)) == 0; ++i) {
      quoted += Escaped(static_cast<std::uint8_t>(name[i]));
    }
    quoted += '\'';
  }
  if (inPlain) {
    quoted += '\'';
  }
  return quoted;
}

}  // namespace veskor::cli
