/*
 * Calls RunConvertCli inside the test process with arguments, two file descriptors and an error
 * stream, then checks the exit status, the messages and the bytes written. The fixture works in a
 * fresh directory and keeps captured streams in a second one, so a listing of the first shows just
 * what a run left there. Expected bytes mostly come from ConvertedByEngine, which reaches the
 * engine without the command line. The working directory, umask, environment and signal handling
 * belong to the whole process, so these tests must not run side by side in one process.
 */
#include "cli/convertcli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/convertfile.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/scopedenv.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace veskor::cli {
namespace {

namespace fs = std::filesystem;

using test::ConvertedByEngine;
using test::ConvertedByEngineAs;
using test::DirectoryNames;
using test::FileExists;
using test::FileMode;
using test::GeneratedPage;
using test::Lines;
using test::ReadFileBytes;
using veskor::test::SmallDisk;

// The three pages differ in their line ends: CR LF, lone LF, and none at all, which brings out the
// warning about an unknown kind. Only the last two hold a link, so a test of --links needs one of
// them.
constexpr const char* kDosPage = "<TITLE>t</TITLE>K&ouml;ln<P>\r\n\r\nx\r\n";
constexpr const char* kUnixPage = "<P>K&ouml;ln\n\nsee <a href='next.htm'>next</a>\n";
constexpr const char* kOneLinePage = "one line <a href='next.htm'>x</a>";

// The member out stays empty when a test sends standard output to a path of its own.
struct Outcome {
  int status = -1;
  std::string err;
  std::string out;
};

// Runs in a directory of its own, so that relative names (as users type them) are tested.
class ConvertCliTest : public testing::Test {
 protected:
  // The old directory is stored before the change, and the destructor's body goes back to it
  // before the members are destroyed, so the process is no longer inside dir when dir goes away.
  ConvertCliTest() : previous_(fs::current_path()) { fs::current_path(dir.Path()); }
  ~ConvertCliTest() override { fs::current_path(previous_); }

  // Runs the program with stdinBytes on standard input; standard output goes to stdoutPath,
  // by default a file outside the working directory that Outcome::out shows.
  Outcome Run(const std::vector<std::string>& args, std::string_view stdinBytes = {},
              const std::optional<std::string>& stdoutPath = std::nullopt) {
    // Standard input is a file even when a test gives no bytes, so a run that reads it meets the
    // end at once and does not wait for a terminal.
    const std::string inPath = io.Write("stdin", stdinBytes);
    const std::string outPath = stdoutPath.value_or(io.File("stdout"));
    const int inFd = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    // Truncating here keeps the output of an earlier Run in the same test out of this one's
    // result.
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    EXPECT_GE(inFd, 0);
    EXPECT_GE(outFd, 0) << outPath;
    std::ostringstream err;
    Outcome outcome;
    outcome.status = RunConvertCli(args, inFd, outFd, err);
    ::close(inFd);
    ::close(outFd);
    outcome.err = err.str();
    // A path chosen by the test is not read back; reading /dev/full, for one, would give zero
    // bytes without end.
    if (!stdoutPath) {
      outcome.out = ReadFileBytes(outPath);
    }
    return outcome;
  }

  // Runs the program with standard input read from fd (a pipe, say).
  Outcome RunWithStdin(const std::vector<std::string>& args, int fd) {
    // The descriptor stays the caller's: it is neither rewound nor closed here, and the caller
    // must keep it open until the run is over.
    const std::string outPath = io.File("stdout");
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    EXPECT_GE(outFd, 0);
    std::ostringstream err;
    Outcome outcome;
    outcome.status = RunConvertCli(args, fd, outFd, err);
    ::close(outFd);
    outcome.err = err.str();
    outcome.out = ReadFileBytes(outPath);
    return outcome;
  }

