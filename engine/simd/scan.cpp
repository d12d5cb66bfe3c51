#include "engine/simd/scan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VESKOR_SCAN_X86 1
#endif

namespace veskor {
namespace {

using ScanOne = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t);
using ScanTwo = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t, std::uint8_t);

std::size_t PortableOne(const std::uint8_t* p, std::size_t n, std::uint8_t b) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == b) {
      return i;
    }
  }
  return n;
}

std::size_t PortableTwo(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == a || p[i] == b) {
      return i;
    }
  }
  return n;
}

void PortableMarks(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                   std::uint64_t& isA, std::uint64_t& isB) {
  isA = 0;
  isB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    isA |= static_cast<std::uint64_t>(p[i] == a) << i;
    isB |= static_cast<std::uint64_t>(p[i] == b) << i;
  }
}

using BlocksFn = void (*)(const std::uint8_t*, std::size_t, std::uint8_t, std::uint8_t,
                          std::uint64_t*, std::uint64_t*);

// Bit i of the result is set when byte i of x, read little-endian, is b: a byte that is zero
// after the XOR is the one byte whose low seven bits do not carry into its top bit.
inline unsigned EightMarks(std::uint64_t x, std::uint8_t b) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t t = x ^ (0x0101010101010101ULL * b);
  const std::uint64_t tops = ~(((t & kLow7) + kLow7) | t) & ~kLow7;
  // Gathers the eight top bits into the top byte, byte 0's lowest.
  return static_cast<unsigned>(((tops >> 7) * 0x0102040810204080ULL) >> 56);
}

void PortableBlocks(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                    std::uint64_t* isA, std::uint64_t* isB) {
  std::size_t k = 0;
  for (; 64 * k + 64 <= n; ++k) {
    std::uint64_t marksA = 0;
    std::uint64_t marksB = 0;
    for (unsigned g = 0; g < 8; ++g) {
      std::uint64_t x = 0;
      for (unsigned i = 0; i < 8; ++i) {
        x |= static_cast<std::uint64_t>(p[64 * k + 8 * g + i]) << (8 * i);
      }
      marksA |= static_cast<std::uint64_t>(EightMarks(x, a)) << (8 * g);
      marksB |= static_cast<std::uint64_t>(EightMarks(x, b)) << (8 * g);
    }
    isA[k] = marksA;
    isB[k] = marksB;
  }
  if (64 * k < n) {
    PortableMarks(p + 64 * k, n - 64 * k, a, b, isA[k], isB[k]);
  }
}

using KeepFn = std::size_t (*)(const std::uint8_t*, std::uint64_t, std::uint8_t*);

// Run by run: text between tags leaves few runs in a block. A run that starts 16 bytes or more
// before the block's end is copied sixteen bytes at a time, storing past its end.
std::size_t PortableKeep(const std::uint8_t* p, std::uint64_t keep, std::uint8_t* out) {
  std::size_t n = 0;
  while (keep != 0) {
    const auto start = static_cast<unsigned>(__builtin_ctzll(keep));
    const std::uint64_t gaps = ~(keep >> start);
    const unsigned length = gaps == 0 ? 64 - start : static_cast<unsigned>(__builtin_ctzll(gaps));
    if (start + 16 <= 64 && length <= 16) {
      std::memcpy(out + n, p + start, 16);
    } else {
      std::memcpy(out + n, p + start, length);
    }
    n += length;
    keep = start + length >= 64 ? 0 : keep & (~std::uint64_t{0} << (start + length));
  }
  return n;
}

using PairsFn = bool (*)(const std::uint8_t*, std::size_t, const std::uint64_t*,
                         const NibbleClasses&, const NibbleClasses&, std::uint64_t*);

bool NoPairs(const std::uint8_t*, std::size_t, const std::uint64_t*, const NibbleClasses&,
             const NibbleClasses&, std::uint64_t*) {
  return false;
}

#if VESKOR_SCAN_X86

inline std::uint8_t ClassesOf(const NibbleClasses& classes, std::uint8_t c) {
  return classes.low[c & 15] & classes.high[c >> 4];
}

