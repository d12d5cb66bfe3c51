/*
 * Gives tests directories of their own and the file helpers to fill, read, list and clear them.
 * TempDir and SharedDir create theirs in the constructor and hand it to RemoveTree in the
 * destructor, while PrivateHome only points the environment into a TempDir, which should therefore
 * outlive it. Failures to create, read or write are recorded as test failures and not thrown, so
 * the calling test runs on.
 */
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace veskor::test {

TempDir::TempDir() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  // An unset and an empty variable both fall back to /tmp; with /run/user/1000 the pattern is
  // /run/user/1000/veskor-test-XXXXXX.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/veskor-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it gets a terminated copy and pattern stays
  // whole for the message.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
  }
  path_ = std::string(buf.data()) + "/";
}

SharedDir::SharedDir()
    : path_((std::filesystem::temp_directory_path() / "veskor-shared-XXXXXX").string()) {
  // mkdtemp fills in path_ itself and makes the directory with mode 0700; the chmod then lets
  // other users in.
  if (::mkdtemp(path_.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << path_;
  }
  ::chmod(path_.c_str(), 0755);
}

// RemoveTree adds rights only to directories below the path it is given, so the top one must be
// opened up here first.
SharedDir::~SharedDir() {
  ::chmod(path_.c_str(), 0755);
  RemoveTree(path_);
}

std::string SharedDir::File(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

TempDir::~TempDir() {
  RemoveTree(path_);
}

namespace {

// Keeps an unset variable (nullopt) apart from an empty one, and copies the value because a later
// setenv may overwrite what getenv points to.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void RestoreEnvironment(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

PrivateHome::PrivateHome(const TempDir& dir)
    : savedHome_(Environment("HOME")), savedConfigHome_(Environment("XDG_CONFIG_HOME")) {
  std::error_code ec;
  std::filesystem::create_directories(dir.File("home/config"), ec);
  ::setenv("XDG_CONFIG_HOME", dir.File("home/config").c_str(), 1);
  ::setenv("HOME", dir.File("home").c_str(), 1);
}

PrivateHome::~PrivateHome() {
  RestoreEnvironment("HOME", savedHome_);
  RestoreEnvironment("XDG_CONFIG_HOME", savedConfigHome_);
}

std::string TempDir::File(std::string_view name) const {
  return path_ + std::string(name);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::string path = File(name);
  WriteFileBytes(path, bytes);
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    ADD_FAILURE() << "cannot write " << path;
  }
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  // Throws when dir cannot be opened; the order of entries is unspecified, hence the sort.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // Tests may leave read-only directories behind; make them writable to remove them. Only real
  // directories: a test's link may point at a device or a file outside, which must stay as it is.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory follows links, so a link to a directory passes it and needs the second test. An
    // entry is visited before the iterator descends into it, so a directory of mode 0500 becomes
    // 0700 in time to be opened and emptied.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path, ec);
}

}  // namespace veskor::test
