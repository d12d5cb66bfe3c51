#include "cli/convertfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "cli/cliargs.h"
#include "cli/html5mode.h"
#include "engine/bytestream.h"
#include "engine/conversion.h"
#include "engine/fileerror.h"
#include "engine/passes.h"
#include "engine/passio.h"
#include "engine/paths.h"
#include "engine/safefile.h"
#include "engine/workdir.h"

namespace veskor::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStdinName = "standard input";
constexpr const char* kStdoutName = "standard output";
// Standard input, a pipe or a device is copied into the work directory first: the passes read
// files, and the line-break check reads the source once before the conversion reads it again.
constexpr const char* kSourceCopyName = "SOURCE.@@@";
constexpr const char* kResultName = "RESULT.@@@";

void CopyAll(ByteSource& source, ByteSink& sink) {
  std::vector<std::uint8_t> buffer(kPassBufferSize);
  while (const std::size_t n = source.Read(buffer.data(), buffer.size())) {
    sink.Write(buffer.data(), n);
  }
}

class FileConversion {
 public:
  FileConversion(const ConvertJob& job, const ConvertSettings& settings, Reporter& reporter)
      : job_(job), settings_(settings), reporter_(reporter) {}

  bool Run() {
    try {
      return Convert();
    } catch (const FileError& e) {
      ReportFileError(e);
    } catch (const std::exception& e) {
      // Out of memory or threads: this file fails, the others go on.
      reporter_.FileMessage(SourceName(), e.what());
    }
    return false;
  }

 private:
  bool FromStdin() const { return job_.source == kStdStream; }
  bool ToStdout() const { return job_.destination == kStdStream; }
  std::string SourceName() const { return FromStdin() ? kStdinName : job_.source; }

  bool Convert() {
    if (FromStdin()) {
      DescriptorSource in(settings_.stdinFd, kStdinName);
      CopySource(in);
    } else if (IsStream(job_.source)) {
      FileSource in(job_.source);
      CopySource(in);
    } else {
      files_.InputFile = job_.source;
    }
    files_.FileKind = ClassifyLineEnds(files_.InputFile);
    if (!ToStdout() && !CheckDestination()) {
      return false;
    }
    if (settings_.html5) {
      html5_ = PlanHtml5(files_.InputFile, settings_.encoding, settings_.oem, settings_.showHref,
                         SourceName(), reporter_);
      if (!html5_) {
        return false;
      }
    }
    if (files_.FileKind == "bad") {
      reporter_.FileMessage(SourceName(),
                            "warning: Unknown Filetype, neither DOS nor Unix line breaks; "
                            "converted like a DOS file, the result may not be correct");
    }
    if (!work_) {
      work_.emplace();
    }
    files_.SetWorkFiles(work_->Path());
    if (files_.FileKind == "unix") {
      ConvertUnixToDos(files_.InputFile, files_.TempFile1);
    }
    if (ToStdout()) {
      files_.OutputFile = work_->Path() + kResultName;
      RunChain();
      FileSource result(files_.OutputFile);
      DescriptorSink out(settings_.stdoutFd, kStdoutName);
      CopyAll(result, out);
      return true;
    }
    // Opened before the conversion, so that a destination that cannot be written is refused
    // before the work is done.
    ReplaceOptions options;
    options.modeCap = SourceModeCap();
    options.replaceExisting = job_.replaceExisting;
    FileReplacement output(job_.destination, options);
    files_.OutputFile = work_->Path() + kResultName;
    RunChain();
    PutResult(output);
    if (!output.Commit()) {
      ReportExisting();
      return false;
    }
    return true;
  }

  // The Convert command's chain, or with --html5 the one for today's pages.
  void RunChain() {
    if (html5_) {
      RunHtml5Conversion(files_, *html5_);
      return;
    }
    RunConversion(files_, settings_.oem, settings_.showHref);
    if (!settings_.oem) {
      WarnIfHtml5Keeps(files_.InputFile, files_.OutputFile, SourceName(), reporter_);
    }
  }

  // A converted file is never readable by more users than its source.
  mode_t SourceModeCap() const {
    struct stat st {};
    if (FromStdin() || ::stat(job_.source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return 07777;
    }
    return st.st_mode & 07777;
  }

  // Copies the result from the work directory into the output, its room claimed first.
  void PutResult(FileReplacement& output) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(files_.OutputFile, ec);
    if (!ec) {
      output.Reserve(static_cast<off_t>(size));
    }
    FileSource result(files_.OutputFile);
    std::vector<std::uint8_t> buffer(kPassBufferSize);
    while (const std::size_t n = result.Read(buffer.data(), buffer.size())) {
      output.Write(buffer.data(), n);
    }
  }

  // A pipe or a device gives its bytes once, but the line-break check and the first pass
  // each read the source from its start.
  static bool IsStream(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
  }

  // Makes a copy of the source in the work directory the one that is converted.
  void CopySource(ByteSource& source) {
    work_.emplace();
    files_.InputFile = work_->Path() + kSourceCopyName;
    FileSink copy(files_.InputFile);
    CopyAll(source, copy);
    copy.Close();
  }

  // The refusals of the Convert command before anything is written.
  bool CheckDestination() {
    const std::string& destination = job_.destination;
    std::error_code ec;
    if (SameTextIgnoringCase(destination, job_.source) ||
        (!FromStdin() && fs::equivalent(destination, job_.source, ec))) {
      reporter_.FileMessage(SourceName(), "Can't convert to file with same name!");
      return false;
    }
    // A derived name is cut at the longest path text and would then name another file.
    if (destination.size() >= kPosixPathMax) {
      reporter_.FileMessage(SourceName(), FileErrorText(ENAMETOOLONG));
      return false;
    }
    const fs::file_status status = fs::status(destination, ec);
    if (fs::is_directory(status)) {
      reporter_.FileMessage(destination, "is a directory, not a file to write");
      return false;
    }
    // A device or a pipe is written into, not replaced.
    if (fs::is_regular_file(status) && !job_.replaceExisting) {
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
      reporter_.FileMessage(SourceName(), e.ErrorText() + " (" + name + ")");
    }
  }

  const ConvertJob& job_;
  const ConvertSettings& settings_;
  Reporter& reporter_;
  ConversionFiles files_;
  std::optional<WorkDirectory> work_;
  std::optional<Html5Settings> html5_;
};

}  // namespace

bool ConvertFile(const ConvertJob& job, const ConvertSettings& settings, Reporter& reporter) {
  return FileConversion(job, settings, reporter).Run();
}

}  // namespace veskor::cli
