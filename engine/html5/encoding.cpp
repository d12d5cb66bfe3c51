/*
 * Chooses a page's encoding from its first bytes and converts single characters between bytes and
 * code points. ChooseEncoding tries a byte order mark, then DeclaredCharset, a small scan for a
 * <meta> built on NextAttribute, then a UTF-8 test, and falls back to Windows-1252. DecodeUtf8 is
 * the base of both UTF-8 checks, the one on a buffer and the one on pieces, where Utf8Validator
 * carries a cut character from one Add to the next. The reverse lookups for Windows-1252 and code
 * page 850 use an index built from the included tables on first use.
 */
#include "engine/html5/encoding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/io/bytestream.h"
#include "engine/io/passio.h"
#include "engine/legacy/charrefs.h"

namespace veskor {
namespace {

#include "engine/legacy/codepage_tables.inc"

// The five bytes HTML counts as ASCII whitespace. A vertical tab is not among them, and no locale
// plays a part, unlike std::isspace.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Changes A to Z and nothing else, so the bytes of a UTF-8 sequence pass through unharmed.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

// Lowers s but not prefix, so prefix must be given in lower case. at must not be past the end of
// s, or the unsigned subtraction wraps.
bool StartsWithNoCase(std::string_view s, std::size_t at, std::string_view prefix) {
  if (s.size() - at < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(s[at + i]) != prefix[i]) {
      return false;
    }
  }
  return true;
}

// One attribute of a tag as HTML's prescan reads it; empty name at the tag's end.
struct Attribute {
  std::string name;
  std::string value;
};

// Moves i past one attribute and returns it with name and value in lower case, which lets the
// callers compare with plain ==. At a '>' it stops without taking it, so further calls there keep
// giving an empty name. An attribute without '=' has an empty value.
Attribute NextAttribute(std::string_view s, std::size_t& i) {
  Attribute a;
  while (i < s.size() && (IsSpace(s[i]) || s[i] == '/')) {
    ++i;
  }
  if (i >= s.size() || s[i] == '>') {
    return a;
  }
  // A name is at least its first byte, even an '='.
  do {
    a.name += Lower(s[i++]);
  } while (i < s.size() && s[i] != '=' && s[i] != '/' && s[i] != '>' && !IsSpace(s[i]));
  while (i < s.size() && IsSpace(s[i])) {
    ++i;
  }
  if (i >= s.size() || s[i] != '=') {
    return a;
  }
  // From here on there is a value: quoted, up to the same quote, so it may hold '>' and blanks; or
  // unquoted, up to a blank or '>'.
  ++i;
  while (i < s.size() && IsSpace(s[i])) {
    ++i;
  }
  if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
    const char quote = s[i++];
    const std::size_t end = std::min(s.find(quote, i), s.size());
    a.value = LowerAscii(s.substr(i, end - i));
    // When the closing quote is absent, end is s.size() and i becomes one more than that. The
    // callers must therefore test i with < or >=, not with == against the size.
    i = end + 1;
    return a;
  }
  while (i < s.size() && s[i] != '>' && !IsSpace(s[i])) {
    a.value += Lower(s[i++]);
  }
  return a;
}

// The charset in a content attribute such as "text/html; charset=utf-8".
std::optional<std::string> CharsetInContent(std::string_view content) {
  // The search is for lower case, which works because NextAttribute has lowered the value. A
  // "charset" with no '=' after it is passed over and the search goes on. For "text/html;
  // charset=utf-8" the word is found at 11, the '=' at 18, and the result is bytes 19 to 23.
  for (std::size_t at = content.find("charset"); at != std::string_view::npos;
       at = content.find("charset", at + 1)) {
    std::size_t i = at + 7;
    while (i < content.size() && IsSpace(content[i])) {
      ++i;
    }
    if (i >= content.size() || content[i] != '=') {
      continue;
    }
    ++i;
    while (i < content.size() && IsSpace(content[i])) {
      ++i;
    }
    if (i >= content.size()) {
      return std::nullopt;
    }
    if (content[i] == '"' || content[i] == '\'') {
      const std::size_t end = content.find(content[i], i + 1);
      // An opening quote with no partner gives no charset at all, rather than the rest of the
      // text.
      if (end == std::string_view::npos) {
        return std::nullopt;
      }
      return std::string(content.substr(i + 1, end - i - 1));
    }
    std::size_t end = i;
    while (end < content.size() && content[end] != ';' && !IsSpace(content[end])) {
      ++end;
    }
    return std::string(content.substr(i, end - i));
  }
  return std::nullopt;
}

