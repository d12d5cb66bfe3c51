/*
 * Fills a combo box with mount points and a list with the folders on the way to a directory and
 * those inside it. The mount table is parsed into a sorted list without kernel file systems, and
 * the longest entry that covers a path selects the combo box item. The directory list reads the
 * disk before it changes its own state. Paths stay file name bytes inside both widgets and are
 * decoded for display, sorting and the double-click signal. Neither widget calls the other; they
 * report choices by signals.
 */
#include "widgets/directorycontrols.h"

#include <dirent.h>

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "desktop/filenames.h"
#include "engine/io/fileerror.h"

namespace veskor {

namespace {

// Holds an item's full path, since its visible text is only an indented last name.
constexpr int kPathRole = Qt::UserRole;

// File systems that hold no user files.
const std::set<std::string_view> kKernelFileSystems = {
    "autofs", "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs",
    "devpts", "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",
    "proc",   "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs",
};

bool UnderKernelTree(const std::string& path) {
  for (std::string_view tree : {"/proc", "/sys", "/dev"}) {
    // Matches whole path components: "/dev" and "/dev/shm" are under "/dev", "/devices" is not.
    if (path.compare(0, tree.size(), tree) == 0 &&
        (path.size() == tree.size() || path[tree.size()] == '/')) {
      return true;
    }
  }
  return false;
}

// The table writes blanks, tabs, newlines and backslashes in names as three octal digits.
std::string Unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank. The loop's own step then passes the
        // fourth character.
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// "/home//" becomes "/home", while "/" keeps its only slash.
std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') {
    dir.pop_back();
  }
  return dir;
}

// The subdirectories of dir that are not hidden, in name order; raises FileError when dir
// cannot be read.
std::vector<std::string> Subdirectories(const std::string& dir) {
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) {
    ThrowFileError(dir, errno);
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    // The leading dot also rules out "." and "..".
    if (name.empty() || name[0] == '.') {
      continue;
    }
    std::error_code ec;
    // A link to a directory is one to the user too.
    if (std::filesystem::is_directory(std::filesystem::path(dir) / name, ec)) {
      names.push_back(name);
    }
  }
  ::closedir(stream);
  // Compares the decoded names in the locale's order, not byte by byte.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return DecodeFileName(a).localeAwareCompare(DecodeFileName(b)) < 0;
  });
  return names;
}

std::string Joined(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

// The set drops duplicate mount points and sorts the rest.
std::vector<std::string> MountPointsIn(std::string_view mounts) {
  std::set<std::string> points;
  std::istringstream lines{std::string(mounts)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device;
    std::string point;
    std::string type;
    if (!(fields >> device >> point >> type)) {
      continue;
    }
    // Decoded only after the split into fields, or a blank in a name would cut it in two.
    point = Unescaped(point);
    if (point.empty() || point[0] != '/' || kKernelFileSystems.count(type) != 0 ||
        UnderKernelTree(point)) {
      continue;
    }
    points.insert(point);
  }
  points.insert("/");
  std::vector<std::string> result(points.begin(), points.end());
  // "/" sorts first of all absolute paths.
  return result;
}

std::vector<std::string> MountPoints() {
  std::ifstream file("/proc/self/mounts");
  if (!file) {
    return {"/"};
  }
  std::ostringstream text;
  text << file.rdbuf();
  return MountPointsIn(text.str());
}

// Among "/", "/mnt" and "/mnt/usb", the path "/mnt/usb/docs" gives "/mnt/usb", but "/mnt/usb2"
// gives "/mnt". A path under no listed point gives "/".
std::string MountPointOf(const std::string& path, const std::vector<std::string>& mountPoints) {
  std::string best = "/";
  for (const std::string& point : mountPoints) {
    const bool under = point == "/" || (path.compare(0, point.size(), point) == 0 &&
                                        (path.size() == point.size() || path[point.size()] == '/'));
    if (under && point.size() >= best.size()) {
      best = point;
    }
  }
  return best;
}

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent) {
  SetDrives(MountPoints());
  // Qt sends activated only for a user's choice, so SetDrives and ShowDriveOf do not emit
  // DriveChosen.
  connect(this, &QComboBox::activated, this, [this] { emit DriveChosen(); });
}