// One start at a time, for a short last block.
void PortablePairs(const std::uint8_t* p, std::size_t n, const std::uint64_t* starts,
                   const NibbleClasses& first, const NibbleClasses& second, std::uint64_t* pairs) {
  for (std::size_t k = 0; 64 * k < n; ++k) {
    std::uint64_t found = 0;
    for (std::uint64_t left = starts[k]; left != 0; left &= left - 1) {
      const int i = __builtin_ctzll(left);
      const std::uint8_t* const after = p + 64 * k + i + 1;
      found |= static_cast<std::uint64_t>(
                   (ClassesOf(first, after[0]) & ClassesOf(second, after[1])) != 0)
               << i;
    }
    pairs[k] = found;
  }
}

// For each 8-bit mask, the indices of its set bits, packed from the low byte up.
constexpr std::array<std::uint64_t, 256> KeepShuffles() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned at = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((m >> i) & 1) {
        table[m] |= static_cast<std::uint64_t>(i) << (8 * at++);
      }
    }
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kKeepShuffles = KeepShuffles();

// For each count k of bytes kept from the first eight, the byte order that closes the gap
// between those and the bytes kept from the second eight, which stand at 8.
constexpr std::array<std::array<std::uint8_t, 16>, 9> CloseGaps() {
  std::array<std::array<std::uint8_t, 16>, 9> table{};
  for (unsigned k = 0; k <= 8; ++k) {
    for (unsigned i = 0; i < 16; ++i) {
      table[k][i] = static_cast<std::uint8_t>(i < k ? i : std::min(i + 8 - k, 15u));
    }
  }
  return table;
}
constexpr std::array<std::array<std::uint8_t, 16>, 9> kCloseGaps = CloseGaps();

// Sixteen bytes at a time, gathered by two byte shuffles (SSSE3, which every AVX2 processor
// has): each half packed by its own order, then the gap between the halves closed.
__attribute__((target("avx2"))) std::size_t Avx2Keep(const std::uint8_t* p, std::uint64_t keep,
                                                     std::uint8_t* out) {
  std::size_t n = 0;
  for (int g = 0; g < 4; ++g) {
    const auto low = static_cast<unsigned>((keep >> (16 * g)) & 0xFF);
    const auto high = static_cast<unsigned>((keep >> (16 * g + 8)) & 0xFF);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g));
    const __m128i order =
        _mm_set_epi64x(static_cast<long long>(kKeepShuffles[high] + 0x0808080808080808ULL),
                       static_cast<long long>(kKeepShuffles[low]));
    const auto lowCount = static_cast<unsigned>(__builtin_popcount(low));
    const __m128i close =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kCloseGaps[lowCount].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                     _mm_shuffle_epi8(_mm_shuffle_epi8(bytes, order), close));
    n += lowCount + static_cast<std::size_t>(__builtin_popcount(high));
  }
  return n;
}

// The classes of 32 bytes at once, each half looked up in its sixteen-entry table.
__attribute__((target("avx2"))) inline __m256i Avx2Classes(__m256i bytes, __m256i low,
                                                           __m256i high) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble));
  const __m256i highs =
      _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
  return _mm256_and_si256(lows, highs);
}

// A sixteen-byte table in both halves, as the byte shuffle looks up each half on its own.
__attribute__((target("avx2"))) inline __m256i Avx2Table(const std::uint8_t* table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// Whole blocks classify all their bytes at once; a short last block goes one start at a time.
__attribute__((target("avx2"))) bool Avx2Pairs(const std::uint8_t* p, std::size_t n,
                                               const std::uint64_t* starts,
                                               const NibbleClasses& first,
                                               const NibbleClasses& second, std::uint64_t* pairs) {
  const __m256i firstLow = Avx2Table(first.low);
  const __m256i firstHigh = Avx2Table(first.high);
  const __m256i secondLow = Avx2Table(second.low);
  const __m256i secondHigh = Avx2Table(second.high);
  std::size_t k = 0;
  for (; 64 * k + 64 <= n; ++k) {
    if (starts[k] == 0) {
      pairs[k] = 0;
      continue;
    }
    std::uint64_t none = 0;
    for (int h = 0; h < 2; ++h) {
      const std::uint8_t* const at = p + 64 * k + 32 * h;
      const __m256i one = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
      const __m256i two = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
      const __m256i shared = _mm256_and_si256(Avx2Classes(one, firstLow, firstHigh),
                                              Avx2Classes(two, secondLow, secondHigh));
      const auto empty = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(shared, _mm256_setzero_si256())));
      none |= static_cast<std::uint64_t>(empty) << (32 * h);
    }
    pairs[k] = starts[k] & ~none;
  }
  if (64 * k < n) {
    PortablePairs(p + 64 * k, n - 64 * k, starts + k, first, second, pairs + k);
  }
  return true;
}

