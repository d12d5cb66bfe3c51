/*
 * Checks which mount points are read out of mount-table text, which of them a path belongs to, and
 * how a directory list moves between directories. The mount tests feed in fixed text and vectors,
 * while the list tests build real directories and read the outcome back from the rows, Directory()
 * and a count of change signals.
 */
#include "widgets/directorycontrols.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSignalSpy>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(MountPoints, ListsTheRootAndUserFileSystemsOnce) {
  // Neither type nor place decides alone: tmpfs stays at /tmp but not at /dev/shm, and binfmt_misc
  // is dropped even under /mnt. The result is sorted, so /mnt/nfs precedes /tmp.
  const char* mounts =
      "proc /proc proc rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "/dev/vda / ext4 rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "cgroup /sys/fs/cgroup/cpu cgroup rw 0 0\n"
      "/dev/vdb /media/usb\\040stick vfat rw 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n"
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "binfmt_misc /mnt/binfmt binfmt_misc rw 0 0\n"
      "broken line\n";
  EXPECT_EQ(MountPointsIn(mounts),
            (std::vector<std::string>{"/", "/media/usb stick", "/mnt/nfs", "/tmp"}));
  EXPECT_EQ(MountPointsIn(""), std::vector<std::string>{"/"});
  EXPECT_EQ(MountPoints().front(), "/");
}

TEST(MountPoints, APathBelongsToTheLongestMountPointAboveIt) {
  const std::vector<std::string> points{"/", "/home", "/home/me/usb", "/tmp"};
  EXPECT_EQ(MountPointOf("/home/me", points), "/home");
  EXPECT_EQ(MountPointOf("/home/me/usb/x", points), "/home/me/usb");
  // "/homework" begins with the text "/home" but is not below it, so a match must end at a slash.
  EXPECT_EQ(MountPointOf("/homework", points), "/");
  EXPECT_EQ(MountPointOf("/tmp", points), "/tmp");
  EXPECT_EQ(MountPointOf("/", points), "/");
}

TEST(DirectoryList, StartsAtTheCurrentDirectoryAndListsVisibleSubdirectoriesInOrder) {
  TempDir tmp;
  for (const char* dir : {"b", "A", "c/d", ".hidden"}) {
    fs::create_directories(tmp.File(dir));
  }
  test::WriteFileBytes(tmp.File("file"), "x");
  fs::create_directory_symlink(tmp.File("c"), tmp.File("link"));
  // The working directory belongs to the whole process, so it is put back once the list has read
  // it.
  const fs::path saved = fs::current_path();
  fs::current_path(tmp.File("c"));
  DirectoryList list;
  EXPECT_EQ(list.Directory(), fs::current_path().string());
  fs::current_path(saved);

  QSignalSpy changes(&list, &DirectoryList::DirectoryChanged);
  const std::string dir = tmp.File("");
  list.SetDirectory(dir);
  EXPECT_EQ(list.Directory(), dir.substr(0, dir.size() - 1));
  EXPECT_EQ(changes.count(), 1);
  std::vector<std::string> subdirectories;
  // The rows above the subdirectories are the root and one per path component: "/tmp/x/" without
  // its last slash has two slashes, so the subdirectories start at row 3.
  const int levels = static_cast<int>(std::count(dir.begin(), dir.end() - 1, '/')) + 1;
  for (int i = levels; i < list.count(); ++i) {
    subdirectories.push_back(fs::path(DirectoryList::ItemDirectory(*list.item(i))).filename());
  }
  EXPECT_EQ(subdirectories, (std::vector<std::string>{"A", "b", "c", "link"}));
  EXPECT_EQ(DirectoryList::ItemDirectory(*list.item(0)), "/");
  EXPECT_EQ(DirectoryList::ItemDirectory(*list.currentItem()), list.Directory());

  list.SetDirectory(dir);
  EXPECT_EQ(changes.count(), 1);
  list.SetDirectory("/");
  EXPECT_EQ(list.Directory(), "/");
  EXPECT_EQ(changes.count(), 2);
}

TEST(DirectoryList, ADirectoryThatCannotBeReadRaisesAndTheListStays) {
  TempDir tmp;
  DirectoryList list;
  list.SetDirectory(tmp.Path());
  const std::string before = list.Directory();
  EXPECT_THROW(list.SetDirectory(tmp.File("missing")), FileError);
  EXPECT_EQ(list.Directory(), before);
}

}  // namespace
}  // namespace veskor
