// The built veskor-convert program as a user runs it: exit status, standard streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;

using test::ConvertedByEngine;
using test::DirectoryNames;
using test::ReadFileBytes;

constexpr const char* kProgram = VESKOR_CONVERT_PROGRAM;
constexpr const char* kUnixPage = "<P>K&ouml;ln\n\nsee <a href='next.htm'>next</a> &amp; more\n";

using Finished = test::ProgramRun;

// Runs the program with standard input from stdinPath and standard output to stdoutPath
// (a file in io when empty); inChild runs in the child just before the program starts.
Finished RunProgram(const test::TempDir& io, const std::vector<std::string>& args,
                    const std::string& stdinPath, std::string stdoutPath = {},
                    const std::function<bool()>& inChild = {}) {
  return test::RunProgramFrom(kProgram, io, args, stdinPath, std::move(stdoutPath), inChild);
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
        ::setenv("TMPDIR", shared.c_str(), 1);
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
  EXPECT_EQ(finished.err, "veskor-convert: " + locked +
                              ": File access denied\nveskor-convert: 1 converted, 1 failed\n");
  EXPECT_FALSE(lockedOutput);
  EXPECT_EQ(converted, ConvertedByEngine(kUnixPage, false, false));
}

// A run of the program that the test talks to while it runs: standard input from a pipe the
// test writes, standard output to a file or a pipe the test reads.
class Running {
 public:
  // args after the program name; env as NAME=VALUE strings set in the child; with pipeOut
  // standard output is a pipe, else the file out; closeErr runs the program with descriptor 2
  // closed, otherwise standard error goes to the file err.
  Running(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& out, const std::string& err, bool pipeOut = false) {
    // The program may end before it has read all the test writes.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int o[2] = {-1, -1};
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    if (pipeOut) {
      EXPECT_EQ(::pipe2(o, O_CLOEXEC), 0);
    }
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv) {
      argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // As a shell starts it, whatever this test ignores.
      ::signal(SIGPIPE, SIG_DFL);
      for (const std::string& e : env) {
        ::putenv(const_cast<char*>(e.c_str()));
      }
      const int outFd = pipeOut ? o[1] : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (::dup2(in[0], 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) {
        ::_exit(127);
      }
      ::execv(kProgram, argp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    input_ = in[1];
    if (pipeOut) {
      ::close(o[1]);
      output_ = o[0];
    }
  }
  ~Running() {
    CloseInput();
    if (output_ >= 0) {
      ::close(output_);
    }
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }

  void Feed(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        return;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  int InputFd() const { return input_; }
  void CloseInput() {
    if (input_ >= 0) {
      ::close(input_);
      input_ = -1;
    }
  }
  // Reads n bytes of standard output (fewer at its end), then closes it.
  std::string ReadAndClose(std::size_t n) {
    std::string got(n, '\0');
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::read(output_, got.data() + done, n - done);
      if (r <= 0) {
        break;
      }
      done += static_cast<std::size_t>(r);
    }
    ::close(output_);
    output_ = -1;
    got.resize(done);
    return got;
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  pid_t Pid() const { return pid_; }
  // The wait status.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool waited_ = false;
};

// Waits up to tries * 10 ms for a file whose name starts with prefix in dir (recursively).
bool AppearsIn(const std::string& dir, const std::string& prefix, int tries = 1000) {
  for (int i = 0; i < tries; ++i) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
      if (entry.path().filename().string().starts_with(prefix)) {
        return true;
      }
    }
    ::usleep(10000);
  }
  return false;
}

// Waits up to tries * 10 ms for process pid to hold a file open in dir (a new file without a
// name shows there as "dir/#inode (deleted)").
bool HoldsFileIn(pid_t pid, const std::string& dir, int tries = 1000) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int i = 0; i < tries; ++i) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
      if (fs::read_symlink(entry.path(), ec).string().starts_with(dir)) {
        return true;
      }
    }
    ::usleep(10000);
  }
  return false;
}

