// The built veskor-convert program writing its output where it is not a plain new file:
// devices, links, hard links, modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;

using test::ConvertedByEngine;
using test::DirectoryNames;
using test::FileMode;
using test::ReadFileBytes;
using test::SharedDir;
using test::WriteFileBytes;

// The build defines this macro as the path of the built program, so these tests run the real
// executable and not its functions.
constexpr const char* kProgram = VESKOR_CONVERT_PROGRAM;
// Holds a character reference, a link and CR LF line ends; the tests compare results with what the
// engine makes of these same bytes.
constexpr const char* kPage = "<P>K&ouml;ln\r\n\r\nsee <a href='next.htm'>next</a>\r\n";
constexpr uid_t kNobody = 65534;

using Finished = test::ProgramRun;

// Runs the program with standard output to stdoutPath and the umask 022, as user nobody when
// asNobody is set (status 126 when the child cannot become nobody).
Finished RunProgram(const test::TempDir& io, const std::vector<std::string>& args,
                    const std::string& stdoutPath, bool asNobody = false) {
  // The callback runs in the child before the program starts, so the umask and the change of user
  // never reach the test process.
  return test::RunProgramFrom(kProgram, io, args, "/dev/null", stdoutPath, [asNobody] {
    ::umask(022);
    // Without root the child is an ordinary user already, so there is nothing to switch.
    if (asNobody && ::geteuid() == 0) {
      // The test's runtime directory is root's alone; the work directory goes under /tmp.
      ::setenv("XDG_RUNTIME_DIR", "/tmp", 1);
      // The group goes first: after setuid the process has no right left to change it.
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(126);
      }
    }
    return true;
  });
}

// Keeps the pages and results in dir and the captured streams in io, so a listing of dir shows
// just what the test and the conversion put there.
class OutputTest : public testing::Test {
 protected:
  OutputTest() : page(dir.Write("page.htm", kPage)), stdoutPath(io.File("stdout")) {}

  // Both directories must stay declared before page and stdoutPath: members are initialised in
  // declaration order, and the constructor fills the two strings through dir and io.
  test::TempDir dir;
  test::TempDir io;
  std::string page;
  std::string stdoutPath;
};

// A device has to be opened and written as it stands. Run as root, a program that renames a
// finished file over its output would leave a regular file here, which the checks for a character
// device would catch.
TEST_F(OutputTest, DevicesAreWrittenIntoAndAFullOneFails) {
  Finished finished = RunProgram(io, {"-o", "/dev/null", page}, stdoutPath);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err, "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // /dev/full fails each write with ENOSPC, which gives a full disk without filling one.
  finished = RunProgram(io, {"-o", "/dev/full", page}, stdoutPath);
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "veskor-convert: /dev/full: Disk full\n");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));

  // A link to a device: the link stays and the device takes the text.
  fs::create_symlink("/dev/null", dir.File("null-link"));
  finished = RunProgram(io, {"-o", dir.File("null-link"), page}, stdoutPath);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err, "");
  // is_symlink looks at the link itself, so this fails if a file took the link's place.
  EXPECT_TRUE(fs::is_symlink(dir.File("null-link")));
}

// /dev/stdout leads to the child's descriptor 1, here the file at stdoutPath, so the text must
// land there.
TEST_F(OutputTest, DevStdoutWritesIntoStandardOutput) {
  const Finished finished = RunProgram(io, {"-o", "/dev/stdout", page}, stdoutPath);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err, "");
  EXPECT_EQ(ReadFileBytes(stdoutPath), ConvertedByEngine(kPage, false, false));
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  // Just the two captured streams: a temporary file left beside the real target would show up
  // here.
  EXPECT_EQ(DirectoryNames(io.Path()), (std::vector<std::string>{"stderr", "stdout"}));
}

TEST_F(OutputTest, BlockDeviceIsRefused) {
  const std::string block = dir.File("block");
  if (::mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0) {
    GTEST_SKIP() << "cannot make a block device here: " << std::strerror(errno);
  }
  // With -f the refusal must come from the kind of file, not from the output already existing.
  const Finished finished = RunProgram(io, {"-f", "-o", block, page}, stdoutPath);
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err,
            "veskor-convert: " + block + ": Is a block device, not a file to write\n");
  EXPECT_TRUE(fs::is_block_file(block));
}

TEST_F(OutputTest, DanglingLinkIsRefused) {
  const std::string link = dir.File("out.txt");
  fs::create_symlink("missing.txt", link);
  const Finished finished = RunProgram(io, {"-f", "-o", link, page}, stdoutPath);
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err,
            "veskor-convert: " + link + ": Symbolic link to a missing file, not followed\n");
  // The link's target is relative, so writing through it would have added missing.txt to this
  // listing.
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"out.txt", "page.htm"}));
}