// Items are added in the order of drives_, so an item's index is also its slot there; Drive and
// ShowDriveOf rely on this.
void DriveBox::SetDrives(std::vector<std::string> drives) {
  drives_ = std::move(drives);
  clear();
  const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const std::string& drive : drives_) {
    addItem(icon, DecodeFileName(drive));
  }
}

std::string DriveBox::Drive() const {
  const int index = currentIndex();
  if (index < 0) {
    return "/";
  }
  const auto slot = static_cast<std::size_t>(index);
  return slot < drives_.size() ? drives_[slot] : "/";
}

// The selection stays as it is when the mount point found is not in drives_.
void DriveBox::ShowDriveOf(const std::string& path) {
  const std::string drive = MountPointOf(path, drives_);
  const auto found = std::find(drives_.begin(), drives_.end(), drive);
  if (found != drives_.end()) {
    setCurrentIndex(static_cast<int>(found - drives_.begin()));
  }
}

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
  std::error_code ec;
  std::string start = std::filesystem::current_path(ec).string();
  if (ec || start.empty()) {
    start = "/";
  }
  try {
    SetDirectory(start);
  } catch (const FileError&) {
    // A current directory that cannot be read shows as itself, without subdirectories.
    directory_ = start;
    Fill(start, {});
  }
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    emit DirectoryDoubleClicked(DecodeFileName(ItemDirectory(*item)));
  });
}

void DirectoryList::SetDirectory(const std::string& dir) {
  const std::string target = WithoutTrailingSlash(dir.empty() ? std::string("/") : dir);
  // Read before anything changes: if this raises, directory_ and the items shown stay as they
  // were.
  const std::vector<std::string> subdirectories = Subdirectories(target);
  const bool changed = target != directory_;
  directory_ = target;
  Fill(target, subdirectories);
  if (changed) {
    // Emitted last, so that a receiver sees the new directory and items. Setting the same
    // directory again refreshes the list without the signal.
    emit DirectoryChanged();
  }
}

std::string DirectoryList::ItemDirectory(const QListWidgetItem& item) {
  return item.data(kPathRole).toByteArray().toStdString();
}

void DirectoryList::Fill(const std::string& dir, const std::vector<std::string>& subdirectories) {
  clear();
  const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
  // The way down from the root, one open folder per level, then the subdirectories.
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(dir, ec).lexically_normal().string();
  const std::string shown = WithoutTrailingSlash(ec ? dir : absolute);
  std::vector<std::string> chain{"/"};
  // "/usr/lib" is cut at 4 and at 8, its end, so the chain is "/", "/usr", "/usr/lib". For "/"
  // alone, at is 1 and no second root is added.
  for (std::size_t at = 1; at <= shown.size(); ++at) {
    if (at == shown.size() || shown[at] == '/') {
      if (at > 1) {
        chain.push_back(shown.substr(0, at));
      }
    }
  }
  int level = 0;
  QListWidgetItem* current = nullptr;
  for (const std::string& step : chain) {
    const std::string name = step == "/" ? step : step.substr(step.rfind('/') + 1);
    auto* item =
        new QListWidgetItem(open, QString(level * 2, QLatin1Char(' ')) + DecodeFileName(name));
    // The last step keeps dir as the caller gave it, even if relative; the steps above it carry
    // absolute paths.
    item->setData(kPathRole, QByteArray::fromStdString(step == chain.back() ? dir : step));
    addItem(item);
    current = item;
    ++level;
  }
  // level now equals the chain's length, so subdirectories stand one step deeper than their
  // parent: six blanks under "/usr/lib".
  for (const std::string& name : subdirectories) {
    auto* item =
        new QListWidgetItem(closed, QString(level * 2, QLatin1Char(' ')) + DecodeFileName(name));
    item->setData(kPathRole, QByteArray::fromStdString(Joined(dir, name)));
    addItem(item);
  }
  // The chain holds at least "/", so current is set, and it is the item of dir itself.
  setCurrentItem(current);
}

}  // namespace veskor
