// How the bytes of a paragraph become the characters of the grid: in Windows-1252 each byte is
// one character of one cell; in UTF-8 a character is a grapheme cluster of zero, one or two
// cells, and each byte that is not part of valid UTF-8 is a character of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/html5/encoding.h"  // TextEncoding, the same two as the pages'

namespace veskor {

// How the control draws a character.
enum class CharacterLook {
  Text,       // the character's glyphs
  Tab,        // blank up to the next tab stop
  Control,    // a control character (C0, DEL, C1) as a block with a mark of which one it is
  Undefined,  // one of Windows-1252's five undefined bytes, as its hex digits
  Invalid,    // a byte that is not part of valid UTF-8, as its hex digits
};

// One character: the bytes [Begin, End) of its paragraph and the cells it takes (a tab's are
// worked out by its column instead: see AdvanceColumn).
struct Character {
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::size_t Cells = 1;
  CharacterLook Look = CharacterLook::Text;
  char32_t First = 0;  // the first code point, or the byte itself in Windows-1252 and Invalid
};

// Walks the characters of text from a character boundary on.
class CharacterWalker {
 public:
  CharacterWalker(TextEncoding encoding, std::string_view text, std::size_t from = 0);
  // The next character; false at the end of the text.
  bool Next(Character& c);
  // Where the next character starts.
  std::size_t Offset() const { return pos_; }

 private:
  void FillSegment();

  TextEncoding encoding_;
  std::string_view text_;
  std::size_t pos_;
  std::vector<std::size_t> bounds_;  // the cluster ends of a run that needs the break rules
  std::size_t nextBound_ = 0;
};

// The character boundary after offset (offset itself at the end), and the one before it (0 at
// the start). offset must be a boundary.
std::size_t NextCharacterStart(TextEncoding encoding, std::string_view text, std::size_t offset);
std::size_t PrevCharacterStart(TextEncoding encoding, std::string_view text, std::size_t offset);
// The start of the code point (or the invalid byte) before offset: what Backspace removes.
std::size_t PrevCodePointStart(TextEncoding encoding, std::string_view text, std::size_t offset);
// The character at offset; an empty one of no cells at the end.
Character CharacterAt(TextEncoding encoding, std::string_view text, std::size_t offset);

// The characters of [begin, offset), begin and offset being boundaries: the index of the
// character at offset among those starting at begin.
std::size_t CharacterIndex(TextEncoding encoding, std::string_view text, std::size_t begin,
                           std::size_t offset);
// The byte offset of character index counted from begin, at most limit.
std::size_t CharacterOffset(TextEncoding encoding, std::string_view text, std::size_t begin,
                            std::size_t index, std::size_t limit);

// Whether a character is made of letters and digits (or is the underscore), for word moves.
bool IsWordCharacter(TextEncoding encoding, const Character& c);

// Whether the line-breaking rules allow a break in UTF-8 text only behind each run of spaces,
// as its bytes alone tell, and each character takes one cell and is a cluster of its own: ASCII
// letters and digits, Latin letters and quotation marks, and the punctuation that the rules join
// to them, closing marks never after a space, opening ones never before one. False tells
// nothing.
bool BreaksOnlyAfterSpaces(std::string_view text);

// Offsets behind which Unicode's line-breaking rules allow a line to break, in increasing
// order, for a paragraph of UTF-8 (invalid bytes count as U+FFFD). The end is not included.
void LineBreakOpportunities(std::string_view text, std::vector<std::size_t>& breaks);

}  // namespace veskor
