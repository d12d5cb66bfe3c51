// The SSE2 level: sixteen bytes a step. Every x86-64 processor has SSE2.
#include "engine/simd/scankernels.h"

#if VESKOR_SCAN_X86

#include <immintrin.h>

namespace veskor {
namespace {

// The top bits of the sixteen bytes of v.
__attribute__((target("sse2"))) inline std::uint64_t TopBits(__m128i v) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
}

// The unaligned load, so p may be any address; all sixteen bytes must be readable.
__attribute__((target("sse2"))) inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The marks of the 64 bytes at p that are va or vb.
__attribute__((target("sse2"))) inline std::uint64_t EitherBlock(const std::uint8_t* p, __m128i va,
                                                                 __m128i vb) {
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i c = Load(p + 16 * k);
    // Step k covers bytes 16k to 16k + 15, so its sixteen bits move up by 16k: a match at byte 37
    // is bit 5 of step 2 and ends at bit 37.
    bits |= TopBits(_mm_or_si128(_mm_cmpeq_epi8(c, va), _mm_cmpeq_epi8(c, vb))) << (16 * k);
  }
  return bits;
}

// The marks of the 64 bytes at p that are at or above 0x80 (when high is given), va and vb.
__attribute__((target("sse2"))) inline void TwoBlock(const std::uint8_t* p, __m128i va, __m128i vb,
                                                     std::uint64_t* high, std::uint64_t& isA,
                                                     std::uint64_t& isB) {
  std::uint64_t h = 0;
  std::uint64_t ea = 0;
  std::uint64_t eb = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i c = Load(p + 16 * k);
    // The top bit of the raw byte is itself the test for 0x80 and above.
    h |= TopBits(c) << (16 * k);
    ea |= TopBits(_mm_cmpeq_epi8(c, va)) << (16 * k);
    eb |= TopBits(_mm_cmpeq_epi8(c, vb)) << (16 * k);
  }
  // Sse2MarkTwo passes null here, as it has no use for the high marks.
  if (high != nullptr) {
    *high = h;
  }
  isA = ea;
  isB = eb;
}

__attribute__((target("sse2"))) void Sse2MarkEither(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t a, std::uint8_t b,
                                                    std::uint64_t* marks) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    marks[k] = EitherBlock(p + kMarkWord * k, va, vb);
  }
  if (kMarkWord * k < n) {
    // The copy lets EitherBlock load a full 64 bytes without reading past p + n. The length is 1
    // to 63 here, which keeps the shift that makes Kept in range.
    const ShortBlock last(p + kMarkWord * k, n - kMarkWord * k);
    // The padding is zero bytes, which would match if a or b were 0. For n = 70 six bytes are
    // left, Kept is 0x3F, and marks for offsets 6 to 63 are dropped.
    marks[k] = EitherBlock(last.Bytes, va, vb) & last.Kept;
  }
}

__attribute__((target("sse2"))) void Sse2MarkTwo(const std::uint8_t* p, std::size_t n,
                                                 std::uint8_t a, std::uint8_t b, std::uint64_t* isA,
                                                 std::uint64_t* isB) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    TwoBlock(p + kMarkWord * k, va, vb, nullptr, isA[k], isB[k]);
  }
  if (kMarkWord * k < n) {
    const ShortBlock last(p + kMarkWord * k, n - kMarkWord * k);
    TwoBlock(last.Bytes, va, vb, nullptr, isA[k], isB[k]);
    // Both masks need the cut, since either byte looked for may equal the zero padding.
    isA[k] &= last.Kept;
    isB[k] &= last.Kept;
  }
}

__attribute__((target("sse2"))) void Sse2MarkHighAndTwo(const std::uint8_t* p, std::size_t n,
                                                        std::uint8_t a, std::uint8_t b,
                                                        std::uint64_t* high, std::uint64_t* isA,
                                                        std::uint64_t* isB) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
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

}  // namespace

// Goes through whole chunks of sixteen first, then takes the rest with one overlapping load if the
// run has at least sixteen bytes, or byte by byte if it is shorter. The result is n when nothing
// matches.
__attribute__((target("sse2"))) std::size_t Sse2ScanForEither(const std::uint8_t* p, std::size_t n,
                                                              std::uint8_t a, std::uint8_t b) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = Load(p + i);
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
    if (mask != 0) {
      // The lowest set bit is the earliest byte of the chunk, and earlier chunks had no match, so
      // this is the first one in the run.
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
  }
  if (i < n && n >= 16) {
    // The last sixteen bytes, overlapping those already looked at, which hold no match.
    const __m128i chunk = Load(p + n - 16);
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb))));
    // Drops the bits of bytes already searched, leaving bit 0 for p[i]. With n = 20 and i = 16 the
    // load starts at p + 4, the shift is 12, and bits 12 to 15, for p[16] to p[19], become bits 0
    // to 3.
    const unsigned fresh = mask >> (16 - (n - i));
    return fresh != 0 ? i + static_cast<std::size_t>(std::countr_zero(fresh)) : n;
  }
  // Reached with i = 0 when n is below 16, or with i = n when the chunks covered the run exactly;
  // the portable scan then gets no bytes, returns 0, and the sum is n.
  return i + PortableScanForEither(p + i, n - i, a, b);
}

// With NoPairsAfter in the table, MarkPairsAfter returns false at this level and leaves pairs
// unwritten, so callers must test the result before reading them. Keeping bytes is shared with the
// portable level.
constinit const ScanKernels kSse2Kernels = {ScanLevel::Sse2,  Sse2ScanForEither,  Sse2MarkEither,
                                            Sse2MarkTwo,      Sse2MarkHighAndTwo, NoPairsAfter,
                                            PortableKeepBytes};

}  // namespace veskor

#endif
