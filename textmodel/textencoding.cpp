#include "textmodel/textencoding.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <array>
#include <stdexcept>
#include <tuple>

#include "textmodel/cp1252.h"

namespace veskor {
namespace {

// ICU's break iterators cost far more to open than to point at a new text: one of each kind a
// thread, opened on first use.
class BreakIterator {
 public:
  explicit BreakIterator(UBreakIteratorType type) {
    UErrorCode status = U_ZERO_ERROR;
    iterator_ = ubrk_open(type, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      throw std::runtime_error("ICU cannot open a break iterator");
    }
  }
  ~BreakIterator() {
    ubrk_close(iterator_);
    utext_close(&text_);
  }
  BreakIterator(const BreakIterator&) = delete;
  BreakIterator& operator=(const BreakIterator&) = delete;

  // Points the iterator at UTF-8 bytes; offsets it gives are byte offsets into them.
  UBreakIterator* On(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(&text_, bytes.data(), static_cast<int64_t>(bytes.size()), &status);
    ubrk_setUText(iterator_, &text_, &status);
    if (U_FAILURE(status)) {
      throw std::runtime_error("ICU cannot take the text");
    }
    return iterator_;
  }

 private:
  UBreakIterator* iterator_ = nullptr;
  UText text_ = UTEXT_INITIALIZER;
};

BreakIterator& Graphemes() {
  thread_local BreakIterator iterator(UBRK_CHARACTER);
  return iterator;
}

BreakIterator& LineBreaks() {
  thread_local BreakIterator iterator(UBRK_LINE);
  return iterator;
}

bool IsAscii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

// The code point at i and the offset behind it, or a negative code point for an invalid byte.
std::pair<UChar32, std::size_t> DecodeAt(std::string_view text, std::size_t i) {
  auto at = static_cast<int32_t>(i);
  UChar32 cp = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // ICU's macro converts between its integer types as it goes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
  U8_NEXT(bytes, at, static_cast<int32_t>(text.size()), cp);
#pragma GCC diagnostic pop
  return {cp, cp < 0 ? i + 1 : static_cast<std::size_t>(at)};
}

Character Cp1252Character(std::string_view text, std::size_t offset) {
  const auto byte = static_cast<std::uint8_t>(text[offset]);
  Character c{offset, offset + 1, 1, CharacterLook::Text, byte};
  if (byte == '\t') {
    c.Look = CharacterLook::Tab;
  } else if (Cp1252Look(byte) == ByteLook::Control) {
    c.Look = CharacterLook::Control;
  } else if (Cp1252Look(byte) == ByteLook::Undefined) {
    c.Look = CharacterLook::Undefined;
  }
  return c;
}

bool IsControl(UChar32 cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
}

bool IsZeroWidth(UChar32 cp) {
  const auto mask = U_GET_GC_MASK(cp);
  if ((mask & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_CF_MASK)) != 0 ||
      u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
    return true;
  }
  // A Hangul vowel or final consonant jamo standing alone joins nothing, but takes no cell.
  const auto syllable = u_getIntPropertyValue(cp, UCHAR_HANGUL_SYLLABLE_TYPE);
  return syllable == U_HST_VOWEL_JAMO || syllable == U_HST_TRAILING_JAMO;
}

// The cells a code point takes by ICU's properties: 2 for East Asian wide and fullwidth, 0 for
// marks, format and default-ignorable characters, else 1.
std::size_t CellsOfCodePoint(UChar32 cp) {
  const auto width = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
  if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) {
    return 2;
  }
  return IsZeroWidth(cp) ? 0 : 1;
}

// What the walker needs of a code point: its cells, and whether the cluster rules may join it
// to what follows (its break property is not Other) or to what goes before (Extend, ZWJ,
// SpacingMark); where neither joins, a cluster surely ends between two code points (Unicode's
// last cluster rule: break everywhere else).
struct CodePointInfo {
  UChar32 cp = -1;
  std::uint8_t cells = 0;
  bool joinsFollowing = false;
  bool joinsPreceding = false;
};

