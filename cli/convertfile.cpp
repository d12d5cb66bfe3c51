#include "cli/convertfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "cli/cliargs.h"
#include "cli/interrupt.h"
#include "cli/quoting.h"
#include "cli/replacementfile.h"
#include "engine/bytestream.h"
#include "engine/fileerror.h"
#include "engine/passes.h"
#include "engine/passio.h"
#include "engine/paths.h"
#include "engine/pipeline.h"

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

namespace fs = std::filesystem;

constexpr const char* kStdinName = "standard input";
constexpr const char* kStdoutName = "standard output";

// A descriptor opened here, closed when done.
class OwnedDescriptor {
 public:
  explicit OwnedDescriptor(int fd) : fd_(fd) {}
  ~OwnedDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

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

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class FileConversion {
 public:
  FileConversion(const ConvertJob& job, const ConvertSettings& settings, RunContext& run)
      : job_(job), settings_(settings), run_(run), reporter_(run.Messages()) {}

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
      const std::string path = output_->Path();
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
    std::optional<OwnedDescriptor> opened;
    int fd = settings_.stdinFd;
    bool stream = true;
    if (!FromStdin()) {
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
      if (!CheckDestination()) {
        return false;
      }
      opened.emplace(::open(job_.source.c_str(), O_RDONLY | O_CLOEXEC));
      if (opened->Get() < 0) {
        ThrowFileError(job_.source, errno);
      }
      fd = opened->Get();
    } else if (!CheckDestination()) {
      return false;
    }

    DescriptorSource in(fd, SourceName());
    std::optional<HeldHead> head;
    std::string kind;
    ByteSource* source = &in;
    if (stream) {
      // A stream gives its bytes once: what the line-end check reads is kept for the passes.
      head.emplace(in, run_);
      PassInput probe(*head);
      kind = ClassifyLineEnds(probe);
      source = &head->Everything();
    } else {
      PassInput probe(in);
      kind = ClassifyLineEnds(probe);
      if (::lseek(fd, 0, SEEK_SET) != 0) {
        ThrowFileError(job_.source, errno);
      }
    }
    if (kind == "bad") {
      reporter_.Warning(SourceName(),
                        "Unknown Filetype, neither DOS nor Unix line breaks; "
                        "converted like a DOS file, the result may not be correct");
    }
    CountingSource counted(*source, run_.bytesRead);
    if (ToStdout()) {
      DescriptorSink out(settings_.stdoutFd, kStdoutName);
      RunPipeline(counted, out, kind, settings_.oem, settings_.showHref);
      return true;
    }
    CleanupList::Instance().MakeTracked(
        [&] {
          output_.emplace(realDestination_);
          return output_->Path();
        },
        false);
    FileSink out(output_->Path());
    RunPipeline(counted, out, kind, settings_.oem, settings_.showHref);
    out.Close();
    if (!output_->Commit(job_.replaceExisting)) {
      ReportExisting();
      return false;
    }
    return true;
  }

  // The refusals of the Convert command before anything is read or written; sets
  // realDestination_.
  bool CheckDestination() {
    if (ToStdout()) {
      return true;
    }
    const std::string& destination = job_.destination;
    std::error_code ec;
    if (SameTextIgnoringCase(destination, job_.source) ||
        (!FromStdin() && fs::equivalent(destination, job_.source, ec)) ||
        (FromStdin() && StdinIsFile(destination))) {
      reporter_.FileMessage(SourceName(), "Can't convert to file with same name!");
      return false;
    }
    // A derived name is cut at the longest path text and would then name another file.
    if (destination.size() >= kPosixPathMax) {
      reporter_.FileMessage(SourceName(), FileErrorText(ENAMETOOLONG));
      return false;
    }
    // Through a symbolic link the file it points to is replaced, and the link stays.
    realDestination_ = destination;
    if (fs::is_symlink(fs::symlink_status(destination, ec))) {
      const fs::path target = fs::canonical(destination, ec);
      if (!ec) {
        realDestination_ = target.string();
      }
    }
    const fs::file_status status = fs::status(realDestination_, ec);
    if (fs::is_directory(status)) {
      reporter_.FileMessage(destination, "is a directory, not a file to write");
      return false;
    }
    if (fs::exists(status) && !job_.replaceExisting) {
      ReportExisting();
      return false;
    }
    return true;
  }

  // Standard input reads the very file that is to be replaced.
  bool StdinIsFile(const std::string& path) const {
    struct stat in {};
    struct stat out {};
    return ::fstat(settings_.stdinFd, &in) == 0 && ::stat(path.c_str(), &out) == 0 &&
           SameFile(in, out);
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
    } else if (name == realDestination_ || (output_ && name == output_->Path())) {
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
  std::string realDestination_;
  std::optional<ReplacementFile> output_;
};

}  // namespace

bool ConvertFile(const ConvertJob& job, const ConvertSettings& settings, RunContext& run) {
  return FileConversion(job, settings, run).Run();
}

}  // namespace veskor::cli
