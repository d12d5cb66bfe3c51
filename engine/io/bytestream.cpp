#include "engine/io/bytestream.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/io/fileerror.h"
#include "engine/io/safefile.h"

namespace veskor {

FileSource::FileSource(std::string path)
    : path_(std::move(path)), fd_(::open(path_.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (!fd_.IsOpen()) {
    ThrowFileError(path_, errno);
  }
  // A directory opens for reading on POSIX but is no file to convert.
  struct stat st {};
  if (::fstat(fd_.Get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    ThrowFileError(path_, EISDIR);
  }
}

std::size_t FileSource::Read(std::uint8_t* buf, std::size_t max) {
  return ReadSome(fd_.Get(), buf, max, path_);
}

FileSink::FileSink(std::string path)
    : path_(std::move(path)),
      fd_(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
  if (!fd_.IsOpen()) {
    // A file that is to be created can only be missing its directory.
    ThrowFileError(path_, errno == ENOENT ? ENOTDIR : errno);
  }
}

void FileSink::Write(const std::uint8_t* data, std::size_t n) {
  WriteAll(fd_.Get(), data, n, path_);
}

void FileSink::Close() {
  if (const int err = fd_.Close()) {
    ThrowFileError(path_, err);
  }
}

std::size_t DescriptorSource::Read(std::uint8_t* buf, std::size_t max) {
  return ReadSome(fd_, buf, max, name_);
}

void DescriptorSink::Write(const std::uint8_t* data, std::size_t n) {
  WriteAll(fd_, data, n, name_);
}

}  // namespace veskor
