// A small tmpfs mounted for one test, to make a disk run full or turn read-only on purpose.
#pragma once

#include <cstddef>
#include <string>

namespace veskor::test {

class SmallDisk {
 public:
  // Mounts a tmpfs of kib KiB on path (made if missing); mounting needs privileges a test may
  // not have: see Mounted().
  SmallDisk(std::string path, std::size_t kib);
  // Unmounts it, files and all.
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Why the mount failed.
  const std::string& Error() const { return error_; }
  // Remounts the disk read-only; false when that is refused.
  bool MakeReadOnly();

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace veskor::test

// Skips the test when the disk could not be mounted.
#define VESKOR_MOUNT_OR_SKIP(disk)                                         \
  if (!(disk).Mounted()) {                                                 \
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << (disk).Error(); \
  }
