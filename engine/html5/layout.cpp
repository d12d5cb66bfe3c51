#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/html5/ahead.h"
#include "engine/html5/entities.h"
#include "engine/html5/pagelayout.h"
#include "engine/html5/passes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veskor {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// More significant digits than this make any numeric reference pass U+10FFFF.
constexpr std::size_t kMaxDigits = 8;
// Attribute names longer than any the layout reads are read but not kept.
constexpr std::size_t kNameMax = 16;

constexpr bool IsSpace(int b) {
  return b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r';
}

bool IsAlpha(int b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

bool IsAlnum(int b) {
  return IsAlpha(b) || (b >= '0' && b <= '9');
}

char Lower(int b) {
  return static_cast<char>((b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b);
}

int DigitValue(int b, bool hex) {
  if (b >= '0' && b <= '9') {
    return b - '0';
  }
  if (hex && b >= 'a' && b <= 'f') {
    return b - 'a' + 10;
  }
  if (hex && b >= 'A' && b <= 'F') {
    return b - 'A' + 10;
  }
  return -1;
}

// Bytes that end a run of plain text: markup, references, whitespace, controls and bytes of
// 0x80 or more.
constexpr std::array<bool, 256> kEndsPlainText = [] {
  std::array<bool, 256> ends{};
  for (std::size_t b = 0; b < 0x20; ++b) {
    ends[b] = true;
  }
  for (std::size_t b = 0x7F; b < 256; ++b) {
    ends[b] = true;
  }
  ends['<'] = true;
  ends['&'] = true;
  ends[' '] = true;
  return ends;
}();

// Index of the first byte b in bytes, or bytes.size(), for a b that is near as a rule, such as
// the end of a quoted value: there sixteen bytes at a time in line beat memchr's call.
std::size_t NearIndexOf(std::span<const std::uint8_t> bytes, std::uint8_t b) {
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kNear = 64;
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(b));
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(c, wanted)); mask != 0) {
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
    if (i >= kNear) {
      return i + 16 + IndexOf(bytes.subspan(i + 16), b);
    }
  }
#endif
  while (i < bytes.size() && bytes[i] != b) {
    ++i;
  }
  return i;
}

// A name of up to 8 bytes as one number; 0 for a longer one, and for one that ends in a NUL
// byte, which would be the number of a shorter name.
constexpr std::uint64_t NameKey(std::string_view name) {
  if (name.empty() || name.size() > 8 || name.back() == '\0') {
    return 0;
  }
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    key |= std::uint64_t{static_cast<std::uint8_t>(name[i])} << (8 * i);
  }
  return key;
}

// A blank, '/' or '>'.
constexpr bool EndsName(int b) {
  return IsSpace(b) || b == '/' || b == '>';
}

// What a byte is to the reading of a tag held whole, a bit each, so that each byte is one look
// in a table: whitespace, a byte of a tag's name, what goes before an attribute (whitespace and
// '/'), a byte of an attribute's name after its first, of an unquoted value.
constexpr std::uint8_t kBlankByte = 1;
constexpr std::uint8_t kInNameByte = 2;
constexpr std::uint8_t kBeforeAttributeByte = 4;
constexpr std::uint8_t kInAttributeNameByte = 8;
constexpr std::uint8_t kInUnquotedByte = 16;
constexpr std::array<std::uint8_t, 256> kTagBytes = [] {
  std::array<std::uint8_t, 256> classes{};
  for (std::size_t b = 0; b < 256; ++b) {
    const int c = static_cast<int>(b);
    classes[b] =
        static_cast<std::uint8_t>((IsSpace(c) ? kBlankByte : 0) | (EndsName(c) ? 0 : kInNameByte) |
                                  (IsSpace(c) || c == '/' ? kBeforeAttributeByte : 0) |
                                  (EndsName(c) || c == '=' ? 0 : kInAttributeNameByte) |
                                  (IsSpace(c) || c == '>' ? 0 : kInUnquotedByte));
  }
  return classes;
}();

// The character a numeric reference to value stands for: U+FFFD for none, and the
// Windows-1252 characters for 0x80 to 0x9F.
char32_t NumericCharacter(char32_t value) {
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return kReplacement;
  }
  if (value >= 0x80 && value <= 0x9F) {
    return Windows1252Char(static_cast<std::uint8_t>(value));
  }
  return value;
}

void AppendLimited(std::string& to, std::string_view text) {
  to.append(text.substr(0, kAttributeMax - std::min(kAttributeMax, to.size())));
}

