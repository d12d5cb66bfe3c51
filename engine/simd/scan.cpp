// The choice of the level: the table of the best level the processor runs, taken on the first
// call, or the one SetScanLevel chose. Only constant tables and a pointer that starts empty are
// involved, so a pass run from another file's static initialiser finds them ready.
#include <algorithm>
#include <atomic>

#include "engine/simd/scankernels.h"

namespace veskor {
namespace {

// A level without a case in this build falls to the portable table, so a valid table always comes
// back.
const ScanKernels& KernelsOf(ScanLevel level) {
  switch (level) {
#if VESKOR_SCAN_X86
    case ScanLevel::Avx2:
      return kAvx2Kernels;
    case ScanLevel::Sse2:
      return kSse2Kernels;
#endif
    default:
      return kPortableKernels;
  }
}

// The order matters: ChooseBest takes back() as the best level. Portable is put in first without a
// test, so the list is never empty.
std::vector<ScanLevel> FindLevels() {
  std::vector<ScanLevel> levels = {ScanLevel::Portable};
#if VESKOR_SCAN_X86
  // Needed before __builtin_cpu_supports when this runs from a static initialiser, possibly ahead
  // of the runtime's own setup.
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

// Null means no level has been chosen yet; once set it never becomes null again. Relaxed order is
// enough because the tables pointed to are constants, so no other writes need to become visible
// with the pointer.
constinit std::atomic<const ScanKernels*> chosen{nullptr};

// The best level's table, kept unless SetScanLevel came first.
[[gnu::noinline, gnu::cold]] const ScanKernels& ChooseBest() {
  const ScanKernels* none = nullptr;
  // Stores only if the pointer is still null, so a level set by another thread in the meantime
  // wins over the best one.
  chosen.compare_exchange_strong(none, &KernelsOf(AvailableScanLevels().back()),
                                 std::memory_order_relaxed);
  // Read again because the exchange may have failed, in which case another thread's table is the
  // one to use.
  return *chosen.load(std::memory_order_relaxed);
}

inline const ScanKernels& Kernels() {
  const ScanKernels* const kernels = chosen.load(std::memory_order_relaxed);
  return kernels != nullptr ? *kernels : ChooseBest();
}

}  // namespace

const std::vector<ScanLevel>& AvailableScanLevels() {
  // Built on the first call, which the language makes thread-safe, so callers in other files'
  // static initialisers do not depend on initialisation order.
  static const std::vector<ScanLevel> levels = FindLevels();
  return levels;
}

ScanLevel CurrentScanLevel() {
  return Kernels().Level;
}

void SetScanLevel(ScanLevel level) {
  const std::vector<ScanLevel>& levels = AvailableScanLevels();
  if (std::find(levels.begin(), levels.end(), level) != levels.end()) {
    // Calls that have already fetched their table finish at the old level; later ones pick up the
    // new pointer.
    chosen.store(&KernelsOf(level), std::memory_order_relaxed);
  }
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

std::size_t ScanForEither(std::span<const std::uint8_t> bytes, std::uint8_t a, std::uint8_t b) {
  return Kernels().ScanForEither(bytes.data(), bytes.size(), a, b);
}

void MarkEither(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                std::uint64_t* marks) {
  Kernels().MarkEither(p, n, a, b, marks);
}

void MarkTwo(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
             std::uint64_t* isA, std::uint64_t* isB) {
  Kernels().MarkTwo(p, n, a, b, isA, isB);
}

void MarkHighAndTwo(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                    std::uint64_t* high, std::uint64_t* isA, std::uint64_t* isB) {
  Kernels().MarkHighAndTwo(p, n, a, b, high, isA, isB);
}

bool MarkPairsAfter(const std::uint8_t* p, std::size_t n, const std::uint64_t* starts,
                    const NibbleClasses& first, const NibbleClasses& second, std::uint64_t* pairs) {
  return Kernels().MarkPairsAfter(p, n, starts, first, second, pairs);
}

std::size_t KeepBytes(const std::uint8_t* p, std::uint64_t keep, std::uint8_t* out) {
  return Kernels().KeepBytes(p, keep, out);
}

}  // namespace veskor
