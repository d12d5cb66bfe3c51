#include "cli/convertcli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace veskor::cli {
namespace {

namespace fs = std::filesystem;

using test::ConvertedByEngine;
using test::DirectoryNames;
using test::FileExists;
using test::FileMode;
using test::GeneratedPage;
using test::Lines;
using test::ReadFileBytes;
using veskor::test::SmallDisk;

constexpr const char* kDosPage = "<TITLE>t</TITLE>K&ouml;ln<P>\r\n\r\nx\r\n";
constexpr const char* kUnixPage = "<P>K&ouml;ln\n\nsee <a href='next.htm'>next</a>\n";
constexpr const char* kOneLinePage = "one line <a href='next.htm'>x</a>";

struct Outcome {
  int status = -1;
  std::string err;
  std::string out;
};

// Runs in a directory of its own, so that relative names (as users type them) are tested.
class ConvertCliTest : public testing::Test {
 protected:
  ConvertCliTest() : previous_(fs::current_path()) { fs::current_path(dir.Path()); }
  ~ConvertCliTest() override { fs::current_path(previous_); }

  // Runs the program with stdinBytes on standard input; standard output goes to stdoutPath,
  // by default a file outside the working directory that Outcome::out shows.
  Outcome Run(const std::vector<std::string>& args, std::string_view stdinBytes = {},
              const std::optional<std::string>& stdoutPath = std::nullopt) {
    const std::string inPath = io.Write("stdin", stdinBytes);
    const std::string outPath = stdoutPath.value_or(io.File("stdout"));
    const int inFd = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    EXPECT_GE(inFd, 0);
    EXPECT_GE(outFd, 0) << outPath;
    std::ostringstream err;
    Outcome outcome;
    outcome.status = RunConvertCli(args, inFd, outFd, err);
    ::close(inFd);
    ::close(outFd);
    outcome.err = err.str();
    if (!stdoutPath) {
      outcome.out = ReadFileBytes(outPath);
    }
    return outcome;
  }

  std::string Write(const std::string& name, std::string_view bytes) {
    const fs::path path = dir.File(name);
    fs::create_directories(path.parent_path());
    return dir.Write(name, bytes);
  }

  test::TempDir dir;
  test::TempDir io;

 private:
  fs::path previous_;
};

// Every message is one line, each naming the program.
void ExpectMessageLines(const std::string& err) {
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), '\n');
  for (const std::string& line : Lines(err)) {
    EXPECT_TRUE(line.starts_with("veskor-convert: ")) << line;
  }
}

TEST_F(ConvertCliTest, OutputNames) {
  struct Case {
    std::string source;
    std::vector<std::string> options;
    std::string output;
  };
  const Case cases[] = {
      {"page.htm", {}, "page.TXT"},
      {"Web/Page.Html", {}, "Web/Page.TXT"},
      {"page.htm", {"--oem"}, "page.ASC"},
      {"a.b.htm", {}, "a.b.TXT"},
      {"v1.2/page", {}, "v1.2/page.TXT"},
      {"web/page.htm", {"-d", "out"}, "out/PAGE.TXT"},
      {"web/page.htm", {"-d", "Out/"}, "Out/PAGE.TXT"},
      {"web/page.htm", {"-d", "new/sub/dir"}, "new/sub/dir/PAGE.TXT"},
      {"web/page.htm", {"--oem", "-d", "out"}, "out/PAGE.ASC"},
      {"web/page", {"-d", "out"}, "out/PAGE.TXT"},
      {"page.htm", {"-o", "result.txt"}, "result.txt"},
      {"page.htm", {"--oem", "-o", "result.txt"}, "result.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.output);
    const bool oem = std::find(c.options.begin(), c.options.end(), "--oem") != c.options.end();
    Write(c.source, kDosPage);
    std::vector<std::string> args = c.options;
    args.push_back(c.source);
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, kExitConverted);
    EXPECT_EQ(outcome.err, "");
    ASSERT_TRUE(FileExists(dir.File(c.output)));
    EXPECT_EQ(ReadFileBytes(dir.File(c.output)), ConvertedByEngine(kDosPage, oem, false));
    fs::remove(dir.File(c.output));
  }
}

