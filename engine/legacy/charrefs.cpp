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

// The decoding of the buffered bytes, a piece at a time. Its steps, what each reads and where
// it goes next:
//
//   step           reads                                    goes to
//   DecodePiece    runs of bytes up to the next mark        Reference at an '&', LineBreak
//                                                           at a CR, the next piece at its end
//   Reference      up to 8 bytes after an '&', to a ';'     Chain; AtByte when not buffered
//   Chain          the references that unfound ones ending  DecodePiece; AfterAmp when not
//                  with '&' start, each in turn             buffered
//   LineBreak      the CR, an LF or second CR, the run of   DecodePiece (an '&' after it is
//                  an empty line, and the byte after        the next mark); AtByte when not
//                                                           buffered
//
// Each piece starts with Chain, for a chain that the last piece left at its end.
class AheadDecoder {
 public:
  AheadDecoder(std::span<const std::uint8_t> ahead, Scratch& scratch)
      : p_(ahead.data()), n_(ahead.size()), scratch_(scratch), index_(Index()) {}

  // Decodes into out up to the first reference or line break that needs bytes past those
  // buffered; the bytes decoded are Pos().
  [[gnu::always_inline]] Stop Run(PassOutput& out) {
    Stop stop = Stop::Done;
    while (pos_ < n_ && stop == Stop::Done) {
      PieceOutput piece(out, scratch_.decoded, sizeof scratch_.decoded);
      o_ = piece.Begin();
      stop = DecodePiece();
      piece.End(o_);
    }
    return amp_ ? Stop::AfterAmp : stop;
  }

  std::size_t Pos() const { return pos_; }

 private:
  // The piece from pos_: up to kPiece bytes, or fewer when it stops.
  [[gnu::always_inline]] Stop DecodePiece() {
    const std::size_t base = pos_;
    const std::size_t end = std::min(n_, base + kPiece);
    if (!Chain(end)) {
      return Stop::AfterAmp;
    }
    if (pos_ < end) {
      MarkBytesThatChange(p_ + base, end - base, p_ + n_, scratch_);
    }
    while (pos_ < end) {
      const std::size_t e = base + NextMark(scratch_.marks, end - base, pos_ - base);
      o_ = CopyRun(o_, p_ + pos_, e - pos_, p_ + n_);
      pos_ = e;
      if (e == end) {
        break;
      }
      if (p_[e] == '&') {
        if (!Reference(e + 1)) {
          return Stop::AtByte;
        }
        if (!Chain(end)) {
          return Stop::AfterAmp;
        }
      } else if (!LineBreak(e)) {
        return Stop::AtByte;
      }
    }
    return Stop::Done;
  }

  // The reference whose text starts at q, after its '&'; false when its end is not buffered.
  [[gnu::always_inline]] bool Reference(std::size_t q) {
    std::size_t length = 0;
    bool closed = false;
    std::uint64_t key = 0;
    if (q + kRefMax <= n_) {
      // All eight bytes at once, written out whole; the output only counts those that belong.
      const std::uint64_t w = LoadLittle(p_ + q);
      const std::uint64_t semicolons = EqualBytes(w, ';');
      closed = semicolons != 0;
      length = closed ? static_cast<std::size_t>(std::countr_zero(semicolons)) / 8 + 1 : kRefMax;
      key = w & (~std::uint64_t{0} >> (64 - 8 * length));
      std::memcpy(o_ + 1, p_ + q, kRefMax);
    } else {
      for (; length < kRefMax && !closed; ++length) {
        if (q + length == n_) {
          return false;
        }
        closed = p_[q + length] == ';';
      }
      key = Pack(p_ + q, length);
      std::memcpy(o_ + 1, p_ + q, length);
    }
    const int byte = closed ? index_.Find(key) : -1;
    o_[0] = byte >= 0 ? static_cast<std::uint8_t>(byte) : '&';
    o_ += byte >= 0 ? 1 : 1 + length;
    amp_ = !closed && p_[q + length - 1] == '&';
    pos_ = q + length;
    return true;
  }

  // Unfound references that end with an '&', each starting the next, up to the piece's end.
  [[gnu::always_inline]] bool Chain(std::size_t end) {
    while (amp_ && pos_ < end) {
      amp_ = false;
      if (!Reference(pos_)) {
        return false;
      }
    }
    return true;
  }

  // The line break whose CR is at e, and the byte after it; false when that is not buffered.
  [[gnu::always_inline]] bool LineBreak(std::size_t e) {
    std::size_t k = e + 1;
    if (k >= n_) {
      return false;
    }
    std::uint8_t c = p_[k++];
    const bool lf = c == kLF;
    // An LF completes the break; a second CR (CR CR LF) is dropped so the break stays one.
    if (c == kLF || c == kCR) {
      if (k >= n_) {
        return false;
      }
      c = p_[k++];
    }
    // An empty line: one blank line stands for the whole run, up to the next real byte.
    const bool blank = c == kCR;
    while (c == kCR || (blank && (c == kLF || c == ' '))) {
      if (k >= n_) {
        return false;
      }
      c = p_[k++];
    }
    PutBreak(lf, blank);
    if (c == '&') {
      // It starts a reference: the walk finds it next.
      pos_ = k - 1;
    } else {
      *o_++ = c;
      pos_ = k;
    }
    return true;
  }