class Tokenizer {
 public:
  Tokenizer(PassInput& in, PageLayout& layout, TextEncoding source, bool showLinks)
      : in_(in, true),
        layout_(layout),
        utf8_(source == TextEncoding::Utf8),
        showLinks_(showLinks) {}

  void Run() {
    text_.reserve(kPassBufferSize);
    while (ReadText(true, true)) {
      Flush();
      Markup();
    }
    Flush();
    layout_.Finish();
  }

 private:
  int ReadByte() {
    const int b = in_.Peek();
    if (b >= 0) {
      in_.Take();
    }
    return b;
  }

  // Text up to a '<', which is taken: true, or up to the end: false. With refs references are
  // decoded; without show the text is left out.
  bool ReadText(bool refs, bool show) {
    for (;;) {
      const std::span<const std::uint8_t> rest = in_.Rest();
      if (rest.empty()) {
        return false;
      }
      if (!show) {
        const std::size_t lt = IndexOf(rest, '<');
        in_.Take(std::min(lt + 1, rest.size()));
        if (lt < rest.size()) {
          return true;
        }
        continue;
      }
      // Half the tags of most pages follow another at once.
      const std::uint8_t b = rest[0];
      if (b == '<') {
        in_.Take();
        return true;
      }
      if (const std::size_t run = PlainRun(rest); run > 0) {
        in_.Take(run);
        continue;
      }
      if (const std::size_t blanks = CollapsedBlanks(rest); blanks > 0) {
        text_ += ' ';
        in_.Take(blanks);
        continue;
      }
      if (IsSpace(b)) {
        // The text before it may change how the layout takes whitespace.
        Flush();
        if (layout_.JoinsWhitespace()) {
          // There a run of whitespace does what one blank does: one call for the run.
          layout_.Whitespace(' ');
          in_.Take(BlankRun(rest));
          continue;
        }
      }
      SpecialByte(b, refs);
    }
  }

  // The plain text at the start of rest to the text: ASCII that ends no run, single blanks
  // between such bytes, which need no collapsing, and the letters beyond ASCII: whole UTF-8
  // characters of a UTF-8 source, the bytes of 0xA0 or more of a Windows-1252 one, which stand
  // for U+00A0 to U+00FF, in UTF-8. Returns how many bytes it took.
  std::size_t PlainRun(std::span<const std::uint8_t> rest) {
    std::size_t i = 0;
    std::size_t from = 0;
    while (i < rest.size()) {
      const std::uint8_t b = rest[i];
      if (!kEndsPlainText[b]) {
        ++i;
      } else if (b == ' ') {
        if ((i == 0 && text_.empty()) || i + 1 == rest.size() || !StartsText(rest[i + 1])) {
          break;
        }
        // A byte of 0x80 or more is looked at as such next.
        i += kEndsPlainText[rest[i + 1]] ? std::size_t{1} : std::size_t{2};
      } else if (b < 0x80 || (!utf8_ && b < 0xA0)) {
        break;
      } else if (!utf8_) {
        text_.append(reinterpret_cast<const char*>(rest.data() + from), i - from);
        text_ += static_cast<char>(0xC0 | (b >> 6));
        text_ += static_cast<char>(0x80 | (b & 0x3F));
        from = ++i;
      } else {
        const Utf8Char u = DecodeUtf8(rest.data() + i, rest.size() - i);
        if (u.length == 0 || u.length == kUtf8Incomplete || u.c < 0xA0) {
          break;
        }
        i += u.length;
      }
      // The blocks of ASCII text after it are taken sixteen bytes at a time.
      i += PlainAsciiRun(rest.subspan(i));
    }
    text_.append(reinterpret_cast<const char*>(rest.data() + from), i - from);
    return i;
  }

  // The length of the start of bytes that is ASCII text, single blanks between its bytes
  // included, found 16 bytes at a time; the byte where it stops is for PlainRun to look at.
  static std::size_t PlainAsciiRun(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const std::uint8_t* const data = bytes.data();
    const auto special = [](__m128i c) {
      // Signed, the bytes of 0x80 or more are below 0x20 too.
      return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(c, _mm_set1_epi8(0x20)),
                                       _mm_cmpeq_epi8(c, _mm_set1_epi8(0x7F))),
                          _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('<')),
                                       _mm_cmpeq_epi8(c, _mm_set1_epi8('&'))));
    };
    for (; i + 17 <= bytes.size(); i += 16) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
      const __m128i blank = _mm_cmpeq_epi8(c, _mm_set1_epi8(' '));
      const __m128i blankNext = _mm_cmpeq_epi8(next, _mm_set1_epi8(' '));
      const __m128i ends =
          _mm_or_si128(special(c), _mm_and_si128(blank, _mm_or_si128(special(next), blankNext)));
      const int mask = _mm_movemask_epi8(ends);
      if (mask != 0) {
        return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      }
    }
