/*
 * Checks that the kind of line break is settled by the first break in the input, and that
 * converting Unix breaks puts a CR before each LF. The classifier runs on strings fed in small
 * reads through the test helpers, and on real files by path. Each table pairs raw bytes with the
 * expected result, and failures print the bytes in readable form.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "engine/io/fileerror.h"
#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

struct ClassifyCase {
  std::string input;
  FileKind expected;
};

TEST(ClassifyLineEnds, LooksAtTheFirstBreakOnly) {
  // A run of CRs counts as DOS only if an LF closes it, so "a\r\r\n" is Dos while "a\r\rb" stays
  // Unknown. A 0x1A ends the input, which hides an LF behind it.
  const std::vector<ClassifyCase> cases = {
      {"", FileKind::Unknown},
      {"one line", FileKind::Unknown},
      {"a\nb", FileKind::Unix},
      {"a\r\nb", FileKind::Dos},
      {"a\r\r\n", FileKind::Dos},
      {"a\rb", FileKind::Unknown},
      {"a\r\rb", FileKind::Unknown},
      {"a\r", FileKind::Unknown},
      {"a\r\r", FileKind::Unknown},
      {"a\nb\r\n", FileKind::Unix},
      {"a\r\nb\n", FileKind::Dos},
      {"\n", FileKind::Unix},
      {std::string("a\x1A\nb", 4), FileKind::Unknown},
      {std::string("a\r\x1A\n", 4), FileKind::Unknown},
  };
  for (const ClassifyCase& c : cases) {
    // Reads of one byte part a CR from its LF, so the answer must not depend on where the input is
    // cut.
    for (std::size_t chunk : {1u, 3u, 1000u}) {
      EXPECT_EQ(test::Classify(c.input, chunk), c.expected) << test::Printable(c.input);
    }
  }
}

TEST(ClassifyLineEnds, ReadsTheFileAndReportsAMissingOne) {
  test::TempDir dir;
  EXPECT_EQ(ClassifyLineEnds(dir.Write("u.htm", "<P>\nx")), FileKind::Unix);
  EXPECT_EQ(ClassifyLineEnds(dir.Write("d.htm", "<P>\r\nx")), FileKind::Dos);
  EXPECT_THROW(ClassifyLineEnds(dir.File("missing.htm")), FileError);
}

// The words the kinds were always written as.
TEST(FileKindName, KeepsTheOldWords) {
  const std::pair<FileKind, std::string_view> cases[] = {
      {FileKind::None, ""},
      {FileKind::Dos, "dos"},
      {FileKind::Unix, "unix"},
      {FileKind::Unknown, "bad"},
  };
  for (const auto& [kind, name] : cases) {
    EXPECT_EQ(FileKindName(kind), name);
  }
}

struct ConvertCase {
  std::string input;
  std::string expected;
};

TEST(ConvertUnixToDos, EveryLfBecomesCrLf) {
  // An LF gains a CR even when one already stands before it, so "a\r\n" becomes "a\r\r\n". The
  // 0x1A and what follows it are left out of the output.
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
