/*
 * Plans a whole conversion run, carries it out and turns its result into an exit status.
 * RunConvertCli deals with usage errors, help and version first, then makes the output directory,
 * reads the name list, plans one job per input, marks jobs whose outputs clash and hands the rest
 * of the work to RunJobs. The arrays jobs and failed run in parallel by index, and the final
 * status comes from the marks in failed. While jobs run, a ProgressLine thread reads two atomic
 * counters. The output directory must exist before outputs are compared, because a new file is
 * identified by its directory's inode.
 */
#include "cli/convertcli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "cli/batch.h"
#include "cli/cliargs.h"
#include "cli/convertfile.h"
#include "cli/quoting.h"
#include "cli/reporter.h"
#include "engine/html5/encoding.h"
#include "engine/io/bytestream.h"
#include "engine/io/fileerror.h"
#include "engine/io/paths.h"
#include "engine/version.h"

namespace veskor::cli {
namespace {

namespace fs = std::filesystem;

// The limits, extensions and exit codes in this text are typed out, not taken from constants, so a
// change to PlanJob's extensions or to a kExit value has to be repeated here.
constexpr std::string_view kHelp =
    "Usage: veskor-convert [options] FILE...\n"
    "   or: veskor-convert [options] -\n"
    "Converts HTML files to plain text with CR LF line breaks (LF with --html5). Each FILE\n"
    "gives FILE with the extension .TXT (.ASC with --oem); - converts standard input to\n"
    "standard output.\n"
    "\n"
    "  -o FILE      output file (one input only); an existing one is replaced;\n"
    "               - is standard output\n"
    "  -d DIR       output directory, made with its parents if missing; the output is\n"
    "               DIR/NAME.TXT with the file name upper-cased\n"
    "  --oem        OEM output (code page 850), extension .ASC\n"
    "  --links      write link tags as lines of their own\n"
    "  --html5      for today's pages: UTF-8 or Windows-1252 in, UTF-8 text out with LF\n"
    "               line breaks, laid out to read: paragraphs on lines of their own,\n"
    "               preformatted text kept, list items with their markers, headings\n"
    "               underlined, a table row a line with its cells apart by tabs; every\n"
    "               HTML5 reference decoded, script, style and comments left out. With\n"
    "               --links each link's number after its text and a References list of\n"
    "               the targets at the end (up to 4 MiB of targets; links past that keep\n"
    "               their text, and the list says how many it left out)\n"
    "  --encoding NAME  with --html5, read the source as utf-8, windows-1252 or iso-8859-1\n"
    "               instead of its byte order mark, <meta> charset or UTF-8 test\n"
    "  --width N    with --html5, wrap the text at N display columns (1 to 10000) and lay\n"
    "               tables out in columns that fit, or each row's cells one under the other\n"
    "               where the columns cannot fit; a table of more than 65536 cells or\n"
    "               1048576 bytes of text is written as tab-separated rows\n"
    "  --to NAME    with --html5, write utf-8 (the default) or windows-1252, the single\n"
    "               bytes of old, a character it lacks as its &#N; reference\n"
    "  -f, --force  replace an existing output file whose name was derived, not given\n"
    "  -j N         convert N files at once (default: the number of processors)\n"
    "  -q, --quiet  no warnings and no progress line; errors are always shown\n"
    "  --files-from FILE\n"
    "               also convert the files named in FILE, one per line (- reads the\n"
    "               names from standard input)\n"
    "  -0, --null   the names in the --files-from list end with a NUL byte, as\n"
    "               find -print0 writes them\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "  --           every argument after it is a FILE, even one that starts with -\n"
    "\n"
    "Without --html5 the rules of the desktop program's Convert command hold byte for byte:\n"
    "they were made for Windows-1252 pages of the 1990s. Use --html5 for a page written in\n"
    "UTF-8, with references such as &mdash; or &#8212;, or with scripts and style sheets.\n"
    "\n"
    "An output that would be the source itself is refused. On a terminal a long run shows\n"
    "its progress on one line; a batch with failures ends with a line that counts them.\n"
    "Exit status: 0 when every file converted, 1 when any failed, 2 for a usage error.\n";

// The sink reports a failed write by throwing, which is turned here into a message and
// kExitFailed, so that --help into a full disk does not end with status 0.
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
  // An error in this look is not reported here: a status that could not be read counts as not
  // existing, and create_directories below then meets the same obstacle and gives the reason.
  const fs::file_status status = fs::status(dir, ec);
  if (fs::exists(status) && !fs::is_directory(status)) {
    reporter.FileMessage(dir, "not a directory");
    return false;
  }
  // A directory that is there already is no error for this call, so a second run into the same
  // place passes.
  fs::create_directories(dir, ec);
  if (ec) {
    reporter.FileMessage(dir, FileErrorText(ec.value()));
    return false;
  }
  return true;
}

// An explicit -o name is used as given, even with --oem, and may replace a file without --force. A
// derived name may replace one only with --force. For example page.html gives page.TXT, and with
// --oem that name is changed once more to page.ASC.
ConvertJob PlanJob(const CliOptions& options, std::string input) {
  ConvertJob job{{}, {}, options.force};
  if (options.outputFile) {
    job.destination = *options.outputFile;
    job.replaceExisting = true;
  } else if (input == kStdStream) {
    // Standard input has no name to derive an output from, so its text goes to standard output
    // even when -d is given.
    job.destination = input;
  } else {
    job.destination = options.outputDir ? BuildOutputName(*options.outputDir, input)
                                        : ReplaceExtension(input, ".TXT");
    if (options.oem) {
      job.destination = ReplaceExtension(job.destination, ".ASC");
    }
  }
  // Moved last, since the destination above is still derived from input.
  job.source = std::move(input);
  return job;
}

// Which file an output name means: an existing file by its device and inode, so that links
// of every kind give one key; a new one by its directory, by device and inode, and the name in
// it, so that two spellings of one directory (a link, "a/../b") give one key.
using OutputKey = std::tuple<dev_t, ino_t, std::string>;
// The name part of an existing file's key: no file name is "/".
constexpr const char* kExistingFile = "/";

// The directory looked at last: the outputs of a batch are in few directories, mostly one.
struct LastDirectory {
  // Needed apart from path: a first output without a directory part has the empty path, which
  // would match the initial path although nothing was looked at yet.
  bool looked = false;
  std::string path;
  // A failed look is remembered too, so a batch into a missing directory costs one stat call as
  // long as the directory stays the same.
  bool found = false;
  struct stat st {};
};

// Gives nothing only when the output's directory cannot be looked at. The caller keeps one
// LastDirectory across its calls, and each change of directory replaces what it holds.
std::optional<OutputKey> KeyOf(const std::string& destination, LastDirectory& last) {
  struct stat existing {};
  // stat follows links, so a regular file reached through a link of any kind is settled here. What
  // goes on from here is a missing file or something that is no regular file, such as a device.
  if (::stat(destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return OutputKey{existing.st_dev, existing.st_ino, kExistingFile};
  }
  std::error_code ec;
  fs::path path = destination;
  // An output that is a symbolic link stands for the file it points to.
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    const fs::path target = fs::canonical(path, ec);
    if (!ec) {
      path = target;
    }
  }
  std::string dir = DirectoryPart(path.string());
  if (!last.looked || last.path != dir) {
    // A name without a directory part lies in the current directory, and stat would fail on an
    // empty path.
    last.found = ::stat(dir.empty() ? "." : dir.c_str(), &last.st) == 0;
    last.path = std::move(dir);
    last.looked = true;
  }
  if (!last.found) {
    return std::nullopt;
  }
  return OutputKey{last.st.st_dev, last.st.st_ino, FileNamePart(path.string())};
}

// Two sources with one output would overwrite each other's result: only the first of them is
// converted. Marks the others as failed.
void RefuseSharedOutputs(const std::vector<ConvertJob>& jobs, std::vector<char>& failed,
                         Reporter& reporter) {
  // The keys sorted with their job's place: a batch of many files needs one small entry each.
  std::vector<std::pair<OutputKey, std::size_t>> byKey;
  byKey.reserve(jobs.size());
  std::map<fs::path, std::size_t> firstByPath;
  // For each job the index of the earliest job with the same output; SIZE_MAX means that there is
  // none and the job may run.
  std::vector<std::size_t> first(jobs.size(), SIZE_MAX);
  LastDirectory last;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // Any number of jobs may write to standard output, as they do not replace each other's text.
    if (jobs[i].destination == kStdStream) {
      continue;
    }
    if (std::optional<OutputKey> key = KeyOf(jobs[i].destination, last)) {
      byKey.emplace_back(std::move(*key), i);
    } else {
      // No directory to look at: that output fails by itself; its text still counts.
      std::error_code ec;
      // The path is compared as text here, so "a/../b/x" and "b/x" count as one although no
      // directory was found. emplace keeps the entry already there, which is the earliest job's.
      const fs::path path = fs::absolute(jobs[i].destination, ec).lexically_normal();
      const auto [it, inserted] = firstByPath.emplace(path, i);
      if (!inserted) {
        first[i] = it->second;
      }
    }
  }
  // Pairs with equal keys are ordered by their job index, so the first of each run of equal keys
  // is the job that came first in the batch. The loop below relies on this.
  std::sort(byKey.begin(), byKey.end());
  for (std::size_t k = 1; k < byKey.size(); ++k) {
    const std::size_t g = k - 1;
    if (byKey[k].first == byKey[g].first) {
      // Passes the run's first job along from neighbour to neighbour. With jobs 2, 5 and 9 on one
      // output, job 5 gets 2 from its neighbour's index, and job 9 gets 2 from first[5], so both
      // messages name job 2.
      first[byKey[k].second] =
          first[byKey[g].second] != SIZE_MAX ? first[byKey[g].second] : byKey[g].second;
    }
  }
  // Reported in a pass of its own in job order, because the sorted keys would give the messages in
  // the order of inodes.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (first[i] != SIZE_MAX) {
      reporter.FileMessage(jobs[i].source, "not converted: " + QuotedName(jobs[i].destination) +
                                               " is already the output of " +
                                               QuotedName(jobs[first[i]].source));
      failed[i] = 1;
    }
  }
}

