#include "cli/convertfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/cliargs.h"
#include "cli/html5mode.h"
#include "cli/interrupt.h"
#include "cli/quoting.h"
#include "engine/html5/encoding.h"
#include "engine/html5/passes.h"
#include "engine/io/bytestream.h"
#include "engine/io/fileerror.h"
#include "engine/io/passio.h"
#include "engine/io/paths.h"
#include "engine/io/safefile.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "engine/pipeline/pipeline.h"

namespace veskor::cli {

RunContext::~RunContext() {
  if (work_) {
    const std::string path = work_->Path();
    work_.reset();
    CleanupList::Instance().Untrack(path);
  }
}

const std::string& RunContext::WorkDirectory() {
  const std::lock_guard lock(mutex_);
  if (!work_) {
    CleanupList::Instance().MakeTracked(
        [&] {
          work_.emplace([&](const std::string& base, const std::string& why) {
            reporter_.Warning(base, "cannot hold work files (" + why + "), trying the next");
          });
          return work_->Path();
        },
        true);
  }
  return work_->Path();
}

std::string RunContext::NewWorkFile(const std::string& suffix) {
  const std::string& dir = WorkDirectory();
  const std::lock_guard lock(mutex_);
  return dir + "SOURCE" + std::to_string(++workFiles_) + suffix;
}

namespace {

constexpr const char* kStdinName = "standard input";
constexpr const char* kStdoutName = "standard output";

// Counts the bytes read for the progress line.
class CountingSource final : public ByteSource {
 public:
  CountingSource(ByteSource& source, std::atomic<std::uint64_t>& count)
      : source_(source), count_(count) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    const std::size_t n = source_.Read(buf, max);
    count_ += n;
    return n;
  }

 private:
  ByteSource& source_;
  std::atomic<std::uint64_t>& count_;
};

// A file read from its start without moving its offset, so that the passes read it from the
// start after the line-end check without a seek.
class HeadOfFile final : public ByteSource {
 public:
  HeadOfFile(int fd, const std::string& name) : fd_(fd), name_(name) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    const std::size_t n = ReadSomeAt(fd_, buf, max, offset_, name_);
    offset_ += static_cast<off_t>(n);
    return n;
  }

 private:
  int fd_;
  const std::string& name_;
  off_t offset_ = 0;
};

// The line-end check of a file reads this much at a time: a first line is short, as a rule.
constexpr std::size_t kProbeSize = 4096;

// The first bytes of a stream, kept as the line-end check reads them so that the conversion
// can read them again: in memory up to a bound, then in a work file; no more than the limit.
class HeldHead final : public ByteSource {
 public:
  HeldHead(ByteSource& stream, RunContext& run) : stream_(stream), run_(run) {}
  ~HeldHead() override {
    spillReader_.reset();
    spill_.reset();
    if (!spillPath_.empty()) {
      ::unlink(spillPath_.c_str());
    }
  }

  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    if (held_ >= kStreamLineEndLimit) {
      return 0;
    }
    const std::size_t n = stream_.Read(buf, std::min(max, kStreamLineEndLimit - held_));
    const std::size_t inMemory =
        std::min(n, kStreamHeadInMemory - std::min(held_, kStreamHeadInMemory));
    memory_.insert(memory_.end(), buf, buf + inMemory);
    if (inMemory < n) {
      if (!spill_) {
        spillPath_ = run_.NewWorkFile(".@@@");
        spill_.emplace(spillPath_);
      }
      spill_->Write(buf + inMemory, n - inMemory);
    }
    held_ += n;
    return n;
  }

  // The held bytes, then the rest of the stream.
  ByteSource& Everything() {
    if (spill_) {
      spill_->Close();
      spillReader_.emplace(spillPath_);
    }
    memoryReader_.emplace(memory_);
    parts_.emplace(std::vector<ByteSource*>{
        &*memoryReader_, spillReader_ ? static_cast<ByteSource*>(&*spillReader_) : &none_,
        &stream_});
    return *parts_;
  }

 private:
  ByteSource& stream_;
  RunContext& run_;
  std::vector<std::uint8_t> memory_;
  std::size_t held_ = 0;
  std::string spillPath_;
  std::optional<FileSink> spill_;
  std::optional<FileSource> spillReader_;
  std::optional<SpanSource> memoryReader_;
  SpanSource none_{{}};
  std::optional<ChainedSource> parts_;
};