#endif
    return i;
  }

  // The length of the whitespace at the start of rest when it lies between text read and more
  // text in running text, where it is one blank in the text; else 0.
  std::size_t CollapsedBlanks(std::span<const std::uint8_t> rest) const {
    if (text_.empty() || !layout_.CollapsesWhitespace()) {
      return 0;
    }
    const std::size_t n = BlankRun(rest);
    return n < rest.size() && StartsText(rest[n]) ? n : 0;
  }

  // The length of the whitespace at the start of rest, found sixteen bytes at a time: runs of
  // it indent most pages' lines.
  static std::size_t BlankRun(std::span<const std::uint8_t> rest) {
    std::size_t n = 0;
#if defined(__SSE2__)
    for (; n + 16 <= rest.size(); n += 16) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest.data() + n));
      // Tab, LF, form feed and CR, and blank.
      const __m128i controls = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('\t' - 1)),
                                             _mm_cmplt_epi8(c, _mm_set1_epi8('\r' + 1)));
      const __m128i blanks =
          _mm_andnot_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('\v')),
                           _mm_or_si128(controls, _mm_cmpeq_epi8(c, _mm_set1_epi8(' '))));
      const int mask = _mm_movemask_epi8(blanks) ^ 0xFFFF;
      if (mask != 0) {
        return n + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      }
    }
