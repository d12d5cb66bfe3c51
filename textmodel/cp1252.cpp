/*
 * Converts between Windows-1252 bytes and UTF-16 units and classifies bytes for painting,
 * upper-casing and word finding. Only 0x80 to 0x9F needs a table, since every other byte equals
 * its code point. Both conversions share that table, so they stay inverse to each other.
 */
#include "textmodel/cp1252.h"

#include <array>

namespace veskor {
namespace {

// 0x80 to 0x9F; the undefined bytes hold their own value (U+0081 and so on).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr bool IsUndefined(std::uint8_t byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

constexpr std::array<std::uint8_t, 256> MakeUpper() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    // Bytes without a capital of their own keep this identity entry.
    table[b] = static_cast<std::uint8_t>(b);
  }
  for (std::size_t b = 'a'; b <= 'z'; ++b) {
    table[b] = static_cast<std::uint8_t>(b - 0x20);
  }
  for (std::size_t b = 0xE0; b <= 0xFE; ++b) {
    if (b != 0xF7) {
      table[b] = static_cast<std::uint8_t>(b - 0x20);
    }
  }
  // These four do not follow the 0x20 distance: 0x9A lies 0x10 above its capital and 0xFF maps
  // down to 0x9F.
  table[0x9A] = 0x8A;
  table[0x9C] = 0x8C;
  table[0x9E] = 0x8E;
  table[0xFF] = 0x9F;
  return table;
}

constexpr std::array<std::uint8_t, 256> kUpper = MakeUpper();

}  // namespace

char16_t Cp1252ToUnicode(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    return kHigh[byte - 0x80];
  }
  return byte;
}

std::optional<std::uint8_t> UnicodeToCp1252(char16_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
    return static_cast<std::uint8_t>(ch);
  }
  // U+20AC is found at index 0 and gives 0x80. U+0080 is in no entry and gives nothing, though
  // U+0081 does map back to 0x81.
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == ch) {
      return static_cast<std::uint8_t>(0x80 + i);
    }
  }
  return std::nullopt;
}

ByteLook Cp1252Look(std::uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) {
    return ByteLook::Control;
  }
  return IsUndefined(byte) ? ByteLook::Undefined : ByteLook::Character;
}

char Cp1252CaretLetter(std::uint8_t byte) {
  // Flipping bit 6 raises 0x01 to 0x41 and lowers 0x7F to 0x3F, so one operation serves both ends.
  return static_cast<char>(byte ^ 0x40);
}

std::uint8_t Cp1252Upper(std::uint8_t byte) {
  return kUpper[byte];
}

bool Cp1252IsWordByte(std::uint8_t byte) {
  if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
      (byte >= 'a' && byte <= 'z') || byte == '_') {
    return true;
  }
  switch (byte) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
      return true;
    default:
      // 0xD7 and 0xF7 are the multiplication and division signs among the accented letters.
      return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
  }
}

}  // namespace veskor