// The names in a --files-from list: one per line, or NUL-separated; empty ones skipped.
bool ReadFileList(const CliOptions& options, int stdinFd, std::vector<std::string>& names,
                  Reporter& reporter) {
  // Names are appended after those already in names, and the caller tells the two groups apart by
  // position. After a failed read the names found so far stay in there, so the caller must not go
  // on with them.
  const std::string& list = *options.filesFrom;
  const bool fromStdin = list == kStdStream;
  const std::string name = fromStdin ? "standard input" : list;
  int fd = stdinFd;
  if (!fromStdin) {
    fd = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      reporter.FileMessage(list, FileErrorText(errno));
      return false;
    }
  }
  const char separator = options.nulSeparated ? '\0' : '\n';
  bool ok = true;
  try {
    DescriptorSource in(fd, name);
    std::vector<std::uint8_t> buffer(64 * 1024);
    // Kept outside the read loop, since a name may begin in one buffer and end in the next.
    std::string current;
    while (const std::size_t n = in.Read(buffer.data(), buffer.size())) {
      for (std::size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(buffer[i]);
        if (c != separator) {
          current += c;
        } else if (!current.empty()) {
          names.push_back(std::move(current));
          // A moved-from string has no promised content, so it is emptied before the next name.
          current.clear();
        }
      }
    }
    // The last name counts even without a separator after it.
    if (!current.empty()) {
      names.push_back(std::move(current));
    }
  } catch (const FileError& e) {
    reporter.FileMessage(e.FileName(), e.ErrorText());
    ok = false;
  }
  // Only the descriptor opened here is closed; stdinFd belongs to the caller.
  if (!fromStdin) {
    ::close(fd);
  }
  return ok;
}

