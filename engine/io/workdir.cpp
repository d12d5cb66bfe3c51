#include "engine/io/workdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/io/fileerror.h"

namespace veskor {
namespace {

constexpr std::string_view kNamePrefix = "veskor-";

// The start time of a process in clock ticks after boot (field 22 of /proc/PID/stat): with
// the process number it names one process, since numbers are reused.
std::optional<unsigned long long> StartTime(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks and parentheses of its own.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return std::nullopt;
  }
  std::size_t pos = close + 1;
  for (int field = 3; field < 22; ++field) {
    pos = text.find(' ', pos + 1);
    if (pos == std::string::npos) {
      return std::nullopt;
    }
  }
  unsigned long long ticks = 0;
  const char* begin = text.data() + pos + 1;
  const auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), ticks);
  if (ec != std::errc() || ptr == begin) {
    return std::nullopt;
  }
  return ticks;
}

struct Maker {
  std::string pid;
  unsigned long long startTime = 0;
};

// The maker named by "veskor-<pid>-<start time>-XXXXXX", or nothing for any other name.
std::optional<Maker> MakerOf(std::string_view name) {
  if (!name.starts_with(kNamePrefix)) {
    return std::nullopt;
  }
  name.remove_prefix(kNamePrefix.size());
  unsigned long pid = 0;
  Maker maker;
  const char* const end = name.data() + name.size();
  auto [p1, e1] = std::from_chars(name.data(), end, pid);
  if (e1 != std::errc() || p1 == name.data() || p1 == end || *p1 != '-' || pid == 0) {
    return std::nullopt;
  }
  auto [p2, e2] = std::from_chars(p1 + 1, end, maker.startTime);
  if (e2 != std::errc() || p2 == p1 + 1 || end - p2 != 7 || *p2 != '-') {
    return std::nullopt;
  }
  maker.pid = std::to_string(pid);
  return maker;
}

// Why base cannot hold work directories, or empty when it can.
std::string Unusable(const std::string& base) {
  struct stat st {};
  if (::stat(base.c_str(), &st) != 0) {
    return FileErrorText(errno);
  }
  if (!S_ISDIR(st.st_mode)) {
    return "not a directory";
  }
  if (::access(base.c_str(), W_OK | X_OK) != 0) {
    return FileErrorText(errno);
  }
  return {};
}

}  // namespace

std::vector<std::string> WorkBaseDirectories() {
  std::vector<std::string> bases;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir == '/') {
    std::string base = tmpdir;
    while (base.size() > 1 && base.back() == '/') {
      base.pop_back();
    }
    if (base != "/tmp") {
      bases.push_back(base);
    }
  }
  bases.emplace_back("/tmp");
  return bases;
}

std::string WorkDirectoryPrefix() {
  const std::string pid = std::to_string(::getpid());
  return std::string(kNamePrefix) + pid + "-" + std::to_string(StartTime(pid).value_or(0)) + "-";
}

void RemoveStaleWorkDirectories(const std::string& base) {
  // Without the process table every directory would look stale.
  if (!StartTime("self")) {
    return;
  }
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) {
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<Maker> maker = MakerOf(entry->d_name);
    if (!maker) {
      continue;
    }
    struct stat st {};
    // Only real directories of this user: never a link, never another user's files.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
      continue;
    }
    const std::optional<unsigned long long> running = StartTime(maker->pid);
    if (!running || *running != maker->startTime) {
      stale.push_back(base + "/" + entry->d_name);
    }
  }
  ::closedir(dir);
  for (const std::string& path : stale) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
}

WorkDirectory::WorkDirectory(const WorkBaseSkipped& skipped) {
  const std::vector<std::string> bases = WorkBaseDirectories();
  for (std::size_t i = 0; i < bases.size(); ++i) {
    const std::string& base = bases[i];
    std::string why = Unusable(base);
    if (why.empty()) {
      RemoveStaleWorkDirectories(base);
      std::string pattern = base + "/" + WorkDirectoryPrefix() + "XXXXXX";
      if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern + "/";
        return;
      }
      why = FileErrorText(errno);
    }
    if (i + 1 == bases.size()) {
      throw FileError(base, why);
    }
    if (skipped) {
      skipped(base, why);
    }
  }
}

WorkDirectory::~WorkDirectory() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace veskor
