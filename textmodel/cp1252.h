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

// How the control paints a byte: as its character, as a control byte (0x00 to 0x1F and DEL;
// a tab is expanded by the painter instead), or as one of the five undefined bytes.
enum class ByteLook { Character, Control, Undefined };
ByteLook Cp1252Look(std::uint8_t byte);

// The letter of a control byte in caret notation: '@' for 0x00, 'A' for 0x01, 'J' for LF,
// '_' for 0x1F, '?' for DEL.
char Cp1252CaretLetter(std::uint8_t byte);

// The upper-case byte, as Windows upper-cases ANSI text: a to z, the accented small letters
// 0xE0 to 0xFE (not the division sign), and the small letters of 0x9A, 0x9C, 0x9E, 0xFF.
std::uint8_t Cp1252Upper(std::uint8_t byte);

// True for a letter or digit of Windows-1252 or the underscore: the bytes words are made of.
bool Cp1252IsWordByte(std::uint8_t byte);

}  // namespace veskor