  std::string Write(const std::string& name, std::string_view bytes) {
    const fs::path path = dir.File(name);
    // For a plain name the parent is the test directory itself, which exists already, and then
    // this does nothing.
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
  // An assertion that fails here leaves only this function, not the test that called it. It has to
  // come first because back() on an empty string is undefined.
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
  // Without -d the output stands beside its source and keeps the spelling of the name, with the
  // part after the last dot replaced by TXT, or by ASC with --oem. A dot in a directory name is no
  // extension, so v1.2/page becomes v1.2/page.TXT. With -d the name turns to upper case and
  // missing directories are made, while the directory keeps its own spelling. A name given with -o
  // is used as it stands, whatever the other options.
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
    // Two rows write out/PAGE.TXT. Left in place, the first result would make the second run
    // refuse to replace it.
    fs::remove(dir.File(c.output));
  }
}

TEST_F(ConvertCliTest, ConvertsAsTheOpenAndConvertCommandsDo) {
  Write("dos.htm", kDosPage);
  const Outcome outcome = Run({"dos.htm"});
  EXPECT_EQ(outcome.status, kExitConverted);
  // The expected text is written out here and not taken from the engine, so a change in the
  // engine's own rules shows up too: the title is dropped and &ouml; becomes the single byte F6.
  EXPECT_EQ(ReadFileBytes(dir.File("dos.TXT")), "K\xF6ln\r\n\r\nx\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("dos.htm")), kDosPage);
}

TEST_F(ConvertCliTest, EveryKindOfSourceWithEveryFlag) {
  struct Page {
    std::string name;
    std::string bytes;
    bool warned;
  };
  // An empty page has no line break either, so it is warned about like the one-line page, but it
  // still converts and the run still succeeds.
  const Page pages[] = {{"dos", kDosPage, false},
                        {"unix", kUnixPage, false},
                        {"bad", kOneLinePage, true},
                        {"empty", "", true}};
  for (const Page& page : pages) {
    for (const bool oem : {false, true}) {
      for (const bool links : {false, true}) {
        SCOPED_TRACE(page.name + (oem ? " oem" : "") + (links ? " links" : ""));
        const std::string source = Write(page.name + ".htm", page.bytes);
        // The output name depends on --oem but not on --links, so the second run of each pair
        // finds the first one's file and needs -f.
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
        // Unix line ends are normalised on the way to the output; the source itself must keep its
        // bytes.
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
  // The link target comes out in upper case, and the line ends in CR LF although the source has
  // lone LFs.
  EXPECT_NE(with.find("A HREF='NEXT.HTM'\r\n"), std::string::npos);
}

// A name the program works out itself may hit a file the user did not think of, so that file is
// kept unless force is given. The refusal is a failure and not a mere warning.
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
  // Nothing else may remain beside the output, such as a partly written file. The names are
  // expected in byte order, where 'T' comes before 'h'.
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"page.TXT", "page.htm"}));
}

// Naming the file with -o is consent enough: it is replaced without --force, unlike a derived
// name.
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
  // The mode is set with chmod because the mode of a newly created file would pass through the
  // umask. 0604 is odd enough that the default creation mode would hardly give it by chance.
  ASSERT_EQ(::chmod(dir.File("page.TXT").c_str(), 0604), 0);
  ASSERT_EQ(Run({"-f", "page.htm"}).status, kExitConverted);
  EXPECT_EQ(FileMode(dir.File("page.TXT")), 0604u);

  // The umask is process-wide, so it is put back before anything is checked. With 027 a new file
  // asked for as 0666 gets 0666 & ~027 = 0640.
  const mode_t old = ::umask(027);
  const int status = Run({"-o", "new.txt", "page.htm"}).status;
  ::umask(old);
  EXPECT_EQ(status, kExitConverted);
  EXPECT_EQ(FileMode(dir.File("new.txt")), 0640u);
}

TEST_F(ConvertCliTest, OutputThroughASymbolicLinkReplacesItsTarget) {
  Write("page.htm", kDosPage);
  Write("real/target.txt", "old");
  // The link's target is relative to the directory that holds the link, so it leads to
  // real/target.txt under the test directory. The link itself must survive, with only the file
  // behind it replaced.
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
  // A named source is protected in two ways: by name without regard to case, as with PAGE.HTM for
  // page.htm, and by identity, as with another path, a hard link or a symbolic link. The last row
  // shows that -f does not lift the refusal.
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
    // The directory just removed was the current one. A new directory under the same path is a
    // different one, so the process must enter it again before relative names work.
    fs::current_path(dir.Path());
    Write(c.source, kDosPage);
    fs::create_hard_link(dir.File(c.source), dir.File("hardlink.htm"));
    fs::create_symlink(c.source, dir.File("symlink.htm"));
    // The listing taken before the run is compared with the one after it, so neither an output nor
    // a leftover work file goes unnoticed.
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
  // The rows stand for each kind of refusal and not for every message, which the parser's own
  // tests cover. In several of them page.htm exists and could be converted, so the listing at the
  // end of the loop shows that a faulty line stops the run before any source is handled, and that
  // the directory named with -d is not made.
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
  // Writing to /dev/full fails with "no space left", so a version text that could not be delivered
  // ends in failure and not in silent success.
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
  // Neither the conversions nor their work files may leave anything in the working directory when
  // input and output are both streams.
  EXPECT_TRUE(DirectoryNames(dir.Path()).empty());
  const Outcome bad = Run({"-"}, kOneLinePage);
  EXPECT_TRUE(bad.err.starts_with("veskor-convert: standard input: warning: Unknown Filetype"))
      << bad.err;
}

TEST_F(ConvertCliTest, StandardInputToAFileAndAFileToStandardOutput) {
  ASSERT_EQ(Run({"--links", "-o", "from-stdin.txt", "-"}, kUnixPage).status, kExitConverted);
  EXPECT_EQ(ReadFileBytes(dir.File("from-stdin.txt")), ConvertedByEngine(kUnixPage, false, true));

  Write("page.htm", kDosPage);
  // "-" after -o means standard output. The listing that follows confirms that no file of that
  // name was made.
  const Outcome outcome = Run({"-o", "-", "page.htm"});
  EXPECT_EQ(outcome.status, kExitConverted);
  EXPECT_EQ(outcome.out, ConvertedByEngine(kDosPage, false, false));
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"from-stdin.txt", "page.htm"}));
}

