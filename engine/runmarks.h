// What the passes that work in bulk share: bitmasks of the bytes that matter over a whole run of
// bytes, walked with a count of trailing zeros; copies of the runs between in blocks; and the
// writer's buffer written in place. The marks are made at the scan level in use (portable, SSE2
// or AVX2); all levels give the same marks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/passio.h"

namespace veskor {

// Bytes per mark word.
inline constexpr std::size_t kMarkWord = 64;

// Words of marks for n bytes.
inline constexpr std::size_t MarkWords(std::size_t n) {
  return (n + kMarkWord - 1) / kMarkWord;
}

// Fills marks[0 .. MarkWords(n)) so that bit i of marks[k] is set when p[64 k + i] is a or b.
// No bit at or past n is set.
void MarkEitherRun(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                   std::uint64_t* marks);
// Fills high, isA and isB (MarkWords(n) words each) with the marks of the bytes at or above
// 0x80, of those equal to a and of those equal to b, in the same way.
void MarkHighAndTwoRun(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                       std::uint64_t* high, std::uint64_t* isA, std::uint64_t* isB);

// Eight bytes with p[0] lowest, whatever the byte order of the machine.
inline std::uint64_t LoadLittle(const std::uint8_t* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, sizeof w);
  } else {
    for (int i = 7; i >= 0; --i) {
      w = (w << 8) | p[i];
    }
  }
  return w;
}

// 0x80 in each byte of w that equals b, 0 in the others.
inline std::uint64_t EqualBytes(std::uint64_t w, std::uint8_t b) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t x = w ^ (0x0101010101010101ULL * b);
  // The low seven bits are added apart from the top bit, so no carry crosses into the next byte.
  const std::uint64_t nonZero = (((x & ~kHigh) + ~kHigh) | x) & kHigh;
  return nonZero ^ kHigh;
}

// Index of the first marked byte at or after from (which is below n) of the n marked bytes,
// or n when none is.
inline std::size_t NextMark(const std::uint64_t* marks, std::size_t n, std::size_t from) {
  std::size_t word = from / kMarkWord;
  std::uint64_t bits = marks[word] & (~std::uint64_t{0} << (from % kMarkWord));
  while (bits == 0) {
    if (++word * kMarkWord >= n) {
      return n;
    }
    bits = marks[word];
  }
  return word * kMarkWord + static_cast<std::size_t>(std::countr_zero(bits));
}

// Room a CopyRun may write past the bytes it copies.
inline constexpr std::size_t kCopySlack = 64;

// Copies n bytes from src to dst and returns dst + n. Where src has the bytes, whole blocks of
// kCopySlack are copied, which is cheaper than an exact copy of a short run: dst needs that much
// room past the run whatever n is, and src is read no further than srcEnd.
inline std::uint8_t* CopyRun(std::uint8_t* dst, const std::uint8_t* src, std::size_t n,
                             const std::uint8_t* srcEnd) {
  if (static_cast<std::size_t>(srcEnd - src) >= n + kCopySlack) {
    std::size_t i = 0;
    do {
      std::memcpy(dst + i, src + i, kCopySlack);
      i += kCopySlack;
    } while (i < n);
  } else {
    std::memcpy(dst, src, n);
  }
  return dst + n;
}

// Where a pass puts the bytes it makes of one piece: in place in the writer's buffer when that
// has room bytes left, else in the pass's own scratch, then written, so that the writer's buffer
// is still handed on only when full.
class PieceOutput {
 public:
  PieceOutput(PassOutput& out, std::uint8_t* scratch, std::size_t room)
      : out_(out), scratch_(scratch), room_(room) {}

  // Where the piece's bytes go, room bytes at most.
  std::uint8_t* Begin() {
    std::uint8_t* const inPlace = out_.Room(room_);
    inPlace_ = inPlace != nullptr;
    start_ = inPlace_ ? inPlace : scratch_;
    return start_;
  }
  // The piece's bytes end at end.
  void End(const std::uint8_t* end) {
    const auto n = static_cast<std::size_t>(end - start_);
    if (inPlace_) {
      out_.Commit(n);
    } else {
      out_.Write(start_, n);
    }
  }

 private:
  PassOutput& out_;
  std::uint8_t* const scratch_;
  const std::size_t room_;
  bool inPlace_ = false;
  std::uint8_t* start_ = nullptr;
};

}  // namespace veskor
