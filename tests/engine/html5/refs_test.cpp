// The named references of HTML5 and their lookup, and the pass that ends lines with CR LF.
#include <gtest/gtest.h>

#include <string>

#include "engine/html5/entities.h"
#include "engine/html5/passes.h"
#include "tests/engine/legacy/run_pass.h"

namespace veskor {
namespace {

TEST(Html5Refs, TheTableHoldsEveryNameOfHtml5) {
  EXPECT_EQ(std::size(kHtml5Entities), 2231u);
  std::size_t legacy = 0;
  for (const Html5Entity& e : kHtml5Entities) {
    legacy += e.name.back() != ';' ? 1u : 0u;
  }
  EXPECT_EQ(legacy, 106u);
  for (std::size_t i = 1; i < std::size(kHtml5Entities); ++i) {
    ASSERT_LT(kHtml5Entities[i - 1].name, kHtml5Entities[i].name) << "sorted for the search";
  }
}

// Each name finds its own entry; a name with a byte more, or cut short, finds none.
TEST(Html5Refs, EveryNameIsFound) {
  for (const Html5Entity& e : kHtml5Entities) {
    ASSERT_EQ(FindHtml5Entity(e.name), &e) << e.name;
    ASSERT_EQ(FindHtml5Entity(std::string(e.name) + "#"), nullptr) << e.name;
  }
  EXPECT_EQ(FindHtml5Entity("am"), nullptr);
  EXPECT_EQ(FindHtml5Entity(""), nullptr);
}

TEST(Html5Refs, EndLinesWithCrLf) {
  const auto run = [](const std::string& s) {
    return test::RunPass([](PassInput& in, PassOutput& out) { EndLinesWithCrLf(in, out); }, s);
  };
  EXPECT_EQ(run("a\r\nb"), "a\r\nb\r\n");
  EXPECT_EQ(run("a\rb\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(run(""), "");
  EXPECT_EQ(run("\x82\n\x1A"
                "b"),
            "\x82\n\r\n");
}

}  // namespace
}  // namespace veskor