// An interrupted run removes the hidden output beside the destination and its work directory,
// then ends by the signal it got; a new output, written without a name, leaves nothing at all.
TEST_F(ProgramTest, InterruptedRunRemovesWhatItMade) {
  enum class Stage { kReplacingOutput, kNewOutput, kLongFirstLine };
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A first line longer than what is held in memory waits in a work file; a page with an
    // early break goes straight to the output file: a hidden one beside an output it replaces,
    // one without a name for a new output.
    for (const Stage stage : {Stage::kReplacingOutput, Stage::kNewOutput, Stage::kLongFirstLine}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + ", stage " +
                   std::to_string(static_cast<int>(stage)));
      test::TempDir tmp;
      test::TempDir out;
      const bool replacing = stage == Stage::kReplacingOutput;
      if (replacing) {
        out.Write("page.TXT", "old");
      }
      std::vector<std::string> args = {"-o", out.File("page.TXT"), "-"};
      if (replacing) {
        args.insert(args.begin(), "-f");
      }
      Running run(args, {"TMPDIR=" + tmp.Path(), "XDG_RUNTIME_DIR=" + tmp.Path()},
                  io.File("stdout"), io.File("stderr"));
      run.Feed(stage == Stage::kLongFirstLine ? std::string(1024 * 1024, 'x')
                                              : "<P>first\r\n" + std::string(2 * 1024 * 1024, 'x'));
      switch (stage) {
        case Stage::kReplacingOutput:
          ASSERT_TRUE(AppearsIn(out.Path(), ".page.TXT."));
          break;
        case Stage::kNewOutput:
          ASSERT_TRUE(HoldsFileIn(run.Pid(), out.Path()));
          break;
        case Stage::kLongFirstLine:
          ASSERT_TRUE(AppearsIn(tmp.Path(), "SOURCE"));
          break;
      }
      run.Signal(sig);
      const int status = run.Wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      if (replacing) {
        EXPECT_EQ(DirectoryNames(out.Path()), std::vector<std::string>{"page.TXT"});
        EXPECT_EQ(ReadFileBytes(out.File("page.TXT")), "old");
      } else {
        EXPECT_TRUE(fs::is_empty(out.Path()));
      }
      EXPECT_TRUE(fs::is_empty(tmp.Path()));
    }
  }
}

// A batch killed at any moment leaves each output whole, its old bytes or its new ones, and
// nothing beside them but hidden new files of outputs it was replacing.
TEST_F(ProgramTest, BatchKilledAnywhereLeavesEveryOutputOldOrNew) {
  constexpr int kPages = 400;
  std::vector<std::string> args = {"-f", "-j", "4", "-d", dir.File("out")};
  std::vector<std::string> converted;
  for (int i = 0; i < kPages; ++i) {
    std::string page = "<P>page " + std::to_string(i) + "\r\n";
    for (int line = 0; line < 200 + 40 * (i % 7); ++line) {
      page += "<B>line</B> " + std::to_string(line) + " &amp; more text\r\n";
    }
    args.push_back(dir.Write("p" + std::to_string(i) + ".htm", page));
    converted.push_back(ConvertedByEngine(page, false, false));
  }
  const auto outputName = [](int i) { return "P" + std::to_string(i) + ".TXT"; };
  const auto prepare = [&] {
    fs::remove_all(dir.File("out"));
    fs::create_directory(dir.File("out"));
    // Even pages replace an old output; odd ones make a new one.
    for (int i = 0; i < kPages; i += 2) {
      dir.Write("out/" + outputName(i), "old");
    }
  };
  // The kills land at fractions of the time a whole run takes here.
  prepare();
  const auto start = std::chrono::steady_clock::now();
  {
    Running whole(args, {"TMPDIR=" + io.Path()}, io.File("stdout"), io.File("stderr"));
    whole.CloseInput();
    ASSERT_EQ(whole.Wait(), 0);
  }
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  for (int i = 0; i < kPages; ++i) {
    ASSERT_EQ(ReadFileBytes(dir.File("out/" + outputName(i))),
              converted[static_cast<std::size_t>(i)]);
  }
  bool killedMidway = false;
  for (int sixteenth = 1; sixteenth < 16; ++sixteenth) {
    const auto delay = runTime * sixteenth / 16;
    SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " us");
    prepare();
    {
      Running run(args, {"TMPDIR=" + io.Path()}, io.File("stdout"), io.File("stderr"));
      run.CloseInput();
      std::this_thread::sleep_for(delay);
      run.Signal(SIGKILL);
      run.Wait();
    }
    int done = 0;
    for (int i = 0; i < kPages; ++i) {
      const std::string path = dir.File("out/" + outputName(i));
      const std::string& result = converted[static_cast<std::size_t>(i)];
      if (i % 2 == 0) {
        const std::string bytes = ReadFileBytes(path);
        EXPECT_TRUE(bytes == "old" || bytes == result) << path;
        done += bytes == result ? 1 : 0;
      } else if (test::FileExists(path)) {
        EXPECT_EQ(ReadFileBytes(path), result) << path;
        ++done;
      }
    }
    killedMidway = killedMidway || (done > 0 && done < kPages);
    for (const std::string& name : DirectoryNames(dir.File("out"))) {
      const bool output = name.starts_with("P") && name.ends_with(".TXT");
      const bool hidden = name.starts_with(".P") && name.ends_with("~");
      EXPECT_TRUE(output || hidden) << name;
      if (hidden) {
        const int page = std::stoi(name.substr(2));
        EXPECT_EQ(page % 2, 0) << name << " is the hidden file of a new output";
      }
    }
  }
  // The test means something only if some kill found the batch under way.
  EXPECT_TRUE(killedMidway);
}

