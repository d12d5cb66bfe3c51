/*
 * Each entry point asks CurrentScanLevel for the level on every call and hands the whole run to
 * the loop written for it. The loops share one shape: full 64-byte blocks give one mark word each,
 * then a shorter rest gives one last word. That rest is tested byte by byte, so nothing past p + n
 * is read and the unused high bits of the last word stay zero. The vector loops of the three-mask
 * form pass their rest to the portable one, while the others call MarkTail directly. No state is
 * kept here between calls.
 */
#include "engine/simd/runmarks.h"

#include "engine/simd/scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set under the same condition as VESKOR_SCAN_X86 in scankernels.h, so the levels scan.cpp can
// choose there have a case in the switches below. Elsewhere the name is undefined and #if reads it
// as 0.
#define VESKOR_MARKS_X86 1
#endif

namespace veskor {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The top bit of each of the eight bytes, gathered into the low eight bits.
std::uint64_t GatherTopBits(std::uint64_t highBits) {
  // The shift leaves byte j's flag at bit 8j, and the factor's bit 56 - 7j carries it to bit 56 +
  // j; byte 3 goes from bit 24 by way of bit 35 to bit 59, which ends as bit 3. No two partial
  // products land on the same bit, so no carry disturbs the result. The argument must hold top
  // bits only, as other bits would survive the shift and spoil the product.
  return ((highBits >> 7) * 0x0102040810204080ULL) >> 56;
}

// Marks of the n < 64 bytes at p, by a test on each byte.
template <typename Test>
std::uint64_t MarkTail(const std::uint8_t* p, std::size_t n, Test test) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Widened before the shift, as a bool would be promoted to int and could not be shifted to
    // bits 32 and up. A shift by 64 would be undefined, hence the limit on n.
    bits |= static_cast<std::uint64_t>(test(p[i])) << i;
  }
  return bits;
}

// For n = 70 the loop writes one word for bytes 0 to 63 and the tail a second one whose bits 0 to
// 5 stand for bytes 64 to 69. For n = 0 nothing is written.
void PortableEither(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                    std::uint64_t* marks) {
  std::size_t i = 0;
  for (; i + kMarkWord <= n; i += kMarkWord) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < kMarkWord; k += 8) {
      // LoadLittle puts p[i + k] in the lowest byte on every machine, so after the shift by k the
      // bit number is the byte's offset in the block.
      const std::uint64_t w = LoadLittle(p + i + k);
      bits |= GatherTopBits(EqualBytes(w, a) | EqualBytes(w, b)) << k;
    }
    *marks++ = bits;
  }
  // Skipped when n is a multiple of 64, so exactly MarkWords(n) words are written.
  if (i < n) {
    *marks = MarkTail(p + i, n - i, [a, b](std::uint8_t c) { return c == a || c == b; });
  }
}

void PortableHighAndTwo(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                        std::uint64_t* high, std::uint64_t* isA, std::uint64_t* isB) {
  std::size_t i = 0;
  for (; i + kMarkWord <= n; i += kMarkWord) {
    std::uint64_t h = 0;
    std::uint64_t ea = 0;
    std::uint64_t eb = 0;
    for (std::size_t k = 0; k < kMarkWord; k += 8) {
      const std::uint64_t w = LoadLittle(p + i + k);
      // Unlike the EqualBytes results, w still has its low seven bits, which must be cleared
      // before gathering.
      h |= GatherTopBits(w & kHighBits) << k;
      ea |= GatherTopBits(EqualBytes(w, a)) << k;
      eb |= GatherTopBits(EqualBytes(w, b)) << k;
    }
    *high++ = h;
    *isA++ = ea;
    *isB++ = eb;
  }
  // The three output pointers have already moved past the full blocks and now point at the last
  // word.
  if (i < n) {
    *high = MarkTail(p + i, n - i, [](std::uint8_t c) { return c >= 0x80; });
    *isA = MarkTail(p + i, n - i, [a](std::uint8_t c) { return c == a; });
    *isB = MarkTail(p + i, n - i, [b](std::uint8_t c) { return c == b; });
  }
}

#if VESKOR_MARKS_X86

// The top bits of the sixteen bytes of v.
__attribute__((target("sse2"))) std::uint64_t Sse2Bits(__m128i v) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
}

// The top bits of the 64 bytes of v0 and v1, v0 lowest.
__attribute__((target("avx2"))) std::uint64_t Avx2Bits(__m256i v0, __m256i v1) {
  // Through uint32_t because _mm256_movemask_epi8 returns an int that is negative when byte 31 is
  // marked; widening it directly would fill the upper 32 bits with ones.
  const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(v0));
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v1));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