TEST_F(ConvertCliTest, ConvertsAsTheOpenAndConvertCommandsDo) {
  Write("dos.htm", kDosPage);
  const Outcome outcome = Run({"dos.htm"});
  EXPECT_EQ(outcome.status, kExitConverted);
  EXPECT_EQ(ReadFileBytes(dir.File("dos.TXT")), "K\xF6ln\r\n\r\nx\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("dos.htm")), kDosPage);
}

TEST_F(ConvertCliTest, EveryKindOfSourceWithEveryFlag) {
  struct Page {
    std::string name;
    std::string bytes;
    bool warned;
  };
  const Page pages[] = {{"dos", kDosPage, false},
                        {"unix", kUnixPage, false},
                        {"bad", kOneLinePage, true},
                        {"empty", "", true}};
  for (const Page& page : pages) {
    for (const bool oem : {false, true}) {
      for (const bool links : {false, true}) {
        SCOPED_TRACE(page.name + (oem ? " oem" : "") + (links ? " links" : ""));
        const std::string source = Write(page.name + ".htm", page.bytes);
        std::vector<std::string> args = {"-f", page.name + ".htm"};
        if (oem) {
          args.push_back("--oem");
        }
        if (links) {
          args.push_back("--links");
        }
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, kExitConverted);
        const std::string output = dir.File(page.name + (oem ? ".ASC" : ".TXT"));
        EXPECT_EQ(ReadFileBytes(output), ConvertedByEngine(page.bytes, oem, links));
        EXPECT_EQ(ReadFileBytes(source), page.bytes);
        if (page.warned) {
          EXPECT_EQ(outcome.err, "veskor-convert: " + page.name +
                                     ".htm: warning: Unknown Filetype, neither DOS nor Unix "
                                     "line breaks; converted like a DOS file, the result may "
                                     "not be correct\n");
        } else {
          EXPECT_EQ(outcome.err, "");
        }
      }
    }
  }
}

TEST_F(ConvertCliTest, LinksFlagWritesLinkTags) {
  Write("page.htm", kUnixPage);
  ASSERT_EQ(Run({"page.htm"}).status, kExitConverted);
  const std::string without = ReadFileBytes(dir.File("page.TXT"));
  ASSERT_EQ(Run({"--links", "-o", "links.txt", "page.htm"}).status, kExitConverted);
  const std::string with = ReadFileBytes(dir.File("links.txt"));
  EXPECT_EQ(without.find("HREF"), std::string::npos);
  EXPECT_NE(with.find("A HREF='NEXT.HTM'\r\n"), std::string::npos);
}

TEST_F(ConvertCliTest, DerivedOutputIsReplacedOnlyWithForce) {
  Write("page.htm", kDosPage);
  Write("page.TXT", "the user's own text");
  Outcome outcome = Run({"page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: page.TXT: exists, not replaced (--force replaces it)\n");
  EXPECT_EQ(ReadFileBytes(dir.File("page.TXT")), "the user's own text");

  for (const char* force : {"-f", "--force"}) {
    Write("page.TXT", "the user's own text");
    outcome = Run({force, "page.htm"});
    EXPECT_EQ(outcome.status, kExitConverted) << force;
    EXPECT_EQ(outcome.err, "") << force;
    EXPECT_EQ(ReadFileBytes(dir.File("page.TXT")), ConvertedByEngine(kDosPage, false, false));
  }
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"page.TXT", "page.htm"}));
}

TEST_F(ConvertCliTest, OutputNamedByDashOIsReplaced) {
  Write("page.htm", kDosPage);
  Write("given.txt", "old");
  const Outcome outcome = Run({"-o", "given.txt", "page.htm"});
  EXPECT_EQ(outcome.status, kExitConverted);
  EXPECT_EQ(ReadFileBytes(dir.File("given.txt")), ConvertedByEngine(kDosPage, false, false));
}