// `ulimit -n 20` slows a batch down instead of failing its files.
TEST_F(ProgramTest, ALowDescriptorLimitSlowsABatchWithoutFailingIt) {
  constexpr int kPages = 300;
  std::vector<std::string> args = {"-q", "-j", "64", "-d", dir.File("out")};
  for (int i = 0; i < kPages; ++i) {
    args.push_back(dir.Write("p" + std::to_string(i) + ".htm", kUnixPage));
  }
  fs::create_directory(dir.File("out"));
  const Finished finished = RunProgram(io, args, "/dev/null", {}, [] {
    const struct rlimit files = {20, 20};
    return ::setrlimit(RLIMIT_NOFILE, &files) == 0;
  });
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err, "");
  EXPECT_EQ(DirectoryNames(dir.File("out")).size(), static_cast<std::size_t>(kPages));
}

// `veskor-convert - < big.htm | head -c 10`: the closed pipe is an error, and nothing stays.
TEST_F(ProgramTest, ClosedPipeIsReportedAndExitsWithOne) {
  test::TempDir tmp;
  const std::string page = "<P>" + std::string(4 * 1024 * 1024, 'x') + "\r\n";
  Running run({"-"}, {"TMPDIR=" + tmp.Path(), "XDG_RUNTIME_DIR=" + tmp.Path()}, {},
              io.File("stderr"), true);
  std::thread feeder([&] {
    run.Feed(page);
    run.CloseInput();
  });
  EXPECT_EQ(run.ReadAndClose(10), ConvertedByEngine(page, false, false).substr(0, 10));
  const int status = run.Wait();
  feeder.join();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadFileBytes(io.File("stderr")), "veskor-convert: standard output: Broken pipe\n");
  EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

