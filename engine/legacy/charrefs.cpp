#include "engine/legacy/charrefs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/io/pieceoutput.h"
#include "engine/legacy/passes.h"
#include "engine/simd/scan.h"

namespace veskor {
namespace {

constexpr std::size_t kRefMax = 8;

// The first n (at most 8) bytes at p packed into one number, the first byte lowest.
std::uint64_t Pack(const std::uint8_t* p, std::size_t n) {
  std::uint64_t key = 0;
  for (std::size_t i = n; i > 0; --i) {
    key = (key << 8) | p[i - 1];
  }
  return key;
}

// The entries of the table strings by packed reference text, in a hash table with open
// addressing. It is sparse, so that almost every lookup is decided by its first slot.
class RefIndex {
 public:
  RefIndex() {
    for (const std::string_view table : kCharRefTable) {
      std::size_t i = 0;
      while (i + 1 < table.size()) {
        const std::size_t semicolon = table.find(';', i + 1);
        const std::string_view text = table.substr(i + 1, semicolon - i);
        Add(Pack(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
            static_cast<std::uint8_t>(table[i]));
        i = semicolon + 2;  // past the ';' and the blank between entries
      }
    }
  }

  // The byte of the text packed into key, which ends with ';', or -1.
  int Find(std::uint64_t key) const {
    std::size_t s = Slot(key);
    if (keys_[s] == key) {
      return bytes_[s];
    }
    while (keys_[s] != 0) {
      s = (s + 1) % kSlots;
      if (keys_[s] == key) {
        return bytes_[s];
      }
    }
    return -1;
  }

 private:
  // Five times the entries; every key holds a ';', so 0 marks a free slot.
  static constexpr std::size_t kSlotBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

  static std::size_t Slot(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits));
  }
  // Of two equal texts the first counts.
  void Add(std::uint64_t key, std::uint8_t byte) {
    std::size_t s = Slot(key);
    while (keys_[s] != 0 && keys_[s] != key) {
      s = (s + 1) % kSlots;
    }
    if (keys_[s] == 0) {
      keys_[s] = key;
      bytes_[s] = byte;
    }
  }

  std::array<std::uint64_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> bytes_{};
};

const RefIndex& Index() {
  static const RefIndex index;
  return index;
}

// How DecodeAhead stopped. AtByte: at an '&' or a CR whose handling needs bytes past those
// buffered. AfterAmp: past an '&' that closed an unfound reference and starts the next one.
enum class Stop { Done, AtByte, AfterAmp };

// The buffered bytes are decoded a piece at a time, so that its marks and bytes stay in the
// cache.
constexpr std::size_t kPiece = 4096;

struct Scratch {
  std::uint64_t marks[MarkWords(kPiece)];
  std::uint64_t high[MarkWords(kPiece)];
  // One word more, for the two bytes after the piece.
  std::uint64_t cr[MarkWords(kPiece) + 1];
  std::uint64_t lf[MarkWords(kPiece) + 1];
  // The bytes of a piece become no more (a CR LF CR before a byte, five for four, is the
  // most), and the last reference or break may reach past the piece.
  std::uint8_t decoded[2 * kPiece + kCopySlack];
};

// Marks the '&' of the n bytes at p and the CRs whose break the rules change: a break is
// written as it is read unless a second CR follows its CR, or its CR LF. A byte after the
// piece that is not buffered (at or past end) counts as a CR, so that a break there is looked
// at whole.
void MarkBytesThatChange(const std::uint8_t* p, std::size_t n, const std::uint8_t* end,
                         Scratch& scratch) {
  MarkEither(p, n, '&', '&', scratch.marks);
  MarkHighAndTwo(p, n, kCR, kLF, scratch.high, scratch.cr, scratch.lf);
  const std::size_t words = MarkWords(n);
  scratch.cr[words] = 0;
  scratch.lf[words] = 0;
  for (std::size_t i = n; i < n + 2; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % kMarkWord);
    if (p + i >= end || p[i] == kCR) {
      scratch.cr[i / kMarkWord] |= bit;
    } else if (p[i] == kLF) {
      scratch.lf[i / kMarkWord] |= bit;
    }
  }
  for (std::size_t k = 0; k < words; ++k) {
    const std::uint64_t cr = scratch.cr[k];
    const std::uint64_t next = scratch.cr[k + 1];
    const std::uint64_t crAfter = (cr >> 1) | (next << 63);
    const std::uint64_t crTwoAfter = (cr >> 2) | (next << 62);
    const std::uint64_t lfAfter = (scratch.lf[k] >> 1) | (scratch.lf[k + 1] << 63);
    scratch.marks[k] |= cr & (crAfter | (lfAfter & crTwoAfter));
  }
  // The bytes after the piece are no marks of it.
  if (n % kMarkWord != 0) {
    scratch.marks[words - 1] &= (std::uint64_t{1} << (n % kMarkWord)) - 1;
  }
}

