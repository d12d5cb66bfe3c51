/*
 * Runs conversions over real files in a temporary directory and compares the output and the work
 * files byte for byte. Open writes the page, classifies its line ends and, for a Unix page, makes
 * TempFile1; RunConversion then goes on from there, each pass reading what the one before it
 * wrote. The work files are checked too because they show which passes ran and where a failing
 * chain stopped. Made-up passes that leave a mark check the choice of files apart from any effect
 * on text.
 */
#include "engine/pipeline/conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/pipeline.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using test::FileExists;
using test::ReadFileBytes;

class RunConversionTest : public testing::Test {
 protected:
  RunConversionTest() {
    files.SetWorkFiles(dir.Path());
    files.OutputFile = dir.File("OUT.TXT");
  }

  // Leaves files as RunConversion needs them: a Unix chain reads TempFile1 and not InputFile, so
  // the normalised copy has to be there first.
  void Open(const std::string& bytes) {
    files.InputFile = dir.Write("page.htm", bytes);
    files.FileKind = ClassifyLineEnds(files.InputFile);
    if (files.FileKind == FileKind::Unix) {
      ConvertUnixToDos(files.InputFile, files.TempFile1);
    }
  }

  test::TempDir dir;
  ConversionFiles files;
};

TEST_F(RunConversionTest, WorkFilesLiveInTheWorkDirectory) {
  EXPECT_EQ(files.TempFile1, dir.Path() + "TEMP01.@@@");
  EXPECT_EQ(files.TempFile2, dir.Path() + "TEMP02.@@@");
  EXPECT_EQ(files.TempFile3, dir.Path() + "TEMP03.@@@");
}

// Open is not called, so FileKind keeps its default and no pass may run, although InputFile names
// a real page.
TEST_F(RunConversionTest, NoFileKindRunsNothing) {
  files.InputFile = dir.Write("page.htm", "<P>x\r\n");
  RunConversion(files, true, true);
  EXPECT_FALSE(FileExists(files.TempFile1));
  EXPECT_FALSE(FileExists(files.TempFile2));
  EXPECT_FALSE(FileExists(files.OutputFile));
}

// Two passes need one work file between them, so the text put in TempFile2 has to survive. The P
// tag adds a break to the two in the source, and the second pass cuts the three in TempFile1 down
// to two.
TEST_F(RunConversionTest, DosChainWithoutOemLeavesSecondWorkFileAlone) {
  Open("<TITLE>t</TITLE>K&ouml;ln<P>\r\n\r\nx\r\n");
  test::WriteFileBytes(files.TempFile2, "untouched");
  RunConversion(files, false, false);
  EXPECT_EQ(ReadFileBytes(files.OutputFile), "K\xF6ln\r\n\r\nx\r\n");
  EXPECT_EQ(ReadFileBytes(files.TempFile1), "K&ouml;ln\r\n\r\n\r\nx\r\n");
  EXPECT_EQ(ReadFileBytes(files.TempFile2), "untouched");
}

TEST_F(RunConversionTest, DosChainWithOemRewritesBothWorkFiles) {
  Open("K&ouml;ln\r\nz");
  test::WriteFileBytes(files.TempFile2, "old");
  RunConversion(files, true, false);
  EXPECT_EQ(ReadFileBytes(files.TempFile1), "K&ouml;ln\r\nz");
  EXPECT_EQ(ReadFileBytes(files.TempFile2), "K\xF6ln\r\nz");
  // 0xF6 is the letter in Windows-1252, 0x94 in code page 850; the last pass also adds the closing
  // line break the source lacks.
  EXPECT_EQ(ReadFileBytes(files.OutputFile), "K\x94ln\r\nz\r\n");
  EXPECT_FALSE(FileExists(files.TempFile3));
}

// With no line break in the source the kind is Unknown, and the chain reads InputFile directly, as
// for Dos. showHref turns the link tag into upper-case text with a break behind it.
TEST_F(RunConversionTest, BadFileConvertsLikeDos) {
  Open("one line <a href='next.htm'>x</a>");
  ASSERT_EQ(files.FileKind, FileKind::Unknown);
  RunConversion(files, false, true);
  EXPECT_EQ(ReadFileBytes(files.OutputFile), "one line A HREF='NEXT.HTM'\r\nx");
}

TEST_F(RunConversionTest, UnixChainStartsFromTheNormalisedCopy) {
  Open("<P>K&ouml;ln\n\nx\n");
  ASSERT_EQ(files.FileKind, FileKind::Unix);
  // The source itself is never read again.
  std::filesystem::remove(files.InputFile);
  RunConversion(files, false, false);
  const std::string first = ReadFileBytes(files.OutputFile);
  EXPECT_EQ(first, "\r\nK\xF6ln\r\n\r\nx\r\n");
  EXPECT_EQ(ReadFileBytes(files.TempFile1), "<P>K&ouml;ln\r\n\r\nx\r\n");
  // A second Convert of the same open file gives the same result.
  RunConversion(files, false, false);
  EXPECT_EQ(ReadFileBytes(files.OutputFile), first);
}

