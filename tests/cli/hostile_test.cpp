// The built veskor-convert program against hostile and unlucky input: its own standard streams
// as outputs, links and files of other users, sources that change while they are opened, file
// size limits, page text bound for the terminal, and full work disks.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using test::ConvertedByEngine;
using test::DirectoryNames;
using test::FileMode;
using test::ReadFileBytes;
using test::SharedDir;
using test::WriteFileBytes;

constexpr const char* kProgram = VESKOR_CONVERT_PROGRAM;
// Tests work out the expected text with ConvertedByEngine instead of spelling it out, so this page
// can change without new expected strings.
constexpr const char* kPage = "<P>K&ouml;ln\r\n";

// Runs the program with standard input from stdinPath, and with inChild's set-up.
test::ProgramRun RunConverter(const test::TempDir& io, const std::vector<std::string>& args,
                              const std::function<bool()>& inChild = {},
                              const std::string& stdinPath = "/dev/null",
                              const std::string& stdoutPath = {}) {
  // The umask is set in the child, so the test process keeps its own and output modes do not
  // depend on who runs the tests. It comes before inChild, which may therefore override it. An
  // empty inChild counts as a set-up that succeeded.
  return test::RunProgramFrom(kProgram, io, args, stdinPath, stdoutPath, [inChild] {
    ::umask(022);
    return !inChild || inChild();
  });
}

// In the child: standard output appended to path, as a shell's >> does.
std::function<bool()> AppendStdoutTo(const std::string& path) {
  // The path is captured by value because the returned function runs after this call has ended.
  return [path] {
    // Without O_CREAT the file has to exist beforehand. O_APPEND puts each write at the current
    // end, so a new run adds to what earlier runs left.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    return fd >= 0 && ::dup2(fd, 1) == 1;
  };
}

// Each page is a run of its own with a newly opened standard output. A program that truncated the
// file or replaced it by name would lose the earlier pages, and only the last one would be left to
// compare.
TEST(StandardStreams, AnOutputThatIsOurStandardOutputIsAppendedToAsTheShellAsked) {
  test::TempDir dir;
  const std::string pages[] = {dir.Write("p1.htm", "<P>page 1\r\n"),
                               dir.Write("p2.htm", "<P>page 2\r\n"),
                               dir.Write("p3.htm", "<P>page 3\r\n")};
  for (const char* output : {"-", "/dev/stdout", "/dev/fd/1"}) {
    // Emptied again for each spelling of standard output, so expected starts from nothing too.
    const std::string all = dir.Write("all.txt", "");
    std::string expected;
    for (const std::string& page : pages) {
      // AppendStdoutTo has to take effect after the redirection to "ignored"; otherwise all.txt
      // would stay empty and the comparison below would fail.
      const test::ProgramRun run = RunConverter(dir, {"-o", output, page}, AppendStdoutTo(all),
                                                "/dev/null", dir.File("ignored"));
      EXPECT_EQ(run.status, 0) << output << ": " << run.err;
      expected += ConvertedByEngine(ReadFileBytes(page), false, false);
    }
    EXPECT_EQ(ReadFileBytes(all), expected) << output;
  }
}

TEST(StandardStreams, StandardOutputThatIsTheSourceIsRefused) {
  test::TempDir dir;
  const std::string page = dir.Write("grow.htm", kPage);
  constexpr const char* kSame = "Can't convert to file with same name!";
  // The source named, or given as standard input.
  const test::ProgramRun named =
      RunConverter(dir, {"-o", "-", page}, AppendStdoutTo(page), "/dev/null", dir.File("ignored"));
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "veskor-convert: " + page + ": " + kSame + "\n");
  // Here the program gets no path for its source, so it can notice the clash only from the open
  // descriptors, and its message says "standard input" instead of a name.
  const test::ProgramRun piped =
      RunConverter(dir, {"-"}, AppendStdoutTo(page), page, dir.File("ignored"));
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, std::string("veskor-convert: standard input: ") + kSame + "\n");
  // The refusal has to come before the first write, since even one appended byte would change the
  // page.
  EXPECT_EQ(ReadFileBytes(page), kPage);
  // A terminal or a pipe that is both is no file to grow.
  const test::ProgramRun devices = RunConverter(dir, {"-"}, {}, "/dev/null", "/dev/null");
  EXPECT_EQ(devices.status, 0) << devices.err;
}