// The charset one <meta> declares; i is just past "<meta".
std::optional<std::string> MetaCharset(std::string_view s, std::size_t& i) {
  // The attributes may come in any order, so what content and http-equiv say is kept until the tag
  // has been read: content="..." may stand before the http-equiv that makes it count.
  bool pragma = false;
  std::optional<std::string> charset, fromContent;
  std::vector<std::string> seen;
  for (Attribute a = NextAttribute(s, i); !a.name.empty(); a = NextAttribute(s, i)) {
    // The first of two attributes with one name counts.
    if (std::find(seen.begin(), seen.end(), a.name) != seen.end()) {
      continue;
    }
    seen.push_back(a.name);
    if (a.name == "http-equiv") {
      pragma = pragma || a.value == "content-type";
    } else if (a.name == "content" && !charset) {
      fromContent = CharsetInContent(a.value);
    } else if (a.name == "charset") {
      charset = a.value;
    }
  }
  // A charset attribute wins over content, and needs no http-equiv beside it.
  if (charset) {
    return charset;
  }
  return pragma ? fromContent : std::nullopt;
}

// Without a match the result is s.size(), which ends the caller's scan: an unclosed comment hides
// what follows it.
std::size_t SkipPast(std::string_view s, std::size_t i, std::string_view end) {
  const std::size_t at = s.find(end, i);
  return at == std::string_view::npos ? s.size() : at + end.size();
}

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A label without the ASCII whitespace around it, as the Encoding Standard reads labels.
std::string_view TrimmedLabel(std::string_view label) {
  while (!label.empty() && IsSpace(label.front())) {
    label.remove_prefix(1);
  }
  while (!label.empty() && IsSpace(label.back())) {
    label.remove_suffix(1);
  }
  return label;
}

}  // namespace

// The two lists are in lower case because the label is lowered before the search. As an example, "
// Latin1\n" is trimmed and lowered to "latin1" and gives Windows-1252. A label in neither list,
// the empty one included, gives nullopt.
std::optional<TextEncoding> EncodingFromLabel(std::string_view label) {
  label = TrimmedLabel(label);
  static constexpr std::array<std::string_view, 6> kUtf8 = {
      "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"};
  static constexpr std::array<std::string_view, 17> kWindows1252 = {
      "ansi_x3.4-1968", "ascii",           "cp1252",     "cp819",     "csisolatin1",
      "ibm819",         "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",
      "iso_8859-1",     "iso_8859-1:1987", "l1",         "latin1",    "us-ascii",
      "windows-1252",   "x-cp1252"};
  const std::string name = LowerAscii(label);
  if (std::find(kUtf8.begin(), kUtf8.end(), name) != kUtf8.end()) {
    return TextEncoding::Utf8;
  }
  if (std::find(kWindows1252.begin(), kWindows1252.end(), name) != kWindows1252.end()) {
    return TextEncoding::Windows1252;
  }
  return std::nullopt;
}