__attribute__((target("sse2"))) inline void Sse2Block(const std::uint8_t* p, __m128i va, __m128i vb,
                                                      std::uint64_t& isA, std::uint64_t& isB) {
  isA = 0;
  isB = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    isA |=
        static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, va))))
        << (16 * k);
    isB |=
        static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, vb))))
        << (16 * k);
  }
}

__attribute__((target("avx2"))) inline void Avx2Block(const std::uint8_t* p, __m256i va, __m256i vb,
                                                      std::uint64_t& isA, std::uint64_t& isB) {
  const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const auto a0 = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c0, va)));
  const auto a1 = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c1, va)));
  const auto b0 = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c0, vb)));
  const auto b1 = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c1, vb)));
  isA = (static_cast<std::uint64_t>(a1) << 32) | a0;
  isB = (static_cast<std::uint64_t>(b1) << 32) | b0;
}

__attribute__((target("sse2"))) std::size_t Sse2Two(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t a, std::uint8_t b) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
    if (mask != 0) {
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
  if (i < n && n >= 16) {
    // The last sixteen bytes, overlapping those already looked at, which hold no match.
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb))));
    const unsigned fresh = mask >> (16 - (n - i));
    return fresh != 0 ? i + static_cast<std::size_t>(__builtin_ctz(fresh)) : n;
  }
  return i + PortableTwo(p + i, n - i, a, b);
}

__attribute__((target("sse2"))) std::size_t Sse2One(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t b) {
  return Sse2Two(p, n, b, b);
}

// Two 32-byte blocks per step: text between the bytes that matter is usually long.
__attribute__((target("avx2"))) std::size_t Avx2Two(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t a, std::uint8_t b) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    const __m256i m0 = _mm256_or_si256(_mm256_cmpeq_epi8(c0, va), _mm256_cmpeq_epi8(c0, vb));
    const __m256i m1 = _mm256_or_si256(_mm256_cmpeq_epi8(c1, va), _mm256_cmpeq_epi8(c1, vb));
    const auto mask0 = static_cast<std::uint32_t>(_mm256_movemask_epi8(m0));
    const auto mask1 = static_cast<std::uint32_t>(_mm256_movemask_epi8(m1));
    if ((mask0 | mask1) != 0) {
      const std::uint64_t mask = (static_cast<std::uint64_t>(mask1) << 32) | mask0;
      return i + static_cast<std::size_t>(__builtin_ctzll(mask));
    }
  }
  for (; i + 32 <= n; i += 32) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(c, va), _mm256_cmpeq_epi8(c, vb))));
    if (mask != 0) {
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
  if (i < n && n >= 32) {
    // The last 32 bytes, overlapping those already looked at, which hold no match.
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 32));
    const auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(c, va), _mm256_cmpeq_epi8(c, vb))));
    const std::uint32_t fresh = mask >> (32 - (n - i));
    return fresh != 0 ? i + static_cast<std::size_t>(__builtin_ctz(fresh)) : n;
  }
  return i + Sse2Two(p + i, n - i, a, b);
}

__attribute__((target("avx2"))) std::size_t Avx2One(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t b) {
  return Avx2Two(p, n, b, b);
}

// A last block shorter than 64 bytes is marked from a padded copy, its marks cut to n bits.
__attribute__((target("sse2"))) void Sse2Blocks(const std::uint8_t* p, std::size_t n,
                                                std::uint8_t a, std::uint8_t b, std::uint64_t* isA,
                                                std::uint64_t* isB) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  std::size_t k = 0;
  for (; 64 * k + 64 <= n; ++k) {
    Sse2Block(p + 64 * k, va, vb, isA[k], isB[k]);
  }
  if (64 * k < n) {
    std::uint8_t block[64] = {};
    const std::size_t rest = n - 64 * k;
    std::memcpy(block, p + 64 * k, rest);
    Sse2Block(block, va, vb, isA[k], isB[k]);
    isA[k] &= (std::uint64_t{1} << rest) - 1;
    isB[k] &= (std::uint64_t{1} << rest) - 1;
  }
}