#endif
    while (n < rest.size() && IsSpace(rest[n])) {
      ++n;
    }
    return n;
  }

  // True when a text byte starts with b, no whitespace and no control that is dropped: then a
  // single blank before it needs no collapsing.
  bool StartsText(std::uint8_t b) const {
    return !kEndsPlainText[b] || (b >= 0xA0 && (!utf8_ || b >= 0xC3));
  }

  // The text read so far to the layout: it goes in runs, not a character at a time.
  void Flush() {
    if (!text_.empty()) {
      layout_.Text(text_);
      text_.clear();
    }
  }

  void Whitespace(char c) {
    Flush();
    layout_.Whitespace(c);
  }

  void SpecialByte(std::uint8_t b, bool refs) {
    in_.Take();
    if (b == '&' && refs) {
      Reference(false, [this](char32_t c) { Character(c); });
    } else if (b == '\r') {
      // CR LF and a lone CR are one line break, as HTML reads its input.
      if (in_.Peek() == '\n') {
        in_.Take();
      }
      Whitespace('\n');
    } else if (b >= 0x80) {
      HighByte(b);
    } else {
      Character(b);
    }
  }

  // A character of the text: whitespace to the layout, controls other than whitespace
  // dropped, the rest in UTF-8.
  void Character(char32_t c) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f') {
      Whitespace(static_cast<char>(c));
    } else if (c == '\r') {
      Whitespace('\n');
    } else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      AppendUtf8(text_, c);
    }
  }

  // A byte of 0x80 or more that PlainRun did not take: Windows-1252, a UTF-8 character cut by
  // the end of the buffer, or a byte that is no UTF-8, read as Windows-1252. A byte that does
  // not go on the character is left for the next read, as a UTF-8 decoder reads it again.
  void HighByte(std::uint8_t lead) {
    if (!utf8_) {
      Character(Windows1252Char(lead));
      return;
    }
    std::uint8_t bytes[4] = {lead};
    std::size_t n = 1;
    while (n < sizeof bytes) {
      const int next = in_.Peek();
      if (next < 0) {
        break;
      }
      bytes[n] = static_cast<std::uint8_t>(next);
      const Utf8Char u = DecodeUtf8(bytes, n + 1);
      if (u.length == 0) {
        break;
      }
      in_.Take();
      ++n;
      if (u.length == n) {
        Character(u.c);
        return;
      }
    }
    // No character: its lead and the continuation bytes after it as Windows-1252.
    for (std::size_t k = 0; k < n; ++k) {
      Character(Windows1252Char(bytes[k]));
    }
  }

  // "&" read: a named or numeric reference as HTML5 decodes it, each character to put; what is
  // no reference goes to put as it came.
  template <class Put>
  void Reference(bool inAttribute, Put put) {
    const int b = in_.Peek();
    if (b == '#') {
      in_.Take();
      Numeric(put);
    } else if (IsAlnum(b)) {
      Named(inAttribute, put);
    } else {
      put(U'&');
    }
  }

  template <class Put>
  void Named(bool inAttribute, Put put) {
    char name[kLongestEntityName + 1];
    std::size_t n = 0;
    for (int b = in_.Peek(); n < kLongestEntityName && IsAlnum(b); b = in_.Peek()) {
      name[n++] = static_cast<char>(b);
      in_.Take();
    }
    const Html5Entity* entity = nullptr;
    std::size_t used = 0;
    if (n < kLongestEntityName && in_.Peek() == ';') {
      name[n] = ';';
      entity = FindHtml5Entity({name, n + 1});
      if (entity) {
        in_.Take();
        used = n;
      }
    }
    if (!entity) {
      for (std::size_t len = std::min(n, kLongestLegacyEntityName); !entity && len >= 2; --len) {
        entity = FindHtml5Entity({name, len});
        used = len;
      }
      // In an attribute a legacy name before '=' or a letter or digit is text, as in URLs.
      if (entity && inAttribute && (used < n || in_.Peek() == '=')) {
        entity = nullptr;
      }
    }
    std::size_t from = 0;
    if (entity) {
      put(entity->first);
      if (entity->second != 0) {
        put(entity->second);
      }
      from = used;
    } else {
      put(U'&');
    }
    for (std::size_t k = from; k < n; ++k) {
      put(static_cast<char32_t>(static_cast<std::uint8_t>(name[k])));
    }
  }

  // "&#" read: decimal or, after an 'x', hexadecimal digits, and an optional ';'.
  template <class Put>
  void Numeric(Put put) {
    int x = 0;
    if (const int b = in_.Peek(); b == 'x' || b == 'X') {
      x = b;
      in_.Take();
    }
    const bool hex = x != 0;
    bool digits = false;
    std::size_t significant = 0;
    char32_t value = 0;
    for (int d = DigitValue(in_.Peek(), hex); d >= 0; d = DigitValue(in_.Peek(), hex)) {
      in_.Take();
      digits = true;
      if (significant > 0 || d > 0) {
        ++significant;
        value = significant > kMaxDigits ? 0x110000 : value * (hex ? 16 : 10) + char32_t(d);
      }
    }
    if (!digits) {
      put(U'&');
      put(U'#');
      if (hex) {
        put(static_cast<char32_t>(x));
      }
      return;
    }
    if (in_.Peek() == ';') {
      in_.Take();
    }
    put(NumericCharacter(value));
  }

  // After a '<': a tag, a comment, a declaration, or a '<' that is text.
  void Markup() {
    const int b = in_.Peek();
    if (IsAlpha(b)) {
      StartTag();
    } else if (b == '/') {
      in_.Take();
      const int next = in_.Peek();
      if (IsAlpha(next)) {
        EndTag();
      } else if (next == '>') {
        in_.Take();
      } else if (next < 0) {
        text_ += "</";
      } else {
        SkipPast('>');
      }
    } else if (b == '!') {
      in_.Take();
      Declaration();
    } else if (b == '?') {
      SkipPast('>');
    } else {
      text_ += '<';
    }
  }

  void SkipPast(std::uint8_t end) {
    for (std::span<const std::uint8_t> rest = in_.Rest(); !rest.empty(); rest = in_.Rest()) {
      const std::size_t at = IndexOf(rest, end);
      if (at < rest.size()) {
        in_.Take(at + 1);
        return;
      }
      in_.Take(rest.size());
    }
  }

  // "<!" read: a comment after "--", else a doctype, CDATA or the like up to the next '>'.
  void Declaration() {
    int b = ReadByte();
    if (b == '-') {
      b = ReadByte();
      if (b == '-') {
        Comment();
        return;
      }
    }
    if (b >= 0 && b != '>') {
      SkipPast('>');
    }
  }

  // "<!--" read: up to "-->" or "--!>"; "<!-->" and "<!--->" end at once.
  void Comment() {
    if (in_.Peek() == '>') {
      in_.Take();
      return;
    }
    std::size_t dashes = 0;
    if (in_.Peek() == '-') {
      in_.Take();
      if (in_.Peek() == '>') {
        in_.Take();
        return;
      }
      dashes = 1;
    }
    for (;;) {
      if (dashes == 0) {
        const std::span<const std::uint8_t> rest = in_.Rest();
        if (rest.empty()) {
          return;
        }
        const std::size_t dash = IndexOf(rest, '-');
        in_.Take(dash);
        if (dash == rest.size()) {
          continue;
        }
      }
      const int b = ReadByte();
      if (b < 0 || (b == '>' && dashes >= 2)) {
        return;
      }
      if (b == '!' && dashes >= 2 && in_.Peek() == '>') {
        in_.Take();
        return;
      }
      dashes = b == '-' ? dashes + 1 : 0;
    }
  }

  TagName ReadName() {
    TagName name;
    for (int b = in_.Peek(); b >= 0 && !EndsName(b); b = in_.Peek()) {
      name.Add(Lower(b));
      in_.Take();
    }
    return name;
  }

  void StartTag() {
    TagName name;
    TagKind kind = TagKind::Other;
    TagAttributes& attributes = attributes_;
    Clear(attributes);
    if (!HeldTag(name, kind, &attributes)) {
      Clear(attributes);
      name = ReadName();
      kind = name.Kind();
      if (!ReadAttributes(&attributes, kind)) {
        return;
      }
    }
    if (!attributes.Href.empty()) {
      CleanValue(attributes.Href);
    }
    if (!attributes.Alt.empty()) {
      CleanValue(attributes.Alt);
    }
    switch (kind) {
      case TagKind::Script:
        ScriptData();
        return;
      case TagKind::RawSkipped:
        RawContent(name, false, false);
        return;
      case TagKind::Title:
        RawContent(name, false, true);
        return;
      default:
        break;
    }
    layout_.StartTag(name.Key(), kind, attributes);
    if (kind == TagKind::Textarea || kind == TagKind::Xmp) {
      if (RawContent(name, true, kind == TagKind::Textarea)) {
        layout_.EndTag(name.Key(), kind);
      }
    } else if (kind == TagKind::Plaintext) {
      while (ReadText(false, true)) {
        text_ += '<';
      }
    }
  }

  void EndTag() {
    TagName name;
    TagKind kind = TagKind::Other;
    if (HeldTag(name, kind, nullptr)) {
      layout_.EndTag(name.Key(), kind);
      return;
    }
    name = ReadName();
    if (ReadAttributes(nullptr, TagKind::Other)) {
      layout_.EndTag(name.Key(), name.Kind());
    }
  }

  // Most tags lie whole in the bytes read ahead: then they are read there in one go, with no
  // byte taken one at a time. True when the tag's name, the attributes the layout reads (into
  // attributes, unless it is null) and its '>' were there and are taken; false when the tag
  // goes on past them or a value the layout reads holds a reference, and then nothing is taken
  // and the tag is for the reading a byte at a time.
  bool HeldTag(TagName& name, TagKind& kind, TagAttributes* attributes) {
    const std::span<const std::uint8_t> rest = in_.Rest();
    std::size_t i = 0;
    while (i < rest.size() && (kTagBytes[rest[i]] & kInNameByte) != 0) {
      ++i;
    }
    if (i == rest.size()) {
      return false;
    }
    name.AddLowered(rest.first(i));
    kind = name.Kind();
    const std::size_t end = HeldAttributes(rest, i, attributes, kind);
    in_.Take(end);
    return end > 0;
  }

  // ReadAttributes over the bytes from i on: the index past the '>' that ends the tag, or 0
  // when that is not among them or a value to keep holds a reference.
  std::size_t HeldAttributes(std::span<const std::uint8_t> bytes, std::size_t i,
                             TagAttributes* attributes, TagKind kind) const {
    for (;;) {
      i = SkipWhile(bytes, i, kBeforeAttributeByte);
      if (i == bytes.size()) {
        return 0;
      }
      if (bytes[i] == '>') {
        return i + 1;
      }
      // The name's first byte is taken whatever it is.
      const std::size_t nameStart = i;
      i = SkipWhile(bytes, i + 1, kInAttributeNameByte);
      std::string* value =
          attributes ? HeldValueFor(*attributes, kind, bytes, nameStart, i) : nullptr;
      i = HeldValue(bytes, i, value);
      if (i == 0) {
        return 0;
      }
    }
  }

  // ReadValue over the bytes from i on, after an attribute's name: the index after the blanks
  // and the value, or 0 when they go on past the bytes or the value to keep holds a reference.
  std::size_t HeldValue(std::span<const std::uint8_t> bytes, std::size_t i,
                        std::string* value) const {
    const std::size_t n = bytes.size();
    i = SkipWhile(bytes, i, kBlankByte);
    if (i == n || bytes[i] != '=') {
      return i == n ? 0 : i;
    }
    i = SkipWhile(bytes, i + 1, kBlankByte);
    if (i == n) {
      return 0;
    }
    const std::uint8_t quote = bytes[i];
    const bool quoted = quote == '"' || quote == '\'';
    const std::size_t from = quoted ? i + 1 : i;
    const std::size_t end = quoted ? from + NearIndexOf(bytes.subspan(from), quote)
                                   : SkipWhile(bytes, i, kInUnquotedByte);
    if (end == n) {
      return 0;
    }
    if (value != nullptr) {
      const std::span<const std::uint8_t> held = bytes.subspan(from, end - from);
      if (IndexOf(held, '&') < held.size()) {
        return 0;
      }
      AppendSource(*value, {reinterpret_cast<const char*>(held.data()), held.size()});
    }
    return quoted ? end + 1 : end;
  }

  // The index of the first byte from i on in none of the classes of kTagBytes, or the end.
  static std::size_t SkipWhile(std::span<const std::uint8_t> bytes, std::size_t i,
                               std::uint8_t classes) {
    while (i < bytes.size() && (kTagBytes[bytes[i]] & classes) != 0) {
      ++i;
    }
    return i;
  }

  // ValueFor the attribute whose name is bytes[from, to).
  std::string* HeldValueFor(TagAttributes& attributes, TagKind kind,
                            std::span<const std::uint8_t> bytes, std::size_t from,
                            std::size_t to) const {
    // Longer names are none the layout reads.
    if (to - from > sizeof(std::uint64_t)) {
      return nullptr;
    }
    // NameKey of the name in lower case, packed as it is read.
    std::uint64_t key = 0;
    for (std::size_t k = from; k < to; ++k) {
      key |= std::uint64_t{static_cast<std::uint8_t>(Lower(bytes[k]))} << (8 * (k - from));
    }
    return ValueFor(attributes, kind, bytes[to - 1] == 0 ? 0 : key);
  }

  // Reads up to and including the '>' that ends the tag; a '>' in quotes does not end it. The
  // attributes the layout reads go into attributes, unless it is null. False when the source
  // ends first: such a tag is dropped.
  bool ReadAttributes(TagAttributes* attributes, TagKind kind) {
    for (;;) {
      int b = in_.Peek();
      while (IsSpace(b) || b == '/') {
        in_.Take();
        b = in_.Peek();
      }
      if (b < 0) {
        return false;
      }
      if (b == '>') {
        in_.Take();
        return true;
      }
      char name[kNameMax];
      const std::size_t n = ReadAttributeName(name);
      std::string* value =
          attributes && n <= kNameMax ? ValueFor(*attributes, kind, NameKey({name, n})) : nullptr;
      if (!ReadValue(value)) {
        return false;
      }
    }
  }

  // The name of an attribute, whose first byte is there and taken whatever it is, up to a
  // blank, '/', '>' or '='; its first kNameMax bytes in lower case go to name. Returns its
  // length.
  std::size_t ReadAttributeName(char (&name)[kNameMax]) {
    std::size_t n = 0;
    for (std::span<const std::uint8_t> rest = in_.Rest(); !rest.empty(); rest = in_.Rest()) {
      std::size_t end = n == 0 ? 1 : 0;
      while (end < rest.size() && !EndsName(rest[end]) && rest[end] != '=') {
        ++end;
      }
      for (std::size_t k = 0; k < end && n + k < kNameMax; ++k) {
        name[n + k] = Lower(rest[k]);
      }
      n += end;
      in_.Take(end);
      if (end < rest.size()) {
        break;
      }
    }
    return n;
  }

  // Where the value of the attribute whose name has this NameKey is kept, or null for one the
  // layout does not read on a tag of this kind: style on any, the others on the one element
  // each is for. Names as numbers: an attribute is told apart from the few the layout reads by
  // comparing numbers, and most are none of them.
  std::string* ValueFor(TagAttributes& attributes, TagKind kind, std::uint64_t key) const {
    if (key == NameKey("style")) {
      return &attributes.Style;
    }
    switch (kind) {
      case TagKind::Link:
        if (showLinks_ && key == NameKey("href")) {
          attributes.HasHref = true;
          return &attributes.Href;
        }
        return nullptr;
      case TagKind::Img:
        if (key == NameKey("alt")) {
          attributes.HasAlt = true;
          return &attributes.Alt;
        }
        return nullptr;
      case TagKind::OrderedList:
        if (key == NameKey("start")) {
          return &attributes.Start;
        }
        attributes.Reversed = attributes.Reversed || key == NameKey("reversed");
        return nullptr;
      case TagKind::Item:
        return key == NameKey("value") ? &attributes.Value : nullptr;
      default:
        return nullptr;
    }
  }

  // After an attribute's name: blanks, and a value after '=' into value when it is not null.
  // False at the end of the source.
  bool ReadValue(std::string* value) {
    int b = in_.Peek();
    while (IsSpace(b)) {
      in_.Take();
      b = in_.Peek();
    }
    if (b != '=') {
      return b >= 0;
    }
    in_.Take();
    for (b = in_.Peek(); IsSpace(b); b = in_.Peek()) {
      in_.Take();
    }
    if (b == '"' || b == '\'') {
      in_.Take();
      return QuotedValue(static_cast<std::uint8_t>(b), value);
    }
    for (; b >= 0 && !IsSpace(b) && b != '>'; b = in_.Peek()) {
      in_.Take();
      ValueByte(static_cast<std::uint8_t>(b), value);
    }
    return b >= 0;
  }

  void ValueByte(std::uint8_t b, std::string* value) {
    if (value == nullptr) {
      return;
    }
    if (b == '&') {
      Reference(true, [value](char32_t c) {
        std::string utf8;
        AppendUtf8(utf8, c);
        AppendLimited(*value, utf8);
      });
    } else {
      AppendSource(*value, {reinterpret_cast<const char*>(&b), 1});
    }
  }

  // Bytes of the source to a value: a Windows-1252 source's in UTF-8, its ASCII runs as they
  // stand.
  void AppendSource(std::string& value, std::string_view bytes) const {
    if (utf8_) {
      AppendLimited(value, bytes);
      return;
    }
    std::string utf8;
    for (std::size_t i = 0; i < bytes.size() && value.size() + utf8.size() < kAttributeMax;) {
      std::size_t ascii = i;
      while (ascii < bytes.size() && static_cast<std::uint8_t>(bytes[ascii]) < 0x80) {
        ++ascii;
      }
      utf8.append(bytes.substr(i, ascii - i));
      if (ascii < bytes.size()) {
        AppendUtf8(utf8, Windows1252Char(static_cast<std::uint8_t>(bytes[ascii])));
        ++ascii;
      }
      i = ascii;
    }
    AppendLimited(value, utf8);
  }

  // A value the layout writes as text: valid UTF-8 (bytes that are none as Windows-1252), a CR
  // as a line feed, the other controls but whitespace dropped.
  static void CleanValue(std::string& value) {
    std::string clean;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
    for (std::size_t i = 0; i < value.size();) {
      char32_t c = bytes[i];
      std::size_t length = 1;
      if (c >= 0x80) {
        const Utf8Char u = DecodeUtf8(bytes + i, value.size() - i);
        const bool whole = u.length != 0 && u.length != kUtf8Incomplete;
        c = whole ? u.c : Windows1252Char(bytes[i]);
        length = whole ? u.length : 1;
      }
      if (c == '\r') {
        c = '\n';
      }
      if ((c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) || c == '\t' || c == '\n' ||
          c == '\f') {
        AppendUtf8(clean, c);
      }
      i += length;
    }
    value = std::move(clean);
  }

  // Values are read in bulk: they are the long part of most tags.
  bool QuotedValue(std::uint8_t quote, std::string* value) {
    for (std::span<const std::uint8_t> rest = in_.Rest(); !rest.empty(); rest = in_.Rest()) {
      const std::size_t end =
          value == nullptr ? IndexOf(rest, quote) : IndexOfEither(rest, quote, '&');
      if (value != nullptr) {
        AppendSource(*value, {reinterpret_cast<const char*>(rest.data()), end});
      }
      in_.Take(end);
      if (end == rest.size()) {
        continue;
      }
      in_.Take();
      if (rest[end] == quote) {
        return true;
      }
      ValueByte('&', value);
    }
    return false;
  }

  // The text of a raw text or RCDATA element (show: written, refs: references decoded) up to
  // its end tag, which is read; false when the source ends first.
  bool RawContent(const TagName& name, bool show, bool refs) {
    while (ReadText(refs, show)) {
      if (EndTagOf(name, show)) {
        Flush();
        return true;
      }
    }
    return false;
  }

  // After a '<' in raw text: true when "/" and the element's name follow and then a blank, '/'
  // or '>', the tag read; else the bytes read are text.
  bool EndTagOf(const TagName& name, bool show) {
    std::string seen = "<";
    if (in_.Peek() == '/') {
      in_.Take();
      seen += '/';
      TagName read;
      for (int b = in_.Peek(); IsAlpha(b); b = in_.Peek()) {
        read.Add(Lower(b));
        seen += static_cast<char>(b);
        in_.Take();
      }
      if (read.Key() == name.Key() && EndsName(in_.Peek())) {
        ReadAttributes(nullptr, TagKind::Other);
        return true;
      }
    }
    if (show) {
      text_ += seen;
    }
    return false;
  }

  // The states of script data as HTML5 tokenises it, from a "<!--" that escapes "</script>"
  // and a "<script>" in it that escapes once more.
  enum class Script {
    Data,
    Escaped,
    EscapedDash,
    EscapedDashDash,
    DoubleEscaped,
    DoubleEscapedDash,
    DoubleEscapedDashDash,
  };

  // Script text, left out, up to the "</script>" that ends it.
  void ScriptData() {
    Script state = Script::Data;
    for (;;) {
      const std::span<const std::uint8_t> rest = in_.Rest();
      if (rest.empty()) {
        return;
      }
      const bool plain =
          state == Script::Data || state == Script::Escaped || state == Script::DoubleEscaped;
      const std::size_t skip =
          plain ? (state == Script::Data ? IndexOf(rest, '<') : IndexOfEither(rest, '<', '-')) : 0;
      in_.Take(skip);
      if (skip == rest.size()) {
        continue;
      }
      const int b = ReadByte();
      if (b == '<') {
        if (LessThanInScript(state)) {
          return;
        }
      } else {
        state = AfterScriptByte(state, b);
      }
    }
  }

  static Script AfterScriptByte(Script state, int b) {
    const bool doubled = state >= Script::DoubleEscaped;
    if (state == Script::Data) {
      return state;
    }
    if (b == '-') {
      if (state == Script::Escaped || state == Script::DoubleEscaped) {
        return doubled ? Script::DoubleEscapedDash : Script::EscapedDash;
      }
      return doubled ? Script::DoubleEscapedDashDash : Script::EscapedDashDash;
    }
    if (b == '>' && (state == Script::EscapedDashDash || state == Script::DoubleEscapedDashDash)) {
      return Script::Data;
    }
    return doubled ? Script::DoubleEscaped : Script::Escaped;
  }

  // A '<' read in script data in state; true when it began the end tag that ends the script.
  bool LessThanInScript(Script& state) {
    const int b = in_.Peek();
    if (state >= Script::DoubleEscaped) {
      state = Script::DoubleEscaped;
      if (b == '/') {
        in_.Take();
        if (ScriptWordFollows()) {
          state = Script::Escaped;
        }
      }
      return false;
    }
    if (b == '/') {
      in_.Take();
      const TagName name = ReadLetters();
      if (name.Is("script") && EndsName(in_.Peek())) {
        ReadAttributes(nullptr, TagKind::Other);
        return true;
      }
      if (state != Script::Data) {
        state = Script::Escaped;
      }
      return false;
    }
    if (state == Script::Data) {
      if (b == '!') {
        in_.Take();
        if (in_.Peek() == '-') {
          in_.Take();
          if (in_.Peek() == '-') {
            in_.Take();
            state = Script::EscapedDashDash;
          }
        }
      }
      return false;
    }
    state = Script::Escaped;
    if (IsAlpha(b) && ScriptWordFollows()) {
      state = Script::DoubleEscaped;
    }
    return false;
  }

  TagName ReadLetters() {
    TagName name;
    for (int b = in_.Peek(); IsAlpha(b); b = in_.Peek()) {
      name.Add(Lower(b));
      in_.Take();
    }
    return name;
  }

  // Letters that spell "script" and then a blank, '/' or '>' (which stays unread).
  bool ScriptWordFollows() {
    const TagName name = ReadLetters();
    return name.Is("script") && EndsName(in_.Peek());
  }

  // The attributes of the start tag being read, kept from tag to tag so that their strings
  // keep their buffers.
  static void Clear(TagAttributes& attributes) {
    attributes.HasHref = false;
    attributes.Href.clear();
    attributes.HasAlt = false;
    attributes.Alt.clear();
    attributes.Style.clear();
    attributes.Start.clear();
    attributes.Value.clear();
    attributes.Reversed = false;
  }

  Ahead in_;
  PageLayout& layout_;
  const bool utf8_;
  const bool showLinks_;
  std::string text_;
  TagAttributes attributes_;
};

}  // namespace

void Html5Layout(PassInput& in, TextLines& lines, TextEncoding source, bool showLinks) {
  PageLayout layout(lines, showLinks);
  Tokenizer(in, layout, source, showLinks).Run();
}

}  // namespace veskor
