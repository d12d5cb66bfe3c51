// The drive box and the directory list: the file-system roots and mount points, and the
// directories of one of them, for picking a directory instead of typing it.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <string>
#include <string_view>
#include <vector>

namespace veskor {

// The mount points in the text of /proc/self/mounts, "/" first, then in name order, once each;
// the kernel's own file systems (proc, sysfs, cgroup and the like, and everything under /proc,
// /sys and /dev) are left out. Octal escapes such as \040 are decoded.
std::vector<std::string> MountPointsIn(std::string_view mounts);
// MountPointsIn of this system's table; just "/" when it cannot be read.
std::vector<std::string> MountPoints();
// The mount point of mountPoints under which path lies (the longest that is a prefix of it).
std::string MountPointOf(const std::string& path, const std::vector<std::string>& mountPoints);

class DriveBox : public QComboBox {
  Q_OBJECT
 public:
  // Lists MountPoints().
  explicit DriveBox(QWidget* parent = nullptr);

  // The listed mount points, in their order.
  const std::vector<std::string>& Drives() const { return drives_; }
  void SetDrives(std::vector<std::string> drives);
  // The chosen mount point.
  std::string Drive() const;
  // Shows the mount point under which path lies, without reporting a choice.
  void ShowDriveOf(const std::string& path);

 signals:
  // The user chose a mount point.
  void DriveChosen();

 private:
  std::vector<std::string> drives_;
};

class DirectoryList : public QListWidget {
  Q_OBJECT
 public:
  // Starts at the process's current directory.
  explicit DirectoryList(QWidget* parent = nullptr);

  // The current directory: without a trailing slash, but "/" for the root.
  const std::string& Directory() const { return directory_; }
  // Moves to dir (a trailing slash is dropped) and lists its subdirectories; reports
  // DirectoryChanged when it differs from the current one. A directory that cannot be read
  // raises FileError and the list stays where it was.
  void SetDirectory(const std::string& dir);
  // The directory an item of the list stands for.
  static std::string ItemDirectory(const QListWidgetItem& item);

 signals:
  void DirectoryChanged();
  // An item was double-clicked; dir is the directory it stands for.
  void DirectoryDoubleClicked(const QString& dir);

 private:
  void Fill(const std::string& dir, const std::vector<std::string>& subdirectories);

  std::string directory_;
};

}  // namespace veskor
