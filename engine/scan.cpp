/*
 * Searches a run of bytes for the first of one or two values, and marks where two values stand in
 * a block of up to 64 bytes. Each job has a portable loop and, on x86, SSE2 and AVX2 forms that
 * give the same answers. At start-up the processor is asked what it supports, and function
 * pointers for the last level found go into atomics. The public calls load a pointer and jump
 * through it, so a change of level takes effect from the next call.
 */
#include "engine/scan.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VESKOR_SCAN_X86 1
#endif

namespace veskor {
namespace {

using ScanOne = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t);
using ScanTwo = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t, std::uint8_t);

// No match is reported as n, one past the last index, so an empty run gives 0. Every other search
// here keeps to this.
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

using MarkFn = void (*)(const std::uint8_t*, std::size_t, std::uint8_t, std::uint8_t,
                        std::uint64_t&, std::uint64_t&);

// Bit i stands for p[i], so n may be at most 64: a shift by 64 or more is undefined. With a at
// p[2] and p[5], isA becomes 4 + 32 = 36. Bits at or past n stay clear.
void PortableMarks(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                   std::uint64_t& isA, std::uint64_t& isB) {
  isA = 0;
  isB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The comparison is widened before the shift, as an int could not hold bits 32 to 63.
    isA |= static_cast<std::uint64_t>(p[i] == a) << i;
    isB |= static_cast<std::uint64_t>(p[i] == b) << i;
  }
}

#if VESKOR_SCAN_X86

// The target attribute allows SSE2 instructions in this function alone, so it may run only where
// FindLevels has found them.
__attribute__((target("sse2"))) void Sse2Marks(const std::uint8_t* p, std::size_t n, std::uint8_t a,
                                               std::uint8_t b, std::uint64_t& isA,
                                               std::uint64_t& isB) {
  // The loads below always take 64 bytes, so a shorter block would be read past its end.
  if (n < 64) {
    PortableMarks(p, n, a, b, isA, isB);
    return;
  }
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  isA = 0;
  isB = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // Each load gives 16 mask bits, moved to their place in the word: a match at byte 3 of block k
    // = 2 becomes bit 35, for p[35].
    isA |=
        static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, va))))
        << (16 * k);
    isB |=
        static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, vb))))
        << (16 * k);
  }
}

__attribute__((target("avx2"))) void Avx2Marks(const std::uint8_t* p, std::size_t n, std::uint8_t a,
                                               std::uint8_t b, std::uint64_t& isA,
                                               std::uint64_t& isB) {
  if (n < 64) {
    PortableMarks(p, n, a, b, isA, isB);
    return;
  }
  const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
  const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  // The mask comes back as an int, negative when byte 31 matches. Going through uint32_t keeps the
  // sign from spreading into the upper half when it is widened.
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
    // The load starts at n - 16, so its low 16 - (n - i) bits belong to bytes already searched and
    // are shifted out. With n = 20 and i = 16 the shift is 12: a match at p[18] is bit 14, becomes
    // bit 2, and gives 16 + 2 = 18.
    const unsigned fresh = mask >> (16 - (n - i));
    return fresh != 0 ? i + static_cast<std::size_t>(__builtin_ctz(fresh)) : n;
  }
  // Reached with i = 0 when n is below 16, or with nothing left when n is a multiple of 16; the
  // portable loop then returns 0 and the sum is n.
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
      // The first block takes the low half, so counting trailing zeros finds the earlier match. A
      // lone match at byte 3 of the second block is bit 35.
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
    // With n = 70 and i = 64 the load starts at 38 and the shift is 26: a match at p[66] is bit
    // 28, becomes bit 2, and gives 66.
    const std::uint32_t fresh = mask >> (32 - (n - i));
    return fresh != 0 ? i + static_cast<std::size_t>(__builtin_ctz(fresh)) : n;
  }
  // Runs shorter than 32 bytes go to the SSE2 search whole; otherwise nothing is left and this
  // returns n.
  return i + Sse2Two(p + i, n - i, a, b);
}

__attribute__((target("avx2"))) std::size_t Avx2One(const std::uint8_t* p, std::size_t n,
                                                    std::uint8_t b) {
  return Avx2Two(p, n, b, b);
}

#endif

struct Scanners {
  ScanOne one;
  ScanTwo two;
  MarkFn marks;
};

// The default also takes the SSE2 and AVX2 levels where their code is not built.
Scanners ScannersOf(ScanLevel level) {
  switch (level) {
#if VESKOR_SCAN_X86
    case ScanLevel::Avx2:
      return {Avx2One, Avx2Two, Avx2Marks};
    case ScanLevel::Sse2:
      return {Sse2One, Sse2Two, Sse2Marks};
#endif
    default:
      return {PortableOne, PortableTwo, PortableMarks};
  }
}

// The order matters: the last entry becomes the level at start-up, so wider levels are added
// later.
std::vector<ScanLevel> FindLevels() {
  std::vector<ScanLevel> levels = {ScanLevel::Portable};
#if VESKOR_SCAN_X86
  // Fills in the processor data the checks below read, since this runs during static
  // initialisation.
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

// Must stay ahead of the three pointers, whose initialisers read it; variables in one file are
// initialised in order of definition.
std::atomic<ScanLevel> current{AvailableScanLevels().back()};
std::atomic<ScanOne> scanOne{ScannersOf(current).one};
std::atomic<ScanTwo> scanTwo{ScannersOf(current).two};
std::atomic<MarkFn> markBytes{ScannersOf(current).marks};

}  // namespace

// The list is built at the first call, so the initialiser of current can already use it.
const std::vector<ScanLevel>& AvailableScanLevels() {
  static const std::vector<ScanLevel> levels = FindLevels();
  return levels;
}

ScanLevel CurrentScanLevel() {
  return current.load(std::memory_order_relaxed);
}

// A level not in the available list changes nothing, which keeps unsupported instructions from
// being reached.
void SetScanLevel(ScanLevel level) {
  const std::vector<ScanLevel>& levels = AvailableScanLevels();
  if (std::find(levels.begin(), levels.end(), level) == levels.end()) {
    return;
  }
  // These are four separate stores, so a scan on another thread may meet old and new pointers
  // mixed; each level gives the same answers, so only speed differs.
  current = level;
  scanOne = ScannersOf(level).one;
  scanTwo = ScannersOf(level).two;
  markBytes = ScannersOf(level).marks;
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

// Gives the size of the span when b is absent.
std::size_t ScanFor(std::span<const std::uint8_t> bytes, std::uint8_t b) {
  return scanOne.load(std::memory_order_relaxed)(bytes.data(), bytes.size(), b);
}

std::size_t ScanForEither(std::span<const std::uint8_t> bytes, std::uint8_t a, std::uint8_t b) {
  return scanTwo.load(std::memory_order_relaxed)(bytes.data(), bytes.size(), a, b);
}

// Overwrites both masks. n may be at most 64, and longer input has to be passed in blocks.
void MarkBytes(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
               std::uint64_t& isA, std::uint64_t& isB) {
  markBytes.load(std::memory_order_relaxed)(p, n, a, b, isA, isB);
}

}  // namespace veskor