// Decodes the buffered bytes of in up to the first reference or line break that needs bytes
// past them, and skips what it decoded. The rules are those of the byte-at-a-time loop of
// DecodeCharRefs, which takes over where this stops.
Stop DecodeAhead(PassInput& in, PassOutput& out, Scratch& scratch) {
  const std::span<const std::uint8_t> ahead = in.Peek();
  const std::uint8_t* const p = ahead.data();
  const std::size_t n = ahead.size();
  const RefIndex& index = Index();
  PieceOutput piece(out, scratch.decoded, sizeof scratch.decoded);
  std::uint8_t* o = nullptr;
  std::size_t pos = 0;
  // pos is just past an '&' that closed an unfound reference.
  bool amp = false;

  // The reference whose text starts at q, after its '&'; false when its end is not buffered.
  const auto reference = [&](std::size_t q) {
    std::size_t length = 0;
    bool closed = false;
    std::uint64_t key = 0;
    if (q + kRefMax <= n) {
      // All eight bytes at once, written out whole; the output only counts those that belong.
      const std::uint64_t w = LoadLittle(p + q);
      const std::uint64_t semicolons = EqualBytes(w, ';');
      closed = semicolons != 0;
      length = closed ? static_cast<std::size_t>(std::countr_zero(semicolons)) / 8 + 1 : kRefMax;
      key = w & (~std::uint64_t{0} >> (64 - 8 * length));
      std::memcpy(o + 1, p + q, kRefMax);
    } else {
      for (; length < kRefMax && !closed; ++length) {
        if (q + length == n) {
          return false;
        }
        closed = p[q + length] == ';';
      }
      key = Pack(p + q, length);
      std::memcpy(o + 1, p + q, length);
    }
    const int byte = closed ? index.Find(key) : -1;
    o[0] = byte >= 0 ? static_cast<std::uint8_t>(byte) : '&';
    o += byte >= 0 ? 1 : 1 + length;
    amp = !closed && p[q + length - 1] == '&';
    pos = q + length;
    return true;
  };

  // Unfound references that end with an '&', each starting the next, up to the piece's end.
  const auto chain = [&](std::size_t end) {
    while (amp && pos < end) {
      amp = false;
      if (!reference(pos)) {
        return false;
      }
    }
    return true;
  };

  // The line break whose CR is at e, and the byte after it; false when that is not buffered.
  const auto lineBreak = [&](std::size_t e) {
    std::size_t k = e + 1;
    if (k >= n) {
      return false;
    }
    std::uint8_t c = p[k++];
    const bool lf = c == kLF;
    // An LF completes the break; a second CR (CR CR LF) is dropped so the break stays one.
    if (c == kLF || c == kCR) {
      if (k >= n) {
        return false;
      }
      c = p[k++];
    }
    // An empty line: one blank line stands for the whole run, up to the next real byte.
    const bool blank = c == kCR;
    while (c == kCR || (blank && (c == kLF || c == ' '))) {
      if (k >= n) {
        return false;
      }
      c = p[k++];
    }
    *o++ = kCR;
    if (lf) {
      *o++ = kLF;
    }
    if (blank) {
      *o++ = kCR;
      *o++ = kLF;
    }
    if (c == '&') {
      // It starts a reference: the walk finds it next.
      pos = k - 1;
    } else {
      *o++ = c;
      pos = k;
    }
    return true;
  };

  Stop stop = Stop::Done;
  while (pos < n && stop == Stop::Done) {
    const std::size_t base = pos;
    const std::size_t end = std::min(n, base + kPiece);
    o = piece.Begin();
    if (!chain(end)) {
      stop = Stop::AfterAmp;
    } else if (pos < end) {
      MarkBytesThatChange(p + base, end - base, p + n, scratch);
    }
    while (pos < end && stop == Stop::Done) {
      const std::size_t e = base + NextMark(scratch.marks, end - base, pos - base);
      o = CopyRun(o, p + pos, e - pos, p + n);
      pos = e;
      if (e == end) {
        break;
      }
      if (p[e] == '&') {
        if (!reference(e + 1)) {
          stop = Stop::AtByte;
          break;
        }
        if (!chain(end)) {
          stop = Stop::AfterAmp;
          break;
        }
      } else if (!lineBreak(e)) {
        stop = Stop::AtByte;
        break;
      }
    }
    piece.End(o);
  }
  in.Skip(pos);
  return amp ? Stop::AfterAmp : stop;
}

}  // namespace