__attribute__((target("avx2"))) void Avx2Blocks(const std::uint8_t* p, std::size_t n,
                                                std::uint8_t a, std::uint8_t b, std::uint64_t* isA,
                                                std::uint64_t* isB) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  std::size_t k = 0;
  for (; 64 * k + 64 <= n; ++k) {
    Avx2Block(p + 64 * k, va, vb, isA[k], isB[k]);
  }
  if (64 * k < n) {
    std::uint8_t block[64] = {};
    const std::size_t rest = n - 64 * k;
    std::memcpy(block, p + 64 * k, rest);
    Avx2Block(block, va, vb, isA[k], isB[k]);
    isA[k] &= (std::uint64_t{1} << rest) - 1;
    isB[k] &= (std::uint64_t{1} << rest) - 1;
  }
}

#endif

struct Scanners {
  ScanOne one;
  ScanTwo two;
  BlocksFn blocks;
  KeepFn keep;
  PairsFn pairs;
};

Scanners ScannersOf(ScanLevel level) {
  switch (level) {
#if VESKOR_SCAN_X86
    case ScanLevel::Avx2:
      return {Avx2One, Avx2Two, Avx2Blocks, Avx2Keep, Avx2Pairs};
    case ScanLevel::Sse2:
      return {Sse2One, Sse2Two, Sse2Blocks, PortableKeep, NoPairs};
#endif
    default:
      return {PortableOne, PortableTwo, PortableBlocks, PortableKeep, NoPairs};
  }
}

std::vector<ScanLevel> FindLevels() {
  std::vector<ScanLevel> levels = {ScanLevel::Portable};
#if VESKOR_SCAN_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) {
    levels.push_back(ScanLevel::Sse2);
  }
  if (__builtin_cpu_supports("avx2")) {
    levels.push_back(ScanLevel::Avx2);
  }
#endif
  return levels;
}

std::atomic<ScanLevel> current{AvailableScanLevels().back()};
std::atomic<ScanOne> scanOne{ScannersOf(current).one};
std::atomic<ScanTwo> scanTwo{ScannersOf(current).two};
std::atomic<BlocksFn> markBlocks{ScannersOf(current).blocks};
std::atomic<KeepFn> keepBytes{ScannersOf(current).keep};
std::atomic<PairsFn> markPairs{ScannersOf(current).pairs};

}  // namespace

const std::vector<ScanLevel>& AvailableScanLevels() {
  static const std::vector<ScanLevel> levels = FindLevels();
  return levels;
}

ScanLevel CurrentScanLevel() {
  return current.load(std::memory_order_relaxed);
}

void SetScanLevel(ScanLevel level) {
  const std::vector<ScanLevel>& levels = AvailableScanLevels();
  if (std::find(levels.begin(), levels.end(), level) == levels.end()) {
    return;
  }
  current = level;
  scanOne = ScannersOf(level).one;
  scanTwo = ScannersOf(level).two;
  markBlocks = ScannersOf(level).blocks;
  keepBytes = ScannersOf(level).keep;
  markPairs = ScannersOf(level).pairs;
}

const char* ScanLevelName(ScanLevel level) {
  switch (level) {
    case ScanLevel::Avx2:
      return "avx2";
    case ScanLevel::Sse2:
      return "sse2";
    default:
      return "portable";
  }
}

std::size_t ScanFor(std::span<const std::uint8_t> bytes, std::uint8_t b) {
  return scanOne.load(std::memory_order_relaxed)(bytes.data(), bytes.size(), b);
}

std::size_t ScanForEither(std::span<const std::uint8_t> bytes, std::uint8_t a, std::uint8_t b) {
  return scanTwo.load(std::memory_order_relaxed)(bytes.data(), bytes.size(), a, b);
}

void MarkBlocks(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                std::uint64_t* isA, std::uint64_t* isB) {
  markBlocks.load(std::memory_order_relaxed)(p, n, a, b, isA, isB);
}

std::size_t KeepBytes(const std::uint8_t* p, std::uint64_t keep, std::uint8_t* out) {
  return keepBytes.load(std::memory_order_relaxed)(p, keep, out);
}

bool MarkPairsAfter(const std::uint8_t* p, std::size_t n, const std::uint64_t* starts,
                    const NibbleClasses& first, const NibbleClasses& second, std::uint64_t* pairs) {
  return markPairs.load(std::memory_order_relaxed)(p, n, starts, first, second, pairs);
}

}  // namespace veskor
