// Every scan level gives the answer of a plain loop, at every offset and length, including the
// tails shorter than a vector and the matches in the overlapping last block.
#include "engine/simd/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/simd/atscanlevel.h"

namespace veskor {
namespace {

// The reference answer: the first index, counted from from and not from the start of bytes, whose
// byte is a or b, or n when there is none. A search for one byte passes it as both a and b.
std::size_t Plain(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n,
                  std::uint8_t a, std::uint8_t b) {
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[from + i] == a || bytes[from + i] == b) {
      return i;
    }
  }
  return n;
}

class ScanLevelTest : public test::AtScanLevel {};

TEST_P(ScanLevelTest, SameAnswersAsAPlainLoop) {
  // A fixed seed gives the same bytes on every run and at every level, so a failure can be
  // repeated.
  std::mt19937 rng(10);
  std::vector<std::uint8_t> bytes(300);
  for (int round = 0; round < 400; ++round) {
    // Sparse matches, so that long runs without one are crossed too.
    for (std::uint8_t& c : bytes) {
      const auto r = static_cast<unsigned>(rng() % 200);
      // r runs from 0 to 199, so each of the three bytes looked for turns up about once in 200
      // bytes. The other values give lower-case letters, which match none of them: r = 3 gives
      // 'd'.
      c = r == 0 ? '<' : r == 1 ? '&' : r == 2 ? '\r' : static_cast<std::uint8_t>('a' + r % 26);
    }
    const std::size_t from = rng() % 40;
    // Starts with an empty view and grows by 1 to 3 bytes, so that over the rounds many pairs of
    // offset and length meet without trying each one.
    for (std::size_t n = 0; from + n <= bytes.size(); n += 1 + rng() % 3) {
      const std::span<const std::uint8_t> view(bytes.data() + from, n);
      ASSERT_EQ(ScanFor(view, '<'), Plain(bytes, from, n, '<', '<')) << from << "+" << n;
      ASSERT_EQ(ScanForEither(view, '&', '\r'), Plain(bytes, from, n, '&', '\r'))
          << from << "+" << n;
    }
  }
}

TEST_P(ScanLevelTest, EveryPositionOfASingleMatch) {
  for (std::size_t n = 0; n <= 130; ++n) {
    // at == n stands for no match: no byte is changed below, and the searches must then return n,
    // which equals at. The lengths up to 130 cross two 64-byte blocks with a tail of two.
    for (std::size_t at = 0; at <= n; ++at) {
      std::vector<std::uint8_t> bytes(n, 'x');
      if (at < n) {
        bytes[at] = 0xFF;
      }
      ASSERT_EQ(ScanFor(bytes, 0xFF), at) << n;
      // 'y' does not occur in the bytes, so the answer has to come from the second of the two
      // values.
      ASSERT_EQ(ScanForEither(bytes, 'y', 0xFF), at) << n;
    }
  }
}

TEST_P(ScanLevelTest, MarksOfABlockAsAPlainLoop) {
  std::mt19937 rng(64);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> bytes(64);
    for (std::uint8_t& c : bytes) {
      const unsigned r = rng() % 8;
      c = r == 0 ? '<' : r == 1 ? '>' : static_cast<std::uint8_t>(rng());
    }
    // Every third round marks a short block of 0 to 64 bytes. The buffer still holds 64 random
    // bytes, so a '<' may stand at or past n, and its bit must stay clear.
    const std::size_t n = round % 3 == 0 ? rng() % 65 : 64;
    // Both words start at zero because n may be 0, where there is no block to mark, and the loop
    // below still expects 64 clear bits.
    std::uint64_t lt = 0;
    std::uint64_t gt = 0;
    MarkTwo(bytes.data(), n, '<', '>', &lt, &gt);
    for (std::size_t i = 0; i < 64; ++i) {
      ASSERT_EQ((lt >> i) & 1, i < n && bytes[i] == '<' ? 1u : 0u) << i << " of " << n;
      ASSERT_EQ((gt >> i) & 1, i < n && bytes[i] == '>' ? 1u : 0u) << i << " of " << n;
    }
  }
}

TEST_P(ScanLevelTest, MarksOfEveryBlockAsAPlainLoop) {
  std::mt19937 rng(65);
  std::vector<std::uint8_t> bytes(300);
  for (int round = 0; round < 200; ++round) {
    for (std::uint8_t& c : bytes) {
      const unsigned r = rng() % 8;
      c = r == 0 ? '<' : r == 1 ? '>' : static_cast<std::uint8_t>(rng());
    }
    const std::size_t from = rng() % 40;
    for (std::size_t n = 0; from + n <= bytes.size(); n += 1 + rng() % 5) {
      // One word for each started block and one more as a guard: n = 65 gives 2 + 1. The words to
      // be marked are filled too, so a kernel that only added bits to them would leave stray ones.
      std::vector<std::uint64_t> lt((n + 63) / 64 + 1, 0x5A5A);
      std::vector<std::uint64_t> gt(lt);
      MarkTwo(bytes.data() + from, n, '<', '>', lt.data(), gt.data());
      // Goes on to the end of the last block, not just to n: with n = 65 bits 65 to 127 are
      // checked to be clear. i < n is tested first, which keeps the read of bytes within the
      // range.
      for (std::size_t i = 0; i < (n + 63) / 64 * 64; ++i) {
        ASSERT_EQ((lt[i / 64] >> (i % 64)) & 1, i < n && bytes[from + i] == '<' ? 1u : 0u)
            << i << " of " << from << "+" << n;
        ASSERT_EQ((gt[i / 64] >> (i % 64)) & 1, i < n && bytes[from + i] == '>' ? 1u : 0u)
            << i << " of " << from << "+" << n;
      }
      // Nothing is written past the last block.
      ASSERT_EQ(lt.back(), 0x5A5Au) << n;
      ASSERT_EQ(gt.back(), 0x5A5Au) << n;
    }
  }
}

