// The recovery files that keep unsaved text when the program is ended from outside.
#include "textmodel/recoveryfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"
#include "textmodel/textfile.h"

namespace veskor {
namespace {

using test::ReadFileBytes;
using test::ScopedEnv;
using test::TempDir;

// Builds the buffer through SplitParagraphs, so the tests can state their text as the bytes of a
// file.
TextBuffer Text(std::string_view bytes) {
  TextBuffer text;
  SplitParagraphs(bytes, text);
  return text;
}

// Gives the permission bits without the file type. lstat looks at the entry itself, so a symbolic
// link would show its own mode; if the call fails, the zeroed struct yields 0 along with the
// failed expectation.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(RecoveryFile, DirectoryFromXdgStateHomeElseHome) {
  struct Case {
    // A null pointer stands for an unset variable, an empty string for one that is set but empty;
    // both lead to the path under HOME.
    const char* state;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/state", "/home/u", "/state/veskor/"},
      {"/state/", "/home/u", "/state/veskor/"},
      // A relative XDG_STATE_HOME counts as unset.
      {"state", "/home/u", "/home/u/.local/state/veskor/"},
      {"", "/home/u", "/home/u/.local/state/veskor/"},
      {nullptr, "/home/u/", "/home/u/.local/state/veskor/"},
  };
  for (const Case& c : cases) {
    const ScopedEnv state("XDG_STATE_HOME", c.state);
    const ScopedEnv home("HOME", c.home);
    EXPECT_EQ(RecoveryDirectory(), c.expected) << (c.state ? c.state : "(unset)");
  }
}

TEST(RecoveryFile, WritesAPrivateFileAsASaveWouldAndNeverOverAnother) {
  TempDir dir;
  const ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
  // With the mask cleared, the modes checked below are those the code asks for and not what a mask
  // left of them. The mask belongs to the whole process, so it is put back before the checks.
  const mode_t oldMask = ::umask(0);
  const std::string first = WriteRecoveryFile(Text("one\r\ntwo"), "/docs/NOTES.TXT");
  // The name is already taken by the first file although the source directory differs, so "-2"
  // goes in before the extension.
  const std::string second = WriteRecoveryFile(Text("again"), "/other/NOTES.TXT");
  const std::string third = WriteRecoveryFile(Text("third"), "/x/README");
  const std::string unnamed = WriteRecoveryFile(Text("none"), "");
  ::umask(oldMask);
  EXPECT_EQ(first, dir.File("state/veskor/NOTES.TXT"));
  EXPECT_EQ(second, dir.File("state/veskor/NOTES-2.TXT"));
  EXPECT_EQ(third, dir.File("state/veskor/README"));
  EXPECT_EQ(unnamed, dir.File("state/veskor/UNSAVED.TXT"));
  // The last paragraph gets a line end too, though the text had none there.
  EXPECT_EQ(ReadFileBytes(first), "one\r\ntwo\r\n");
  EXPECT_EQ(ReadFileBytes(second), "again\r\n");
  for (const std::string& path : {first, second, third, unnamed}) {
    EXPECT_EQ(ModeOf(path), 0600u) << path;
  }
  EXPECT_EQ(ModeOf(dir.File("state/veskor")), 0700u);
  // The list is in byte order of the names: '-' (0x2D) comes before '.' (0x2E), which puts
  // NOTES-2.TXT ahead of NOTES.TXT.
  EXPECT_EQ(RecoveryFiles(), (std::vector<std::string>{second, first, third, unnamed}));
}

TEST(RecoveryFile, RefusesADirectoryOthersMayWrite) {
  TempDir dir;
  const ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
  ASSERT_EQ(::mkdir(dir.File("state").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.File("state/veskor").c_str(), 0700), 0);
  // mkdir's mode is cut by the process's mask, chmod's is not, so the write bits for others are
  // set here for certain.
  ASSERT_EQ(::chmod(dir.File("state/veskor").c_str(), 0777), 0);
  EXPECT_THROW(WriteRecoveryFile(Text("text"), "A.TXT"), FileError);
  // Listing answers with an empty list where writing throws.
  EXPECT_TRUE(RecoveryFiles().empty());
}

TEST(RecoveryFile, NoFilesWithoutTheDirectory) {
  TempDir dir;
  const ScopedEnv state("XDG_STATE_HOME", dir.File("nothing").c_str());
  // A missing directory means no files and is not an error.
  EXPECT_TRUE(RecoveryFiles().empty());
}

}  // namespace
}  // namespace veskor