// The two outputs have different paths but are one file, so comparing names would not find the
// clash. The source listed first wins even with two jobs, and the second is reported as failed
// instead of overwriting its result.
TEST(SharedOutputs, OutputsThatAreHardLinksOfOneFileAreOneOutput) {
  test::TempDir dir;
  fs::create_directories(dir.File("a"));
  fs::create_directories(dir.File("b"));
  const std::string first = dir.Write("a/page.htm", kPage);
  const std::string second = dir.Write("b/page.htm", "<P>other\r\n");
  const std::string output = dir.Write("a/page.TXT", "old");
  ASSERT_EQ(::link(output.c_str(), dir.File("b/page.TXT").c_str()), 0);
  const test::ProgramRun run = RunConverter(dir, {"-f", "-j", "2", first, second});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "veskor-convert: " + second + ": not converted: " + dir.File("b/page.TXT") +
                         " is already the output of " + first +
                         "\nveskor-convert: 1 converted, 1 failed\n");
  // Read through the second name on purpose: it shows the first page's text only if the existing
  // file was written in place. Renaming a new file over a/page.TXT would leave "old" here.
  EXPECT_EQ(ReadFileBytes(dir.File("b/page.TXT")), ConvertedByEngine(kPage, false, false));
}

TEST(OtherUsers, AnotherUsersLinkToADirectoryIsNotFollowedToTheUsersFiles) {
  if (!test::CanRunAsOtherUsers()) {
    GTEST_SKIP() << "links of other users need root";
  }
  SharedDir home;
  SharedDir shared;
  test::TempDir io;
  ::chmod(io.Path().c_str(), 0777);
  const std::string docs = home.File("docs");
  const std::string notes = docs + "/NOTES.TXT";
  const std::string source = home.File("notes.htm");
  fs::create_directories(docs);
  WriteFileBytes(notes, "alice's notes");
  WriteFileBytes(source, kPage);
  const std::string sticky = shared.File("x");
  ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, so chmod sets the exact bits, including the sticky bit
  // that marks a shared directory.
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  for (const std::string& path : {docs, notes, source}) {
    ASSERT_EQ(::chown(path.c_str(), test::kAlice, test::kAlice), 0);
  }
  // Planted by Mallory: /tmp/x/out names Alice's documents.
  const std::string planted = sticky + "/out";
  ASSERT_EQ(::symlink(docs.c_str(), planted.c_str()), 0);
  // lchown changes the owner of the link itself; chown would follow it and give Alice's directory
  // to Mallory.
  ASSERT_EQ(::lchown(planted.c_str(), test::kMallory, test::kMallory), 0);
  const auto asAlice = [] {
    ::setenv("TMPDIR", "/tmp", 1);
    // The user ID goes last, because once root is given up the process may no longer change its
    // groups.
    return ::setgroups(0, nullptr) == 0 && ::setgid(test::kAlice) == 0 &&
           ::setuid(test::kAlice) == 0;
  };
  // The link is reached in two ways: as the output directory itself, and as a directory in the
  // middle of an output path.
  const std::vector<std::string> commands[] = {
      {"-f", "-d", planted, source},
      {"-o", planted + "/NOTES.TXT", source},
  };
  for (const std::vector<std::string>& args : commands) {
    const test::ProgramRun run = RunConverter(io, args, asAlice);
    EXPECT_EQ(run.status, 1) << args[1];
    EXPECT_NE(run.err.find("Symbolic link of another user in a shared directory, not followed"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFileBytes(notes), "alice's notes");
    // The listing also catches a new file beside the notes, which comparing the contents of
    // NOTES.TXT would miss.
    EXPECT_EQ(DirectoryNames(docs), std::vector<std::string>{"NOTES.TXT"});
  }
}

TEST(Sources, ANameSwitchedToADeviceWhileItIsOpenedIsNotRead) {
  test::TempDir dir;
  const std::string page = dir.Write("page.htm", kPage);
  const std::string other = dir.File("other");
  ASSERT_EQ(::symlink("/dev/zero", other.c_str()), 0);
  // The name is a page and a link to /dev/zero by turns, as fast as the system can switch it.
  std::atomic<bool> stop{false};
  // RENAME_EXCHANGE swaps both names in one step, so the page's name always exists and a "no such
  // file" error is not among the accepted results.
  std::thread switcher([&] {
    while (!stop) {
      ::renameat2(AT_FDCWD, page.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    }
  });
  const std::string expected = ConvertedByEngine(kPage, false, false);
  // A pending alarm survives exec. Its signal ends a program that does not handle it, which then
  // shows up as a status other than 0 or 1.
  const auto limited = [] {
    // A source read without end would run into this.
    ::alarm(20);
    return true;
  };
  int converted = 0;
  for (int i = 0; i < 40; ++i) {
    const test::ProgramRun run = RunConverter(dir, {"-o", "-", page}, limited);
    ASSERT_TRUE(run.status == 0 || run.status == 1) << "run " << i << " ended by a signal";
    if (run.status == 0) {
      EXPECT_EQ(run.out, expected);
      ++converted;
    } else {
      EXPECT_TRUE(run.err == "veskor-convert: " + page + ": not a regular file\n" ||
                  run.err ==
                      "veskor-convert: " + page + ": changed while it was opened, not converted\n")
          << run.err;
    }
  }
  stop = true;
  switcher.join();
  // Timing decides how many runs succeed, so the count is recorded and not checked.
  RecordProperty("converted", converted);
}

TEST(Limits, AFileSizeLimitIsAnErrorNamingTheFileAndLeavesNoFiles) {
  test::TempDir dir;
  std::string page;
  // The page comes to 26890 bytes, and the words and numbers alone to 16890, so the text is well
  // over the 4096-byte limit set below.
  for (int i = 0; i < 2000; ++i) {
    page += "<P>line " + std::to_string(i) + "\r\n";
  }
  const std::string source = dir.Write("big.htm", page);
  fs::create_directories(dir.File("out"));
  const std::string output = dir.File("out/big.TXT");
  // Passing this limit raises SIGXFSZ, which kills a process by default. Status 1 with a message
  // therefore requires the program to survive the signal and handle the failed write.
  const auto limited = [] {
    const rlimit limit{4096, 4096};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  const test::ProgramRun run = RunConverter(dir, {"-o", output, source}, limited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "veskor-convert: " + output + ": File too large\n");
  EXPECT_EQ(DirectoryNames(dir.File("out")), std::vector<std::string>{});
}

TEST(TerminalText, TextFromAPageOrTheCommandLineReachesTheTerminalQuotedOnOneLine) {
  test::TempDir dir;
  // The s suffix makes a std::string that keeps the zero byte and what follows it; a plain literal
  // would be cut off there.
  const std::string page =
      dir.Write("page.htm", "<meta charset=\"x\x1b]0;pwned\a\r\nveskor-convert: done\0z\">"s);
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  };
  const Case cases[] = {
      {{"--html5", "-o", "-", page},
       "'x'$'\\E'']0;pwned'$'\\a\\r\\n''veskor-convert: done'$'\\000''z'"},
      {{"--bad\x1b[2J"}, "'--bad'$'\\E''[2J'"},
      {{"--html5", "--encoding", "x\ay", page}, "'x'$'\\a''y'"},
      {{"-j", "4\r2", page}, "'4'$'\\r''2'"},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = RunConverter(dir, c.args);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The last character is left out because it is the one permitted newline. The cast matters
    // where char is signed: bytes from 0x80 up would be negative and be taken for control
    // characters.
    EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end() - 1, [](char ch) {
      return static_cast<unsigned char>(ch) < 0x20;
    })) << run.err;
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
  }
}

