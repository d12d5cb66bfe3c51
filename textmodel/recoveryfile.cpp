/*
 * Saves unsaved text into a new private file in the user's state directory and lists the files
 * kept there. Writing first finds and checks the directory, then tries numbered names until one
 * can be created, and reports success only after the data is synced and the file closed. Failures
 * on the way are thrown, while listing simply returns what it could read.
 */
#include "textmodel/recoveryfile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/io/fileerror.h"
#include "engine/io/paths.h"
#include "engine/io/safefile.h"
#include "textmodel/textfile.h"

namespace veskor {
namespace {

constexpr int kNameAttempts = 100;
constexpr const char* kNoDirectory = "No directory for the unsaved text";

std::string HomeDirectory() {
  // A relative or empty HOME is passed over like a missing one, and the password entry is used.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return home;
  }
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return {};
}

std::string WithSeparator(std::string dir) {
  // Needs a non-empty string, which both uses in RecoveryDirectory check beforehand.
  if (dir.back() != '/') {
    dir += '/';
  }
  return dir;
}

// Makes each missing directory of dir (which ends with a separator) with mode 0700, then holds
// dir itself to a directory of this user that no one else may write.
void MakePrivateDirectory(const std::string& dir) {
  // Starting at 1 skips the root, and the trailing separator makes the last directory part of the
  // loop: "/a/b/" makes "/a", then "/a/b".
  for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
       slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      ThrowFileError(part, errno);
    }
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    ThrowFileError(dir, errno);
  }
  // 022 covers the write bits of group and others: mode 0755 passes, 0775 is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
    ThrowFileError(dir, EACCES);
  }
}

// The name of the attempt'th try: name itself, then "-2", "-3", ... before its extension.
std::string NumberedName(const std::string& name, int attempt) {
  if (attempt == 0) {
    return name;
  }
  const std::size_t dot = name.rfind('.');
  // "notes.txt" becomes "notes-2.txt" on the second try. A leading dot starts no extension, so
  // ".notes" becomes ".notes-2".
  const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, stem) + "-" + std::to_string(attempt + 1) + name.substr(stem);
}

}  // namespace

std::string RecoveryDirectory() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return WithSeparator(state) + "veskor/";
  }
  const std::string home = HomeDirectory();
  return home.empty() ? std::string() : WithSeparator(home) + ".local/state/veskor/";
}

std::string WriteRecoveryFile(const TextBuffer& text, const std::string& shownName) {
  const std::string dir = RecoveryDirectory();
  if (dir.empty()) {
    throw FileError("~/.local/state/veskor/", kNoDirectory);
  }
  MakePrivateDirectory(dir);
  std::string name = FileNamePart(shownName, PathStyle::Posix);
  if (name.empty() || name == "." || name == "..") {
    name = "UNSAVED.TXT";
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string path = dir + NumberedName(name, attempt);
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.IsOpen()) {
      // O_EXCL makes the test for a free name and the creation one step, so a name taken meanwhile
      // just leads to the next number.
      if (errno == EEXIST) {
        continue;
      }
      ThrowFileError(path, errno);
    }
    try {
      // The umask may narrow the mode only: the text is never wider than the owner's.
      if (::fchmod(fd.Get(), 0600) != 0) {
        ThrowFileError(path, errno);
      }
      WriteText(text, fd.Get(), path);
      // A full disk or an I/O error may show up only at the sync or the close, so both are checked
      // before the path is returned.
      if (::fsync(fd.Get()) != 0) {
        ThrowFileError(path, errno);
      }
      if (const int err = fd.Close()) {
        ThrowFileError(path, err);
      }
    } catch (...) {
      ::unlink(path.c_str());
      throw;
    }
    return path;
  }
  ThrowFileError(dir + name, EEXIST);
}

std::vector<std::string> RecoveryFiles() {
  std::vector<std::string> files;
  const std::string dir = RecoveryDirectory();
  std::error_code ec;
  if (dir.empty()) {
    return files;
  }
  // The error code ends the loop instead of throwing, so a missing directory gives an empty list.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) {
      files.push_back(it->path().string());
    }
  }
  // Sorting is by bytes, so "a-10.txt" comes before "a-2.txt".
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace veskor
