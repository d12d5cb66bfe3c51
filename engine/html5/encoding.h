// The character encodings of today's pages: how a source's encoding is chosen, and the
// characters of Windows-1252, UTF-8 and code page 850 that the --html5 passes read and write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veskor {

enum class TextEncoding { Utf8, Windows1252 };

// What the --html5 passes write: the source's encoding, or code page 850 with OEM output.
enum class OutputEncoding { Utf8, Windows1252, Cp850 };

// How much of a source the choice reads: a declaration counts in the first 1024 bytes, the
// UTF-8 test looks at the first 64 KB.
inline constexpr std::size_t kDeclarationWindow = 1024;
inline constexpr std::size_t kSniffWindow = 64 * 1024;

struct EncodingChoice {
  // Empty when the source is in an encoding the passes do not read (refusedName says which).
  std::optional<TextEncoding> encoding;
  // Bytes of a byte order mark at the start, which are not text.
  std::size_t bomLength = 0;
  // How the encoding was found, for messages: "byte order mark", "declared", "looks like UTF-8",
  // "default", "--encoding".
  std::string how;
  std::string refusedName;
  // Found "looks like UTF-8" from bytes that are all below 0x80, which any of the encodings
  // reads alike.
  bool asciiOnly = false;
};

// The encoding an HTML label names ("utf-8", "latin1", "ISO-8859-1", ...), by the labels HTML
// gives UTF-8 and Windows-1252; blanks around the label and letter case do not count.
std::optional<TextEncoding> EncodingFromLabel(std::string_view label);

// The charset a <meta charset=...> or <meta http-equiv="Content-Type" content="...;
// charset=..."> declares within the first 1024 bytes of head, comments skipped.
std::optional<std::string> DeclaredCharset(std::string_view head);

// True when bytes are valid UTF-8. With truncatedEnd a sequence cut off by the end is allowed,
// for a piece of a longer file.
bool IsValidUtf8(std::string_view bytes, bool truncatedEnd = false);

// A byte order mark, else a declaration, else UTF-8 when head is valid UTF-8, else
// Windows-1252. head is the first kSniffWindow bytes; wholeFile says the file ends there.
EncodingChoice ChooseEncoding(std::string_view head, bool wholeFile);
// The same for a file, which is read up to kSniffWindow bytes.
EncodingChoice ChooseEncoding(const std::string& path);

// The encoding named for a source whose own choice is overridden; its UTF-8 byte order mark is
// skipped when the name is UTF-8.
EncodingChoice OverriddenEncoding(TextEncoding encoding, const std::string& path);
// The same for a source whose first bytes are head.
EncodingChoice OverriddenEncodingOfHead(TextEncoding encoding, std::string_view head);

inline OutputEncoding OutputFor(TextEncoding source, bool oem) {
  if (oem) {
    return OutputEncoding::Cp850;
  }
  return source == TextEncoding::Utf8 ? OutputEncoding::Utf8 : OutputEncoding::Windows1252;
}

// The character of a Windows-1252 byte as HTML reads it (the five undefined bytes as the C1
// controls of the same value).
char32_t Windows1252Char(std::uint8_t byte);
// The byte of c in Windows-1252 or code page 850; -1 when that code page lacks it.
int Windows1252Byte(char32_t c);
int Cp850Byte(char32_t c);

// Appends c in UTF-8 (c at most U+10FFFF and no surrogate).
void AppendUtf8(std::string& out, char32_t c);

struct Utf8Char {
  char32_t c;
  // Bytes taken by c; 0 when the bytes are no valid character, and kUtf8Incomplete when
  // they are the valid start of one that goes on past their end.
  std::size_t length;
};
inline constexpr std::size_t kUtf8Incomplete = SIZE_MAX;
// The character at the start of bytes, which starts with a byte of 0x80 or more.
Utf8Char DecodeUtf8(const std::uint8_t* bytes, std::size_t size);

// True when a file holds a reference that the default rules decode to a byte of 0x80 or more.
bool HoldsNonAsciiCharRefs(const std::string& path);
// True when a file is valid UTF-8, read in pieces.
bool IsValidUtf8File(const std::string& path);

// Tells whether bytes that come in pieces are valid UTF-8 together; a character may be cut
// between pieces.
class Utf8Validator {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  // True when every byte so far is valid UTF-8 and no character is left unfinished.
  bool Valid() const { return valid_ && carried_ == 0; }
  // True once a byte is no valid UTF-8, whatever follows.
  bool Broken() const { return !valid_; }

 private:
  std::uint8_t carry_[4] = {};
  std::size_t carried_ = 0;
  bool valid_ = true;
};

}  // namespace veskor
