// The built veskor-convert program as a user runs it: exit status, standard streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;

using test::ConvertedByEngine;
using test::ReadFileBytes;

constexpr const char* kProgram = VESKOR_CONVERT_PROGRAM;
constexpr const char* kUnixPage = "<P>K&ouml;ln\n\nsee <a href='next.htm'>next</a> &amp; more\n";

struct Finished {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs the program with standard input from stdinPath and standard output to stdoutPath
// (a file in io when empty); inChild runs in the child just before the program starts.
Finished RunProgram(const test::TempDir& io, const std::vector<std::string>& args,
                    const std::string& stdinPath, std::string stdoutPath = {},
                    const std::function<bool()>& inChild = {}) {
  const bool captureOut = stdoutPath.empty();
  if (captureOut) {
    stdoutPath = io.File("stdout");
  }
  const std::string errPath = io.File("stderr");
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv) {
    argp.push_back(a.data());
  }
  argp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(stdinPath.c_str(), O_RDONLY);
    const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || (inChild && !inChild())) {
      ::_exit(127);
    }
    ::execv(kProgram, argp.data());
    ::_exit(127);
  }
  Finished finished;
  int wstatus = 0;
  if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid) {
    ADD_FAILURE() << "could not run " << kProgram;
    return finished;
  }
  finished.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (captureOut) {
    finished.out = ReadFileBytes(stdoutPath);
  }
  finished.err = ReadFileBytes(errPath);
  return finished;
}

class ProgramTest : public testing::Test {
 protected:
  test::TempDir dir;
  test::TempDir io;
};

TEST_F(ProgramTest, StandardInputToStandardOutput) {
  const Finished finished = RunProgram(io, {"--oem", "-"}, dir.Write("page.htm", kUnixPage));
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err, "");
  EXPECT_EQ(finished.out, ConvertedByEngine(kUnixPage, true, false));
}

TEST_F(ProgramTest, FullStandardOutputFailsWithOneLine) {
  const Finished finished = RunProgram(io, {"-"}, dir.Write("page.htm", kUnixPage), "/dev/full");
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "veskor-convert: standard output: Disk full\n");
}

TEST_F(ProgramTest, ExitStatusOfEachOutcome) {
  const std::string page = dir.Write("page.htm", kUnixPage);
  const std::string none = dir.Write("empty-stdin", "");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{page}, 0, "", ""},
      {{page},
       1,
       "",
       "veskor-convert: " + dir.File("page.TXT") +
           ": exists, not replaced (--force replaces it)\n"},
      {{"-f", "-j", "2", page}, 0, "", ""},
      {{dir.File("missing.htm")},
       1,
       "",
       "veskor-convert: " + dir.File("missing.htm") + ": File not found\n"},
      {{}, 2, "", "veskor-convert: no input file (try --help)\n"},
      {{"-j", "0", page},
       2,
       "",
       "veskor-convert: -j needs a positive whole number, not '0' (try --help)\n"},
      {{"--version"}, 0, "veskor-convert 1.1\n", ""},
  };
  for (const Case& c : cases) {
    const Finished finished = RunProgram(io, c.args, none);
    EXPECT_EQ(finished.status, c.status) << finished.err;
    EXPECT_EQ(finished.out, c.out);
    EXPECT_EQ(finished.err, c.err);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("page.TXT")), ConvertedByEngine(kUnixPage, false, false));
}

// Root reads every file whatever its mode, so the program runs as an ordinary user there.
TEST_F(ProgramTest, UnreadableSource) {
  constexpr uid_t kNobody = 65534;
  // Under /tmp rather than the test directory, which only its owner may enter.
  std::string base = "/tmp/veskor-cli-XXXXXX";
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  const std::string shared = base + "/";
  ::chmod(shared.c_str(), 0777);
  const std::string locked = shared + "locked.htm";
  const std::string open = shared + "open.htm";
  test::WriteFileBytes(locked, kUnixPage);
  test::WriteFileBytes(open, kUnixPage);
  ::chmod(locked.c_str(), 0);
  ::chmod(open.c_str(), 0644);
  const bool asRoot = ::geteuid() == 0;
  const Finished finished =
      RunProgram(io, {"-j", "1", locked, open}, dir.Write("empty-stdin", ""), {}, [&] {
        if (!asRoot) {
          return true;
        }
        ::setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
        return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
      });
  const std::string converted =
      test::FileExists(shared + "open.TXT") ? ReadFileBytes(shared + "open.TXT") : std::string();
  const bool lockedOutput = test::FileExists(shared + "locked.TXT");
  ::chmod(locked.c_str(), 0644);
  fs::remove_all(base);
  if (finished.status == 127) {
    GTEST_SKIP() << "cannot run the program as an ordinary user here";
  }
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "veskor-convert: " + locked + ": File access denied\n");
  EXPECT_FALSE(lockedOutput);
  EXPECT_EQ(converted, ConvertedByEngine(kUnixPage, false, false));
}

}  // namespace
}  // namespace veskor
