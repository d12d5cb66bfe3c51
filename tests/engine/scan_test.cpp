// Every scan level gives the answer of a plain loop, at every offset and length, including the
// tails shorter than a vector and the matches in the overlapping last block.
#include "engine/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace veskor {
namespace {

// The result counts from the start of the range, not of the vector, and is n when nothing matches.
// Passing the same byte as a and b makes it a search for one byte.
std::size_t Plain(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n,
                  std::uint8_t a, std::uint8_t b) {
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[from + i] == a || bytes[from + i] == b) {
      return i;
    }
  }
  return n;
}

class ScanLevelTest : public testing::TestWithParam<ScanLevel> {
 protected:
  // The level outlasts a single test, so the previous one is kept and put back in TearDown. The
  // check that the level was taken matters: otherwise a test could pass while running on a
  // different one.
  void SetUp() override {
    previous_ = CurrentScanLevel();
    SetScanLevel(GetParam());
    ASSERT_EQ(CurrentScanLevel(), GetParam());
  }
  void TearDown() override { SetScanLevel(previous_); }

 private:
  ScanLevel previous_ = ScanLevel::Portable;
};

TEST_P(ScanLevelTest, SameAnswersAsAPlainLoop) {
  std::mt19937 rng(10);
  std::vector<std::uint8_t> bytes(300);
  for (int round = 0; round < 400; ++round) {
    // Sparse matches, so that long runs without one are crossed too.
    for (std::uint8_t& c : bytes) {
      // Each of the three marks turns up about once in 200 bytes, and the rest are lower-case
      // letters that can't match by accident.
      const unsigned r = rng() % 200;
      c = r == 0 ? '<' : r == 1 ? '&' : r == 2 ? '\r' : static_cast<std::uint8_t>('a' + r % 26);
    }
    const std::size_t from = rng() % 40;
    for (std::size_t n = 0; from + n <= bytes.size(); n += 1 + rng() % 3) {
      // Bytes continue on both sides of the view, so a mark just before from or just behind n must
      // not affect the answer.
      const std::span<const std::uint8_t> view(bytes.data() + from, n);
      ASSERT_EQ(ScanFor(view, '<'), Plain(bytes, from, n, '<', '<')) << from << "+" << n;
      ASSERT_EQ(ScanForEither(view, '&', '\r'), Plain(bytes, from, n, '&', '\r'))
          << from << "+" << n;
    }
  }
}

TEST_P(ScanLevelTest, EveryPositionOfASingleMatch) {
  for (std::size_t n = 0; n <= 130; ++n) {
    // at == n plants no match and expects n, which for n == 0 covers the empty input. 0xFF has its
    // top bit set, so a mix-up of signed and unsigned bytes would show.
    for (std::size_t at = 0; at <= n; ++at) {
      std::vector<std::uint8_t> bytes(n, 'x');
      if (at < n) {
        bytes[at] = 0xFF;
      }
      ASSERT_EQ(ScanFor(bytes, 0xFF), at) << n;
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
    const std::size_t n = round % 3 == 0 ? rng() % 65 : 64;
    std::uint64_t lt = 0;
    std::uint64_t gt = 0;
    MarkBytes(bytes.data(), n, '<', '>', lt, gt);
    // Bit i stands for byte i: "<a>" with n = 3 gives lt = 1 and gt = 4. All 64 bits are checked
    // because those from n up must be zero, even where the buffer holds a mark there.
    for (std::size_t i = 0; i < 64; ++i) {
      ASSERT_EQ((lt >> i) & 1, i < n && bytes[i] == '<' ? 1u : 0u) << i << " of " << n;
      ASSERT_EQ((gt >> i) & 1, i < n && bytes[i] == '>' ? 1u : 0u) << i << " of " << n;
    }
  }
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, ScanLevelTest, testing::ValuesIn(AvailableScanLevels()),
                         [](const testing::TestParamInfo<ScanLevel>& info) {
                           return std::string(ScanLevelName(info.param));
                         });

TEST(ScanLevels, PortableAndTheBestAreAvailable) {
  const std::vector<ScanLevel>& levels = AvailableScanLevels();
  // Must stop the test here, since front() of an empty vector is undefined.
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), ScanLevel::Portable);
#if defined(__x86_64__)
  // SSE2 belongs to the x86-64 baseline, so it can be demanded on every such processor.
  EXPECT_NE(std::find(levels.begin(), levels.end(), ScanLevel::Sse2), levels.end());
#endif
}

}  // namespace
}  // namespace veskor