TEST_F(ConvertCliTest, ReplacedOutputKeepsItsModeAndANewOneGetsTheUsualMode) {
  Write("page.htm", kDosPage);
  Write("page.TXT", "old");
  ASSERT_EQ(::chmod(dir.File("page.TXT").c_str(), 0604), 0);
  ASSERT_EQ(Run({"-f", "page.htm"}).status, kExitConverted);
  EXPECT_EQ(FileMode(dir.File("page.TXT")), 0604u);

  const mode_t old = ::umask(027);
  const int status = Run({"-o", "new.txt", "page.htm"}).status;
  ::umask(old);
  EXPECT_EQ(status, kExitConverted);
  EXPECT_EQ(FileMode(dir.File("new.txt")), 0640u);
}

TEST_F(ConvertCliTest, OutputThroughASymbolicLinkReplacesItsTarget) {
  Write("page.htm", kDosPage);
  Write("real/target.txt", "old");
  fs::create_symlink("real/target.txt", dir.File("link.txt"));
  ASSERT_EQ(Run({"-o", "link.txt", "page.htm"}).status, kExitConverted);
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadFileBytes(dir.File("real/target.txt")), ConvertedByEngine(kDosPage, false, false));
}

TEST_F(ConvertCliTest, OutputThatIsTheSourceIsRefused) {
  struct Case {
    std::string source;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"page.txt", {"page.txt"}},  // page.TXT differs only in case
      {"page.asc", {"--oem", "page.asc"}},
      {"page.htm", {"-o", "page.htm", "page.htm"}},
      {"page.htm", {"-o", "PAGE.HTM", "page.htm"}},
      {"page.htm", {"-o", "./page.htm", "page.htm"}},
      {"page.htm", {"-o", "hardlink.htm", "page.htm"}},
      {"page.htm", {"-o", "symlink.htm", "page.htm"}},
      {"OUT/PAGE.TXT", {"-f", "-d", "OUT", "OUT/PAGE.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    fs::remove_all(dir.Path());
    fs::create_directories(dir.Path());
    fs::current_path(dir.Path());
    Write(c.source, kDosPage);
    fs::create_hard_link(dir.File(c.source), dir.File("hardlink.htm"));
    fs::create_symlink(c.source, dir.File("symlink.htm"));
    const auto before = DirectoryNames(dir.Path());
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, kExitFailed);
    EXPECT_EQ(outcome.err,
              "veskor-convert: " + c.source + ": Can't convert to file with same name!\n");
    EXPECT_EQ(ReadFileBytes(dir.File(c.source)), kDosPage);
    EXPECT_EQ(DirectoryNames(dir.Path()), before);
  }
}

TEST_F(ConvertCliTest, UsageErrorsExitWithTwoAndTouchNothing) {
  Write("page.htm", kDosPage);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-x", "page.htm"},
      {"--oem"},
      {"page.htm", "-o"},
      {"-j", "0", "page.htm"},
      {"-j", "many", "page.htm"},
      {"-o", "a.txt", "page.htm", "page.htm"},
      {"-o", "a.txt", "-d", "out", "page.htm"},
      {"-", "page.htm"},
      {"-d", "out", "-"},
      {"-d", "", "page.htm"},
      {""},
  };
  for (const std::vector<std::string>& args : cases) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, kExitUsage) << outcome.err;
    EXPECT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
    ExpectMessageLines(outcome.err);
    EXPECT_NE(outcome.err.find("(try --help)"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"page.htm"});
  }
}

