/*
 * Runs the conversion engine directly on bytes from memory, so that tests have an expected result
 * to hold a program's output against, and adds page generation, small text helpers and a
 * fork-and-exec runner. ConvertedByEngineAs does the engine work in a temporary directory of its
 * own and reads the output back before that directory object is destroyed. RunProgramFrom keeps
 * captured streams in the caller's directory under fixed names, so a second run with the same
 * directory overwrites the first one's.
 */
#include "tests/cli/cli_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "tests/support/tempdir.h"

namespace veskor::test {

std::string ConvertedByEngine(std::string_view source, bool oem, bool showHref) {
  return ConvertedByEngineAs(source, FileKind::None, oem, showHref);
}

std::string ConvertedByEngineAs(std::string_view source, FileKind kind, bool oem, bool showHref) {
  TempDir dir;
  ConversionFiles files;
  files.SetWorkFiles(dir.Path());
  files.InputFile = dir.Write("source.htm", source);
  files.OutputFile = dir.File("output");
  // Any kind but None is taken as given, even Unknown, so a test can force a treatment that the
  // bytes themselves would not lead to.
  files.FileKind = kind == FileKind::None ? ClassifyLineEnds(files.InputFile) : kind;
  if (files.FileKind == FileKind::Unix) {
    ConvertUnixToDos(files.InputFile, files.TempFile1);
  }
  RunConversion(files, oem, showHref);
  return ReadFileBytes(files.OutputFile);
}

std::string GeneratedPage(std::uint32_t seed, std::size_t size) {
  static const char* const kPieces[] = {"<P>",
                                        "<BR>",
                                        "<LI>",
                                        "<HR>",
                                        "<a href=\"page.htm\">",
                                        "</a>",
                                        "<b>",
                                        "</b>",
                                        "&amp;",
                                        "&ouml;",
                                        "&#65;",
                                        "&nbsp;",
                                        "&bogus;",
                                        "<TITLE>t</TITLE>",
                                        "K\xF6ln ",
                                        "\x93q\x94",
                                        "plain text ",
                                        "more words ",
                                        "<a href='#top'>",
                                        "\xE9t\xE9 "};
  static const char* const kBreaks[] = {"\r\n", "\n", " "};
  std::mt19937 random(seed);
  // The seed alone settles the break: 3 % 3 = 0 gives CR LF, 4 a lone LF, and 5 a space, which
  // makes a page without any line break, since no piece holds one.
  const char* const lineBreak = kBreaks[seed % 3];
  std::string page;
  // The size is tested before a piece is added, so a page may overshoot by one piece and one
  // break; size 0 gives an empty page.
  while (page.size() < size) {
    page += kPieces[random() % std::size(kPieces)];
    if (random() % 6 == 0) {
      page += lineBreak;
    }
  }
  return page;
}

unsigned FileMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return 0;
  }
  return st.st_mode & 07777;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // Without a further '\n', find gives npos and min turns it into the text's end: "a\nb" gives
    // two lines, "a\n" one, "" none.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

ProgramRun RunProgramFrom(const std::string& program, const TempDir& io,
                          const std::vector<std::string>& args, const std::string& stdinPath,
                          std::string stdoutPath, const std::function<bool()>& inChild) {
  const bool captureOut = stdoutPath.empty();
  if (captureOut) {
    stdoutPath = io.File("stdout");
  }
  const std::string errPath = io.File("stderr");
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  // These pointers lead into argv's strings, so argv must stay unchanged until execv. Building
  // them before the fork leaves the child little more than system calls.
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
    ::execv(program.c_str(), argp.data());
    ::_exit(127);
  }
  ProgramRun run;
  int wstatus = 0;
  if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid) {
    ADD_FAILURE() << "could not run " << program;
    return run;
  }
  // A program ended by a signal has no exit status and is reported as -1.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (captureOut) {
    run.out = ReadFileBytes(stdoutPath);
  }
  run.err = ReadFileBytes(errPath);
  return run;
}

}  // namespace veskor::test
