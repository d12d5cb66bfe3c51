/*
 * Mounts a tmpfs of limited size and keeps the outcome, so that the destructor unmounts only what
 * was mounted.
 */
#include "tests/support/smalldisk.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace veskor::test {

SmallDisk::SmallDisk(std::string path, std::size_t kib) : path_(std::move(path)) {
  std::filesystem::create_directories(path_);
  const std::string options = "size=" + std::to_string(kib) + "k";
  mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mounted_) {
    // Read right after mount, before another call can change errno.
    error_ = std::strerror(errno);
  }
}

SmallDisk::~SmallDisk() {
  if (mounted_) {
    ::umount2(path_.c_str(), MNT_DETACH);
  }
}

bool SmallDisk::MakeReadOnly() {
  // A remount replaces the flags, so the first mount's are repeated.
  return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                 nullptr) == 0;
}

}  // namespace veskor::test
