#include "cli/convertfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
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

// Looks for the signs of a page for --html5 in the bytes as they are read.
class SignScanningSource final : public ByteSource {
 public:
  SignScanningSource(ByteSource& source, Html5Signs& signs) : source_(source), signs_(signs) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    const std::size_t n = source_.Read(buf, max);
    if (n == 0) {
      signs_.End();
    } else if (!signs_.Complete()) {
      signs_.Scan({buf, n});
    }
    return n;
  }

 private:
  ByteSource& source_;
  Html5Signs& signs_;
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

// The bytes of a conversion, into the file that replaces its output, looked at on the way by
// the UTF-8 check of the warning where it applies.
class ReplacementSink final : public ByteSink {
 public:
  ReplacementSink(FileReplacement& output, std::optional<Utf8Validator>& check)
      : output_(output), check_(check) {}
  void Write(const std::uint8_t* data, std::size_t n) override {
    output_.Write(data, n);
    if (check_) {
      check_->Add({data, n});
    }
  }

 private:
  FileReplacement& output_;
  std::optional<Utf8Validator>& check_;
};

constexpr const char* kNotReplaced = "exists, not replaced (--force replaces it)";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class FileConversion {
 public:
  FileConversion(const ConvertJob& job, const ConvertSettings& settings, RunContext& run,
                 PipelineRunner* runner, const SharedCommit* shared)
      : job_(job),
        settings_(settings),
        run_(run),
        reporter_(run.Messages()),
        runner_(runner),
        shared_(shared) {}

  bool Run() {
    // Out of descriptors a file waits for others to close theirs and is tried again; a stream
    // cannot give its bytes twice.
    for (int attempt = 1;; ++attempt) {
      try {
        return Convert();
      } catch (const FileError& e) {
        DropOutput();
        if (!FromStdin() && attempt < kOpenAttempts && e.ErrorText() == FileErrorText(EMFILE)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
          continue;
        }
        try {
          ReportFileError(e);
        } catch (const std::bad_alloc&) {
          reporter_.FileMessage(e.FileName(), e.ErrorText());
        }
      } catch (const std::bad_alloc&) {
        DropOutput();
        // This file fails, the others go on; the report itself needs no memory.
        reporter_.FileMessage(SourceNameView(), "Out of memory");
      } catch (const std::exception& e) {
        DropOutput();
        // Out of threads: this file fails, the others go on.
        reporter_.FileMessage(SourceNameView(), e.what());
      }
      return false;
    }
  }

  ~FileConversion() { DropOutput(); }
  FileConversion(const FileConversion&) = delete;
  FileConversion& operator=(const FileConversion&) = delete;

 private:
  static constexpr int kOpenAttempts = 50;

  // Removes an output's unfinished new file, if one is open.
  void DropOutput() {
    if (output_) {
      const std::string path = output_->NewFilePath();
      output_.reset();
      CleanupList::Instance().Untrack(path);
    }
  }

  bool FromStdin() const { return job_.source == kStdStream; }
  bool ToStdout() const { return job_.destination == kStdStream; }
  std::string SourceName() const { return FromStdin() ? kStdinName : job_.source; }
  std::string_view SourceNameView() const {
    return FromStdin() ? std::string_view(kStdinName) : std::string_view(job_.source);
  }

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
    } else {
      CapModeAtStdin();
    }
    DescriptorSource in(fd, SourceName());
    std::optional<HeldHead> head;
    ByteSource* source = &in;
    const FileKind kind = CheckLineEnds(fd, stream, head, source);
    CountingSource counted(*source, run_.bytesRead);
    // Without --html5 the bytes are looked at on their way for the signs of a page it would
    // convert better; not when no warning would be shown.
    SignScanningSource scanning(counted, signs_);
    const bool scan = !settings_.html5 && !reporter_.Quiet();
    // --html5 reads its source's first bytes ahead to choose the encoding: they are handed back
    // to the passes before the rest.
    std::vector<std::uint8_t> firstBytes;
    SpanSource readAhead{{}};
    ChainedSource passesSource({&readAhead, scan ? static_cast<ByteSource*>(&scanning) : &counted});
    const std::optional<std::vector<PipelinePass>> chain =
        ChoosePasses(kind, counted, firstBytes, readAhead);
    if (!chain) {
      return false;
    }
    const bool written = WriteResult(passesSource, *chain, stream);
    if (written && scan && !warnedOfBytes_) {
      WarnIfHtml5Wanted(signs_, SourceName(), reporter_);
    }
    return written;
  }

  // The source file opened once it and the destination pass the refusals, its mode kept as the
  // cap of the result's; stream tells whether it gives its bytes only once. False when refused.
  bool OpenSource(FileDescriptor& opened, bool& stream) {
    struct stat st {};
    if (::stat(job_.source.c_str(), &st) != 0) {
      ThrowFileError(job_.source, errno);
    }
    if (!CheckSourceKind(st)) {
      return false;
    }
    stream = !S_ISREG(st.st_mode);
    if (!CheckDestination(&st)) {
      return false;
    }
    // A FIFO named as the source waits for its writer; any other name must not block the open
    // (a FIFO put in its place meanwhile).
    const int wait = S_ISFIFO(st.st_mode) ? 0 : O_NONBLOCK;
    opened = FileDescriptor(::open(job_.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | wait));
    if (!opened.IsOpen()) {
      ThrowFileError(job_.source, errno);
    }
    // The rules hold for what was opened, not only for what the name was when looked at.
    struct stat now {};
    if (::fstat(opened.Get(), &now) != 0) {
      ThrowFileError(job_.source, errno);
    }
    if (!SameFile(st, now)) {
      reporter_.FileMessage(job_.source, "changed while it was opened, not converted");
      return false;
    }
    if (wait != 0 && ::fcntl(opened.Get(), F_SETFL, 0) != 0) {
      ThrowFileError(job_.source, errno);
    }
    modeCap_ = st.st_mode & 07777;
    return true;
  }

  // False, with the message, for a source that is no file to convert.
  bool CheckSourceKind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
      reporter_.FileMessage(job_.source, "Is a directory");
      return false;
    }
    // A device may give bytes without end: it is no file to convert.
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      reporter_.FileMessage(job_.source, "not a regular file");
      return false;
    }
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
    // The warning needs the source again, and a source that gives its bytes once cannot.
    if (!settings_.html5 && !settings_.oem && !stream && !reporter_.Quiet() &&
        output_->How() != FileReplacement::Method::kIntoDevice) {
      resultCheck_.emplace();
    }
    if (output_->How() == FileReplacement::Method::kInPlace) {
      ConvertIntoWorkFileFirst(source, chain);
    } else {
      ReplacementSink out(*output_, resultCheck_);
      RunPasses(source, out, chain);
    }
    // Only a result that is no valid UTF-8 needs the source looked at once more.
    const bool warn = resultCheck_ && !resultCheck_->Valid() && Html5WouldKeepUtf8(job_.source);
    // The warning on the result's bytes says all the other would.
    warnedOfBytes_ = warn;
    if (shared_ != nullptr) {
      HandOver(warn);
      return true;
    }
    if (!output_->Commit()) {
      ReportExisting();
      return false;
    }
    if (warn) {
      WarnHtml5KeepsUtf8(SourceName(), reporter_);
    }
    return true;
  }

  // Hands the written output over to be made durable and named with others; what becomes of it
  // is told from the committer's thread.
  void HandOver(bool warn) {
    Reporter& reporter = reporter_;
    shared_->commit.Hand(
        std::move(output_),
        [&reporter, warn, name = SourceName(), done = shared_->done](
            FileReplacement& file, bool putInPlace, const std::exception_ptr& error) {
          CleanupList::Instance().Untrack(file.NewFilePath());
          bool converted = false;
          try {
            if (error) {
              std::rethrow_exception(error);
            }
            if (!putInPlace) {
              reporter.FileMessage(file.Destination(), kNotReplaced);
            } else if (warn) {
              WarnHtml5KeepsUtf8(name, reporter);
            }
            converted = putInPlace;
          } catch (const FileError& e) {
            reporter.FileMessage(e.FileName(), e.ErrorText());
          } catch (const std::exception& e) {
            reporter.FileMessage(name, e.what());
          }
          done(converted);
        });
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
    return PlanHtml5(text, wholeFile, settings_.encoding,
                     {.oem = settings_.oem,
                      .showHref = settings_.showHref,
                      .Width = settings_.width,
                      .output = settings_.output},
                     SourceName(), reporter_);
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
          output_ = std::make_unique<FileReplacement>(job_.destination, options);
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
      if (resultCheck_) {
        resultCheck_->Add({buffer.data(), n});
      }
    }
  }

  // Standard input that is a regular file caps the result's mode as a named source does.
  void CapModeAtStdin() {
    struct stat in {};
    if (::fstat(settings_.stdinFd, &in) == 0 && S_ISREG(in.st_mode)) {
      modeCap_ = in.st_mode & 07777;
    }
  }

  // True when standard output is a regular file that is the source (source null: standard
  // input), which the result would overwrite or grow without end.
  bool StdoutIsSource(const struct stat* source) const {
    struct stat out {};
    struct stat in {};
    if (::fstat(settings_.stdoutFd, &out) != 0 || !S_ISREG(out.st_mode)) {
      return false;
    }
    if (source == nullptr) {
      return ::fstat(settings_.stdinFd, &in) == 0 && SameFile(in, out);
    }
    return SameFile(*source, out);
  }

  // The refusals of the Convert command before anything is read or written; source is the
  // source file's status, null for standard input. The destination is looked at once.
  bool CheckDestination(const struct stat* source) {
    if (ToStdout()) {
      if (StdoutIsSource(source)) {
        reporter_.FileMessage(SourceName(), "Can't convert to file with same name!");
        return false;
      }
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

  void ReportExisting() { reporter_.FileMessage(job_.destination, kNotReplaced); }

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
  std::unique_ptr<FileReplacement> output_;
  std::optional<Utf8Validator> resultCheck_;
  PipelineRunner* runner_;
  const SharedCommit* shared_;
  Html5Signs signs_;
  bool warnedOfBytes_ = false;
};

}  // namespace

bool ConvertFile(const ConvertJob& job, const ConvertSettings& settings, RunContext& run,
                 PipelineRunner* runner, const SharedCommit* shared) {
  return FileConversion(job, settings, run, runner, shared).Run();
}

}  // namespace veskor::cli
