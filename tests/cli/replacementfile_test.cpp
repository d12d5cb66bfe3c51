/*
 * Exercises ReplacementFile on real files in a temporary directory. Constructing it picks a path
 * beside the destination, the test writes there, and Commit gives the result the destination's
 * name. Without a successful commit the destination keeps its old content and the extra file is
 * gone once the object ends. Further tests fix the resulting permissions and the error for a
 * missing directory.
 */
#include "cli/replacementfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/fileerror.h"
#include "engine/paths.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/tempdir.h"

namespace veskor::cli {
namespace {

using test::DirectoryNames;
using test::FileExists;
using test::FileMode;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
 public:
  // umask returns the mask it replaces, so one call both sets the new one and saves the old. The
  // mask belongs to the whole process, hence the need to restore it.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(ReplacementFile, WritesBesideTheDestinationAndTakesItsNameOnCommit) {
  test::TempDir dir;
  const std::string destination = dir.File("PAGE.TXT");
  ReplacementFile file(destination);
  EXPECT_EQ(DirectoryPart(file.Path()), dir.Path());
  EXPECT_EQ(FileNamePart(file.Path()).front(), '.');
  EXPECT_FALSE(FileExists(destination));
  WriteFileBytes(file.Path(), "new text\r\n");
  EXPECT_TRUE(file.Commit(false));
  EXPECT_EQ(ReadFileBytes(destination), "new text\r\n");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"PAGE.TXT"});
}

TEST(ReplacementFile, LeftWithoutCommitRemovesItselfAndKeepsTheOldFile) {
  test::TempDir dir;
  const std::string destination = dir.Write("PAGE.TXT", "old");
  {
    ReplacementFile file(destination);
    WriteFileBytes(file.Path(), "half");
  }
  EXPECT_EQ(ReadFileBytes(destination), "old");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"PAGE.TXT"});
}

TEST(ReplacementFile, CommitWithoutReplacingLeavesAnExistingFile) {
  test::TempDir dir;
  const std::string destination = dir.Write("PAGE.TXT", "old");
  {
    ReplacementFile file(destination);
    WriteFileBytes(file.Path(), "new");
    // False forbids replacing, so with PAGE.TXT already there Commit reports failure by its return
    // value and does not throw.
    EXPECT_FALSE(file.Commit(false));
  }
  EXPECT_EQ(ReadFileBytes(destination), "old");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"PAGE.TXT"});
}

TEST(ReplacementFile, ReplacingKeepsTheOldFilesMode) {
  test::TempDir dir;
  const std::string destination = dir.Write("PAGE.TXT", "old");
  // chmod is not filtered by the umask, so the old file has exactly 0640 before it is replaced.
  ASSERT_EQ(::chmod(destination.c_str(), 0640), 0);
  ReplacementFile file(destination);
  WriteFileBytes(file.Path(), "new");
  EXPECT_TRUE(file.Commit(true));
  EXPECT_EQ(ReadFileBytes(destination), "new");
  EXPECT_EQ(FileMode(destination), 0640u);
}

TEST(ReplacementFile, NewFileGetsTheModeOfAnyNewFile) {
  test::TempDir dir;
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
    // Declared before the ReplacementFile so that the mask holds for that object's whole life.
    // Mask 022 gives 0666 & ~022 = 0644, and 027 gives 0640.
    const ScopedUmask umask(mask);
    const std::string destination = dir.File("M" + std::to_string(mask) + ".TXT");
    ReplacementFile file(destination);
    EXPECT_TRUE(file.Commit(false));
    EXPECT_EQ(FileMode(destination), 0666u & ~mask) << mask;
  }
}

TEST(ReplacementFile, MissingDirectoryIsAMissingPathOfTheDestination) {
  test::TempDir dir;
  const std::string destination = dir.File("no/such/PAGE.TXT");
  try {
    ReplacementFile file(destination);
    FAIL() << "made " << file.Path();
  } catch (const FileError& e) {
    // The error names the file the caller asked for, not the temporary one beside it.
    EXPECT_EQ(e.FileName(), destination);
    EXPECT_EQ(e.ErrorText(), "Path not found");
  }
}

TEST(ReplacementFile, TwoAtOnceForOneDestinationGetDifferentNames) {
  test::TempDir dir;
  const std::string destination = dir.File("PAGE.TXT");
  ReplacementFile first(destination);
  ReplacementFile second(destination);
  EXPECT_NE(first.Path(), second.Path());
}

}  // namespace
}  // namespace veskor::cli
