#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/html5/ahead.h"
#include "engine/html5/entities.h"
#include "engine/html5/passes.h"
#include "engine/legacy/oem.h"
#include "engine/legacy/passes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veskor {

namespace {

// The first 8 bytes of a name as one number.
std::uint64_t Prefix(std::string_view name) {
  std::uint64_t key = 0;
  std::memcpy(&key, name.data(), std::min<std::size_t>(name.size(), 8));
  return key;
}

// The names in an open-addressing hash table: a reference is found in one or two probes.
class NameIndex {
 public:
  NameIndex() {
    slots_.fill(kEmpty);
    for (std::size_t i = 0; i < std::size(kHtml5Entities); ++i) {
      std::size_t slot = Slot(kHtml5Entities[i].name);
      while (slots_[slot] != kEmpty) {
        slot = (slot + 1) & kMask;
      }
      slots_[slot] = static_cast<std::uint16_t>(i);
    }
  }

  const Html5Entity* Find(std::string_view name) const {
    for (std::size_t slot = Slot(name);; slot = (slot + 1) & kMask) {
      const std::uint16_t i = slots_[slot];
      if (i == kEmpty) {
        return nullptr;
      }
      if (kHtml5Entities[i].name == name) {
        return &kHtml5Entities[i];
      }
    }
  }

 private:
  static constexpr std::size_t kBits = 13;
  static constexpr std::size_t kMask = (std::size_t{1} << kBits) - 1;
  static constexpr std::uint16_t kEmpty = 0xFFFF;
  static_assert(std::size(kHtml5Entities) * 2 < kMask && std::size(kHtml5Entities) < kEmpty);

  static std::size_t Slot(std::string_view name) {
    std::uint64_t h = Prefix(name) ^ (name.size() * 0x9E3779B97F4A7C15ULL);
    if (name.size() > 8) {
      h ^= Prefix(name.substr(name.size() - 8)) * 0xC2B2AE3D27D4EB4FULL;
    }
    h *= 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h >> (64 - kBits));
  }

  std::array<std::uint16_t, kMask + 1> slots_;
};

}  // namespace

const Html5Entity* FindHtml5Entity(std::string_view name) {
  static const NameIndex index;
  return index.Find(name);
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// More significant digits than this make any numeric reference pass U+10FFFF.
constexpr std::size_t kMaxDigits = 8;

bool IsAlnum(std::uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

int DigitValue(std::uint8_t b, bool hex) {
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

// Index of the first '&', CR or byte of 0x80 or more, or bytes.size().
std::size_t IndexOfSpecialOrHigh(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* const data = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCR));
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask =
        _mm_movemask_epi8(chunk) |
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, amp), _mm_cmpeq_epi8(chunk, cr)));
    if (mask != 0) {
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  for (; i < n; ++i) {
    if (data[i] == '&' || data[i] == kCR || data[i] >= 0x80) {
      return i;
    }
  }
  return n;
}

// The length of the whole UTF-8 character at the start of bytes (which starts with a byte of
// 0x80 or more), or 0 when it is none or goes on past their end.
inline std::size_t WholeUtf8Length(const std::uint8_t* b, std::size_t size) {
  const std::uint8_t lead = b[0];
  if (lead >= 0xC2 && lead <= 0xDF) {
    return size >= 2 && (b[1] & 0xC0) == 0x80 ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return size >= 3 && b[1] >= low && b[1] <= high && (b[2] & 0xC0) == 0x80 ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return size >= 4 && b[1] >= low && b[1] <= high && (b[2] & 0xC0) == 0x80 &&
                   (b[3] & 0xC0) == 0x80
               ? 4
               : 0;
  }
  return 0;
}