// The same through a small cache: text repeats its characters, and a look-up of the
// properties costs far more than one of the cache. cp must be a code point.
const CodePointInfo& InfoOf(UChar32 cp) {
  thread_local std::array<CodePointInfo, 4096> cache;
  CodePointInfo& e = cache[static_cast<std::size_t>(cp) % cache.size()];
  if (e.cp != cp) {
    const auto before = u_getIntPropertyValue(cp, UCHAR_GRAPHEME_CLUSTER_BREAK);
    e = {cp, static_cast<std::uint8_t>(CellsOfCodePoint(cp)), before != U_GCB_OTHER,
         before == U_GCB_EXTEND || before == U_GCB_ZWJ || before == U_GCB_SPACING_MARK};
  }
  return e;
}

// Whether a cluster surely ends between code points a and b; b negative for an invalid byte,
// which joins nothing.
bool ClusterEndsBetween(UChar32 a, UChar32 b) {
  return !InfoOf(a).joinsFollowing && (b < 0 || !InfoOf(b).joinsPreceding);
}

// The cells and the look of the cluster [begin, end) of valid UTF-8 whose first code point,
// which ends at behind, is first.
Character Cluster(std::string_view text, std::size_t begin, std::size_t end, UChar32 first,
                  std::size_t behind) {
  Character c{begin, end, 1, CharacterLook::Text, static_cast<char32_t>(first)};
  if (first == '\t') {
    c.Look = CharacterLook::Tab;
    return c;
  }
  if (IsControl(first)) {
    c.Look = CharacterLook::Control;
    return c;
  }
  c.Cells = InfoOf(first).cells;
  if (c.Cells == 1 && behind < end && u_hasBinaryProperty(first, UCHAR_EMOJI) &&
      text.substr(behind, end - behind).find("\xEF\xB8\x8F") != std::string_view::npos) {
    c.Cells = 2;  // a text-style emoji asked to show as an emoji picture
  }
  return c;
}

}  // namespace

CharacterWalker::CharacterWalker(TextEncoding encoding, std::string_view text, std::size_t from)
    : encoding_(encoding), text_(text), pos_(from) {}

void CharacterWalker::FillSegment() {
  // A run up to a place where a cluster surely ends: between two ASCII characters (a paragraph
  // holds no CR, so never CR LF), before an invalid byte, or at the end.
  std::size_t k = pos_;
  while (k < text_.size()) {
    if (IsAscii(text_[k])) {
      if (k > pos_ && IsAscii(text_[k - 1])) {
        break;
      }
      ++k;
      continue;
    }
    const auto [cp, behind] = DecodeAt(text_, k);
    if (cp < 0) {
      break;
    }
    k = behind;
  }
  bounds_.clear();
  nextBound_ = 0;
  UBreakIterator* it = Graphemes().On(text_.substr(pos_, k - pos_));
  for (int32_t b = ubrk_following(it, 0); b != UBRK_DONE; b = ubrk_next(it)) {
    bounds_.push_back(pos_ + static_cast<std::size_t>(b));
  }
}

bool CharacterWalker::Next(Character& c) {
  if (pos_ >= text_.size()) {
    return false;
  }
  if (encoding_ == TextEncoding::Windows1252) {
    c = Cp1252Character(text_, pos_++);
    return true;
  }
  if (nextBound_ < bounds_.size()) {
    const auto [first, behind] = DecodeAt(text_, pos_);
    c = Cluster(text_, pos_, bounds_[nextBound_++], first, behind);
    pos_ = c.End;
    return true;
  }
  const char byte = text_[pos_];
  if (IsAscii(byte) && (pos_ + 1 == text_.size() || IsAscii(text_[pos_ + 1]))) {
    c = Cp1252Character(text_, pos_++);  // ASCII reads the same in both
    return true;
  }
  const auto [cp, behind] = DecodeAt(text_, pos_);
  if (cp < 0) {
    c = Character{pos_, pos_ + 1, 1, CharacterLook::Invalid, static_cast<unsigned char>(byte)};
    ++pos_;
    return true;
  }
  if (behind == text_.size() || ClusterEndsBetween(cp, DecodeAt(text_, behind).first)) {
    c = Cluster(text_, pos_, behind, cp, behind);  // a code point of its own: no iterator
    pos_ = behind;
    return true;
  }
  FillSegment();
  return Next(c);
}