// Walks the markup instead of searching for "charset", so a <meta> inside a comment or a quoted
// attribute value does not count. The order of the tests matters: a comment is tried before other
// "<!" constructs, and <meta> before tags in general. "<metadata" fails the check of the byte
// after "<meta" and is skipped as another tag.
std::optional<std::string> DeclaredCharset(std::string_view head) {
  const std::string_view s = head.substr(0, kDeclarationWindow);
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
    } else if (s.substr(i, 4) == "<!--") {
      // "<!-->" ends at once: the dashes of the opening count.
      i = SkipPast(s, i + 2, "-->");
    } else if (StartsWithNoCase(s, i, "<meta") && i + 5 < s.size() &&
               (IsSpace(s[i + 5]) || s[i + 5] == '/')) {
      // Leaves i on the blank or '/' after the name, which NextAttribute skips.
      i += 5;
      if (std::optional<std::string> charset = MetaCharset(s, i)) {
        return charset;
      }
    } else if (i + 1 < s.size() &&
               (IsAlpha(s[i + 1]) || (s[i + 1] == '/' && i + 2 < s.size() && IsAlpha(s[i + 2])))) {
      // Another tag: its attributes may hold a '>' in quotes.
      i += 2;
      while (i < s.size() && !IsSpace(s[i]) && s[i] != '>') {
        ++i;
      }
      while (!NextAttribute(s, i).name.empty()) {
      }
      // Steps over the '>' at which NextAttribute stopped.
      ++i;
    } else if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '/' || s[i + 1] == '?')) {
      i = SkipPast(s, i + 1, ">");
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

// The lead byte sets the length and the range of the second byte, and that range keeps out what
// the bit pattern alone would let through: overlong forms after E0 and F0, surrogates after ED,
// values above U+10FFFF after F4. C0, C1 and F5 up are no lead bytes. E2 82 AC goes 0x2, 0x82,
// 0x20AC, with length 3.
Utf8Char DecodeUtf8(const std::uint8_t* b, std::size_t size) {
  const std::uint8_t lead = b[0];
  std::size_t need = 0;
  char32_t c = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    c = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    c = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {0, 0};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // The end is tested byte by byte, after the bytes before it have passed. So E0 80 is refused
    // at once, although a third byte is still lacking, while E0 A0 is incomplete.
    if (k >= size) {
      return {0, kUtf8Incomplete};
    }
    const std::uint8_t next = b[k];
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
      return {0, 0};
    }
    c = (c << 6) | (next & 0x3F);
  }
  return {c, need + 1};
}

bool IsValidUtf8(std::string_view bytes, bool truncatedEnd) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ASCII is stepped over here because DecodeUtf8 takes a byte below 0x80 for an error.
    if (b[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char u = DecodeUtf8(b + i, bytes.size() - i);
    if (u.length == kUtf8Incomplete) {
      return truncatedEnd;
    }
    if (u.length == 0) {
      return false;
    }
    i += u.length;
  }
  return true;
}