// Length of the start of bytes that a UTF-8 output copies as it stands: bytes below 0x80 other
// than '&' and CR, and whole UTF-8 characters.
std::size_t PlainUtf8Run(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* const data = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    if (i + 16 <= n) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const int mask = _mm_movemask_epi8(chunk) |
                       _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('&')),
                                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8(kCR))));
      if (mask == 0) {
        i += 16;
        continue;
      }
      i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    const std::uint8_t b = data[i];
    if (b < 0x80) {
      if (b == '&' || b == kCR) {
        return i;
      }
      ++i;
      continue;
    }
    const std::size_t length = WholeUtf8Length(data + i, n - i);
    if (length == 0) {
      return i;
    }
    i += length;
  }
  return n;
}

// c in UTF-8 into bytes; its length.
std::size_t EncodeUtf8(char32_t c, std::uint8_t* bytes) {
  if (c < 0x80) {
    bytes[0] = static_cast<std::uint8_t>(c);
    return 1;
  }
  if (c < 0x800) {
    bytes[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
    bytes[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    bytes[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
    bytes[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
  bytes[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
  bytes[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
  bytes[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  return 4;
}

class RefDecoder {
 public:
  RefDecoder(PassInput& in, PassOutput& out, TextEncoding source, OutputEncoding output)
      : in_(in),
        out_(out),
        output_(output),
        decodeUtf8_(source == TextEncoding::Utf8),
        mapToOem_(source == TextEncoding::Windows1252 && output == OutputEncoding::Cp850) {}

  void Run() {
    for (;;) {
      const std::span<const std::uint8_t> ahead = in_.Rest();
      if (ahead.empty()) {
        return;
      }
      const std::size_t run = !decodeUtf8_                      ? IndexOfEither(ahead, '&', kCR)
                              : output_ == OutputEncoding::Utf8 ? PlainUtf8Run(ahead)
                                                                : IndexOfSpecialOrHigh(ahead);
      WriteRun(ahead.first(run));
      in_.Take(run);
      if (run == ahead.size()) {
        continue;
      }
      const std::uint8_t b = ahead[run];
      if (b == '&') {
        in_.Take(1);
        Reference();
      } else if (b == kCR) {
        in_.Take(1);
        LineBreak();
      } else {
        Utf8Text();
      }
    }
  }

 private:
  void WriteRun(std::span<const std::uint8_t> run) {
    if (!mapToOem_) {
      out_.Write(run);
      return;
    }
    for (const std::uint8_t b : run) {
      out_.WriteChar(kAnsiToOem[b]);
    }
  }

  // The byte of c in a single-byte output, or -1.
  int ByteOf(char32_t c) const {
    return output_ == OutputEncoding::Windows1252 ? Windows1252Byte(c) : Cp850Byte(c);
  }

  // 0x1A is the end of a text file, so a reference to it is written back like one to a
  // character the output lacks.
  bool Holds(char32_t c) const {
    return c != kCtrlZ && (output_ == OutputEncoding::Utf8 || ByteOf(c) >= 0);
  }

  void Put(char32_t c) {
    if (output_ == OutputEncoding::Utf8) {
      std::uint8_t bytes[4];
      out_.Write(bytes, EncodeUtf8(c, bytes));
    } else {
      out_.WriteChar(static_cast<std::uint8_t>(ByteOf(c)));
    }
  }

  // A character of the source text: code page 850 takes the OEM table's best fit for one it
  // lacks, or '?'.
  void PutLiteral(char32_t c) {
    if (output_ != OutputEncoding::Cp850) {
      Put(c);
    } else if (const int b = Cp850Byte(c); b >= 0) {
      out_.WriteChar(static_cast<std::uint8_t>(b));
    } else if (const int w = Windows1252Byte(c); w >= 0) {
      out_.WriteChar(kAnsiToOem[static_cast<std::uint8_t>(w)]);
    } else {
      out_.WriteChar('?');
    }
  }

  // A byte that is no UTF-8 in a UTF-8 source: its Windows-1252 character.
  void PutStray(std::uint8_t b) {
    if (output_ == OutputEncoding::Cp850) {
      out_.WriteChar(kAnsiToOem[b]);
    } else {
      Put(Windows1252Char(b));
    }
  }

  // UTF-8 text from a byte of 0x80 or more: whole characters in bulk, a character cut by the
  // end of the buffer byte by byte, stray bytes one at a time.
  void Utf8Text() {
    const std::span<const std::uint8_t> ahead = in_.Rest();
    std::size_t i = 0;
    Utf8Char u{0, 0};
    while (i < ahead.size() && ahead[i] >= 0x80) {
      u = DecodeUtf8(ahead.data() + i, ahead.size() - i);
      if (u.length == 0 || u.length == kUtf8Incomplete) {
        break;
      }
      if (output_ != OutputEncoding::Utf8) {
        PutLiteral(u.c);
      }
      i += u.length;
    }
    if (output_ == OutputEncoding::Utf8) {
      out_.Write(ahead.first(i));
    }
    in_.Take(i);
    if (i > 0) {
      return;
    }
    if (u.length == 0) {
      in_.Take(1);
      PutStray(ahead[0]);
      return;
    }
    std::uint8_t bytes[4];
    std::size_t n = 0;
    for (;;) {
      bytes[n++] = static_cast<std::uint8_t>(in_.Peek());
      in_.Take();
      const int next = in_.Peek();
      if (next < 0) {
        break;
      }
      bytes[n] = static_cast<std::uint8_t>(next);
      const Utf8Char more = DecodeUtf8(bytes, n + 1);
      if (more.length == 0) {
        break;
      }
      if (more.length != kUtf8Incomplete) {
        in_.Take(1);
        PutLiteral(more.c);
        return;
      }
    }
    for (std::size_t k = 0; k < n; ++k) {
      PutStray(bytes[k]);
    }
  }

  // After a CR, as DecodeCharRefs: an LF completes the break, a second CR is dropped, and an
  // empty line stands for the whole run of breaks, blanks and line feeds after it.
  void LineBreak() {
    out_.WriteChar(kCR);
    const int after = in_.Peek();
    if (after != kLF && after != kCR) {
      return;
    }
    in_.Take(1);
    if (after == kLF) {
      out_.WriteChar(kLF);
    }
    if (in_.Peek() != kCR) {
      return;
    }
    out_.WriteLineBreak();
    for (int b = in_.Peek(); b == kLF || b == kCR || b == ' '; b = in_.Peek()) {
      in_.Take(1);
    }
  }

  void Reference() {
    const int b = in_.Peek();
    if (b == '#') {
      in_.Take(1);
      Numeric();
    } else if (b >= 0 && IsAlnum(static_cast<std::uint8_t>(b))) {
      Named();
    } else {
      out_.WriteChar('&');
    }
  }

  // The longest name of the table that the letters and digits ahead begin with: a name with
  // its ';', else a legacy name; the letters and digits after it stay text.
  void Named() {
    char name[kLongestEntityName + 1];
    std::size_t n = 0;
    for (int b = in_.Peek();
         n < kLongestEntityName && b >= 0 && IsAlnum(static_cast<std::uint8_t>(b));
         b = in_.Peek()) {
      name[n++] = static_cast<char>(b);
      in_.Take(1);
    }
    const Html5Entity* entity = nullptr;
    std::size_t used = 0;
    bool semicolon = false;
    if (n < kLongestEntityName && in_.Peek() == ';') {
      name[n] = ';';
      entity = FindHtml5Entity({name, n + 1});
      if (entity) {
        in_.Take(1);
        used = n + 1;
        semicolon = true;
      }
    }
    for (std::size_t len = std::min(n, kLongestLegacyEntityName); !entity && len >= 2; --len) {
      entity = FindHtml5Entity({name, len});
      used = len;
    }
    if (!entity) {
      out_.WriteChar('&');
      out_.Write(reinterpret_cast<const std::uint8_t*>(name), n);
      return;
    }
    if (Holds(entity->first) && (entity->second == 0 || Holds(entity->second))) {
      Put(entity->first);
      if (entity->second != 0) {
        Put(entity->second);
      }
    } else {
      out_.WriteChar('&');
      out_.Write(reinterpret_cast<const std::uint8_t*>(name), used);
    }
    const std::size_t rest = semicolon ? 0 : n - used;
    out_.Write(reinterpret_cast<const std::uint8_t*>(name) + used, rest);
  }

  // The character a numeric reference to value stands for: U+FFFD for none, and the
  // Windows-1252 characters for 0x80 to 0x9F.
  static char32_t NumericCharacter(char32_t value) {
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return kReplacement;
    }
    if (value >= 0x80 && value <= 0x9F) {
      return Windows1252Char(static_cast<std::uint8_t>(value));
    }
    return value;
  }

  // "&#" read: decimal or, after an 'x', hexadecimal digits, and an optional ';'.
  void Numeric() {
    char x = 0;
    if (const int b = in_.Peek(); b == 'x' || b == 'X') {
      x = static_cast<char>(b);
      in_.Take(1);
    }
    const bool hex = x != 0;
    std::size_t zeros = 0;
    char digits[kMaxDigits];
    std::size_t n = 0;
    char32_t value = 0;
    for (int b = in_.Peek(); b >= 0; b = in_.Peek()) {
      const int d = DigitValue(static_cast<std::uint8_t>(b), hex);
      if (d < 0) {
        break;
      }
      if (n == 0 && d == 0) {
        ++zeros;
      } else if (n < kMaxDigits) {
        digits[n++] = static_cast<char>(b);
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
      } else if (output_ == OutputEncoding::Utf8) {
        value = 0x110000;
      } else {
        // Too long for any character, so written back: the rest of its digits follow as text.
        WriteBack(x, zeros, digits, n, false);
        return;
      }
      in_.Take(1);
    }
    if (zeros == 0 && n == 0) {
      out_.WriteText("&#");
      if (hex) {
        out_.WriteChar(static_cast<std::uint8_t>(x));
      }
      return;
    }
    const bool semicolon = in_.Peek() == ';';
    if (semicolon) {
      in_.Take(1);
    }
    const char32_t c = NumericCharacter(value);
    if (Holds(c)) {
      Put(c);
    } else {
      WriteBack(x, zeros, digits, n, semicolon);
    }
  }

  void WriteBack(char x, std::size_t zeros, const char* digits, std::size_t n, bool semicolon) {
    out_.WriteText("&#");
    if (x != 0) {
      out_.WriteChar(static_cast<std::uint8_t>(x));
    }
    for (std::size_t k = 0; k < zeros; ++k) {
      out_.WriteChar('0');
    }
    out_.Write(reinterpret_cast<const std::uint8_t*>(digits), n);
    if (semicolon) {
      out_.WriteChar(';');
    }
  }

  Ahead in_;
  PassOutput& out_;
  const OutputEncoding output_;
  const bool decodeUtf8_;
  const bool mapToOem_;
};

}  // namespace

void Html5DecodeRefs(PassInput& in, PassOutput& out, TextEncoding source, OutputEncoding output) {
  RefDecoder(in, out, source, output).Run();
}

void Html5DecodeRefs(const std::string& source, const std::string& destination,
                     TextEncoding sourceEncoding, OutputEncoding output) {
  RunFilePass(source, destination, [=](PassInput& in, PassOutput& out) {
    Html5DecodeRefs(in, out, sourceEncoding, output);
  });
}

void EndLinesWithCrLf(PassInput& in, PassOutput& out) {
  while (!in.AtEnd()) {
    for (;;) {
      const std::span<const std::uint8_t> ahead = in.Peek();
      if (ahead.empty()) {
        break;
      }
      const std::size_t cr = IndexOf(ahead, kCR);
      out.Write(ahead.first(cr));
      in.Skip(cr);
      if (cr < ahead.size()) {
        in.Skip(1);
        const std::span<const std::uint8_t> next = in.Peek();
        if (!next.empty() && next[0] == kLF) {
          in.Skip(1);
        }
        break;
      }
    }
    out.WriteLineBreak();
  }
}

}  // namespace veskor