std::size_t NextCharacterStart(TextEncoding encoding, std::string_view text, std::size_t offset) {
  CharacterWalker walker(encoding, text, offset);
  Character c;
  return walker.Next(c) ? c.End : offset;
}

std::size_t PrevCharacterStart(TextEncoding encoding, std::string_view text, std::size_t offset) {
  if (offset == 0) {
    return 0;
  }
  if (encoding == TextEncoding::Windows1252) {
    return offset - 1;
  }
  // Back to a place where a cluster surely starts, then forward to the last one before offset.
  std::size_t from = offset - 1;
  while (from > 0 && !(IsAscii(text[from - 1]) && IsAscii(text[from]))) {
    --from;
  }
  CharacterWalker walker(encoding, text, from);
  Character c;
  std::size_t last = from;
  while (walker.Offset() < offset && walker.Next(c)) {
    last = c.Begin;
  }
  return last;
}

std::size_t PrevCodePointStart(TextEncoding encoding, std::string_view text, std::size_t offset) {
  if (offset == 0) {
    return 0;
  }
  if (encoding == TextEncoding::Utf8) {
    for (std::size_t back = 2; back <= 4 && back <= offset; ++back) {
      const std::size_t start = offset - back;
      if (!U8_IS_TRAIL(static_cast<unsigned char>(text[start]))) {
        const auto [cp, behind] = DecodeAt(text, start);
        if (cp >= 0 && behind == offset) {
          return start;
        }
        break;
      }
    }
  }
  return offset - 1;
}

Character CharacterAt(TextEncoding encoding, std::string_view text, std::size_t offset) {
  CharacterWalker walker(encoding, text, offset);
  Character c{offset, offset, 0, CharacterLook::Text, 0};
  walker.Next(c);
  return c;
}

std::size_t CharacterIndex(TextEncoding encoding, std::string_view text, std::size_t begin,
                           std::size_t offset) {
  if (encoding == TextEncoding::Windows1252) {
    return offset - begin;
  }
  CharacterWalker walker(encoding, text, begin);
  Character c;
  std::size_t index = 0;
  while (walker.Offset() < offset && walker.Next(c)) {
    ++index;
  }
  return index;
}

std::size_t CharacterOffset(TextEncoding encoding, std::string_view text, std::size_t begin,
                            std::size_t index, std::size_t limit) {
  if (encoding == TextEncoding::Windows1252) {
    return std::min(begin + index, limit);
  }
  CharacterWalker walker(encoding, text, begin);
  Character c;
  std::size_t i = 0;
  while (i < index && walker.Offset() < limit && walker.Next(c)) {
    ++i;
  }
  return std::min(walker.Offset(), limit);
}

bool IsWordCharacter(TextEncoding encoding, const Character& c) {
  if (encoding == TextEncoding::Windows1252 || c.First < 0x80) {
    return c.First <= 0xFF && Cp1252IsWordByte(static_cast<std::uint8_t>(c.First));
  }
  if (c.Look != CharacterLook::Text) {
    return false;
  }
  const auto cp = static_cast<UChar32>(c.First);
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || u_isdigit(cp) != 0;
}