  [[gnu::always_inline]] void PutBreak(bool lf, bool blank) {
    *o_++ = kCR;
    if (lf) {
      *o_++ = kLF;
    }
    if (blank) {
      *o_++ = kCR;
      *o_++ = kLF;
    }
  }

  const std::uint8_t* const p_;
  const std::size_t n_;
  Scratch& scratch_;
  const RefIndex& index_;
  std::uint8_t* o_ = nullptr;
  std::size_t pos_ = 0;
  // pos_ is just past an '&' that closed an unfound reference.
  bool amp_ = false;
};

// Decodes the buffered bytes of in up to the first reference or line break that needs bytes
// past them, and skips what it decoded. The rules are those of the byte-at-a-time loop of
// DecodeCharRefs, which takes over where this stops.
Stop DecodeAhead(PassInput& in, PassOutput& out, Scratch& scratch) {
  AheadDecoder decoder(in.Peek(), scratch);
  const Stop stop = decoder.Run(out);
  in.Skip(decoder.Pos());
  return stop;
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

namespace {

// What DecodeCharRefs does next, byte at a time where DecodeAhead stopped:
//
//   state        reads                                    goes to
//   Read         DecodeAhead's bytes, then the byte it    Reference at an '&', LineBreak at a
//                stopped at                               CR; AmpAfterEnd when it stopped
//                                                         after an '&'; the end
//   AmpAfterEnd  nothing: an '&' is read                  Reference; the end of the source
//   AmpNow       nothing: an '&' is read                  Reference, even at the end
//   Reference    up to kRefMax bytes, to a ';'            Read; AmpAfterEnd after an unfound
//                                                         reference that ends with '&'
//   LineBreak    an LF or second CR, an empty line's run  Read; AmpNow when the byte after
//                of breaks and blanks, the byte after     the break is '&'; End
//   End          -                                        -
//
// AmpAfterEnd: an '&' that closed an unfound reference starts the next one unless the source
// has ended. AmpNow: an '&' after a line break starts a reference even at the end (a final "&"
// is then written as it is).
enum class Next { Read, AmpAfterEnd, AmpNow, End };

// "&" read: the reference up to its ';' or kRefMax bytes, in r.
Next DecodeReference(PassInput& in, PassOutput& out, std::string& r) {
  r.clear();
  std::uint8_t c = '&';
  while (!in.AtEnd()) {
    c = in.ReadChar();
    r.push_back(static_cast<char>(c));
    if (c == ';' || r.size() == kRefMax) {
      break;
    }
  }
  if (const std::optional<std::uint8_t> byte = LookUpCharRef(r)) {
    out.WriteChar(*byte);
    return Next::Read;
  }
  out.WriteChar('&');
  out.WriteText(r);
  return !r.empty() && c == '&' ? Next::AmpAfterEnd : Next::Read;
}

// A CR read: the line break, then the byte after it.
Next DecodeLineBreak(PassInput& in, PassOutput& out) {
  out.WriteChar(kCR);
  if (in.AtEnd()) {
    return Next::End;
  }
  std::uint8_t c = in.ReadChar();
  if (c == kLF || c == kCR) {
    // An LF completes the break; a second CR (CR CR LF) is dropped so the break stays one.
    if (c == kLF) {
      out.WriteChar(kLF);
    }
    if (in.AtEnd()) {
      return Next::End;
    }
    c = in.ReadChar();
  }
  // After a lone CR, the byte that followed it is already the byte after the break.
  if (c == kCR) {
    // An empty line: one blank line stands for the whole run, up to the next real byte.
    out.WriteLineBreak();
    do {
      if (in.AtEnd()) {
        return Next::End;
      }
      c = in.ReadChar();
    } while (c == kLF || c == kCR || c == ' ');
  }
  if (c == '&') {
    return Next::AmpNow;
  }
  out.WriteChar(c);
  return Next::Read;
}

}  // namespace

void DecodeCharRefs(PassInput& in, PassOutput& out) {
  Next next = Next::Read;
  std::string r;
  r.reserve(kRefMax);
  Scratch scratch;
  while (next != Next::End) {
    if (next != Next::AmpNow && in.AtEnd()) {
      return;
    }
    bool reference = next != Next::Read;
    if (next == Next::Read) {
      const Stop stop = DecodeAhead(in, out, scratch);
      if (stop == Stop::Done) {
        continue;
      }
      if (stop == Stop::AfterAmp) {
        next = Next::AmpAfterEnd;
        continue;
      }
      reference = in.ReadChar() == '&';
    }
    next = reference ? DecodeReference(in, out, r) : DecodeLineBreak(in, out);
  }
}

void DecodeCharRefs(const std::string& source, const std::string& destination) {
  RunFilePass(source, destination, [](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); });
}

}  // namespace veskor
