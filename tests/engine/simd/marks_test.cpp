// The mark kernels at every scan level against a plain byte-by-byte loop, at the lengths around
// the 64-byte blocks, with the bytes they look for at the first and last byte and on each side
// of each block's edge, and with no mark at or past the end of the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/simd/scan.h"
#include "tests/engine/simd/atscanlevel.h"

namespace veskor {
namespace {

using Marks = std::vector<std::vector<std::uint64_t>>;

// A search made while this file's statics are initialised, before main, as a pass run from
// another static initialiser would make it: the kernels must be chosen and ready by then.
struct StaticSearch {
  std::size_t found;
  std::uint64_t marks;
  StaticSearch() {
    const std::uint8_t bytes[] = {'a', 'b', '<', 'c', '>'};
    found = ScanForEither(bytes, '<', '>');
    MarkEither(bytes, sizeof bytes, '<', '>', &marks);
  }
};
const StaticSearch kBeforeMain;

TEST(MarkKernels, WorkFromAStaticInitialiser) {
  EXPECT_EQ(kBeforeMain.found, 2u);
  EXPECT_EQ(kBeforeMain.marks, std::uint64_t{0b10100});
}

// A kernel and, for each array of marks it fills, whether it marks byte c.
struct MarkKernel {
  const char* name;
  std::size_t arrays;
  void (*mark)(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b, Marks& out);
  bool (*marks)(std::size_t array, std::uint8_t c, std::uint8_t a, std::uint8_t b);
};

const MarkKernel kKernels[] = {
    {"MarkEither", 1,
     [](const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b, Marks& out) {
       MarkEither(p, n, a, b, out[0].data());
     },
     [](std::size_t, std::uint8_t c, std::uint8_t a, std::uint8_t b) { return c == a || c == b; }},
    {"MarkTwo", 2,
     [](const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b, Marks& out) {
       MarkTwo(p, n, a, b, out[0].data(), out[1].data());
     },
     [](std::size_t array, std::uint8_t c, std::uint8_t a, std::uint8_t b) {
       return c == (array == 0 ? a : b);
     }},
    {"MarkHighAndTwo", 3,
     [](const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b, Marks& out) {
       MarkHighAndTwo(p, n, a, b, out[0].data(), out[1].data(), out[2].data());
     },
     [](std::size_t array, std::uint8_t c, std::uint8_t a, std::uint8_t b) {
       return array == 0 ? c >= 0x80 : c == (array == 1 ? a : b);
     }},
};

// The bytes looked for: as the passes ask for them, one byte twice, a zero byte as the padding
// of a short block is, and high bytes.
const std::pair<std::uint8_t, std::uint8_t> kLookedFor[] = {
    {'<', '>'}, {'&', '&'}, {0x0D, 0x0A}, {0x00, 0x80}, {0xFF, 0x7F}};

const std::size_t kLengths[] = {0, 1, 63, 64, 65, 127, 128, 129};

// Bytes of a case: n of them, with a and b looked for.
struct Layout {
  const char* name;
  std::vector<std::uint8_t> (*bytes)(std::size_t n, std::uint8_t a, std::uint8_t b);
};

const Layout kLayouts[] = {
    {"at the edges",
     [](std::size_t n, std::uint8_t a, std::uint8_t b) {
       std::vector<std::uint8_t> bytes(n, 'x');
       const auto put = [&](std::size_t at, std::uint8_t c) {
         if (at < n) {
           bytes[at] = c;
         }
       };
       put(0, a);
       put(1, 0x80);
       for (const std::size_t edge : {std::size_t{64}, std::size_t{128}}) {
         put(edge - 2, 0xC3);
         put(edge - 1, b);
         put(edge, a);
         put(edge + 1, b);
       }
       if (n > 2) {
         put(n - 2, 0xFF);
         put(n - 1, b);
       }
       return bytes;
     }},
    {"every byte a",
     [](std::size_t n, std::uint8_t a, std::uint8_t) { return std::vector<std::uint8_t>(n, a); }},
    {"every byte b",
     [](std::size_t n, std::uint8_t, std::uint8_t b) { return std::vector<std::uint8_t>(n, b); }},
    {"every value",
     [](std::size_t n, std::uint8_t a, std::uint8_t b) {
       std::vector<std::uint8_t> bytes(n);
       for (std::size_t i = 0; i < n; ++i) {
         bytes[i] = i % 5 == 0 ? a : i % 7 == 0 ? b : static_cast<std::uint8_t>(i * 37);
       }
       return bytes;
     }},
};

class MarkKernelTest : public test::AtScanLevel {};

TEST_P(MarkKernelTest, MarksWhatAPlainLoopMarks) {
  constexpr std::uint64_t kUntouched = 0x5A5A5A5A5A5A5A5AULL;
  for (const MarkKernel& kernel : kKernels) {
    for (const auto& [a, b] : kLookedFor) {
      for (const Layout& layout : kLayouts) {
        for (const std::size_t n : kLengths) {
          // Exactly n bytes, so that the address sanitizer sees a read past them.
          const std::vector<std::uint8_t> bytes = layout.bytes(n, a, b);
          const std::size_t words = MarkWords(n);
          // One word more than the kernel may write.
          Marks marks(kernel.arrays, std::vector<std::uint64_t>(words + 1, kUntouched));
          kernel.mark(bytes.data(), n, a, b, marks);
          for (std::size_t array = 0; array < kernel.arrays; ++array) {
            const std::string where = std::string(kernel.name) + " array " + std::to_string(array) +
                                      ", " + layout.name + ", bytes " + std::to_string(a) + " " +
                                      std::to_string(b) + ", n " + std::to_string(n);
            for (std::size_t i = 0; i < words * kMarkWord; ++i) {
              const bool expected = i < n && kernel.marks(array, bytes[i], a, b);
              ASSERT_EQ((marks[array][i / kMarkWord] >> (i % kMarkWord)) & 1, expected ? 1u : 0u)
                  << where << ", byte " << i;
            }
            ASSERT_EQ(marks[array][words], kUntouched) << where;
          }
        }
      }
    }
  }
}

// NextMark over the marks of MarkEither finds what a plain search finds, from every position.
TEST_P(MarkKernelTest, NextMarkFindsWhatAPlainSearchFinds) {
  for (const Layout& layout : kLayouts) {
    for (const std::size_t n : kLengths) {
      const std::vector<std::uint8_t> bytes = layout.bytes(n, '<', '>');
      // marks[from / 64] is read for from up to n.
      std::vector<std::uint64_t> marks(MarkWords(n) + 1, 0);
      MarkEither(bytes.data(), n, '<', '>', marks.data());
      for (std::size_t from = 0; from <= n; ++from) {
        std::size_t expected = from;
        while (expected < n && bytes[expected] != '<' && bytes[expected] != '>') {
          ++expected;
        }
        ASSERT_EQ(NextMark(marks.data(), n, from), expected)
            << layout.name << ", n " << n << ", from " << from;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MarkKernelTest, testing::ValuesIn(AvailableScanLevels()),
                         test::ScanLevelTestName);

}  // namespace
}  // namespace veskor
