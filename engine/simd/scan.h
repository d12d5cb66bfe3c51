// The byte searches and mark kernels, the inner loops of every pass, and the choice of the
// processor level they run at: sixteen bytes at a time with SSE2 (always there on x86-64),
// thirty-two with AVX2 where the processor has it, and eight-byte words elsewhere. All levels
// give the same answers; tests run each. The search for one byte is memchr, which the C
// library already runs at the best level and which beats a kernel of ours at every spacing.
// Marks are bitmasks over a run of bytes, a 64-byte block a word: bit i of marks[k] stands for
// p[64k + i], and no bit at or past the run's end is set.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace veskor {

enum class ScanLevel { Portable, Sse2, Avx2 };

// The levels this build and this processor can run, the best last.
const std::vector<ScanLevel>& AvailableScanLevels();
// The level in use: the best available, unless SetScanLevel chose another.
ScanLevel CurrentScanLevel();
// Uses level from now on, for every thread (tests and benchmarks compare the levels); a level
// that is not available is ignored.
void SetScanLevel(ScanLevel level);
const char* ScanLevelName(ScanLevel level);

// Index of the first byte b in bytes, or bytes.size().
inline std::size_t ScanFor(std::span<const std::uint8_t> bytes, std::uint8_t b) {
  if (bytes.empty()) {
    return 0;
  }
  const void* const hit = std::memchr(bytes.data(), b, bytes.size());
  return hit == nullptr
             ? bytes.size()
             : static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes.data());
}
// Index of the first byte that is a or b, or bytes.size().
std::size_t ScanForEither(std::span<const std::uint8_t> bytes, std::uint8_t a, std::uint8_t b);

// Bytes per mark word.
inline constexpr std::size_t kMarkWord = 64;

// Words of marks for n bytes.
inline constexpr std::size_t MarkWords(std::size_t n) {
  return (n + kMarkWord - 1) / kMarkWord;
}

// Fills marks[0 .. MarkWords(n)) with the marks of those of the n bytes at p that are a or b.
void MarkEither(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                std::uint64_t* marks);
// Fills isA and isB (MarkWords(n) words each) with the marks of the bytes equal to a and of
// those equal to b.
void MarkTwo(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
             std::uint64_t* isA, std::uint64_t* isB);
// Fills high, isA and isB (MarkWords(n) words each) with the marks of the bytes at or above
// 0x80, of those equal to a and of those equal to b.
void MarkHighAndTwo(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                    std::uint64_t* high, std::uint64_t* isA, std::uint64_t* isB);

// Classes of bytes told by their two halves: byte c is in the classes low[c & 15] & high[c >> 4].
struct NibbleClasses {
  std::uint8_t low[16];
  std::uint8_t high[16];
};

// For each 64-byte block k of the n bytes at p, those bits i of starts[k] for which the two
// bytes after p[64k + i] are in classes of first and of second that share a bit. Reads up to
// two bytes past n. Only the AVX2 level marks pairs, classifying whole blocks at once; the
// others return false and mark nothing, as looking at each start on its own is faster there.
bool MarkPairsAfter(const std::uint8_t* p, std::size_t n, const std::uint64_t* starts,
                    const NibbleClasses& first, const NibbleClasses& second, std::uint64_t* pairs);

// Copies those of the 64 bytes at p whose bits are set in keep to out, in their order, and
// returns how many; any of the 64 bytes at out may be written.
std::size_t KeepBytes(const std::uint8_t* p, std::uint64_t keep, std::uint8_t* out);

// Index of the first mark at or after from in the marks of n bytes, or n when there is none.
// marks[from / 64] is read even when from is n, so a mark set at n (one more word when n is a
// multiple of 64) stops the walk there without a test of its own.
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

// Eight bytes at a time in a machine word, for the portable level and for passes that look at
// a few bytes at once.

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

// The top bit of each of the eight bytes of w, byte 0's lowest, in the low eight bits.
inline std::uint64_t GatherTopBits(std::uint64_t w) {
  return (((w & 0x8080808080808080ULL) >> 7) * 0x0102040810204080ULL) >> 56;
}

}  // namespace veskor