TEST_F(OutputTest, AnotherUsersLinkInAStickyDirectoryIsRefused) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "making a link of another user needs root";
  }
  SharedDir shared;
  const std::string victim = shared.File("victim.txt");
  WriteFileBytes(victim, "someone's file");
  const std::string sticky = shared.File("tmp");
  ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
  // The mode given to mkdir is cut by the umask; chmod sets the sticky and write bits in full.
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  const std::string link = sticky + "/page.TXT";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  // lchown changes the link and leaves victim.txt alone, so the link's owner now differs from
  // root, who runs the program.
  ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
  const Finished finished = RunProgram(io, {"-f", "-o", link, page}, stdoutPath);
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "veskor-convert: " + link +
                              ": Symbolic link of another user in a shared directory, not "
                              "followed\n");
  EXPECT_EQ(ReadFileBytes(victim), "someone's file");
  EXPECT_TRUE(fs::is_symlink(link));
}

// A result must not be easier to read than its source. Under the umask 022 a new file would
// usually get 0666 less 022, which is 0644, so 0600 has to come from the page.
TEST_F(OutputTest, APrivateSourceGivesAPrivateResult) {
  ASSERT_EQ(::chmod(page.c_str(), 0600), 0);
  const std::string fresh = dir.File("new.txt");
  Finished finished = RunProgram(io, {"-o", fresh, page}, stdoutPath);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(FileMode(fresh), 0600u);
  // The mode of the replaced output must not win either, or private text would end up in a file
  // others can read.
  const std::string old = dir.Write("old.txt", "old");
  ASSERT_EQ(::chmod(old.c_str(), 0644), 0);
  finished = RunProgram(io, {"-f", "-o", old, page}, stdoutPath);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(FileMode(old), 0600u);
  EXPECT_EQ(ReadFileBytes(old), ConvertedByEngine(kPage, false, false));
  // A readable source leaves the usual mode.
  ASSERT_EQ(::chmod(page.c_str(), 0644), 0);
  const std::string usual = dir.File("usual.txt");
  EXPECT_EQ(RunProgram(io, {"-o", usual, page}, stdoutPath).status, 0);
  EXPECT_EQ(FileMode(usual), 0644u);
}

// Both names stand for one inode. A rename over page.TXT would leave other-name.txt with the old
// text, so the new bytes must go into the existing file.
TEST_F(OutputTest, AHardLinkedOutputIsUpdatedInPlace) {
  // Longer than the new text, so a tail left for want of truncation would fail the comparison.
  const std::string out = dir.Write("page.TXT", "an older and much longer conversion result");
  const std::string other = dir.File("other-name.txt");
  ASSERT_EQ(::link(out.c_str(), other.c_str()), 0);
  const Finished finished = RunProgram(io, {"-f", page}, stdoutPath);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err, "");
  const std::string converted = ConvertedByEngine(kPage, false, false);
  EXPECT_EQ(ReadFileBytes(out), converted);
  EXPECT_EQ(ReadFileBytes(other), converted);
  EXPECT_EQ(DirectoryNames(dir.Path()),
            (std::vector<std::string>{"other-name.txt", "page.TXT", "page.htm"}));
}

// Writing in place destroys the old text, so a lack of room must leave it untouched or have it put
// back; both names are read to check this.
TEST_F(OutputTest, AHardLinkedOutputOnAFullDiskStaysWhole) {
  // As a local of the test, the disk is destroyed before the fixture's dir, which contains its
  // path.
  const test::SmallDisk disk(dir.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string out = dir.Write("small/PAGE.TXT", "the earlier output");
  ASSERT_EQ(::link(out.c_str(), dir.File("small/other.txt").c_str()), 0);
  WriteFileBytes(page, test::GeneratedPage(1, 400000));
  const Finished finished = RunProgram(io, {"-f", "-d", dir.File("small"), page}, stdoutPath);
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "veskor-convert: " + out + ": Disk full\n");
  EXPECT_EQ(ReadFileBytes(out), "the earlier output");
  EXPECT_EQ(ReadFileBytes(dir.File("small/other.txt")), "the earlier output");
}

// Root passes over permission bits, hence the run as nobody. The directory is open to everyone, so
// a rename could replace the read-only file; -f must not take that way.
TEST_F(OutputTest, AnOutputTheUserMayNotWriteIsRefusedEvenWithForce) {
  SharedDir shared;
  const std::string source = shared.File("page.htm");
  WriteFileBytes(source, kPage);
  ::chmod(source.c_str(), 0644);
  const std::string out = shared.File("page.TXT");
  WriteFileBytes(out, "kept");
  ::chmod(out.c_str(), 0444);
  ::chmod(shared.File("").c_str(), 0777);
  const Finished finished = RunProgram(io, {"-f", source}, stdoutPath, true);
  // This status comes from the callback, before any conversion, so it says nothing about the
  // output.
  if (finished.status == 126) {
    GTEST_SKIP() << "cannot run the program as an ordinary user here";
  }
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "veskor-convert: " + out + ": File access denied\n");
  EXPECT_EQ(ReadFileBytes(out), "kept");
}

}  // namespace
}  // namespace veskor