TEST_F(RunConversionTest, UnixChainWithOemUsesTheThirdWorkFile) {
  Open("K&ouml;ln\nx");
  RunConversion(files, true, false);
  EXPECT_EQ(ReadFileBytes(files.TempFile1), "K&ouml;ln\r\nx");
  EXPECT_EQ(ReadFileBytes(files.TempFile2), "K&ouml;ln\r\nx");
  EXPECT_EQ(ReadFileBytes(files.TempFile3), "K\xF6ln\r\nx");
  EXPECT_EQ(ReadFileBytes(files.OutputFile), "K\x94ln\r\nx\r\n");
  // The first run left TempFile1 as it was, so a second one starts from the same bytes and may
  // overwrite the other two.
  RunConversion(files, true, false);
  EXPECT_EQ(ReadFileBytes(files.OutputFile), "K\x94ln\r\nx\r\n");
}

TEST_F(RunConversionTest, CtrlZEndsEveryChain) {
  for (const bool oem : {false, true}) {
    // The length 18 takes in the whole literal: seven bytes before the 0x1A, the 0x1A and ten
    // behind it.
    Open(std::string("a<P>b\r\n\x1A<P>never\r\n", 18));
    RunConversion(files, oem, false);
    const std::string out = ReadFileBytes(files.OutputFile);
    EXPECT_EQ(out.find("never"), std::string::npos) << oem;
    EXPECT_EQ(out.substr(0, 4), "a\r\nb") << oem;
  }
}

TEST_F(RunConversionTest, FailingPassEndsTheChainWithItsError) {
  Open("<P>x\r\n");
  // With OEM on there are three passes; only the last opens OutputFile, so the first two finish
  // before the missing directory is met.
  files.OutputFile = dir.File("missing-dir/OUT.TXT");
  try {
    RunConversion(files, true, false);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.FileName(), files.OutputFile);
    EXPECT_EQ(e.ErrorText(), "Path not found");
  }
  // The passes before the failing one ran to completion.
  EXPECT_EQ(ReadFileBytes(files.TempFile2), "\r\nx\r\n");
}

TEST_F(RunConversionTest, MissingSourceIsReported) {
  files.InputFile = dir.File("gone.htm");
  files.FileKind = FileKind::Dos;
  EXPECT_THROW(RunConversion(files, false, false), FileError);
  EXPECT_FALSE(FileExists(files.TempFile1));
  EXPECT_FALSE(FileExists(files.OutputFile));
}

// A pass that copies its source behind a mark of its own, so that each file shows which passes
// made it.
PipelinePass Marking(char mark) {
  return [mark](PassInput& in, PassOutput& out) {
    out.WriteChar(static_cast<std::uint8_t>(mark));
    while (!in.AtEnd()) {
      out.WriteChar(in.ReadChar());
    }
  };
}

// A mark goes in front of the copy, so the newest pass stands first: passes a, b and c over s give
// as, bas and cbas.
TEST_F(RunConversionTest, EachPassWritesTheNextWorkFileAndTheLastTheOutput) {
  struct Case {
    FileKind kind;
    // Counts the normalising pass of a Unix chain too, though it is not run: of 4 passes only b, c
    // and d leave marks.
    std::size_t passes;
    // TempFile1 .. TempFile3 and the output afterwards; "-" for a file not written.
    const char* expected[4];
  };
  const Case cases[] = {
      {FileKind::Dos, 1, {"-", "-", "-", "as"}},
      {FileKind::Dos, 3, {"as", "bas", "-", "cbas"}},
      {FileKind::Unknown, 2, {"as", "-", "-", "bas"}},
      // Open wrote TempFile1; the first pass is not run again.
      {FileKind::Unix, 2, {"open", "-", "-", "bopen"}},
      {FileKind::Unix, 4, {"open", "bopen", "cbopen", "dcbopen"}},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case, or files of the case before would count as written.
    test::TempDir work;
    files.SetWorkFiles(work.Path());
    files.InputFile = work.Write("page.htm", "s");
    files.OutputFile = work.File("OUT.TXT");
    files.FileKind = c.kind;
    if (c.kind == FileKind::Unix) {
      test::WriteFileBytes(files.TempFile1, "open");
    }
    std::vector<PipelinePass> chain;
    for (std::size_t i = 0; i < c.passes; ++i) {
      chain.push_back(Marking(static_cast<char>('a' + i)));
    }
    RunThroughWorkFiles(files, chain);
    const std::string* written[] = {&files.TempFile1, &files.TempFile2, &files.TempFile3,
                                    &files.OutputFile};
    for (std::size_t f = 0; f < 4; ++f) {
      EXPECT_EQ(FileExists(*written[f]) ? ReadFileBytes(*written[f]) : "-", c.expected[f])
          << FileKindName(c.kind) << ", " << c.passes << " passes, file " << f;
    }
  }
}

// Three work files and the output hold the results of four passes, so five are refused, and before
// the first one writes.
TEST_F(RunConversionTest, AChainLongerThanTheWorkFilesIsRefused) {
  files.InputFile = dir.Write("page.htm", "s");
  files.FileKind = FileKind::Dos;
  const std::vector<PipelinePass> chain(5, Marking('x'));
  EXPECT_THROW(RunThroughWorkFiles(files, chain), std::logic_error);
  EXPECT_FALSE(FileExists(files.TempFile1));
}

}  // namespace
}  // namespace veskor
