// The portable level: plain loops, and marks made eight bytes at a time in machine words.
#include "engine/simd/scankernels.h"

namespace veskor {
namespace {

// The marks of the 64 bytes at p that are a or b.
std::uint64_t EitherBlock(const std::uint8_t* p, std::uint8_t a, std::uint8_t b) {
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < kMarkWord; k += 8) {
    const std::uint64_t w = LoadLittle(p + k);
    bits |= GatherTopBits(EqualBytes(w, a) | EqualBytes(w, b)) << k;
  }
  return bits;
}

void PortableMarkEither(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                        std::uint64_t* marks) {
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    marks[k] = EitherBlock(p + kMarkWord * k, a, b);
  }
  if (kMarkWord * k < n) {
    const ShortBlock last(p + kMarkWord * k, n - kMarkWord * k);
    marks[k] = EitherBlock(last.Bytes, a, b) & last.Kept;
  }
}

// The marks of the 64 bytes at p that are at or above 0x80 (when high is given), a and b.
void TwoBlock(const std::uint8_t* p, std::uint8_t a, std::uint8_t b, std::uint64_t* high,
              std::uint64_t& isA, std::uint64_t& isB) {
  std::uint64_t h = 0;
  std::uint64_t ea = 0;
  std::uint64_t eb = 0;
  for (std::size_t k = 0; k < kMarkWord; k += 8) {
    const std::uint64_t w = LoadLittle(p + k);
    h |= GatherTopBits(w) << k;
    ea |= GatherTopBits(EqualBytes(w, a)) << k;
    eb |= GatherTopBits(EqualBytes(w, b)) << k;
  }
  if (high != nullptr) {
    *high = h;
  }
  isA = ea;
  isB = eb;
}

void PortableMarkTwo(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                     std::uint64_t* isA, std::uint64_t* isB) {
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    TwoBlock(p + kMarkWord * k, a, b, nullptr, isA[k], isB[k]);
  }
  if (kMarkWord * k < n) {
    const ShortBlock last(p + kMarkWord * k, n - kMarkWord * k);
    TwoBlock(last.Bytes, a, b, nullptr, isA[k], isB[k]);
    isA[k] &= last.Kept;
    isB[k] &= last.Kept;
  }
}

void PortableMarkHighAndTwo(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                            std::uint64_t* high, std::uint64_t* isA, std::uint64_t* isB) {
  std::size_t k = 0;
  for (; kMarkWord * k + kMarkWord <= n; ++k) {
    TwoBlock(p + kMarkWord * k, a, b, high + k, isA[k], isB[k]);
  }
  if (kMarkWord * k < n) {
    // The padding is no high byte.
    const ShortBlock last(p + kMarkWord * k, n - kMarkWord * k);
    TwoBlock(last.Bytes, a, b, high + k, isA[k], isB[k]);
    isA[k] &= last.Kept;
    isB[k] &= last.Kept;
  }
}

inline std::uint8_t ClassesOf(const NibbleClasses& classes, std::uint8_t c) {
  return classes.low[c & 15] & classes.high[c >> 4];
}

}  // namespace

std::size_t PortableScanForEither(const std::uint8_t* p, std::size_t n, std::uint8_t a,
                                  std::uint8_t b) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == a || p[i] == b) {
      return i;
    }
  }
  return n;
}

// Run by run: text between tags leaves few runs in a block. A run that starts 16 bytes or more
// before the block's end is copied sixteen bytes at a time, storing past its end.
std::size_t PortableKeepBytes(const std::uint8_t* p, std::uint64_t keep, std::uint8_t* out) {
  std::size_t n = 0;
  while (keep != 0) {
    const auto start = static_cast<unsigned>(std::countr_zero(keep));
    const std::uint64_t gaps = ~(keep >> start);
    const unsigned length = gaps == 0 ? 64 - start : static_cast<unsigned>(std::countr_zero(gaps));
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

void PortablePairsAfter(const std::uint8_t* p, std::size_t n, const std::uint64_t* starts,
                        const NibbleClasses& first, const NibbleClasses& second,
                        std::uint64_t* pairs) {
  for (std::size_t k = 0; kMarkWord * k < n; ++k) {
    std::uint64_t found = 0;
    for (std::uint64_t left = starts[k]; left != 0; left &= left - 1) {
      const int i = std::countr_zero(left);
      const std::uint8_t* const after = p + kMarkWord * k + i + 1;
      found |= static_cast<std::uint64_t>(
                   (ClassesOf(first, after[0]) & ClassesOf(second, after[1])) != 0)
               << i;
    }
    pairs[k] = found;
  }
}

bool NoPairsAfter(const std::uint8_t*, std::size_t, const std::uint64_t*, const NibbleClasses&,
                  const NibbleClasses&, std::uint64_t*) {
  return false;
}

constinit const ScanKernels kPortableKernels = {
    ScanLevel::Portable,    PortableScanForEither, PortableMarkEither, PortableMarkTwo,
    PortableMarkHighAndTwo, NoPairsAfter,          PortableKeepBytes};

}  // namespace veskor
