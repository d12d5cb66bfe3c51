#include "textmodel/tabs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/support/bytes.h"

namespace veskor {
namespace {

TEST(ExpandTabs, TabsReachTheNextStopAndCapacityCuts) {
  struct Case {
    std::string text;
    std::size_t capacity;
    std::string expected;
  };
  const Case cases[] = {
      {"", 80, ""},
      {"plain", 80, "plain"},
      {"\t", 80, std::string(8, ' ')},
      {"a\tb", 80, "a       b"},
      // A tab at a stop goes on to the next one.
      {"abcdefgh\tx", 80, "abcdefgh        x"},
      {"abcdefg\tx", 80, "abcdefg x"},
      {"\t\tx", 80, std::string(16, ' ') + "x"},
      // Control bytes take one column and stay as they are.
      {"\x01\x7F\tz", 80, "\x01\x7F      z"},
      {std::string("\0\t|", 3), 80, std::string("\0       |", 9)},
      // The cut falls after capacity characters, inside a tab too.
      {"abcdef", 4, "abcd"},
      {"ab\tcd", 5, "ab   "},
      {"ab\tcd", 8, "ab      "},
      {"ab\tcd", 9, "ab      c"},
      {"\tx", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandTabs(c.text, c.capacity), c.expected)
        << test::Printable(c.text) << " capacity " << c.capacity;
  }
}

}  // namespace
}  // namespace veskor