// With standard input and error closed, no file may take their numbers: a warning about one
// source would be written into the bytes of another one being read.
TEST_F(ProgramTest, ClosedStandardStreamsLendNoNumberToAFile) {
  test::TempDir tmp;
  const std::string first = dir.File("first.htm");
  const std::string second = dir.File("second.htm");
  ASSERT_EQ(::mkfifo(first.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(second.c_str(), 0600), 0);
  // The first source is held open while the second one, of neither kind, is warned about.
  std::thread feeder([&] {
    const int a = ::open(first.c_str(), O_WRONLY | O_CLOEXEC);
    AppearsIn(tmp.Path(), "SOURCE", 200);
    const int b = ::open(second.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(::write(b, "<P>no break", 11), 11);
    ::close(b);
    AppearsIn(dir.Path(), "second.TXT", 500);
    EXPECT_EQ(::write(a, kUnixPage, std::strlen(kUnixPage)),
              static_cast<ssize_t>(std::strlen(kUnixPage)));
    ::close(a);
  });
  const std::string base = tmp.Path();
  const Finished finished =
      RunProgram(io, {"-j", "2", first, second}, dir.Write("empty-stdin", ""), {}, [&] {
        ::setenv("TMPDIR", base.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
        return ::close(0) == 0 && ::close(2) == 0;
      });
  feeder.join();
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("first.TXT")), ConvertedByEngine(kUnixPage, false, false));
  EXPECT_EQ(ReadFileBytes(dir.File("second.TXT")), ConvertedByEngine("<P>no break", false, false));
  // Standard output closed: a conversion to it fails as before, with a message and exit 1.
  const Finished noStdout =
      RunProgram(io, {"-"}, dir.Write("page.htm", kUnixPage), {}, [] { return ::close(1) == 0; });
  EXPECT_EQ(noStdout.status, 1);
  EXPECT_EQ(noStdout.err, "veskor-convert: standard output: Bad file descriptor\n");
}

// The run under a terminal: standard error is the pty's other end, read back here.
struct OnTerminal {
  int status = -1;
  std::string screen;
};

// With outPath empty, standard output is the terminal too.
OnTerminal RunOnTerminal(const std::vector<std::string>& args, const std::string& outPath,
                         const std::function<void(int stdinFd)>& feed) {
  int in[2];
  EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
  int master = -1;
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv) {
    argp.push_back(a.data());
  }
  argp.push_back(nullptr);
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const int out =
        outPath.empty() ? 1 : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || ::dup2(in[0], 0) < 0 || ::dup2(out, 1) < 0) {
      ::_exit(127);
    }
    ::execv(kProgram, argp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  OnTerminal result;
  if (pid < 0) {
    ADD_FAILURE() << "no pty";
    return result;
  }
  std::thread feeder([&] {
    feed(in[1]);
    ::close(in[1]);
  });
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) {
      break;  // EIO once the program has ended
    }
    result.screen.append(buf, static_cast<std::size_t>(n));
  }
  feeder.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST_F(ProgramTest, ProgressLineOnATerminalOnly) {
  const std::string page = "<P>slow\r\n" + std::string(300000, 's') + "\r\n";
  // A run that takes about two seconds: the source comes slowly.
  const auto slowly = [&](int fd) {
    ASSERT_GE(fd, 0);
    for (std::size_t i = 0; i < page.size(); i += page.size() / 8) {
      const std::string piece = page.substr(i, page.size() / 8);
      EXPECT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      ::usleep(250000);
    }
  };
  const OnTerminal shown = RunOnTerminal({"-o", dir.File("a.txt"), "-"}, io.File("o"), slowly);
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.screen.find("\r\x1b[Kveskor-convert: 0/1 files, "), std::string::npos)
      << shown.screen;
  EXPECT_NE(shown.screen.find(" MB/s, 0:0"), std::string::npos) << shown.screen;
  // Cleared at the end: the last thing on the terminal erases the line.
  EXPECT_TRUE(shown.screen.ends_with("\r\x1b[K")) << shown.screen;
  EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), ConvertedByEngine(page, false, false));

  const OnTerminal quiet =
      RunOnTerminal({"-q", "-o", dir.File("b.txt"), "-"}, io.File("o"), slowly);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.screen, "");

  // Converted text shown on the terminal is not broken up by the progress line.
  const OnTerminal text = RunOnTerminal({"-"}, {}, slowly);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.screen.find(" files, "), std::string::npos) << text.screen;
  EXPECT_NE(text.screen.find("slow"), std::string::npos);

  // A short run shows nothing, and neither does a run whose standard error is a file.
  const OnTerminal quick = RunOnTerminal({"-o", dir.File("c.txt"), "-"}, io.File("o"), [&](int fd) {
    EXPECT_EQ(::write(fd, page.data(), page.size()), static_cast<ssize_t>(page.size()));
  });
  EXPECT_EQ(quick.status, 0);
  EXPECT_EQ(quick.screen, "");
  Running toFile({"-o", dir.File("d.txt"), "-"}, {}, io.File("o"), io.File("stderr"));
  slowly(toFile.InputFd());
  toFile.CloseInput();
  EXPECT_EQ(toFile.Wait(), 0);
  EXPECT_EQ(ReadFileBytes(io.File("stderr")), "");
}

}  // namespace
}  // namespace veskor
