// The AVX2 level: 32 bytes a step, for processors that have AVX2 (scan.cpp asks).
#include <algorithm>
#include <array>

#include "engine/simd/scankernels.h"

#if VESKOR_SCAN_X86

#include <immintrin.h>

namespace veskor {
namespace {

__attribute__((target("avx2"))) inline __m256i Load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The top bits of the 64 bytes of v0 and v1, v0 lowest.
__attribute__((target("avx2"))) inline std::uint64_t TopBits(__m256i v0, __m256i v1) {
  const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(v0));
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v1));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

__attribute__((target("avx2"))) inline __m256i EitherOf(__m256i c, __m256i va, __m256i vb) {
  return _mm256_or_si256(_mm256_cmpeq_epi8(c, va), _mm256_cmpeq_epi8(c, vb));
}

// The marks of the 64 bytes at p that are va or vb.
__attribute__((target("avx2"))) inline std::uint64_t EitherBlock(const std::uint8_t* p, __m256i va,
                                                                 __m256i vb) {
  return TopBits(EitherOf(Load(p), va, vb), EitherOf(Load(p + 32), va, vb));
}

// The marks of the 64 bytes at p that are at or above 0x80 (when high is given), va and vb.
__attribute__((target("avx2"))) inline void TwoBlock(const std::uint8_t* p, __m256i va, __m256i vb,
                                                     std::uint64_t* high, std::uint64_t& isA,
                                                     std::uint64_t& isB) {
  const __m256i c0 = Load(p);
  const __m256i c1 = Load(p + 32);
  if (high != nullptr) {
    *high = TopBits(c0, c1);
  }
  isA = TopBits(_mm256_cmpeq_epi8(c0, va), _mm256_cmpeq_epi8(c1, va));
  isB = TopBits(_mm256_cmpeq_epi8(c0, vb), _mm256_cmpeq_epi8(c1, vb));
}

__attribute__((target("avx2"))) void Avx2MarkEither(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t a, std::uint8_t b,
                                                    std::uint64_t* marks) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    marks[k] = EitherBlock(p + kMarkWord * k, va, vb);
  }
  if (kMarkWord * k < n) {
    const ShortBlock last(p + kMarkWord * k, n - kMarkWord * k);
    marks[k] = EitherBlock(last.Bytes, va, vb) & last.Kept;
  }
}

__attribute__((target("avx2"))) void Avx2MarkTwo(const std::uint8_t* p, std::size_t n,
                                                 std::uint8_t a, std::uint8_t b, std::uint64_t* isA,
                                                 std::uint64_t* isB) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    TwoBlock(p + kMarkWord * k, va, vb, nullptr, isA[k], isB[k]);
  }
  if (kMarkWord * k < n) {
    const ShortBlock last(p + kMarkWord * k, n - kMarkWord * k);
    TwoBlock(last.Bytes, va, vb, nullptr, isA[k], isB[k]);
    isA[k] &= last.Kept;
    isB[k] &= last.Kept;
  }
}

__attribute__((target("avx2"))) void Avx2MarkHighAndTwo(const std::uint8_t* p, std::size_t n,
                                                        std::uint8_t a, std::uint8_t b,
                                                        std::uint64_t* high, std::uint64_t* isA,
                                                        std::uint64_t* isB) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    TwoBlock(p + kMarkWord * k, va, vb, high + k, isA[k], isB[k]);
  }
  if (kMarkWord * k < n) {
    // The padding is no high byte.
    const ShortBlock last(p + kMarkWord * k, n - kMarkWord * k);
    TwoBlock(last.Bytes, va, vb, high + k, isA[k], isB[k]);
    isA[k] &= last.Kept;
    isB[k] &= last.Kept;
  }
}

// Two 32-byte blocks per step: text between the bytes that matter is usually long.
__attribute__((target("avx2"))) std::size_t Avx2ScanForEither(const std::uint8_t* p, std::size_t n,
                                                              std::uint8_t a, std::uint8_t b) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const std::uint64_t mask = EitherBlock(p + i, va, vb);
    if (mask != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  for (; i + 32 <= n; i += 32) {
    const auto mask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(EitherOf(Load(p + i), va, vb)));
    if (mask != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  if (i < n && n >= 32) {
    // The last 32 bytes, overlapping those already looked at, which hold no match.
    const auto mask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(EitherOf(Load(p + n - 32), va, vb)));
    const std::uint32_t fresh = mask >> (32 - (n - i));
    return fresh != 0 ? i + static_cast<std::size_t>(std::countr_zero(fresh)) : n;
  }
  return i + Sse2ScanForEither(p + i, n - i, a, b);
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
__attribute__((target("avx2"))) std::size_t Avx2KeepBytes(const std::uint8_t* p, std::uint64_t keep,
                                                          std::uint8_t* out) {
  std::size_t n = 0;
  for (int g = 0; g < 4; ++g) {
    const auto low = static_cast<unsigned>((keep >> (16 * g)) & 0xFF);
    const auto high = static_cast<unsigned>((keep >> (16 * g + 8)) & 0xFF);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g));
    const __m128i order =
        _mm_set_epi64x(static_cast<long long>(kKeepShuffles[high] + 0x0808080808080808ULL),
                       static_cast<long long>(kKeepShuffles[low]));
    const auto lowCount = static_cast<unsigned>(std::popcount(low));
    const __m128i close =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kCloseGaps[lowCount].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                     _mm_shuffle_epi8(_mm_shuffle_epi8(bytes, order), close));
    n += lowCount + static_cast<std::size_t>(std::popcount(high));
  }
  return n;
}

// The classes of 32 bytes at once, each half looked up in its sixteen-entry table.
__attribute__((target("avx2"))) inline __m256i Classes(__m256i bytes, __m256i low, __m256i high) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble));
  const __m256i highs =
      _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
  return _mm256_and_si256(lows, highs);
}

// A sixteen-byte table in both halves, as the byte shuffle looks up each half on its own.
__attribute__((target("avx2"))) inline __m256i Table(const std::uint8_t* table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// Whole blocks classify all their bytes at once; a short last block goes one start at a time.
__attribute__((target("avx2"))) bool Avx2PairsAfter(const std::uint8_t* p, std::size_t n,
                                                    const std::uint64_t* starts,
                                                    const NibbleClasses& first,
                                                    const NibbleClasses& second,
                                                    std::uint64_t* pairs) {
  const __m256i firstLow = Table(first.low);
  const __m256i firstHigh = Table(first.high);
  const __m256i secondLow = Table(second.low);
  const __m256i secondHigh = Table(second.high);
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    if (starts[k] == 0) {
      pairs[k] = 0;
      continue;
    }
    const std::uint8_t* const at = p + kMarkWord * k;
    __m256i empty[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i shared =
          _mm256_and_si256(Classes(Load(at + 32 * h + 1), firstLow, firstHigh),
                           Classes(Load(at + 32 * h + 2), secondLow, secondHigh));
      empty[h] = _mm256_cmpeq_epi8(shared, _mm256_setzero_si256());
    }
    pairs[k] = starts[k] & ~TopBits(empty[0], empty[1]);
  }
  if (kMarkWord * k < n) {
    PortablePairsAfter(p + kMarkWord * k, n - kMarkWord * k, starts + k, first, second, pairs + k);
  }
  return true;
}

}  // namespace

constinit const ScanKernels kAvx2Kernels = {ScanLevel::Avx2, Avx2ScanForEither,  Avx2MarkEither,
                                            Avx2MarkTwo,     Avx2MarkHighAndTwo, Avx2PairsAfter,
                                            Avx2KeepBytes};

}  // namespace veskor

#endif
