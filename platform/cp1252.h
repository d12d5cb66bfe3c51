// Windows-1252 bytes and the Unicode characters the text control shows and accepts for them.
#pragma once

#include <cstdint>
#include <optional>

namespace veskor {

// The character for a byte. The five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// U+0081 and so on, so that every byte has a character and comes back unchanged.
char16_t Cp1252ToUnicode(std::uint8_t byte);

// The byte for a character, or nothing when Windows-1252 cannot hold it.
std::optional<std::uint8_t> UnicodeToCp1252(char16_t ch);

// The character painted for a byte: control bytes and undefined bytes as visible symbols,
// every other byte as Cp1252ToUnicode gives it. A tab is expanded by the painter, not here.
char16_t Cp1252Glyph(std::uint8_t byte);

// The upper-case byte, as Windows upper-cases ANSI text: a to z, the accented small letters
// 0xE0 to 0xFE (not the division sign), and the small letters of 0x9A, 0x9C, 0x9E, 0xFF.
std::uint8_t Cp1252Upper(std::uint8_t byte);

// True for a letter or digit of Windows-1252 or the underscore: the bytes words are made of.
bool Cp1252IsWordByte(std::uint8_t byte);

}  // namespace veskor
