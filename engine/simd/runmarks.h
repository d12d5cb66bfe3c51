// What the passes that work in bulk share: bitmasks of the bytes that matter over a whole run of
// bytes, walked with a count of trailing zeros. The marks are made at the scan level in use
// (portable, SSE2 or AVX2); all levels give the same marks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

}  // namespace veskor
