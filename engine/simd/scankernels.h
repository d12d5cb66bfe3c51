// The kernels of each scan level, one table a level, for the choice in scan.cpp; the passes
// call them through scan.h. Each level has a file of its own: portable.cpp, sse2.cpp and
// avx2.cpp. The x86 levels are compiled with the target attribute on each function rather than
// with a flag for the whole file, so that no inline function of a header is compiled for a
// processor that may not run it; scan.cpp checks the processor before choosing one.
#pragma once

#include <cstring>

#include "engine/simd/scan.h"

#if defined(__x86_64__) || defined(__i386__)
#define VESKOR_SCAN_X86 1
#endif

namespace veskor {

struct ScanKernels {
  ScanLevel Level;
  std::size_t (*ScanForEither)(const std::uint8_t* p, std::size_t n, std::uint8_t a,
                               std::uint8_t b);
  void (*MarkEither)(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                     std::uint64_t* marks);
  void (*MarkTwo)(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                  std::uint64_t* isA, std::uint64_t* isB);
  void (*MarkHighAndTwo)(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                         std::uint64_t* high, std::uint64_t* isA, std::uint64_t* isB);
  bool (*MarkPairsAfter)(const std::uint8_t* p, std::size_t n, const std::uint64_t* starts,
                         const NibbleClasses& first, const NibbleClasses& second,
                         std::uint64_t* pairs);
  std::size_t (*KeepBytes)(const std::uint8_t* p, std::uint64_t keep, std::uint8_t* out);
};

// Constant tables: usable from any static initialiser, as nothing runs to fill them.
extern const ScanKernels kPortableKernels;
#if VESKOR_SCAN_X86
extern const ScanKernels kSse2Kernels;
extern const ScanKernels kAvx2Kernels;
#endif

// The portable kernels that the other levels share.
std::size_t PortableScanForEither(const std::uint8_t* p, std::size_t n, std::uint8_t a,
                                  std::uint8_t b);
std::size_t PortableKeepBytes(const std::uint8_t* p, std::uint64_t keep, std::uint8_t* out);
// Looks at each start on its own.
void PortablePairsAfter(const std::uint8_t* p, std::size_t n, const std::uint64_t* starts,
                        const NibbleClasses& first, const NibbleClasses& second,
                        std::uint64_t* pairs);
#if VESKOR_SCAN_X86
std::size_t Sse2ScanForEither(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b);
#endif
// Marks no pairs and says so.
bool NoPairsAfter(const std::uint8_t* p, std::size_t n, const std::uint64_t* starts,
                  const NibbleClasses& first, const NibbleClasses& second, std::uint64_t* pairs);

// A last block shorter than 64 bytes, copied into one of 64 so that a level marks it as a
// whole block; its marks are then cut to those of its bytes.
struct ShortBlock {
  ShortBlock(const std::uint8_t* p, std::size_t n) : Kept((std::uint64_t{1} << n) - 1) {
    std::memcpy(Bytes, p, n);
  }
  std::uint8_t Bytes[kMarkWord] = {};
  std::uint64_t Kept;
};

}  // namespace veskor