// Bytes taken from a pipe cannot be read a second time, so finding the line-end kind and
// converting must share one reading. A second opening would find no writer, as the thread opens
// the pipe just once.
TEST_F(ConvertCliTest, PipeAsSourceIsReadOnce) {
  const std::string fifo = dir.File("pipe.htm");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a named pipe for writing waits until someone opens it for reading, so the writer needs
  // a thread of its own. It can be joined once Run has opened the pipe.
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
  // A missing file and a file used as a directory get different messages: plain exists but is no
  // directory, so plain/page.htm is a path that cannot be found.
  const Case cases[] = {
      {"missing.htm", "veskor-convert: missing.htm: File not found\n"},
      {"folder.htm", "veskor-convert: folder.htm: Is a directory\n"},
      {"plain/page.htm", "veskor-convert: plain/page.htm: Path not found\n"},
      // Devices give bytes without end.
      {"/dev/zero", "veskor-convert: /dev/zero: not a regular file\n"},
      {"/dev/urandom", "veskor-convert: /dev/urandom: not a regular file\n"},
  };
  for (const Case& c : cases) {
    const auto before = DirectoryNames(dir.Path());
    // The output is named so that it lies in the test directory for every row; a derived name for
    // /dev/zero would be a file in /dev.
    const Outcome outcome = Run({"-o", "z.TXT", c.source});
    EXPECT_EQ(outcome.status, kExitFailed);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(DirectoryNames(dir.Path()), before);
  }
}

