// The search for the next byte that matters, the inner loop of every pass: sixteen bytes at a
// time with SSE2 (always there on x86-64), thirty-two with AVX2 where the processor has it, and
// a portable loop elsewhere. All three give the same answers; tests run each.
#pragma once

#include <cstddef>
#include <cstdint>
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
std::size_t ScanFor(std::span<const std::uint8_t> bytes, std::uint8_t b);
// Index of the first byte that is a or b, or bytes.size().
std::size_t ScanForEither(std::span<const std::uint8_t> bytes, std::uint8_t a, std::uint8_t b);

// Marks which of the n bytes at p are a and which are b, a 64-byte block a word: bit i of isA[k]
// and isB[k] stands for p[64k + i], for the (n + 63) / 64 blocks; no bit at or past n is set.
void MarkBlocks(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                std::uint64_t* isA, std::uint64_t* isB);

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

}  // namespace veskor