namespace {

// The bytes BreaksOnlyAfterSpaces knows, by what the line-breaking rules make of them.
enum class BreakClass : std::uint8_t {
  Other,    // anything else: the rules have to be asked
  Space,    // no break before it, one after its run
  Word,     // letters, digits and the symbols of class AL: never a break beside another
  Quote,    // " ': never a break beside one but after a space
  Closing,  // . , : ; ) ]: no break before them, none after them before a Word
  Bang,     // ! ?: no break before them, but one after them before a Word
  Opening,  // ( [: no break after them, none before them after a Word
};

constexpr std::array<BreakClass, 128> MakeBreakClasses() {
  std::array<BreakClass, 128> classes{};
  const auto mark = [&](std::string_view bytes, BreakClass kind) {
    for (const char c : bytes) {
      classes[static_cast<unsigned char>(c)] = kind;
    }
  };
  mark("#&*@=<>^_`~0123456789", BreakClass::Word);
  mark("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", BreakClass::Word);
  mark("\"'", BreakClass::Quote);
  mark(".,:;)]", BreakClass::Closing);
  mark("!?", BreakClass::Bang);
  mark("([", BreakClass::Opening);
  mark(" ", BreakClass::Space);
  return classes;
}

constexpr std::array<BreakClass, 128> kBreakClasses = MakeBreakClasses();

// Whether the pair (before, after) breaks only where a space run ends; beforeSpaces is the class
// before the space run when before is a space.
bool JoinsAsSpacesDo(BreakClass before, BreakClass after, BreakClass beforeSpaces) {
  switch (after) {
    case BreakClass::Closing:
    case BreakClass::Bang:
      return before != BreakClass::Space;  // never a break before them, not even after a space
    case BreakClass::Word:
      return before != BreakClass::Bang;
    case BreakClass::Quote:
      return true;
    case BreakClass::Opening:  // a quote and spaces hold an opening mark to them
      return before == BreakClass::Space
                 ? beforeSpaces != BreakClass::Quote
                 : before != BreakClass::Closing && before != BreakClass::Bang;
    case BreakClass::Space:
      return before != BreakClass::Opening;
    case BreakClass::Other:
      return false;
  }
  return false;
}

// The class of the character of one cell outside ASCII at i, and its length: the letters of
// Latin-1 and Latin Extended-A, the no-break space (which joins as a letter does) and the
// quotation marks of European text; Other for anything else.
std::pair<BreakClass, std::size_t> NarrowBreakClass(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0U;
  };
  const unsigned lead = byte(0);
  const unsigned second = byte(1);
  if (second < 0x80 || second >= 0xC0) {
    return {BreakClass::Other, 1};
  }
  if ((lead == 0xC3 && second != 0x97 && second != 0xB7) || lead == 0xC4 || lead == 0xC5 ||
      (lead == 0xC2 && second == 0xA0)) {
    return {BreakClass::Word, 2};
  }
  if (lead == 0xC2 && (second == 0xAB || second == 0xBB)) {
    return {BreakClass::Quote, 2};
  }
  if (lead == 0xE2 && second == 0x80 && (byte(2) == 0x98 || byte(2) == 0x99)) {
    return {BreakClass::Quote, 3};
  }
  return {BreakClass::Other, 1};
}

}  // namespace

bool BreaksOnlyAfterSpaces(std::string_view text) {
  BreakClass before = BreakClass::Space;  // as after a space: no break at the start
  BreakClass beforeSpaces = BreakClass::Other;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    BreakClass after = BreakClass::Other;
    if (byte < 0x80) {
      after = kBreakClasses[byte];
      ++i;
    } else {
      std::size_t length = 0;
      std::tie(after, length) = NarrowBreakClass(text, i);
      i += length;
    }
    if (!JoinsAsSpacesDo(before, after, beforeSpaces)) {
      return false;
    }
    if (before != BreakClass::Space) {
      beforeSpaces = before;
    }
    before = after;
  }
  return true;
}

void LineBreakOpportunities(std::string_view text, std::vector<std::size_t>& breaks) {
  breaks.clear();
  UBreakIterator* it = LineBreaks().On(text);
  for (int32_t b = ubrk_following(it, 0); b != UBRK_DONE; b = ubrk_next(it)) {
    if (static_cast<std::size_t>(b) < text.size()) {
      breaks.push_back(static_cast<std::size_t>(b));
    }
  }
}

}  // namespace veskor
