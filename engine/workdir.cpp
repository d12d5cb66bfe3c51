/*
 * Picks a base directory, has mkdtemp create a uniquely named one in it, and deletes that tree on
 * destruction.
 */
#include "engine/workdir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/fileerror.h"

namespace veskor {
namespace {

std::string BaseDirectory() {
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(var);
    std::error_code ec;
    // Relative values are passed over, so a later change of working directory cannot redirect
    // path_.
    if (value != nullptr && *value == '/' && std::filesystem::is_directory(value, ec)) {
      return value;
    }
  }
  return "/tmp";
}

}  // namespace

WorkDirectory::WorkDirectory() {
  std::string pattern = BaseDirectory() + "/veskor-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    ThrowFileError(pattern, errno);
  }
  path_ = std::string(buf.data()) + "/";
}

WorkDirectory::~WorkDirectory() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace veskor
