// Byte-at-a-time pieces for the --html5 references over whole strings: the character classes
// and UTF-8 reading that the layout's reference shares, and the line-end pass, none of the
// engine's bulk scanning or buffering.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/html5/encoding.h"
#include "engine/html5/entities.h"
#include "engine/legacy/oem.h"
#include "tests/support/reference_passes.h"

namespace veskor::reference {

namespace html5 {

// Vertical tab is not among them, unlike in isspace.
inline bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
inline bool Alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Changes ASCII letters only, whatever the locale; other bytes pass as they are.
inline char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// A UTF-8 character at s[i] by the table of well-formed sequences; its length, or 0.
inline std::size_t Utf8Length(const std::string& s, std::size_t i, char32_t& c) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const std::uint8_t lead = b(0);
  struct Form {
    std::uint8_t lo, hi, lo2, hi2;
    std::size_t len;
  };
  // The narrower second-byte ranges shut out overlong forms (after E0 and F0), surrogates (after
  // ED) and values above 10FFFF (after F4).
  static constexpr Form kForms[] = {{0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
                                    {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3},
                                    {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
                                    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4}};
  for (const Form& f : kForms) {
    if (lead < f.lo || lead > f.hi) {
      continue;
    }
    if (left < f.len || b(1) < f.lo2 || b(1) > f.hi2) {
      return 0;
    }
    // The mask drops the length bits of the lead byte, then each further byte adds six bits: E2 82
    // AC gives 2, 0x82, 0x20AC.
    c = lead & (f.len == 2 ? 0x1F : f.len == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < f.len; ++k) {
      if (k > 1 && (b(k) < 0x80 || b(k) > 0xBF)) {
        return 0;
      }
      c = (c << 6) | (b(k) & 0x3F);
    }
    return f.len;
  }
  return 0;
}

}  // namespace html5

// Every line ends with CR LF, as the OEM pass ends them, with no recoding.
inline std::string EndLinesWithCrLf(std::string_view source) {
  // Maps each byte to itself, which leaves ConvertToOem only its line-end work.
  std::array<std::uint8_t, 256> identity{};
  for (int b = 0; b < 256; ++b) {
    identity[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  }
  return ConvertToOem(source, identity);
}

}  // namespace veskor::reference