TEST_F(ConvertCliTest, HelpAndVersionGoToStandardOutput) {
  Outcome outcome = Run({"--version"});
  EXPECT_EQ(outcome.status, kExitConverted);
  EXPECT_EQ(outcome.out, "veskor-convert 1.1\n");
  EXPECT_EQ(outcome.err, "");
  for (const char* help : {"-h", "--help"}) {
    outcome = Run({help});
    EXPECT_EQ(outcome.status, kExitConverted);
    EXPECT_TRUE(outcome.out.starts_with("Usage: veskor-convert [options] FILE...\n")) << help;
    for (const char* option : {"-o FILE", "-d DIR", "--oem", "--links", "-f, --force", "-j N"}) {
      EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(outcome.err, "");
  }
  outcome = Run({"--version"}, {}, "/dev/full");
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: standard output: Disk full\n");
}

TEST_F(ConvertCliTest, StandardInputToStandardOutput) {
  for (const std::string page : {kDosPage, kUnixPage, kOneLinePage}) {
    for (const bool oem : {false, true}) {
      std::vector<std::string> args = {"-"};
      if (oem) {
        args.push_back("--oem");
      }
      const Outcome outcome = Run(args, page);
      EXPECT_EQ(outcome.status, kExitConverted);
      EXPECT_EQ(outcome.out, ConvertedByEngine(page, oem, false));
    }
  }
  EXPECT_TRUE(DirectoryNames(dir.Path()).empty());
  const Outcome bad = Run({"-"}, kOneLinePage);
  EXPECT_TRUE(bad.err.starts_with("veskor-convert: standard input: warning: Unknown Filetype"))
      << bad.err;
}

TEST_F(ConvertCliTest, StandardInputToAFileAndAFileToStandardOutput) {
  ASSERT_EQ(Run({"--links", "-o", "from-stdin.txt", "-"}, kUnixPage).status, kExitConverted);
  EXPECT_EQ(ReadFileBytes(dir.File("from-stdin.txt")), ConvertedByEngine(kUnixPage, false, true));

  Write("page.htm", kDosPage);
  const Outcome outcome = Run({"-o", "-", "page.htm"});
  EXPECT_EQ(outcome.status, kExitConverted);
  EXPECT_EQ(outcome.out, ConvertedByEngine(kDosPage, false, false));
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"from-stdin.txt", "page.htm"}));
}

TEST_F(ConvertCliTest, PipeAsSourceIsReadOnce) {
  const std::string fifo = dir.File("pipe.htm");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, kUnixPage, std::strlen(kUnixPage)),
                static_cast<ssize_t>(std::strlen(kUnixPage)));
      ::close(fd);
    }
  });
  const Outcome outcome = Run({"pipe.htm"});
  writer.join();
  EXPECT_EQ(outcome.status, kExitConverted) << outcome.err;
  EXPECT_EQ(ReadFileBytes(dir.File("pipe.TXT")), ConvertedByEngine(kUnixPage, false, false));
}

TEST_F(ConvertCliTest, FullStandardOutput) {
  const Outcome outcome = Run({"-"}, kDosPage, "/dev/full");
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: standard output: Disk full\n");
}

TEST_F(ConvertCliTest, SourcesThatCannotBeRead) {
  fs::create_directory(dir.File("folder.htm"));
  Write("plain", "x");
  struct Case {
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {"missing.htm", "veskor-convert: missing.htm: File not found\n"},
      {"folder.htm", "veskor-convert: folder.htm: File access denied\n"},
      {"plain/page.htm", "veskor-convert: plain/page.htm: Path not found\n"},
  };
  for (const Case& c : cases) {
    const auto before = DirectoryNames(dir.Path());
    const Outcome outcome = Run({c.source});
    EXPECT_EQ(outcome.status, kExitFailed);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(DirectoryNames(dir.Path()), before);
  }
}