// Shows files done of all, bytes read, their rate and the time taken on one line of the
// terminal, from the first second on; clears it when the run ends.
class ProgressLine {
 public:
  ProgressLine(Reporter& reporter, const RunContext& run, const std::atomic<std::size_t>& done,
               std::size_t total)
      : reporter_(reporter), run_(run), done_(done), total_(total) {
    // Started in the body, when every member is initialised, because Show uses them at once from
    // the other thread.
    thread_ = std::thread([this] { Show(); });
  }
  ~ProgressLine() {
    {
      // Set under the mutex so that the change cannot fall between Show's test of finished_ and
      // its wait, where the wake-up would be lost and the join would last until the next deadline.
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    wake_.notify_all();
    // Joined before the line is cleared; otherwise a last ShowProgress could draw it again.
    thread_.join();
    reporter_.ClearProgress();
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void Show() {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    std::unique_lock lock(mutex_);
    auto next = start + seconds(1);
    // The wait gives false at the deadline, which draws the line, and true once finished_ is set,
    // which ends the thread. A run shorter than a second therefore draws nothing, and the division
    // by the elapsed time below never meets zero.
    while (!wake_.wait_until(lock, next, [&] { return finished_; })) {
      const double seconds = duration<double>(steady_clock::now() - start).count();
      // Megabytes are decimal: 166,000,000 bytes after 83 seconds show as 166.0 MB, 2.0 MB/s and
      // 1:23.
      const double mb = static_cast<double>(run_.bytesRead.load()) / 1e6;
      const auto whole = static_cast<long>(seconds);
      char text[160];
      std::snprintf(text, sizeof text, "%s: %zu/%zu files, %.1f MB, %.1f MB/s, %ld:%02ld",
                    kProgramName, done_.load(), total_, mb, mb / seconds, whole / 60, whole % 60);
      reporter_.ShowProgress(text);
      // Counted from the last deadline and not from now, so the time spent drawing does not add
      // up.
      next += milliseconds(250);
    }
  }

  // The reporter, the run and the counter are only referred to, so they must outlive this object.
  Reporter& reporter_;
  const RunContext& run_;
  const std::atomic<std::size_t>& done_;
  std::size_t total_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_.
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace

int RunConvertCli(std::vector<std::string> args, int stdinFd, int stdoutFd, std::ostream& err,
                  bool errIsTerminal) {
  // Parsing touches no file, so a usage error, --help or --version returns below before a
  // directory is made.
  ParsedCommandLine parsed = ParseCommandLine(args);
  // The parsed options hold what is needed: the room goes to the jobs of a large batch.
  args = {};
  Reporter reporter(err, parsed.options.quiet);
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

  // Each name is held once, in its job: a batch of many files stays small.
  std::vector<std::string> inputs = std::move(parsed.options.inputs);
  // Inputs below this index come from the command line, the others from the list. The names were
  // moved out of parsed.options, which options refers to, so options.inputs is empty from here on.
  const std::size_t named = inputs.size();
  if (options.filesFrom && !ReadFileList(options, stdinFd, inputs, reporter)) {
    return kExitFailed;
  }
  std::vector<ConvertJob> jobs;
  jobs.reserve(inputs.size());
  // One char a job and not vector<bool>, whose packed bits would make marks for different jobs
  // share memory.
  std::vector<char> failed(inputs.size(), 0);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // In a list "-" is a name like any other, not standard input.
    if (options.filesFrom && i >= named && inputs[i] == kStdStream) {
      reporter.FileMessage(inputs[i], "standard input cannot be named in a list (use ./-)");
      failed[i] = 1;
    }
    // A refused name gets its job as well, so that jobs[i] and failed[i] keep meaning the same
    // input.
    jobs.push_back(PlanJob(options, std::move(inputs[i])));
  }
  inputs = {};
  RefuseSharedOutputs(jobs, failed, reporter);
  // Dereferencing the --to encoding requires a label that EncodingFromLabel knows. Without
  // --encoding the field stays empty, and the source's own bytes decide.
  const ConvertSettings settings{
      .oem = options.oem,
      .showHref = options.links,
      .stdinFd = stdinFd,
      .stdoutFd = stdoutFd,
      .html5 = options.html5,
      .encoding = options.encoding ? EncodingFromLabel(*options.encoding) : std::nullopt,
      .width = options.width,
      .output = options.to ? *EncodingFromLabel(*options.to) : TextEncoding::Utf8};
  RunContext run(reporter);
  std::atomic<std::size_t> done{0};
  {
    // The inner scope ends the progress thread and clears its line before the closing count is
    // written.
    std::optional<ProgressLine> progress;
    // Text written to the terminal would be broken up by the progress line.
    const bool textToTerminal =
        ::isatty(stdoutFd) == 1 && std::any_of(jobs.begin(), jobs.end(), [](const ConvertJob& job) {
          return job.destination == kStdStream;
        });
    if (errIsTerminal && !options.quiet && !textToTerminal) {
      progress.emplace(reporter, run, done, jobs.size());
    }
    RunJobs(jobs, WorkerCount(options.jobs, jobs.size()), settings, failed, run, done);
  }
  // Only the value 1 is counted, so whatever marks a job as failed has to store exactly that.
  const auto failures = static_cast<std::size_t>(std::count(failed.begin(), failed.end(), 1));
  // A single job's own message says enough. With three jobs and one failure the line reads "2
  // converted, 1 failed", and the status is kExitFailed.
  if (failures > 0 && jobs.size() > 1) {
    reporter.Message(std::to_string(jobs.size() - failures) + " converted, " +
                     std::to_string(failures) + " failed");
  }
  return failures > 0 ? kExitFailed : kExitConverted;
}

}  // namespace veskor::cli