// With umask 022 a file created in the usual way would get 0644, so 0600 can only come from the
// mode of the file on standard input.
TEST(Sources, StandardInputThatIsAFileCapsTheModeOfTheOutput) {
  test::TempDir dir;
  const std::string source = dir.Write("private.htm", kPage);
  ASSERT_EQ(::chmod(source.c_str(), 0600), 0);
  const test::ProgramRun run = RunConverter(dir, {"-o", dir.File("out.txt"), "-"}, {}, source);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileMode(dir.File("out.txt")), 0600u);
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), ConvertedByEngine(kPage, false, false));
}

TEST(WorkFiles, AFullTmpdirIsSkippedForTheNextBase) {
  test::TempDir dir;
  // Declared after dir and so destroyed before it, while the directory that holds its path still
  // exists.
  const test::SmallDisk disk(dir.File("tmp"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  {
    FILE* fill = std::fopen(dir.File("tmp/fill").c_str(), "w");
    ASSERT_NE(fill, nullptr);
    const std::string block(4096, 'x');
    // Flushing after each block sends it to the disk at once, so the loop ends at the first write
    // that no longer fits.
    while (std::fwrite(block.data(), 1, block.size(), fill) == block.size() &&
           std::fflush(fill) == 0) {
    }
    std::fclose(fill);
  }
  // No line break in the first 256 KiB: the line-end check keeps the rest in a work file.
  const std::string source = dir.Write("long.htm", std::string(300 * 1024, 'a') + "\r\n");
  const std::string tmp = dir.File("tmp");
  const test::ProgramRun run = RunConverter(
      dir, {"-o", dir.File("out.txt"), "-"},
      [tmp] { return ::setenv("TMPDIR", tmp.c_str(), 1) == 0; }, source);
  // A full work disk costs only a warning: the status stays 0 and the output, which lies outside
  // the small disk, is complete.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "veskor-convert: " + tmp +
                         ": warning: cannot hold work files (Disk full), trying the next\n");
  // All 307200 letters plus a two-byte line end, 307202 bytes, so nothing was lost in changing to
  // the next base.
  EXPECT_EQ(fs::file_size(dir.File("out.txt")), 300u * 1024 + 2);
}

}  // namespace
}  // namespace veskor
