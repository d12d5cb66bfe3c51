#include "engine/io/workdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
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

// The inode of this process's pid namespace, 0 when it cannot be read. Process numbers mean
// something only in the namespace they were given in.
unsigned long long PidNamespace() {
  struct stat st {};
  return ::stat("/proc/self/ns/pid", &st) == 0 ? static_cast<unsigned long long>(st.st_ino) : 0;
}

// A directory of a process whose number means nothing here is left this long before it is
// taken for stale.
constexpr std::time_t kForeignWorkAge = 7 * 24 * 60 * 60;

struct Maker {
  std::string pid;
  unsigned long long startTime = 0;
  // The maker's pid namespace; none in the names of earlier versions, made in this one.
  std::optional<unsigned long long> pidNamespace;
};

// The end of a name after its start time: "-<pid namespace>-XXXXXX" or "-XXXXXX".
bool ReadNamespaceAndSuffix(const char* p, const char* end, Maker& maker) {
  if (end - p == 7 && *p == '-') {
    return true;
  }
  unsigned long long ns = 0;
  if (p == end || *p != '-') {
    return false;
  }
  const auto [q, e] = std::from_chars(p + 1, end, ns);
  if (e != std::errc() || q == p + 1 || end - q != 7 || *q != '-') {
    return false;
  }
  maker.pidNamespace = ns;
  return true;
}

// The maker named by "veskor-<pid>-<start time>-<pid namespace>-XXXXXX" (or the same without
// the namespace), or nothing for any other name.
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
  if (e2 != std::errc() || p2 == p1 + 1 || !ReadNamespaceAndSuffix(p2, end, maker)) {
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
  // A directory may still be made on a full disk, but not one work file in it.
  struct statvfs fs {};
  if (::statvfs(base.c_str(), &fs) == 0 && fs.f_bavail == 0 &&
      (::geteuid() != 0 || fs.f_bfree == 0)) {
    return FileErrorText(ENOSPC);
  }
  return {};
}

// Whether the maker of a work directory st is known to have ended.
bool MakerEnded(const Maker& maker, const struct stat& st, unsigned long long ownNamespace) {
  if (maker.pidNamespace && *maker.pidNamespace != ownNamespace) {
    // Its process may run unseen in another namespace sharing this base.
    return std::time(nullptr) - st.st_mtime > kForeignWorkAge;
  }
  const std::optional<unsigned long long> running = StartTime(maker.pid);
  return !running || *running != maker.startTime;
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
  return std::string(kNamePrefix) + pid + "-" + std::to_string(StartTime(pid).value_or(0)) + "-" +
         std::to_string(PidNamespace()) + "-";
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
  const unsigned long long ownNamespace = PidNamespace();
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
    if (MakerEnded(*maker, st, ownNamespace)) {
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