// The steps run from the strongest evidence to the weakest, and the first that applies decides. A
// UTF-16 mark or a declared label that is not supported leaves encoding empty and fills
// refusedName; it does not fall through to the UTF-8 test.
EncodingChoice ChooseEncoding(std::string_view head, bool wholeFile) {
  EncodingChoice choice;
  if (head.starts_with("\xEF\xBB\xBF")) {
    choice.encoding = TextEncoding::Utf8;
    choice.bomLength = 3;
    choice.how = "byte order mark";
    return choice;
  }
  if (head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE")) {
    choice.refusedName = head[0] == '\xFE' ? "UTF-16BE" : "UTF-16LE";
    choice.how = "byte order mark";
    return choice;
  }
  if (const std::optional<std::string> declared = DeclaredCharset(head)) {
    choice.how = "declared";
    const std::string_view label = TrimmedLabel(*declared);
    const std::string name = LowerAscii(label);
    // A declaration read as ASCII cannot be in UTF-16: HTML reads such a page as UTF-8.
    if (name == "utf-16" || name == "utf-16le" || name == "utf-16be") {
      choice.encoding = TextEncoding::Utf8;
    } else if (name == "x-user-defined") {
      choice.encoding = TextEncoding::Windows1252;
    } else {
      choice.encoding = EncodingFromLabel(name);
    }
    if (!choice.encoding) {
      choice.refusedName = label;
    }
    return choice;
  }
  // When the file goes on past head, a character may be cut by the window's edge, which must not
  // count against UTF-8. In a whole file the same cut is an error and leads to Windows-1252. An
  // empty file passes as UTF-8 with asciiOnly set.
  if (IsValidUtf8(head, !wholeFile)) {
    choice.encoding = TextEncoding::Utf8;
    choice.how = "looks like UTF-8";
    choice.asciiOnly = std::all_of(head.begin(), head.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  } else {
    choice.encoding = TextEncoding::Windows1252;
    choice.how = "default";
  }
  return choice;
}

namespace {

// The first kSniffWindow bytes of a file, and whether the file ends there.
std::pair<std::string, bool> ReadHead(const std::string& path) {
  FileSource source(path);
  std::string head(kSniffWindow, '\0');
  std::size_t got = 0;
  // One Read may give fewer bytes than asked for, so it is repeated until the window is full or a
  // read gives 0, which is taken as the end.
  while (got < head.size()) {
    const std::size_t n =
        source.Read(reinterpret_cast<std::uint8_t*>(head.data()) + got, head.size() - got);
    if (n == 0) {
      head.resize(got);
      return {head, true};
    }
    got += n;
  }
  // A file of exactly kSniffWindow bytes fills the buffer without showing its end; asking for one
  // more byte tells it from a longer one.
  std::uint8_t probe = 0;
  return {head, source.Read(&probe, 1) == 0};
}

}  // namespace

EncodingChoice ChooseEncoding(const std::string& path) {
  const auto [head, wholeFile] = ReadHead(path);
  return ChooseEncoding(head, wholeFile);
}

EncodingChoice OverriddenEncoding(TextEncoding encoding, const std::string& path) {
  FileSource source(path);
  std::uint8_t bom[3] = {};
  std::size_t got = 0;
  // A file shorter than three bytes leaves the loop early, and got then keeps the unread zeros out
  // of the comparison.
  while (got < 3) {
    const std::size_t n = source.Read(bom + got, 3 - got);
    if (n == 0) {
      break;
    }
    got += n;
  }
  return OverriddenEncodingOfHead(encoding, {reinterpret_cast<const char*>(bom), got});
}

EncodingChoice OverriddenEncodingOfHead(TextEncoding encoding, std::string_view head) {
  EncodingChoice choice;
  choice.encoding = encoding;
  choice.how = "--encoding";
  // With Windows-1252 forced, the three bytes of the mark stay in the text, as bomLength remains
  // 0.
  if (encoding == TextEncoding::Utf8 && head.starts_with("\xEF\xBB\xBF")) {
    choice.bomLength = 3;
  }
  return choice;
}

char32_t Windows1252Char(std::uint8_t byte) {
  return kWindows1252Chars[byte];
}

namespace {

// The byte of each character of a code page: a table for the characters below U+0100, where
// most text is, and a sorted list for the others.
class ByteIndex {
 public:
  explicit ByteIndex(const std::array<char32_t, 256>& chars) {
    low_.fill(-1);
    // Runs downwards so that, if two bytes stand for one character below U+0100, the lower byte is
    // written last and wins. b is signed because the loop ends when it goes below 0.
    for (int b = 255; b >= 0; --b) {
      const char32_t c = chars[static_cast<std::size_t>(b)];
      if (c < 0x100) {
        low_[c] = static_cast<std::int16_t>(b);
      } else {
        high_.push_back({c, static_cast<std::uint8_t>(b)});
      }
    }
    std::sort(high_.begin(), high_.end());
  }

  int Find(char32_t c) const {
    if (c < 0x100) {
      return low_[c];
    }
    // The 0 is a filler: ByteOf compares by c alone.
    const auto hit = std::lower_bound(high_.begin(), high_.end(), ByteOf{c, 0});
    return hit != high_.end() && hit->c == c ? hit->byte : -1;
  }

 private:
  struct ByteOf {
    char32_t c;
    std::uint8_t byte;
    bool operator<(const ByteOf& other) const { return c < other.c; }
  };
  // Sixteen bits wide, to hold -1 for "no byte" beside 0 to 255.
  std::array<std::int16_t, 256> low_;
  std::vector<ByteOf> high_;
};

}  // namespace

int Windows1252Byte(char32_t c) {
  // Built on the first call and kept, so later calls pay for the lookup alone.
  static const ByteIndex index(kWindows1252Chars);
  return index.Find(c);
}

int Cp850Byte(char32_t c) {
  static const ByteIndex index(kCp850Chars);
  return index.Find(c);
}

// Does not check c. U+20AC gives E2 82 AC; a surrogate would give three bytes that DecodeUtf8
// refuses, hence the precondition.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool HoldsNonAsciiCharRefs(const std::string& path) {
  FileSource source(path);
  PassInput in(source);
  std::string r;
  // An unfound reference whose last collected byte is an '&' starts the next one at once.
  bool ampPending = false;
  while (!in.AtEnd()) {
    // With an '&' pending, the search is skipped, since that '&' has already been taken as the
    // last byte of r.
    if (!ampPending) {
      const std::span<const std::uint8_t> ahead = in.Peek();
      const std::size_t amp = IndexOf(ahead, '&');
      in.Skip(amp);
      if (amp == ahead.size()) {
        continue;
      }
      in.Skip(1);
    }
    // Collected as the decoding pass collects: up to a ';' or 8 bytes.
    r.clear();
    while (!in.AtEnd() && r.size() < 8) {
      r.push_back(static_cast<char>(in.ReadChar()));
      if (r.back() == ';') {
        break;
      }
    }
    // r holds what follows the '&', with the ';' if one came within 8 bytes. The first reference
    // of 0x80 or more settles the answer.
    const std::optional<std::uint8_t> byte = LookUpCharRef(r);
    if (byte && *byte >= 0x80) {
      return true;
    }
    ampPending = !byte && !r.empty() && r.back() == '&';
  }
  return false;
}

