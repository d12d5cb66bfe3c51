// One conversion of veskor-convert: a source, its output, and the checks between them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "cli/reporter.h"
#include "engine/html5/encoding.h"
#include "engine/io/groupcommit.h"
#include "engine/io/workdir.h"
#include "engine/pipeline/pipeline.h"

namespace veskor::cli {

struct ConvertJob {
  std::string source;            // a path, or "-" for standard input
  std::string destination;       // a path, or "-" for standard output
  bool replaceExisting = false;  // an existing destination may be replaced
};

struct ConvertSettings {
  bool oem = false;
  bool showHref = false;
  int stdinFd = 0;
  int stdoutFd = 1;
  bool html5 = false;
  std::optional<TextEncoding> encoding;      // named with --encoding; else chosen per source
  std::size_t width = 0;                     // --width
  TextEncoding output = TextEncoding::Utf8;  // --html5's output without --oem (--to)
};

// A stream whose first line break is not within this many bytes is of neither kind.
inline constexpr std::size_t kStreamLineEndLimit = 64 * 1024 * 1024;
// Of a stream's first bytes, held for the line-end check, this many stay in memory; the rest
// wait in a work file.
inline constexpr std::size_t kStreamHeadInMemory = 256 * 1024;

// What the conversions of one run share: the messages, one work directory made at its first
// use, and the count of source bytes read.
class RunContext {
 public:
  explicit RunContext(Reporter& reporter) : reporter_(reporter) {}
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Reporter& Messages() { return reporter_; }
  // The work directory with its trailing separator; throws FileError when none can be made.
  const std::string& WorkDirectory();
  // A name for a new work file, unique in this run.
  std::string NewWorkFile(const std::string& suffix);

  std::atomic<std::uint64_t> bytesRead{0};

 private:
  Reporter& reporter_;
  std::mutex mutex_;
  std::optional<veskor::WorkDirectory> work_;
  std::uint64_t workFiles_ = 0;
};

// Where the workers of a batch hand their finished outputs, so that the outputs' syncs are
// shared, and what tells a worker's caller the end of its file: done runs once the output is
// in place or has failed, on the committer's thread.
struct SharedCommit {
  GroupCommit& commit;
  std::function<void(bool converted)> done;
};

// Classifies and normalises the source as the Open command does, then converts it as the
// Convert command does (or with the --html5 passes), its passes joined in memory. The result
// is put in place by a FileReplacement (engine/io/safefile.h), capped at the source's mode. Each
// problem becomes one message naming the file. True when the output was written.
// With a runner every pass runs on the calling thread, through the runner's buffers (a worker
// of a batch); without one a long source runs its passes side by side on threads. With shared,
// a new output file is handed over to be put in place: true then says only that nothing has
// failed yet, and shared's done tells the rest.
bool ConvertFile(const ConvertJob& job, const ConvertSettings& settings, RunContext& run,
                 PipelineRunner* runner = nullptr, const SharedCommit* shared = nullptr);

}  // namespace veskor::cli