// The bytes of a conversion, into the file that replaces its output.
class ReplacementSink final : public ByteSink {
 public:
  explicit ReplacementSink(FileReplacement& output) : output_(output) {}
  void Write(const std::uint8_t* data, std::size_t n) override { output_.Write(data, n); }

 private:
  FileReplacement& output_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class FileConversion {
 public:
  FileConversion(const ConvertJob& job, const ConvertSettings& settings, RunContext& run,
                 PipelineRunner* runner)
      : job_(job), settings_(settings), run_(run), reporter_(run.Messages()), runner_(runner) {}

  bool Run() {
    bool converted = false;
    try {
      converted = Convert();
    } catch (const FileError& e) {
      ReportFileError(e);
    } catch (const std::exception& e) {
      // Out of memory or threads: this file fails, the others go on.
      reporter_.FileMessage(SourceName(), e.what());
    }
    if (output_) {
      const std::string path = output_->NewFilePath();
      output_.reset();
      CleanupList::Instance().Untrack(path);
    }
    return converted;
  }

 private:
  bool FromStdin() const { return job_.source == kStdStream; }
  bool ToStdout() const { return job_.destination == kStdStream; }
  std::string SourceName() const { return FromStdin() ? kStdinName : job_.source; }

  bool Convert() {
    FileDescriptor opened;
    int fd = settings_.stdinFd;
    bool stream = true;
    if (!FromStdin()) {
      if (!OpenSource(opened, stream)) {
        return false;
      }
      fd = opened.Get();
    } else if (!CheckDestination(nullptr)) {
      return false;
    }
    DescriptorSource in(fd, SourceName());
    std::optional<HeldHead> head;
    ByteSource* source = &in;
    const FileKind kind = CheckLineEnds(fd, stream, head, source);
    CountingSource counted(*source, run_.bytesRead);
    // --html5 reads its source's first bytes ahead to choose the encoding: they are handed back
    // to the passes before the rest.
    std::vector<std::uint8_t> firstBytes;
    SpanSource readAhead{{}};
    ChainedSource passesSource({&readAhead, &counted});
    const std::optional<std::vector<PipelinePass>> chain =
        ChoosePasses(kind, counted, firstBytes, readAhead);
    if (!chain) {
      return false;
    }
    return WriteResult(passesSource, *chain, stream);
  }

  // The source file opened once it and the destination pass the refusals, its mode kept as the
  // cap of the result's; stream tells whether it gives its bytes only once. False when refused.
  bool OpenSource(FileDescriptor& opened, bool& stream) {
    struct stat st {};
    if (::stat(job_.source.c_str(), &st) != 0) {
      ThrowFileError(job_.source, errno);
    }
    if (S_ISDIR(st.st_mode)) {
      reporter_.FileMessage(job_.source, "Is a directory");
      return false;
    }
    // A device may give bytes without end: it is no file to convert.
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      reporter_.FileMessage(job_.source, "not a regular file");
      return false;
    }
    stream = !S_ISREG(st.st_mode);
    if (!CheckDestination(&st)) {
      return false;
    }
    opened = FileDescriptor(::open(job_.source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!opened.IsOpen()) {
      ThrowFileError(job_.source, errno);
    }
    modeCap_ = st.st_mode & 07777;
    return true;
  }

  // The kind of the line ends of source, which reads fd, with a warning when it is of neither
  // kind. A stream gives its bytes once: what the check reads is kept in head, and source
  // becomes the kept bytes followed by the rest.
  FileKind CheckLineEnds(int fd, bool stream, std::optional<HeldHead>& head, ByteSource*& source) {
    FileKind kind = FileKind::None;
    if (stream) {
      head.emplace(*source, run_);
      PassInput probe(*head);
      kind = ClassifyLineEnds(probe);
      source = &head->Everything();
    } else {
      HeadOfFile start(fd, job_.source);
      std::array<std::uint8_t, kProbeSize> buffer;
      PassInput probe(start, buffer);
      kind = ClassifyLineEnds(probe);
    }
    // HTML reads every kind of line end alike: --html5 has no warning for the kind.
    if (kind == FileKind::Unknown && !settings_.html5) {
      reporter_.Warning(SourceName(),
                        "Unknown Filetype, neither DOS nor Unix line breaks; "
                        "converted like a DOS file, the result may not be correct");
    }
    return kind;
  }

  // The passes for a source with line ends of kind. --html5 first reads the source's first
  // bytes from counted into firstBytes, which readAhead then hands back; nothing when it
  // refuses the source.
  std::optional<std::vector<PipelinePass>> ChoosePasses(FileKind kind, ByteSource& counted,
                                                        std::vector<std::uint8_t>& firstBytes,
                                                        SpanSource& readAhead) {
    if (!settings_.html5) {
      return ConversionPassChain(kind, settings_.oem, settings_.showHref);
    }
    const std::optional<Html5Settings> html5 = PlanFromHead(counted, firstBytes);
    if (!html5) {
      return std::nullopt;
    }
    readAhead = SpanSource(firstBytes);
    return Html5PassChain(kind, *html5);
  }

  // The result of the passes to standard output or in place of the destination; false when an
  // existing destination is not replaced.
  bool WriteResult(ByteSource& source, const std::vector<PipelinePass>& chain, bool stream) {
    if (ToStdout()) {
      DescriptorSink out(settings_.stdoutFd, kStdoutName);
      RunPasses(source, out, chain);
      return true;
    }
    // Opened before the conversion, so that a destination that cannot be written is refused
    // before the work is done.
    OpenOutput();
    if (output_->How() == FileReplacement::Method::kInPlace) {
      ConvertIntoWorkFileFirst(source, chain);
    } else {
      ReplacementSink out(*output_);
      RunPasses(source, out, chain);
    }
    if (!output_->Commit()) {
      ReportExisting();
      return false;
    }
    // The warning reads the source and the result again: only where both are files.
    if (!settings_.html5 && !settings_.oem && !stream && !reporter_.Quiet() &&
        output_->How() != FileReplacement::Method::kIntoDevice) {
      WarnIfHtml5Keeps(job_.source, output_->Target(), SourceName(), reporter_);
    }
    return true;
  }

  // The --html5 settings for a source, from its first kSniffWindow bytes read into head with
  // one more that says whether it ends there. A 0x1A ends nothing in HTML, in a stream either.
  std::optional<Html5Settings> PlanFromHead(ByteSource& source, std::vector<std::uint8_t>& head) {
    while (head.size() <= kSniffWindow) {
      const std::size_t held = head.size();
      head.resize(kSniffWindow + 1);
      const std::size_t n = source.Read(head.data() + held, head.size() - held);
      head.resize(held + n);
      if (n == 0) {
        break;
      }
    }
    const bool wholeFile = head.size() <= kSniffWindow;
    const std::string_view text(reinterpret_cast<const char*>(head.data()),
                                std::min(head.size(), kSniffWindow));
    std::optional<Html5Settings> html5 =
        PlanHtml5(text, wholeFile, settings_.encoding, settings_.oem, settings_.showHref,
                  SourceName(), reporter_);
    if (html5) {
      html5->output = settings_.output;
    }
    return html5;
  }

  void RunPasses(ByteSource& source, ByteSink& sink, const std::vector<PipelinePass>& chain) {
    if (runner_ != nullptr) {
      runner_->Run(source, sink, chain);
    } else {
      RunPipeline(source, sink, chain, kPipelineWholeBound,
                  settings_.html5 ? SourceEnd::AtLastByte : SourceEnd::AtCtrlZ);
    }
  }

  // The replacement of the destination, its new file tracked so that a signal removes it.
  void OpenOutput() {
    ReplaceOptions options;
    options.modeCap = modeCap_;
    options.replaceExisting = job_.replaceExisting;
    CleanupList::Instance().MakeTracked(
        [&] {
          output_.emplace(job_.destination, options);
          return output_->NewFilePath();
        },
        false);
  }

  // A file rewritten in place needs the room for all its new bytes claimed before its first old
  // byte is overwritten, so that a full disk leaves it whole: the size is known only at the end.
  void ConvertIntoWorkFileFirst(ByteSource& source, const std::vector<PipelinePass>& chain) {
    const std::string result = run_.NewWorkFile(".RESULT.@@@");
    struct Remove {
      const std::string& path;
      ~Remove() { ::unlink(path.c_str()); }
    } remove{result};
    FileSink sink(result);
    RunPasses(source, sink, chain);
    sink.Close();
    struct stat st {};
    if (::stat(result.c_str(), &st) == 0) {
      output_->Reserve(st.st_size);
    }
    FileSource in(result);
    std::vector<std::uint8_t> buffer(kPassBufferSize);
    while (const std::size_t n = in.Read(buffer.data(), buffer.size())) {
      output_->Write(buffer.data(), n);
    }
  }

  // The refusals of the Convert command before anything is read or written; source is the
  // source file's status, null for standard input. The destination is looked at once.
  bool CheckDestination(const struct stat* source) {
    if (ToStdout()) {
      return true;
    }
    const std::string& destination = job_.destination;
    struct stat st {};
    const bool exists = ::stat(destination.c_str(), &st) == 0;
    struct stat in {};
    if (SameTextIgnoringCase(destination, job_.source) ||
        (exists && source != nullptr && SameFile(*source, st)) ||
        (exists && source == nullptr && ::fstat(settings_.stdinFd, &in) == 0 && SameFile(in, st))) {
      reporter_.FileMessage(SourceName(), "Can't convert to file with same name!");
      return false;
    }
    // A derived name is cut at the longest path text and would then name another file.
    if (destination.size() >= kPosixPathMax) {
      reporter_.FileMessage(SourceName(), FileErrorText(ENAMETOOLONG));
      return false;
    }
    if (exists && S_ISDIR(st.st_mode)) {
      reporter_.FileMessage(destination, "is a directory, not a file to write");
      return false;
    }
    // A device or a pipe is written into, not replaced.
    if (exists && S_ISREG(st.st_mode) && !job_.replaceExisting) {
      ReportExisting();
      return false;
    }
    return true;
  }

  void ReportExisting() {
    reporter_.FileMessage(job_.destination, "exists, not replaced (--force replaces it)");
  }

  void ReportFileError(const FileError& e) {
    const std::string& name = e.FileName();
    if (name == kStdinName || name == kStdoutName) {
      reporter_.FileMessage(name, e.ErrorText());
    } else if (name == job_.source && !FromStdin()) {
      reporter_.FileMessage(job_.source, e.ErrorText());
    } else if (name == job_.destination) {
      reporter_.FileMessage(job_.destination, e.ErrorText());
    } else {
      // A work file or the work directory: say which conversion it belongs to.
      reporter_.FileMessage(SourceName(), e.ErrorText() + " (" + QuotedName(name) + ")");
    }
  }

  const ConvertJob& job_;
  const ConvertSettings& settings_;
  RunContext& run_;
  Reporter& reporter_;
  // A converted file is never readable by more users than its source.
  mode_t modeCap_ = 07777;
  std::optional<FileReplacement> output_;
  PipelineRunner* runner_;
};

}  // namespace

bool ConvertFile(const ConvertJob& job, const ConvertSettings& settings, RunContext& run,
                 PipelineRunner* runner) {
  return FileConversion(job, settings, run, runner).Run();
}

}  // namespace veskor::cli