TEST_F(ConvertCliTest, OneFailingSourceDoesNotStopTheOthers) {
  Write("a.htm", kDosPage);
  Write("c.htm", kUnixPage);
  // The missing source stands in the middle, so the third one shows that the run went on after the
  // failure. The exit status still reports failure although two outputs were written.
  const Outcome outcome = Run({"-j", "1", "a.htm", "b.htm", "c.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err,
            "veskor-convert: b.htm: File not found\nveskor-convert: 2 converted, 1 failed\n");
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
  // The -d option makes missing directories, so it fails only where a plain file stands in the
  // way. The -o option makes none, so a missing parent is an error there.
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
  // Both sources lead to out/PAGE.TXT. The one named first keeps the output whatever the order in
  // which jobs finish, and the pages differ so that the bytes tell which one was converted.
  const Outcome outcome = Run({"-d", "out", "a/page.htm", "b/page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err,
            "veskor-convert: b/page.htm: not converted: out/PAGE.TXT is already the output of "
            "a/page.htm\nveskor-convert: 1 converted, 1 failed\n");
  EXPECT_EQ(ReadFileBytes(dir.File("out/PAGE.TXT")), ConvertedByEngine(kDosPage, false, false));
}

// The refusals come in the order of the sources, each naming the first source of that output,
// whatever the order of the outputs' names.
TEST_F(ConvertCliTest, EverySourceSharingAnOutputNamesTheFirstOfThem) {
  Write("c/page.htm", kDosPage);
  Write("zz.htm", kDosPage);
  Write("a/page.htm", kUnixPage);
  Write("b/page.htm", kUnixPage);
  Write("a/zz.htm", kUnixPage);
  // Five sources share two outputs: c/page.htm and zz.htm come first and are converted, the other
  // three are refused. The first ones hold the DOS page and the later ones the Unix page, so the
  // contents show that no later source got through.
  const Outcome outcome =
      Run({"-d", "out", "c/page.htm", "zz.htm", "a/page.htm", "b/page.htm", "a/zz.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err,
            "veskor-convert: a/page.htm: not converted: out/PAGE.TXT is already the output of "
            "c/page.htm\n"
            "veskor-convert: b/page.htm: not converted: out/PAGE.TXT is already the output of "
            "c/page.htm\n"
            "veskor-convert: a/zz.htm: not converted: out/ZZ.TXT is already the output of "
            "zz.htm\n"
            "veskor-convert: 2 converted, 3 failed\n");
  EXPECT_EQ(ReadFileBytes(dir.File("out/PAGE.TXT")), ConvertedByEngine(kDosPage, false, false));
  EXPECT_EQ(ReadFileBytes(dir.File("out/ZZ.TXT")), ConvertedByEngine(kDosPage, false, false));
}

TEST_F(ConvertCliTest, DerivedNameTooLongForAPathIsRefused) {
  // A source without extension whose path is just short enough: ".TXT" would be cut off.
  std::string deep = dir.Path();
  // The length has to come from depth, as Linux file systems commonly allow 255 bytes for one
  // name. The loop leaves a path of at least 3800 bytes, and the file name fills up the rest.
  while (deep.size() < 3800) {
    deep += std::string(200, 'd') + "/";
  }
  fs::create_directories(deep);
  // Linux allows 4096 bytes for a path, its closing null included. The source with its null takes
  // 4094 and can be opened; with ".TXT" the name alone has 4097.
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
    // The comparison adds 0 or 1. The count is taken from the pages themselves because a third of
    // the seeds give no line break at all, and a page of some ten bytes may lack one by chance.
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
      // Each result is compared twice, with the sequential run and with the engine. Agreement of
      // the two runs alone would not notice a mistake that both share.
      const std::string bytes = ReadFileBytes(dir.File("par/" + name));
      EXPECT_EQ(bytes, ReadFileBytes(dir.File("seq/" + name))) << name;
      EXPECT_EQ(bytes, ConvertedByEngine(pages[i], oem, true)) << name;
    }
  }
}

// Work directories go under $TMPDIR; points it elsewhere for one test.
class ScopedRuntimeDir {
 public:
  explicit ScopedRuntimeDir(const std::string& dir) : tmp_("TMPDIR", dir.c_str()) {}

 private:
  test::ScopedEnv tmp_;
};

TEST_F(ConvertCliTest, EveryConversionRemovesItsWorkDirectory) {
  test::TempDir runtime;
  // The variable must be set before the first run, so that work directories are made in the place
  // that is inspected at the end.
  const ScopedRuntimeDir scoped(runtime.Path());
  for (int i = 0; i < 6; ++i) {
    Write("p" + std::to_string(i) + ".htm", i % 2 ? kUnixPage : kDosPage);
  }
  Write("gone.htm", kDosPage);
  fs::remove(dir.File("gone.htm"));
  // Six sources over three jobs and one that fails: work directories have to go on the error path
  // and with several conversions in progress, not only after a single success. The run from
  // standard input below takes the stream path as well.
  EXPECT_EQ(Run({"-j", "3", "--oem", "p0.htm", "p1.htm", "p2.htm", "p3.htm", "p4.htm", "p5.htm",
                 "gone.htm"})
                .status,
            kExitFailed);
  EXPECT_EQ(Run({"-"}, kUnixPage).status, kExitConverted);
  EXPECT_TRUE(DirectoryNames(runtime.Path()).empty());
}

TEST_F(ConvertCliTest, FullDiskKeepsTheOldOutputAndLeavesNoHalfFile) {
  // The disk holds 64 KiB. Being local to the test, it is destroyed before the fixture's directory
  // that contains its mount point. Where it cannot be mounted, the test is skipped.
  const SmallDisk disk(dir.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  Write("small/PAGE.TXT", "the earlier output");
  // Seed 1 gives LF line breaks (1 % 3 = 1), so no warning about an unknown kind mixes with the
  // exact message expected below. With 400000 bytes of source the result cannot fit on the disk.
  const std::string page = GeneratedPage(1, 400000);
  Write("page.htm", page);
  Outcome outcome = Run({"-f", "-d", "small", "page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: small/PAGE.TXT: Disk full\n");
  // The old text survives a failure in the middle of writing, which means that the earlier file
  // must not be truncated before the new contents are complete.
  EXPECT_EQ(ReadFileBytes(dir.File("small/PAGE.TXT")), "the earlier output");
  EXPECT_EQ(DirectoryNames(dir.File("small")), std::vector<std::string>{"PAGE.TXT"});

  // Here no earlier file exists, so the failed run must remove what it began and leave just the
  // file that was there before.
  outcome = Run({"-o", "small/new.txt", "page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: small/new.txt: Disk full\n");
  EXPECT_EQ(DirectoryNames(dir.File("small")), std::vector<std::string>{"PAGE.TXT"});
  EXPECT_EQ(ReadFileBytes(dir.File("page.htm")), page);
}

// Only a stream whose first line is longer than what is held in memory needs a work file.
TEST_F(ConvertCliTest, FullWorkDiskNamesTheSourceAndTheWorkFile) {
  const SmallDisk disk(dir.File("work"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const ScopedRuntimeDir scoped(dir.File("work"));
  const Outcome outcome = Run({"-o", "page.TXT", "-"}, std::string(1024 * 1024, 'x') + "\n");
  EXPECT_EQ(outcome.status, kExitFailed);
  // The start and the end of the message are checked apart because the work directory's own name,
  // which stands between them, is not known to the test.
  EXPECT_TRUE(
      outcome.err.starts_with("veskor-convert: standard input: Disk full (" + dir.File("work/")))
      << outcome.err;
  EXPECT_NE(outcome.err.find("/SOURCE1.@@@)\n"), std::string::npos) << outcome.err;
  EXPECT_EQ(Lines(outcome.err).size(), 1u);
  EXPECT_FALSE(FileExists(dir.File("page.TXT")));
  // The work directory must go even though the failure happened while it was being filled.
  EXPECT_TRUE(DirectoryNames(dir.File("work")).empty());
}

TEST_F(ConvertCliTest, ReadOnlyOutputDirectory) {
  SmallDisk disk(dir.File("ro"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  // The earlier output has to be put there before the disk turns read-only. A read-only mount
  // refuses writes even to root, whom permission bits would not stop.
  Write("ro/PAGE.TXT", "kept");
  ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
  Write("page.htm", kDosPage);
  const Outcome outcome = Run({"-f", "-d", "ro", "page.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err, "veskor-convert: ro/PAGE.TXT: File access denied\n");
  EXPECT_EQ(ReadFileBytes(dir.File("ro/PAGE.TXT")), "kept");
}

// The text starts after the source's name, so each test puts the program and the name, as shown in
// messages, in front of it.
constexpr const char* kUnknownWarning =
    "warning: Unknown Filetype, neither DOS nor Unix line breaks; converted like a DOS file, "
    "the result may not be correct\n";

// A pipe whose writer hands over bytes and then either ends the stream or, as a stream
// without end would, holds it open until the reader is done.
class Pipe {
 public:
  // The thread takes the bytes over by move and writes them piece by piece, since a pipe accepts
  // only as much as it has room for. With SIGPIPE ignored, a write after the reader has gone
  // returns an error and ends the loop. That setting stays for the rest of the process.
  Pipe(std::string bytes, bool ends) {
    // A reader that stops early must not end the test with the writer.
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read_ = fds[0];
    const int write = fds[1];
    writer_ = std::thread([this, write, ends, bytes = std::move(bytes)] {
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = ::write(write, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
          break;
        }
        done += static_cast<std::size_t>(n);
      }
      std::unique_lock lock(mutex_);
      // With ends set, the wait is over at once and closing the descriptor gives the reader its
      // end of stream. Otherwise the write end stays open until the destructor sets done_.
      readerDone_.wait(lock, [&] { return ends || done_; });
      ::close(write);
    });
  }
  ~Pipe() {
    {
      // The read end is closed before the join: a writer blocked on a full pipe then gets an error
      // and leaves its loop, where it would otherwise wait for ever. Setting done_ under the lock
      // keeps the wake-up from falling between the writer's test and its sleep.
      const std::lock_guard lock(mutex_);
      done_ = true;
      ::close(read_);
    }
    readerDone_.notify_all();
    writer_.join();
  }
  // The pipe keeps ownership of the descriptor and closes it in its destructor, so callers must
  // not close it.
  int ReadEnd() const { return read_; }

 private:
  int read_ = -1;
  std::mutex mutex_;
  std::condition_variable readerDone_;
  bool done_ = false;
  std::thread writer_;
};

// A stream that never ends is read only up to its first 0x1A: the run ends while the writer
// still holds the stream open.
TEST_F(ConvertCliTest, StandardInputEndsAtItsFirstCtrlZ) {
  // The literals are kept apart because a hex escape takes in every hex digit that follows, and
  // the "af" of "after" would become part of the byte.
  const std::string page = std::string(kUnixPage) + "\x1A" + "after the end\n";
  for (const bool toStdout : {true, false}) {
    // Less than a pipe holds, so that the writer is not left waiting for its reader.
    Pipe pipe(page + std::string(30000, 'x'), false);
    const std::vector<std::string> args =
        toStdout ? std::vector<std::string>{"-"} : std::vector<std::string>{"-o", "out.txt", "-"};
    const Outcome outcome = RunWithStdin(args, pipe.ReadEnd());
    EXPECT_EQ(outcome.status, kExitConverted) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::string result = toStdout ? outcome.out : ReadFileBytes(dir.File("out.txt"));
    // The expected result is that of the page alone, so neither the words after the 0x1A nor the
    // run of x may show up.
    EXPECT_EQ(result, ConvertedByEngine(kUnixPage, false, false));
  }
}

// Not so with --html5: in HTML a 0x1A ends nothing, and the text after it is read to the end.
TEST_F(ConvertCliTest, Html5StandardInputReadsPastCtrlZ) {
  const std::string page = "<p>Caf&eacute; K&ouml;ln</p>\r\n<li>a &mdash; b\r\n";
  // The stream has to end here, because a run that reads past the 0x1A would otherwise wait for
  // more until the pipe is destroyed.
  Pipe pipe(page + "\x1A" + std::string(30000, 'x'), true);
  const Outcome outcome = RunWithStdin({"--html5", "-"}, pipe.ReadEnd());
  EXPECT_EQ(outcome.status, kExitConverted) << outcome.err;
  // The result is UTF-8 with lone LFs: é is C3 A9 and the dash E2 80 94. The line break and the
  // 0x1A in front of the long run come out together as the single space after b.
  EXPECT_EQ(outcome.out,
            "Caf\xC3\xA9 K\xC3\xB6ln\n\n* a \xE2\x80\x94 b " + std::string(30000, 'x') + "\n");
}

// A stream flows through the passes in memory with --html5 as without it: a long run behind an
// early line break, its 0x1A far on, takes no room in a work directory that holds 64 KiB, and
// comes out as the same bytes read from a file. The default rules end the stream at the 0x1A,
// which is then held open; --html5 reads past it to the stream's end.
TEST_F(ConvertCliTest, LongStreamTakesNoRoomInTheWorkDirectory) {
  const SmallDisk disk(dir.File("work"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const ScopedRuntimeDir scoped(dir.File("work"));
  // The run of 16 MiB is 256 times what the work disk holds, so writing the stream out there could
  // not go unnoticed.
  const std::string page = "<p>K&ouml;ln</p>\r\n" + std::string(16 * 1024 * 1024, 'a');
  for (const bool html5 : {false, true}) {
    SCOPED_TRACE(html5 ? "--html5" : "default");
    // The file gets only what the stream is expected to be read as: the whole of it with --html5,
    // and the part before the 0x1A otherwise. Both runs should then give the same bytes.
    Write("page.htm", html5 ? page + "\x1A" + "after the end" : page);
    std::vector<std::string> args = {"-o", "file.txt", "page.htm"};
    if (html5) {
      args.insert(args.begin(), "--html5");
    }
    const Outcome fromFile = Run(args);
    ASSERT_EQ(fromFile.status, kExitConverted) << fromFile.err;
    Pipe pipe(page + "\x1A" + "after the end", html5);
    // This drops "-o", "file.txt" and "page.htm" from the end, leaving --html5 if it was given,
    // and the dash then makes standard input the source.
    args.resize(args.size() - 3);
    args.push_back("-");
    const Outcome outcome = RunWithStdin(args, pipe.ReadEnd());
    EXPECT_EQ(outcome.status, kExitConverted) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of 16 MiB.
    EXPECT_TRUE(outcome.out == ReadFileBytes(dir.File("file.txt")));
    EXPECT_TRUE(DirectoryNames(dir.File("work")).empty());
  }
}

TEST_F(ConvertCliTest, NamedPipeEndsAtItsFirstCtrlZ) {
  const std::string fifo = dir.File("pipe.htm");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> finished{false};
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Less than a pipe holds: the writer is never left waiting for a reader that has stopped.
    const std::string page = std::string(kDosPage) + "\x1A" + std::string(30000, 'y');
    EXPECT_EQ(::write(fd, page.data(), page.size()), static_cast<ssize_t>(page.size()));
    // Held open until the conversion is over, as a stream without end would be.
    while (!finished) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
  });
  const Outcome outcome = Run({"pipe.htm"});
  // This must come before the join, as the writer keeps the pipe open and loops until it sees the
  // flag. The flag is atomic because two threads use it.
  finished = true;
  writer.join();
  EXPECT_EQ(outcome.status, kExitConverted) << outcome.err;
  EXPECT_EQ(ReadFileBytes(dir.File("pipe.TXT")), ConvertedByEngine(kDosPage, false, false));
}

// A stream must not fill the disk before its first line break: past 64 MiB without one it is
// of neither kind. A named file keeps its kind however long its first line.
TEST_F(ConvertCliTest, StreamWithoutALineBreakInItsFirst64MiB) {
  // The long run of letters passes every pass unchanged: the engine's result for a short run,
  // with the run lengthened, is its result for the long one, at a fraction of the time.
  const auto page = [](std::size_t run) {
    return "<P>" + std::string(run, 'a') + "\n&ouml;<BR>b\n" + "<P>c&amp;d\n";
  };
  // The converted short page holds four letters of the run already, so inserting the limit less
  // four brings it to the full length. The search for "aaaa" finds the place and fails the test if
  // the run did not come through.
  const auto lengthened = [](std::string converted) {
    const std::size_t at = converted.find("aaaa");
    EXPECT_NE(at, std::string::npos);
    return converted.insert(at, kStreamLineEndLimit - 4, 'a');
  };
  // The kind has to be forced here: the short page has an LF early on and would be classified as
  // Unix, while the long stream is expected to be treated as unknown.
  const std::string asBad =
      lengthened(ConvertedByEngineAs(page(4), FileKind::Unknown, false, false));
  const std::string asUnix = lengthened(ConvertedByEngine(page(4), false, false));
  // If both treatments gave the same bytes, the comparisons below could not tell which one was
  // used.
  ASSERT_NE(asBad, asUnix);

  // With "<P>" in front, the first LF stands three bytes beyond the limit. The same bytes then
  // serve for the stream and for the named file, so only the way they arrive can make the
  // difference.
  const std::string big = page(kStreamLineEndLimit);
  const Pipe pipe(big, true);
  const Outcome outcome = RunWithStdin({"-o", "stream.txt", "-"}, pipe.ReadEnd());
  EXPECT_EQ(outcome.status, kExitConverted);
  EXPECT_EQ(outcome.err, std::string("veskor-convert: standard input: ") + kUnknownWarning);
  EXPECT_TRUE(ReadFileBytes(dir.File("stream.txt")) == asBad);

  Write("long.htm", big);
  const Outcome named = Run({"long.htm"});
  EXPECT_EQ(named.status, kExitConverted);
  EXPECT_EQ(named.err, "");
  EXPECT_TRUE(ReadFileBytes(dir.File("long.TXT")) == asUnix);
}

TEST_F(ConvertCliTest, StreamsHeldPastMemoryGiveTheBytesOfTheEngine) {
  // First lines shorter and longer than the part held in memory, of each kind.
  const std::string lengths[] = {std::string(kStreamHeadInMemory - 10, 'p'),
                                 std::string(kStreamHeadInMemory + 70000, 'q')};
  for (const std::string& first : lengths) {
    for (const char* rest : {"\n<P>K&ouml;ln\n", "\r\n<P>K&ouml;ln\r\n", "\r<P>x"}) {
      // Seed 9 makes a page with CR LF (9 % 3 = 0), so in the rows that start with a lone LF or CR
      // the later breaks differ from the first one.
      const std::string page = "<B>" + first + rest + GeneratedPage(9, 30000);
      const Pipe pipe(page, true);
      const Outcome outcome = RunWithStdin({"--oem", "--links", "-"}, pipe.ReadEnd());
      EXPECT_EQ(outcome.status, kExitConverted);
      EXPECT_TRUE(outcome.out == ConvertedByEngine(page, true, true)) << first.size() << rest;
    }
  }
}

TEST_F(ConvertCliTest, StandardInputThatIsTheOutputIsRefused) {
  Write("s.htm", kDosPage);
  fs::create_hard_link(dir.File("s.htm"), dir.File("other.htm"));
  for (const char* output : {"s.htm", "other.htm", "./S.htm"}) {
    SCOPED_TRACE(output);
    // The test opens the file itself, so the program gets no source name and has to recognise its
    // output by the open file behind standard input.
    const int fd = ::open(dir.File("s.htm").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Outcome outcome = RunWithStdin({"-o", output, "-"}, fd);
    ::close(fd);
    // For a named source a difference in case alone would be refused. Standard input has no name
    // to compare, so only being the same file counts.
    if (std::string(output) == "./S.htm") {
      // Another file: case matters on this file system.
      EXPECT_EQ(outcome.status, kExitConverted);
      fs::remove(dir.File("S.htm"));
      continue;
    }
    EXPECT_EQ(outcome.status, kExitFailed);
    EXPECT_EQ(outcome.err,
              "veskor-convert: standard input: Can't convert to file with same name!\n");
    EXPECT_EQ(ReadFileBytes(dir.File("s.htm")), kDosPage);
  }
}

// Two names of one directory give one output: the second source is refused, not written over
// the first one's result (with -f) or reported as an existing file (without).
TEST_F(ConvertCliTest, OutputsThroughALinkedDirectoryAreOneFile) {
  Write("d1/page.htm", kDosPage);
  Write("d1/page.html", kUnixPage);
  fs::create_directory_symlink("d1", dir.File("L1"));
  for (const bool force : {true, false}) {
    // The result of the first pass would make the second one, without -f, fail for another reason.
    // On the first pass there is nothing to remove, which is no error.
    fs::remove(dir.File("d1/page.TXT"));
    // The derived names d1/page.TXT and L1/page.TXT differ as text, so comparing names alone would
    // miss the clash, and two jobs could then write one file at the same time.
    std::vector<std::string> args = {"-j", "2", "d1/page.htm", "L1/page.html"};
    if (force) {
      args.insert(args.begin(), "-f");
    }
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, kExitFailed);
    EXPECT_EQ(outcome.err,
              "veskor-convert: L1/page.html: not converted: L1/page.TXT is already the output "
              "of d1/page.htm\nveskor-convert: 1 converted, 1 failed\n");
    EXPECT_EQ(ReadFileBytes(dir.File("d1/page.TXT")), ConvertedByEngine(kDosPage, false, false));
  }
}

TEST_F(ConvertCliTest, NamesWithControlBytesAreQuotedInMessages) {
  struct Case {
    std::string source;
    std::string shown;
  };
  // A newline could make one message look like two, and an escape byte could steer the terminal,
  // so both are shown in the $'...' form that bash reads back as the same name. Letters beyond
  // ASCII in UTF-8 are left as they are.
  const Case cases[] = {
      {"a\nb.htm", "'a'$'\\n''b.htm'"},
      {"\x1b[2Jx.htm", "$'\\E''[2Jx.htm'"},
      {"K\xC3\xB6ln.htm", "K\xC3\xB6ln.htm"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run({c.source});
    EXPECT_EQ(outcome.status, kExitFailed);
    EXPECT_EQ(outcome.err, "veskor-convert: " + c.shown + ": File not found\n");
  }
  Write("new\nline.htm", kOneLinePage);
  const Outcome warned = Run({"new\nline.htm"});
  EXPECT_EQ(warned.status, kExitConverted);
  EXPECT_EQ(warned.err, std::string("veskor-convert: 'new'$'\\n''line.htm': ") + kUnknownWarning);
}

TEST_F(ConvertCliTest, QuietDropsWarningsButNotErrors) {
  Write("bad.htm", kOneLinePage);
  for (const char* quiet : {"-q", "--quiet"}) {
    // Both spellings write bad.TXT, so the second round needs -f.
    const Outcome outcome = Run({quiet, "-f", "bad.htm"});
    EXPECT_EQ(outcome.status, kExitConverted);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadFileBytes(dir.File("bad.TXT")), ConvertedByEngine(kOneLinePage, false, false));
  }
  // The warning about a UTF-8 page that the default rules leave as invalid UTF-8, too.
  Write("utf8.htm", "<meta charset=\"utf-8\">K\xC3\xB6ln &ouml;\r\n");
  // The run without -q comes first to show that there is a warning to drop; without it the quiet
  // run's empty output would prove nothing.
  EXPECT_NE(Run({"-f", "utf8.htm"}).err.find("warning: a UTF-8 page"), std::string::npos);
  const Outcome quietUtf8 = Run({"-q", "-f", "utf8.htm"});
  EXPECT_EQ(quietUtf8.status, kExitConverted);
  EXPECT_EQ(quietUtf8.err, "");
  const Outcome failed = Run({"-q", "missing.htm"});
  EXPECT_EQ(failed.status, kExitFailed);
  EXPECT_EQ(failed.err, "veskor-convert: missing.htm: File not found\n");
}

TEST_F(ConvertCliTest, FilesFromAList) {
  Write("a.htm", kDosPage);
  Write("with space.htm", kUnixPage);
  Write("new\nline.htm", kDosPage);
  struct Case {
    std::vector<std::string> args;
    std::string list;       // written to list.txt
    std::string stdinList;  // given on standard input
    std::vector<std::string> converted;
  };
  // Lists with null bytes need their length spelled out, since a plain literal would end at the
  // first null: 12 bytes of name, a null, 5 bytes and a null make 19. Blank lines in a list are
  // skipped, and the last row shows that a list may be joined by names on the command line.
  const Case cases[] = {
      {{"--files-from", "list.txt"}, "a.htm\nwith space.htm\n", "", {"a.TXT", "with space.TXT"}},
      {{"--files-from=list.txt"}, "\na.htm\n\n", "", {"a.TXT"}},
      {{"-0", "--files-from", "list.txt"},
       std::string("new\nline.htm\0a.htm\0", 19),
       "",
       {"a.TXT", "new\nline.TXT"}},
      {{"--null", "--files-from", "-"},
       "",
       std::string("with space.htm\0", 15),
       {"with space.TXT"}},
      {{"--files-from", "-", "a.htm"}, "", "with space.htm\n", {"a.TXT", "with space.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    io.Write("list.txt", c.list);
    // The list lives outside the working directory, which must hold only what is converted.
    std::vector<std::string> args = {"-j", "2"};
    for (std::string a : c.args) {
      // The name may be a word of its own or follow "--files-from=", so it is searched for within
      // the argument; 8 is the length of "list.txt".
      if (const std::size_t at = a.find("list.txt"); at != std::string::npos) {
        a.replace(at, 8, io.File("list.txt"));
      }
      args.push_back(a);
    }
    const Outcome outcome = Run(args, c.stdinList);
    EXPECT_EQ(outcome.status, kExitConverted) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    for (const std::string& name : c.converted) {
      EXPECT_TRUE(FileExists(dir.File(name))) << name;
      // Several rows convert a.htm without -f, so an output left behind would make the next row
      // fail.
      fs::remove(dir.File(name));
    }
  }
  // A list that cannot be opened is a failure of the run, whereas -0 without a list is a mistake
  // in the command line and gets the other exit status and the hint about --help.
  const Outcome missing = Run({"--files-from", "no-list.txt"});
  EXPECT_EQ(missing.status, kExitFailed);
  EXPECT_EQ(missing.err, "veskor-convert: no-list.txt: File not found\n");
  const Outcome usage = Run({"-0", "a.htm"});
  EXPECT_EQ(usage.status, kExitUsage);
  EXPECT_EQ(usage.err, "veskor-convert: -0 needs --files-from (try --help)\n");
}

TEST_F(ConvertCliTest, BatchWithFailuresEndsWithASummary) {
  Write("a.htm", kDosPage);
  Write("b.htm", kUnixPage);
  fs::create_directory(dir.File("c.htm"));
  // A directory and a missing file fail in different ways but both count in the one summary line,
  // which follows the messages for the sources.
  const Outcome outcome = Run({"-j", "1", "a.htm", "b.htm", "c.htm", "d.htm"});
  EXPECT_EQ(outcome.status, kExitFailed);
  EXPECT_EQ(outcome.err,
            "veskor-convert: c.htm: Is a directory\nveskor-convert: d.htm: File not found\n"
            "veskor-convert: 2 converted, 2 failed\n");
  // No summary when all went well, nor for a single file.
  EXPECT_EQ(Run({"-f", "a.htm", "b.htm"}).err, "");
  EXPECT_EQ(Run({"d.htm"}).err, "veskor-convert: d.htm: File not found\n");
}

TEST_F(ConvertCliTest, HelpNamesTheBatchOptions) {
  const Outcome outcome = Run({"--help"});
  for (const char* option : {"-q, --quiet", "--files-from FILE", "-0, --null", "  --  "}) {
    EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
  }
  // A file whose name starts with a dash can be given only after "--" in this form; the output
  // name keeps the dash.
  Write("-dash.htm", kDosPage);
  const Outcome dashed = Run({"--", "-dash.htm"});
  EXPECT_EQ(dashed.status, kExitConverted);
  EXPECT_TRUE(FileExists(dir.File("-dash.TXT")));
}

// Work directories go under $TMPDIR, else /tmp; never under $XDG_RUNTIME_DIR, which may name
// another user's directory after su. A base that cannot be used is named, and the next tried.
TEST_F(ConvertCliTest, WorkFilesGoUnderTmpdirOrElseTmp) {
  test::TempDir tmp;
  // Twice the part held in memory comes before the first line break, which forces the program to
  // make a work file and so to choose a place for it.
  const std::string longFirstLine = std::string(kStreamHeadInMemory * 2, 'z') + "\n<P>ok\n";
  const std::string expected = ConvertedByEngine(longFirstLine, false, false);
  // The directory named here does not exist, so trying it would bring a warning. The empty error
  // output below shows that it is not considered.
  const test::ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent-runtime");
  {
    const test::ScopedEnv tmpdir("TMPDIR", tmp.Path().c_str());
    const Outcome outcome = Run({"-"}, longFirstLine);
    EXPECT_EQ(outcome.status, kExitConverted);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out == expected);
    EXPECT_TRUE(DirectoryNames(tmp.Path()).empty());
  }
  // The first choice is now missing. The run must say so, go on to the next place and still give
  // the same bytes with a successful status; with -q the warning is dropped as well.
  const test::ScopedEnv tmpdir("TMPDIR", dir.File("missing").c_str());
  const Outcome outcome = Run({"-"}, longFirstLine);
  EXPECT_EQ(outcome.status, kExitConverted);
  EXPECT_EQ(outcome.err, "veskor-convert: " + dir.File("missing") +
                             ": warning: cannot hold work files (File not found), trying the "
                             "next\n");
  EXPECT_TRUE(outcome.out == expected);
  const Outcome quiet = Run({"-q", "-"}, longFirstLine);
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace veskor::cli
