#include "cli/convertcli.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/cliargs.h"
#include "cli/convertfile.h"
#include "cli/reporter.h"
#include "engine/bytestream.h"
#include "engine/fileerror.h"
#include "engine/html5_encoding.h"
#include "engine/paths.h"
#include "engine/version.h"

namespace veskor::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHelp =
    "Usage: veskor-convert [options] FILE...\n"
    "   or: veskor-convert [options] -\n"
    "Converts HTML files to plain text with CR LF line breaks. Each FILE gives FILE with the\n"
    "extension .TXT (.ASC with --oem); - converts standard input to standard output.\n"
    "\n"
    "  -o FILE      output file (one input only); an existing one is replaced;\n"
    "               - is standard output\n"
    "  -d DIR       output directory, made with its parents if missing; the output is\n"
    "               DIR/NAME.TXT with the file name upper-cased\n"
    "  --oem        OEM output (code page 850), extension .ASC\n"
    "  --links      write link tags as lines of their own\n"
    "  --html5      for today's pages: UTF-8 or Windows-1252 in, the same out; every HTML5\n"
    "               reference decoded, script, style and comments left out, tags known\n"
    "               whatever their attributes\n"
    "  --encoding NAME  with --html5, read the source as utf-8, windows-1252 or iso-8859-1\n"
    "               instead of its byte order mark, <meta> charset or UTF-8 test\n"
    "  -f, --force  replace an existing output file whose name was derived, not given\n"
    "  -j N         convert N files at once (default: the number of processors)\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "\n"
    "Without --html5 the rules of the desktop program's Convert command hold byte for byte:\n"
    "they were made for Windows-1252 pages of the 1990s. Use --html5 for a page written in\n"
    "UTF-8, with references such as &mdash; or &#8212;, or with scripts and style sheets.\n"
    "\n"
    "An output that would be the source itself is refused. Exit status: 0 when every file\n"
    "converted, 1 when any failed, 2 for a usage error.\n";

int WriteStdout(std::string_view text, int stdoutFd, Reporter& reporter) {
  try {
    DescriptorSink(stdoutFd, "standard output")
        .Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  } catch (const FileError& e) {
    reporter.FileMessage(e.FileName(), e.ErrorText());
    return kExitFailed;
  }
  return kExitConverted;
}

// Makes the output directory with its missing parents, as Convert does after its question.
bool MakeOutputDirectory(const std::string& dir, Reporter& reporter) {
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (fs::exists(status) && !fs::is_directory(status)) {
    reporter.FileMessage(dir, "not a directory");
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec) {
    reporter.FileMessage(dir, FileErrorText(ec.value()));
    return false;
  }
  return true;
}

ConvertJob PlanJob(const CliOptions& options, const std::string& input) {
  ConvertJob job{input, {}, options.force};
  if (options.outputFile) {
    job.destination = *options.outputFile;
    job.replaceExisting = true;
  } else if (input == kStdStream) {
    job.destination = input;
  } else {
    job.destination = options.outputDir ? BuildOutputName(*options.outputDir, input)
                                        : ReplaceExtension(input, ".TXT");
    if (options.oem) {
      job.destination = ReplaceExtension(job.destination, ".ASC");
    }
  }
  return job;
}

// Two sources with one output name would overwrite each other's result: only the first of
// them is converted. Marks the others as failed.
void RefuseSharedOutputs(const std::vector<ConvertJob>& jobs, std::vector<char>& failed,
                         Reporter& reporter) {
  std::map<fs::path, std::size_t> firstByOutput;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::error_code ec;
    const fs::path key = fs::absolute(jobs[i].destination, ec).lexically_normal();
    const auto [it, inserted] = firstByOutput.emplace(key, i);
    if (!inserted) {
      reporter.FileMessage(jobs[i].source, "not converted: " + jobs[i].destination +
                                               " is already the output of " +
                                               jobs[it->second].source);
      failed[i] = 1;
    }
  }
}

unsigned WorkerCount(unsigned requested, std::size_t jobCount) {
  const unsigned wanted =
      requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(wanted, jobCount));
}

// Runs the jobs not yet failed on up to workers threads, the calling one included.
void RunJobs(const std::vector<ConvertJob>& jobs, unsigned workers, const ConvertSettings& settings,
             std::vector<char>& failed, Reporter& reporter) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      if (!failed[i] && !ConvertFile(jobs[i], settings, reporter)) {
        failed[i] = 1;
      }
    }
  };
  std::vector<std::jthread> threads;
  for (unsigned n = 1; n < workers; ++n) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running share the rest.
      break;
    }
  }
  work();
}

}  // namespace

int RunConvertCli(const std::vector<std::string>& args, int stdinFd, int stdoutFd,
                  std::ostream& err) {
  Reporter reporter(err);
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    reporter.Message(parsed.error + " (try --help)");
    return kExitUsage;
  }
  const CliOptions& options = parsed.options;
  if (options.help) {
    return WriteStdout(kHelp, stdoutFd, reporter);
  }
  if (options.version) {
    return WriteStdout(std::string("veskor-convert ") + kVersion + "\n", stdoutFd, reporter);
  }
  if (options.outputDir && !MakeOutputDirectory(*options.outputDir, reporter)) {
    return kExitFailed;
  }

  std::vector<ConvertJob> jobs;
  for (const std::string& input : options.inputs) {
    jobs.push_back(PlanJob(options, input));
  }
  std::vector<char> failed(jobs.size(), 0);
  RefuseSharedOutputs(jobs, failed, reporter);
  const ConvertSettings settings{
      .oem = options.oem,
      .showHref = options.links,
      .stdinFd = stdinFd,
      .stdoutFd = stdoutFd,
      .html5 = options.html5,
      .encoding = options.encoding ? EncodingFromLabel(*options.encoding) : std::nullopt};
  RunJobs(jobs, WorkerCount(options.jobs, jobs.size()), settings, failed, reporter);
  const bool anyFailed = std::find(failed.begin(), failed.end(), 1) != failed.end();
  return anyFailed ? kExitFailed : kExitConverted;
}

}  // namespace veskor::cli