TEST_F(ConvertCliTest, OneFailingSourceDoesNotStopTheOthers) {
  Write("a.htm", kDosPage);
  Write("c.htm", kUnixPage);
  const Outcome outcome = Run({"-j", "1", "a.htm", "b.htm", "c.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: b.htm: File not found\n");
  EXPECT_EQ(ReadFileBytes(dir.File("a.TXT")), ConvertedByEngine(kDosPage, false, false));
  EXPECT_EQ(ReadFileBytes(dir.File("c.TXT")), ConvertedByEngine(kUnixPage, false, false));
}

TEST_F(ConvertCliTest, OutputsThatCannotBeWritten) {
  Write("page.htm", kDosPage);
  Write("plain", "x");
  fs::create_directory(dir.File("taken"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-d", "plain/sub", "page.htm"}, "veskor-convert: plain/sub: Path not found\n"},
      {{"-d", "plain", "page.htm"}, "veskor-convert: plain: not a directory\n"},
      {{"-o", "no/such/out.txt", "page.htm"}, "veskor-convert: no/such/out.txt: Path not found\n"},
      {{"-o", "taken", "page.htm"}, "veskor-convert: taken: is a directory, not a file to write\n"},
      {{"-o", "plain/out.txt", "page.htm"}, "veskor-convert: plain/out.txt: Path not found\n"},
  };
  for (const Case& c : cases) {
    const auto before = DirectoryNames(dir.Path());
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, kExitFailed);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(DirectoryNames(dir.Path()), before);
    EXPECT_EQ(ReadFileBytes(dir.File("plain")), "x");
  }
}

TEST_F(ConvertCliTest, SourcesSharingAnOutputNameAreConvertedOnce) {
  Write("a/page.htm", kDosPage);
  Write("b/page.htm", kUnixPage);
  const Outcome outcome = Run({"-d", "out", "a/page.htm", "b/page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err,
            "veskor-convert: b/page.htm: not converted: out/PAGE.TXT is already the output of "
            "a/page.htm\n");
  EXPECT_EQ(ReadFileBytes(dir.File("out/PAGE.TXT")), ConvertedByEngine(kDosPage, false, false));
}

TEST_F(ConvertCliTest, DerivedNameTooLongForAPathIsRefused) {
  // A source without extension whose path is just short enough: ".TXT" would be cut off.
  std::string deep = dir.Path();
  while (deep.size() < 3800) {
    deep += std::string(200, 'd') + "/";
  }
  fs::create_directories(deep);
  const std::string source = deep + std::string(4093 - deep.size(), 'p');
  ASSERT_EQ(source.size(), 4093u);
  test::WriteFileBytes(source, kDosPage);
  const Outcome outcome = Run({source});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: " + source + ": File name too long\n");
  EXPECT_EQ(DirectoryNames(deep).size(), 1u);
}

TEST_F(ConvertCliTest, ParallelRunsGiveTheBytesOfSequentialOnes) {
  std::vector<std::string> sources;
  std::vector<std::string> pages;
  std::size_t unbroken = 0;
  for (std::uint32_t i = 0; i < 48; ++i) {
    const std::string name = "src/page" + std::to_string(i) + ".htm";
    // Sizes from a few bytes to more than a pass buffer, so that conversions overlap.
    pages.push_back(GeneratedPage(i, (i % 8) * 10000 + 10));
    Write(name, pages.back());
    sources.push_back(name);
    unbroken += pages.back().find_first_of("\r\n") == std::string::npos;
  }
  for (const bool oem : {false, true}) {
    std::vector<std::string> parallel = {"--links", "-j", "8", "-d", "par"};
    std::vector<std::string> sequential = {"--links", "-j", "1", "-d", "seq"};
    if (oem) {
      parallel.push_back("--oem");
      sequential.push_back("--oem");
    }
    parallel.push_back("-f");
    sequential.push_back("-f");
    parallel.insert(parallel.end(), sources.begin(), sources.end());
    sequential.insert(sequential.end(), sources.begin(), sources.end());
    const Outcome par = Run(parallel);
    const Outcome seq = Run(sequential);
    EXPECT_EQ(par.status, kExitConverted);
    EXPECT_EQ(seq.status, kExitConverted);
    // A page without any line break is warned about, once per run.
    EXPECT_EQ(Lines(par.err).size(), unbroken) << par.err;
    ExpectMessageLines(par.err);
    for (std::uint32_t i = 0; i < sources.size(); ++i) {
      const std::string name = "PAGE" + std::to_string(i) + (oem ? ".ASC" : ".TXT");
      const std::string bytes = ReadFileBytes(dir.File("par/" + name));
      EXPECT_EQ(bytes, ReadFileBytes(dir.File("seq/" + name))) << name;
      EXPECT_EQ(bytes, ConvertedByEngine(pages[i], oem, true)) << name;
    }
  }
}

// Work directories go under $XDG_RUNTIME_DIR; points it elsewhere for one test.
class ScopedRuntimeDir {
 public:
  explicit ScopedRuntimeDir(const std::string& dir) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
      old_ = old;
    }
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  ~ScopedRuntimeDir() {
    if (old_) {
      ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(ConvertCliTest, EveryConversionRemovesItsWorkDirectory) {
  test::TempDir runtime;
  const ScopedRuntimeDir scoped(runtime.Path());
  for (int i = 0; i < 6; ++i) {
    Write("p" + std::to_string(i) + ".htm", i % 2 ? kUnixPage : kDosPage);
  }
  Write("gone.htm", kDosPage);
  fs::remove(dir.File("gone.htm"));
  EXPECT_EQ(Run({"-j", "3", "--oem", "p0.htm", "p1.htm", "p2.htm", "p3.htm", "p4.htm", "p5.htm",
                 "gone.htm"})
                .status,
            kExitFailed);
  EXPECT_EQ(Run({"-"}, kUnixPage).status, kExitConverted);
  EXPECT_TRUE(DirectoryNames(runtime.Path()).empty());
}

TEST_F(ConvertCliTest, FullDiskKeepsTheOldOutputAndLeavesNoHalfFile) {
  const SmallDisk disk(dir.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  Write("small/PAGE.TXT", "the earlier output");
  const std::string page = GeneratedPage(1, 400000);
  Write("page.htm", page);
  Outcome outcome = Run({"-f", "-d", "small", "page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: small/PAGE.TXT: Disk full\n");
  EXPECT_EQ(ReadFileBytes(dir.File("small/PAGE.TXT")), "the earlier output");
  EXPECT_EQ(DirectoryNames(dir.File("small")), std::vector<std::string>{"PAGE.TXT"});

  outcome = Run({"-o", "small/new.txt", "page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: small/new.txt: Disk full\n");
  EXPECT_EQ(DirectoryNames(dir.File("small")), std::vector<std::string>{"PAGE.TXT"});
  EXPECT_EQ(ReadFileBytes(dir.File("page.htm")), page);
}

TEST_F(ConvertCliTest, FullWorkDiskNamesTheSourceAndTheWorkFile) {
  const SmallDisk disk(dir.File("work"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const ScopedRuntimeDir scoped(dir.File("work"));
  Write("page.htm", GeneratedPage(3, 400000));
  const Outcome outcome = Run({"page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_TRUE(outcome.err.starts_with("veskor-convert: page.htm: Disk full (" + dir.File("work/")))
      << outcome.err;
  EXPECT_NE(outcome.err.find("/TEMP01.@@@)\n"), std::string::npos) << outcome.err;
  EXPECT_EQ(Lines(outcome.err).size(), 1u);
  EXPECT_FALSE(FileExists(dir.File("page.TXT")));
  EXPECT_TRUE(DirectoryNames(dir.File("work")).empty());
}

TEST_F(ConvertCliTest, ReadOnlyOutputDirectory) {
  SmallDisk disk(dir.File("ro"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  Write("ro/PAGE.TXT", "kept");
  ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
  Write("page.htm", kDosPage);
  const Outcome outcome = Run({"-f", "-d", "ro", "page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: ro/PAGE.TXT: File access denied\n");
  EXPECT_EQ(ReadFileBytes(dir.File("ro/PAGE.TXT")), "kept");
}

}  // namespace
}  // namespace veskor::cli