std::optional<std::uint8_t> LookUpCharRef(std::string_view text) {
  if (text.empty() || text.size() > kRefMax || text.back() != ';') {
    return std::nullopt;
  }
  const int byte =
      Index().Find(Pack(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (byte < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(byte);
}

void DecodeCharRefs(PassInput& in, PassOutput& out) {
  // Read: step to the next byte. AmpAfterEnd: c is an '&' that closed an unfound reference
  // and starts the next one unless the source has ended. AmpNow: c is an '&' after a line
  // break, which starts a reference even at the end (a final "&" is then written as it is).
  enum class Next { Read, AmpAfterEnd, AmpNow };
  Next next = Next::Read;
  std::uint8_t c = 0;
  std::string r;
  r.reserve(kRefMax);
  Scratch scratch;

  for (;;) {
    if (next != Next::AmpNow) {
      if (in.AtEnd()) {
        return;
      }
      if (next == Next::Read) {
        const Stop stop = DecodeAhead(in, out, scratch);
        if (stop == Stop::Done) {
          continue;
        }
        if (stop == Stop::AfterAmp) {
          c = '&';
          next = Next::AmpAfterEnd;
          continue;
        }
        c = in.ReadChar();
      }
    }
    next = Next::Read;

    if (c == '&') {
      r.clear();
      while (!in.AtEnd()) {
        c = in.ReadChar();
        r.push_back(static_cast<char>(c));
        if (c == ';' || r.size() == kRefMax) {
          break;
        }
      }
      if (const std::optional<std::uint8_t> byte = LookUpCharRef(r)) {
        out.WriteChar(*byte);
      } else {
        out.WriteChar('&');
        out.WriteText(r);
        if (!r.empty() && c == '&') {
          next = Next::AmpAfterEnd;
        }
      }
      continue;
    }

    // c is a CR: the line break, then the byte after it.
    out.WriteChar(kCR);
    if (in.AtEnd()) {
      return;
    }
    const std::uint8_t afterCr = in.ReadChar();
    if (afterCr == kLF || afterCr == kCR) {
      // An LF completes the break; a second CR (CR CR LF) is dropped so the break stays one.
      if (afterCr == kLF) {
        out.WriteChar(kLF);
      }
      if (in.AtEnd()) {
        return;
      }
      c = in.ReadChar();
    } else {
      // After a lone CR, the byte that followed it is already the byte after the break.
      c = afterCr;
    }
    if (c == kCR) {
      // An empty line: one blank line stands for the whole run, up to the next real byte.
      out.WriteLineBreak();
      do {
        if (in.AtEnd()) {
          return;
        }
        c = in.ReadChar();
      } while (c == kLF || c == kCR || c == ' ');
    }
    if (c == '&') {
      next = Next::AmpNow;
    } else {
      out.WriteChar(c);
    }
  }
}

void DecodeCharRefs(const std::string& source, const std::string& destination) {
  RunFilePass(source, destination, [](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); });
}

}  // namespace veskor
