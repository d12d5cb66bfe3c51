/*
 * Turns an errno value into a short text and throws it with the file's name as one exception.
 */
#include "engine/io/fileerror.h"

#include <cerrno>
#include <cstring>

namespace veskor {

// The base is initialised before the members, so what() is built from both strings before they are
// moved from.
FileError::FileError(std::string fileName, std::string errorText)
    : std::runtime_error(errorText + ": " + fileName),
      fileName_(std::move(fileName)),
      errorText_(std::move(errorText)) {}

std::string FileErrorText(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    default:
      return std::strerror(errnoValue);
  }
}

void ThrowFileError(const std::string& fileName, int errnoValue) {
  throw FileError(fileName, FileErrorText(errnoValue));
}

}  // namespace veskor