TEST_P(ScanLevelTest, KeepsTheMarkedBytesInOrder) {
  std::mt19937_64 rng(66);
  std::vector<std::uint8_t> bytes(64);
  std::vector<std::uint64_t> masks = {0,
                                      ~std::uint64_t{0},
                                      1,
                                      std::uint64_t{1} << 63,
                                      0x5555555555555555,
                                      0x00FF00FF00FF00FF,
                                      0xFF00FF00FF00FF00,
                                      0x0000FFFFFFFF0000};
  for (int round = 0; round < 3000; ++round) {
    // Random masks, and masks of runs as text between tags makes them.
    const std::uint64_t r = rng();
    // Bit i survives only if bits i-2, i-1, i and i+3 of r are set, so each run of ones loses two
    // at its low end and three at its high end: 0xFF becomes 0x1C.
    masks.push_back(round % 2 == 0 ? r : r & (r << 1) & (r << 2) & (r >> 3));
  }
  for (const std::uint64_t keep : masks) {
    for (std::uint8_t& c : bytes) {
      c = static_cast<std::uint8_t>(rng());
    }
    std::string expected;
    for (std::size_t i = 0; i < 64; ++i) {
      if ((keep >> i) & 1) {
        expected += static_cast<char>(bytes[i]);
      }
    }
    // 64 bytes that may be written, however few are kept, and 16 guard bytes. What lies between
    // the returned count and byte 64 is left unchecked.
    std::vector<std::uint8_t> out(64 + 16, 0xEE);
    const std::size_t n = KeepBytes(bytes.data(), keep, out.data());
    ASSERT_EQ(n, expected.size()) << std::hex << keep;
    ASSERT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), expected)
        << std::hex << keep;
    // Nothing is stored past the 64 bytes it may write.
    ASSERT_EQ(std::count(out.begin() + 64, out.end(), 0xEE), 16) << std::hex << keep;
  }
}

TEST_P(ScanLevelTest, PairsAfterTheStartsAsAPlainLoop) {
  // Classes 1 and 2 by the two halves of a byte; bytes 0x80 and up are in none.
  NibbleClasses first{};
  // A byte is in the classes whose bits are set both in low for its lower half and in high for its
  // upper half. For 0x34, first gives 1 & 3 = 1 and second gives 3 & 2 = 2.
  NibbleClasses second{};
  for (int i = 0; i < 16; ++i) {
    first.low[i] = static_cast<std::uint8_t>(i % 3);
    first.high[i] = static_cast<std::uint8_t>(i < 8 ? (i % 2 == 0 ? 1 : 3) : 0);
    second.low[i] = static_cast<std::uint8_t>(i % 4 == 0 ? 3 : i % 2 + 1);
    second.high[i] = static_cast<std::uint8_t>(i < 8 ? (i < 4 ? 2 : 1) : 0);
  }
  const auto classes = [](const NibbleClasses& c, std::uint8_t b) {
    return c.low[b & 15] & c.high[b >> 4];
  };
  std::mt19937_64 rng(67);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = rng() % 300;
    // Two bytes past n may be read.
    std::vector<std::uint8_t> bytes(n + 2);
    for (std::uint8_t& c : bytes) {
      c = static_cast<std::uint8_t>(rng());
    }
    std::vector<std::uint64_t> starts((n + 63) / 64);
    for (std::uint64_t& w : starts) {
      // The AND of two random words sets about one bit in four.
      w = rng() & rng();
    }
    // Clears the start bits at and past n: with n = 70 the last word keeps its lowest 6. A full
    // last word is left out, since its mask would come to 0 and wipe it.
    if (!starts.empty() && n % 64 != 0) {
      starts.back() &= (std::uint64_t{1} << (n % 64)) - 1;
    }
    std::vector<std::uint64_t> pairs(starts.size() + 1, 0x5A5A);
    const bool marked = MarkPairsAfter(bytes.data(), n, starts.data(), first, second, pairs.data());
    // Of the levels run here, Avx2 alone must do the work and return true. The others must return
    // false, and pairs then holds no answer to check.
    ASSERT_EQ(marked, GetParam() == ScanLevel::Avx2);
    if (!marked) {
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const bool start = (starts[i / 64] >> (i % 64)) & 1;
      // A start is marked when the two bytes after it share a class: 0x34 then 0x54 gives 1 & 1, a
      // pair, while 0x34 then 0x34 gives 1 & 2, none.
      const bool expected =
          start && (classes(first, bytes[i + 1]) & classes(second, bytes[i + 2])) != 0;
      ASSERT_EQ((pairs[i / 64] >> (i % 64)) & 1, expected ? 1u : 0u) << i << " of " << n;
    }
    ASSERT_EQ(pairs.back(), 0x5A5Au) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ScanLevelTest, testing::ValuesIn(AvailableScanLevels()),
                         test::ScanLevelTestName);

TEST(ScanLevels, PortableAndTheBestAreAvailable) {
  const std::vector<ScanLevel>& levels = AvailableScanLevels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), ScanLevel::Portable);
#if defined(__x86_64__)
  // SSE2 is part of the x86-64 baseline, so this level must be there on such a build.
  EXPECT_NE(std::find(levels.begin(), levels.end(), ScanLevel::Sse2), levels.end());
#endif
}

}  // namespace
}  // namespace veskor
