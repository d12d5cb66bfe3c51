#include <gtest/gtest.h>

#include <string>

#include "engine/io/fileerror.h"
#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

struct ClassifyCase {
  std::string input;
  const char* expected;
};

TEST(ClassifyLineEnds, LooksAtTheFirstBreakOnly) {
  const std::vector<ClassifyCase> cases = {
      {"", "bad"},
      {"one line", "bad"},
      {"a\nb", "unix"},
      {"a\r\nb", "dos"},
      {"a\r\r\n", "dos"},
      {"a\rb", "bad"},
      {"a\r\rb", "bad"},
      {"a\r", "bad"},
      {"a\r\r", "bad"},
      {"a\nb\r\n", "unix"},
      {"a\r\nb\n", "dos"},
      {"\n", "unix"},
      {std::string("a\x1A\nb", 4), "bad"},
      {std::string("a\r\x1A\n", 4), "bad"},
  };
  for (const ClassifyCase& c : cases) {
    for (std::size_t chunk : {1u, 3u, 1000u}) {
      EXPECT_EQ(test::Classify(c.input, chunk), c.expected) << test::Printable(c.input);
    }
  }
}

TEST(ClassifyLineEnds, ReadsTheFileAndReportsAMissingOne) {
  test::TempDir dir;
  EXPECT_EQ(ClassifyLineEnds(dir.Write("u.htm", "<P>\nx")), "unix");
  EXPECT_EQ(ClassifyLineEnds(dir.Write("d.htm", "<P>\r\nx")), "dos");
  EXPECT_THROW(ClassifyLineEnds(dir.File("missing.htm")), FileError);
}

struct ConvertCase {
  std::string input;
  std::string expected;
};

TEST(ConvertUnixToDos, EveryLfBecomesCrLf) {
  const std::vector<ConvertCase> cases = {
      {"", ""},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\n", "a\r\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\rb", "a\rb"},
      {std::string("a\nb\x1A\nc", 6), "a\r\nb"},
  };
  for (const ConvertCase& c : cases) {
    EXPECT_EQ(test::Printable(test::UnixToDos(c.input)), test::Printable(c.expected))
        << test::Printable(c.input);
  }
}

}  // namespace
}  // namespace veskor