bool IsValidUtf8File(const std::string& path) {
  FileSource source(path);
  const auto buffer = std::make_unique<std::uint8_t[]>(kPassBufferSize);
  Utf8Validator validator;
  while (const std::size_t n = source.Read(buffer.get(), kPassBufferSize)) {
    validator.Add({buffer.get(), n});
    if (validator.Broken()) {
      return false;
    }
  }
  // Valid, not just unbroken: a file that ends inside a character fails here. An empty file is
  // valid.
  return validator.Valid();
}

void Utf8Validator::Add(std::span<const std::uint8_t> bytes) {
  if (!valid_) {
    return;
  }
  if (carried_ > 0) {
    // The character cut at the end of the last piece, finished by this one's first bytes.
    std::uint8_t joined[8];
    std::memcpy(joined, carry_, carried_);
    // Four bytes are the longest character, so no more than 4 - carried_ are borrowed, and the
    // four or fewer bytes joined are enough to decide.
    const std::size_t taken = std::min<std::size_t>(bytes.size(), 4 - carried_);
    std::memcpy(joined + carried_, bytes.data(), taken);
    const Utf8Char u = DecodeUtf8(joined, carried_ + taken);
    // Still incomplete means that this piece was too short to finish the character, as with pieces
    // of one byte; it is added to the carry to wait for the next.
    if (u.length == kUtf8Incomplete && taken == bytes.size()) {
      std::memcpy(carry_, joined, carried_ + taken);
      carried_ += taken;
      return;
    }
    if (u.length == 0 || u.length == kUtf8Incomplete) {
      valid_ = false;
      return;
    }
    // Drops the bytes that finished the carried character, not the whole loan. With E2 carried and
    // 82 AC 41 arriving, all three are joined, the length is 3, and 3 - 1 = 2 bytes are dropped,
    // leaving 41 to check.
    bytes = bytes.subspan(u.length - carried_);
    carried_ = 0;
  }
  // A character cut off at the end is carried over to the next piece.
  std::size_t tail = 0;
  // Looks back for the last lead byte, at most three bytes, since an unfinished character has no
  // more. For a piece ending in E2 82, back 1 is a continuation byte and back 2 the lead, found
  // incomplete, so tail is 2.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const std::uint8_t b = bytes[bytes.size() - back];
    if (b >= 0xC0) {
      if (DecodeUtf8(bytes.data() + bytes.size() - back, back).length == kUtf8Incomplete) {
        tail = back;
      }
      break;
    }
    if (b < 0x80) {
      break;
    }
  }
  const std::span<const std::uint8_t> body = bytes.first(bytes.size() - tail);
  // The cut character has been taken off, so the body is checked strictly, with no truncated end
  // allowed.
  if (!IsValidUtf8({reinterpret_cast<const char*>(body.data()), body.size()})) {
    valid_ = false;
    return;
  }
  // The tail lies just behind the body in the same piece. It is copied because the caller may
  // reuse its buffer, as IsValidUtf8File does.
  std::memcpy(carry_, body.data() + body.size(), tail);
  carried_ = tail;
}

}  // namespace veskor
