#include "cli/replacementfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "engine/fileerror.h"
#include "engine/paths.h"

namespace veskor::cli {
namespace {

// Room in a 255-byte file name for the dot and the suffix of the new file's name.
constexpr std::size_t kNameKept = 200;
constexpr int kNameAttempts = 100;

}  // namespace

ReplacementFile::ReplacementFile(std::string destination) : destination_(std::move(destination)) {
  const std::string prefix =
      DirectoryPart(destination_) + "." + CutText(FileNamePart(destination_), kNameKept) + ".";
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string path = prefix + suffix + "~";
    // O_EXCL with mode 0666: the system applies the umask (and a default ACL) as for any new
    // file, where mkstemp would leave it private to the owner.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      path_ = path;
      return;
    }
    if (errno != EEXIST) {
      // A missing directory of an output is a missing path, not a missing file.
      ThrowFileError(destination_, errno == ENOENT ? ENOTDIR : errno);
    }
  }
  ThrowFileError(destination_, EEXIST);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!committed_) {
    ::unlink(path_.c_str());
  }
}

bool ReplacementFile::Commit(bool replaceExisting) {
  if (::fsync(fd_) != 0) {
    ThrowFileError(destination_, errno);
  }
  struct stat existing {};
  if (::stat(destination_.c_str(), &existing) == 0) {
    if (!replaceExisting) {
      return false;
    }
    if (::fchmod(fd_, existing.st_mode & 07777) != 0) {
      ThrowFileError(destination_, errno);
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    ThrowFileError(destination_, errno);
  }
  int renamed = 0;
  if (replaceExisting) {
    renamed = ::rename(path_.c_str(), destination_.c_str());
  } else {
    // Refuses atomically a destination that appeared since the check above.
    renamed =
        ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EEXIST) {
      return false;
    }
    if (renamed != 0 && errno == EINVAL) {
      // A file system without that flag: the check above has to do.
      renamed = ::rename(path_.c_str(), destination_.c_str());
    }
  }
  if (renamed != 0) {
    ThrowFileError(destination_, errno);
  }
  committed_ = true;
  return true;
}

}  // namespace veskor::cli