__attribute__((target("sse2"))) void Sse2Either(const std::uint8_t* p, std::size_t n,
                                                std::uint8_t a, std::uint8_t b,
                                                std::uint64_t* marks) {
  // The intrinsic takes a char; the cast keeps the bit pattern, so values from 0x80 up compare
  // correctly too.
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  std::size_t i = 0;
  for (; i + kMarkWord <= n; i += kMarkWord) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(c, va), _mm_cmpeq_epi8(c, vb));
      bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    *marks++ = bits;
  }
  if (i < n) {
    *marks = MarkTail(p + i, n - i, [a, b](std::uint8_t c) { return c == a || c == b; });
  }
}

__attribute__((target("sse2"))) void Sse2HighAndTwo(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t a, std::uint8_t b,
                                                    std::uint64_t* high, std::uint64_t* isA,
                                                    std::uint64_t* isB) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  std::size_t i = 0;
  for (; i + kMarkWord <= n; i += kMarkWord) {
    std::uint64_t h = 0;
    std::uint64_t ea = 0;
    std::uint64_t eb = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
      // The loaded bytes need no compare: a byte's top bit is set exactly when it is at or above
      // 0x80.
      h |= Sse2Bits(c) << (16 * k);
      ea |= Sse2Bits(_mm_cmpeq_epi8(c, va)) << (16 * k);
      eb |= Sse2Bits(_mm_cmpeq_epi8(c, vb)) << (16 * k);
    }
    *high++ = h;
    *isA++ = ea;
    *isB++ = eb;
  }
  if (i < n) {
    // Fewer than 64 bytes are left, so the callee's block loop does not run and only its tail
    // fills the last words.
    PortableHighAndTwo(p + i, n - i, a, b, high, isA, isB);
  }
}

__attribute__((target("avx2"))) void Avx2Either(const std::uint8_t* p, std::size_t n,
                                                std::uint8_t a, std::uint8_t b,
                                                std::uint64_t* marks) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  std::size_t i = 0;
  for (; i + kMarkWord <= n; i += kMarkWord) {
    const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    const __m256i h0 = _mm256_or_si256(_mm256_cmpeq_epi8(c0, va), _mm256_cmpeq_epi8(c0, vb));
    const __m256i h1 = _mm256_or_si256(_mm256_cmpeq_epi8(c1, va), _mm256_cmpeq_epi8(c1, vb));
    // Unsigned for the same reason as in Avx2Bits: a sign extension of the lower half would mark
    // bytes 32 to 63.
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(h0));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(h1));
    *marks++ = (static_cast<std::uint64_t>(high) << 32) | low;
  }
  if (i < n) {
    *marks = MarkTail(p + i, n - i, [a, b](std::uint8_t c) { return c == a || c == b; });
  }
}

__attribute__((target("avx2"))) void Avx2HighAndTwo(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t a, std::uint8_t b,
                                                    std::uint64_t* high, std::uint64_t* isA,
                                                    std::uint64_t* isB) {
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  std::size_t i = 0;
  for (; i + kMarkWord <= n; i += kMarkWord) {
    const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    *high++ = Avx2Bits(c0, c1);
    *isA++ = Avx2Bits(_mm256_cmpeq_epi8(c0, va), _mm256_cmpeq_epi8(c1, va));
    *isB++ = Avx2Bits(_mm256_cmpeq_epi8(c0, vb), _mm256_cmpeq_epi8(c1, vb));
  }
  if (i < n) {
    PortableHighAndTwo(p + i, n - i, a, b, high, isA, isB);
  }
}

#endif

}  // namespace

void MarkEitherRun(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                   std::uint64_t* marks) {
  // The AVX2 and SSE2 cases are reached only if FindLevels saw the processor support them, since
  // SetScanLevel ignores other levels. That check is what allows calling functions compiled for a
  // newer target.
  switch (CurrentScanLevel()) {
#if VESKOR_MARKS_X86
    case ScanLevel::Avx2:
      Avx2Either(p, n, a, b, marks);
      return;
    case ScanLevel::Sse2:
      Sse2Either(p, n, a, b, marks);
      return;
#endif
    default:
      PortableEither(p, n, a, b, marks);
  }
}

void MarkHighAndTwoRun(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                       std::uint64_t* high, std::uint64_t* isA, std::uint64_t* isB) {
  switch (CurrentScanLevel()) {
#if VESKOR_MARKS_X86
    case ScanLevel::Avx2:
      Avx2HighAndTwo(p, n, a, b, high, isA, isB);
      return;
    case ScanLevel::Sse2:
      Sse2HighAndTwo(p, n, a, b, high, isA, isB);
      return;
#endif
    default:
      PortableHighAndTwo(p, n, a, b, high, isA, isB);
  }
}

}  // namespace veskor
