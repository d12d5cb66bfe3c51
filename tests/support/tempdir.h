// A temporary directory for one test, removed with everything in it afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory with a trailing slash.
  const std::string& Path() const { return path_; }
  // Path() + name.
  std::string File(std::string_view name) const;
  // Writes bytes to Path() + name and returns the full path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// A temporary directory under the system's temporary directory that other users can reach
// (mode 0755, where TempDir may be private to this user), removed with everything in it
// afterwards, whatever mode a test left it in. Path() has no trailing slash.
class SharedDir {
 public:
  SharedDir();
  ~SharedDir();
  SharedDir(const SharedDir&) = delete;
  SharedDir& operator=(const SharedDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + "/" + name.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// While it lives, HOME is dir's "home" and XDG_CONFIG_HOME its "home/config" (made here), so that
// the settings file and the default directories stay inside a test's directory; both are put back
// as they were afterwards.
class PrivateHome {
 public:
  explicit PrivateHome(const TempDir& dir);
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  std::optional<std::string> savedHome_;
  std::optional<std::string> savedConfigHome_;
};

// The whole content of a file; fails the test if it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes bytes to path, replacing it.
void WriteFileBytes(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> DirectoryNames(const std::string& dir);
// Removes path with everything in it, read-only directories included; links are removed, never
// followed, so what they point at stays as it is.
void RemoveTree(const std::string& path);

}  // namespace veskor::test
