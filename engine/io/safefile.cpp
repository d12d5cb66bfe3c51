#include "engine/io/safefile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/io/fileerror.h"
#include "engine/io/paths.h"

namespace veskor {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;
// Room in a 255-byte file name for the dot and the suffix of the new file's name.
constexpr std::size_t kNameKept = 200;
constexpr int kNameAttempts = 100;

// The numbers in the names of new files. A random device made per file costs more than the
// file's conversion on a fast disk: the generator is seeded once per thread. O_EXCL makes a
// name that is taken already, or guessed, harmless.
std::uint32_t NextNameNumber() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<std::uint32_t>(generator());
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The hidden names of new files beside target: ".NAME.xxxxxxxx~".
std::string HiddenNamePrefix(const std::string& target) {
  return DirectoryOf(target) + "." + CutText(FileNamePart(target, PathStyle::Posix), kNameKept) +
         ".";
}

std::string HiddenName(const std::string& prefix) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(NextNameNumber()));
  return prefix + suffix + "~";
}

std::string ReadLink(const std::string& path, const std::string& name) {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) {
      ThrowFileError(name, errno);
    }
    if (static_cast<std::size_t>(n) < buf.size()) {
      return std::string(buf.data(), static_cast<std::size_t>(n));
    }
    buf.resize(buf.size() * 2);
  }
}

// A world-writable sticky directory, as /tmp is: everyone may make files there.
bool IsSharedDirectory(const struct stat& dir) {
  return (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
}

// The rule of fs.protected_symlinks, kept whether or not the system enforces it: a link in a
// world-writable sticky directory is followed only by its owner or when the directory's owner
// owns it, so that a link planted in /tmp cannot turn our write onto another user's file.
void CheckMayFollow(const std::string& link, const struct stat& linkStat, const std::string& name) {
  struct stat dir {};
  if (::stat(DirectoryOf(link).c_str(), &dir) != 0) {
    ThrowFileError(name, errno);
  }
  if (IsSharedDirectory(dir) && linkStat.st_uid != ::geteuid() && linkStat.st_uid != dir.st_uid) {
    throw FileError(name, "Symbolic link of another user in a shared directory, not followed");
  }
}

bool OnProcFileSystem(const std::string& path) {
  struct statfs fs {};
  return ::statfs(DirectoryOf(path).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The parts of path between its slashes, last first, so that the next one is at the back.
void PushPartsReversed(const std::string& path, std::vector<std::string>& parts) {
  std::vector<std::string> forward;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) {
      forward.push_back(path.substr(start, slash - start));
    }
    start = slash + 1;
  }
  parts.insert(parts.end(), forward.rbegin(), forward.rend());
}

// The path one step up from done, a path that holds no links.
std::string ParentOf(const std::string& done) {
  const std::size_t slash = done.rfind('/');
  const std::string last = slash == std::string::npos ? done : done.substr(slash + 1);
  if (last == "." || last == "..") {
    return done + "/..";
  }
  return slash == std::string::npos ? std::string(".") : done.substr(0, slash);
}

// The link rule for the directories on the way to path's last part: the kernel applies it to
// the last part alone, but a planted link to a directory turns a write just as well.
void CheckDirectoryLinks(const std::string& path, const std::string& name) {
  std::vector<std::string> rest;
  PushPartsReversed(DirectoryOf(path), rest);
  std::string done = !path.empty() && path.front() == '/' ? "" : ".";
  for (int links = 0; !rest.empty();) {
    const std::string part = std::move(rest.back());
    rest.pop_back();
    if (part == ".") {
      continue;
    }
    if (part == "..") {
      done = ParentOf(done);
      continue;
    }
    const std::string next = done + "/" + part;
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // What is missing or no directory fails the open later, with its own error.
      done = next;
      continue;
    }
    if (++links > kMaxLinks) {
      ThrowFileError(name, ELOOP);
    }
    CheckMayFollow(next, st, name);
    if (OnProcFileSystem(next)) {
      // /proc/self and its kind: links only the kernel can follow.
      return;
    }
    const std::string to = ReadLink(next, name);
    if (!to.empty() && to.front() == '/') {
      done.clear();
    }
    PushPartsReversed(to, rest);
  }
}

// The number of our own descriptor that path names (/proc/self/fd/N, /dev/fd/N), or -1.
int OwnDescriptorOf(const std::string& path) {
  const std::string number = FileNamePart(path, PathStyle::Posix);
  if (number.empty() || number.size() > 9 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  struct stat dir {};
  if (::stat(DirectoryOf(path).c_str(), &dir) != 0) {
    return -1;
  }
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat st {};
    if (::stat(own, &st) == 0 && st.st_dev == dir.st_dev && st.st_ino == dir.st_ino) {
      return std::stoi(number);
    }
  }
  return -1;
}

// What a destination names once its symbolic links are followed.
struct Resolved {
  bool exists = false;
  // Only the kernel can follow the last link (a /proc/self/fd link): open the destination.
  bool throughKernel = false;
  // The destination is one of our own open descriptors (/dev/stdout), else -1.
  int ownFd = -1;
  std::string path;
  struct stat st {};
};

constexpr const char* kMissingLinkTarget = "Symbolic link to a missing file, not followed";
constexpr const char* kNoReader = "No process reads the FIFO";

// The status of path itself, not of what a link there names; false when nothing is there,
// which is refused when path was reached through a link of destination.
bool StatItself(const std::string& path, struct stat& st, bool throughLink,
                const std::string& destination) {
  if (::lstat(path.c_str(), &st) == 0) {
    return true;
  }
  const int err = errno;
  if (err == ENOENT && throughLink) {
    throw FileError(destination, kMissingLinkTarget);
  }
  if (err != ENOENT) {
    ThrowFileError(destination, err);
  }
  return false;
}

// The status of what destination names, as the kernel follows its links.
void StatThroughKernel(const std::string& destination, Resolved& r) {
  if (::stat(destination.c_str(), &r.st) != 0) {
    if (errno == ENOENT) {
      throw FileError(destination, kMissingLinkTarget);
    }
    ThrowFileError(destination, errno);
  }
  r.exists = true;
  r.throughKernel = true;
  r.ownFd = OwnDescriptorOf(r.path);
}

// The path the link at path names; a relative one is taken from the link's directory.
std::string FollowLink(const std::string& path, const std::string& destination) {
  const std::string to = ReadLink(path, destination);
  return !to.empty() && to.front() == '/' ? to : DirectoryOf(path) + to;
}

Resolved Resolve(const std::string& destination) {
  Resolved r;
  r.path = destination;
  for (int links = 0;; ++links) {
    CheckDirectoryLinks(r.path, destination);
    if (!StatItself(r.path, r.st, links > 0, destination)) {
      return r;
    }
    if (!S_ISLNK(r.st.st_mode)) {
      r.exists = true;
      return r;
    }
    if (links == kMaxLinks) {
      ThrowFileError(destination, ELOOP);
    }
    CheckMayFollow(r.path, r.st, destination);
    if (OnProcFileSystem(r.path)) {
      StatThroughKernel(destination, r);
      return r;
    }
    r.path = FollowLink(r.path, destination);
  }
}

// An unnamed file is linked in through its /proc/self/fd entry: without /proc (and without the
// privilege that linkat's AT_EMPTY_PATH needs) it could never be given a name.
bool CanLinkUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

std::string ProcPathOf(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

bool IsDeviceOrFifo(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode);
}

// Refuses what is neither a regular file nor a character device or FIFO.
void CheckWritableKind(mode_t mode, const std::string& name) {
  if (S_ISREG(mode) || IsDeviceOrFifo(mode)) {
    return;
  }
  if (S_ISDIR(mode)) {
    ThrowFileError(name, EISDIR);
  }
  if (S_ISBLK(mode)) {
    throw FileError(name, "Is a block device, not a file to write");
  }
  if (S_ISSOCK(mode)) {
    throw FileError(name, "Is a socket, not a file to write");
  }
  throw FileError(name, "Not a regular file");
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() {
  return std::exchange(fd_, -1);
}

int FileDescriptor::Close() {
  const int fd = Release();
  if (fd < 0 || ::close(fd) == 0 || errno == EINTR) {
    return 0;
  }
  return errno;
}

std::size_t ReadSome(int fd, void* buf, std::size_t max, const std::string& name) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, max);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      ThrowFileError(name, errno);
    }
  }
}

std::size_t ReadSomeAt(int fd, void* buf, std::size_t max, off_t offset, const std::string& name) {
  for (;;) {
    const ssize_t got = ::pread(fd, buf, max, offset);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      ThrowFileError(name, errno);
    }
  }
}

bool ReadAll(int fd, std::string& into, std::size_t limit, const std::string& name) {
  char buf[8192];
  std::size_t total = 0;
  while (const std::size_t n = ReadSome(fd, buf, sizeof buf, name)) {
    const std::size_t kept = std::min(n, limit + 1 - total);
    into.append(buf, kept);
    total += kept;
    if (total > limit) {
      return false;
    }
  }
  return true;
}

void WriteAll(int fd, const void* data, std::size_t n, const std::string& name) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      ThrowFileError(name, errno);
    }
    if (put == 0) {
      ThrowFileError(name, ENOSPC);
    }
    p += put;
    n -= static_cast<std::size_t>(put);
  }
}

FileReplacement::FileReplacement(std::string destination, const ReplaceOptions& options)
    : destination_(std::move(destination)), options_(options) {
  const Resolved r = Resolve(destination_);
  target_ = r.path;
  if (!r.exists) {
    OpenForMissingTarget();
    return;
  }
  CheckWritableKind(r.st.st_mode, destination_);
  if (r.ownFd >= 0) {
    OpenOwnDescriptor(r.ownFd);
    return;
  }
  // Through a /proc link the kernel opens what we cannot name.
  const std::string& path = r.throughKernel ? destination_ : target_;
  const int noFollow = r.throughKernel ? 0 : O_NOFOLLOW;
  if (IsDeviceOrFifo(r.st.st_mode)) {
    method_ = Method::kIntoDevice;
    OpenDevice(path, noFollow);
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) {
      ThrowFileError(destination_, errno);
    }
    if (!IsDeviceOrFifo(st.st_mode)) {
      // Replaced between the look and the open: a file is not to be written over unasked.
      ThrowFileError(destination_, EAGAIN);
    }
    return;
  }
  if (!options_.replaceExisting) {
    if (r.throughKernel) {
      // No name to make a new file beside, and the file is not to be written over.
      ThrowFileError(destination_, EEXIST);
    }
    if (const int err = OpenNewFile(&r.st)) {
      ThrowNewFileError(err);
    }
    return;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    ThrowFileError(destination_, errno);
  }
  if (r.throughKernel || r.st.st_nlink > 1) {
    OpenInPlace(path, r.st, noFollow);
    return;
  }
  const int err = OpenNewFile(&r.st);
  if (err == 0) {
    return;
  }
  if (!options_.rewriteWhenDirectoryLocked || (err != EACCES && err != EPERM)) {
    ThrowNewFileError(err);
  }
  OpenInPlace(path, r.st, noFollow);
}

void FileReplacement::ThrowNewFileError(int err) const {
  // A missing directory of an output is a missing path, not a missing file.
  ThrowFileError(destination_, err == ENOENT ? ENOTDIR : err);
}

void FileReplacement::OpenForMissingTarget() {
  if (OpenUnnamedFile()) {
    return;
  }
  if (const int err = OpenNewFile(nullptr)) {
    ThrowNewFileError(err);
  }
}

bool FileReplacement::OpenUnnamedFile() {
  if (!CanLinkUnnamedFiles()) {
    return false;
  }
  const mode_t mode = 0666 & options_.modeCap;
  // Any failure (a file system without O_TMPFILE, a missing or locked directory) leaves it to
  // the named new file, which reports what is wrong in the same words as before.
  fd_ = FileDescriptor(
      ::open(DirectoryOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 0777));
  if (!fd_.IsOpen()) {
    return false;
  }
  method_ = Method::kUnnamedFile;
  return true;
}

FileReplacement::~FileReplacement() {
  fd_.Close();
  if (!newPath_.empty() && !committed_) {
    ::unlink(newPath_.c_str());
  }
}

int FileReplacement::OpenNewFile(const struct stat* old) {
  method_ = Method::kNewFile;
  mode_t mode = 0666 & options_.modeCap;
  if (old != nullptr) {
    mode = old->st_mode & 07777 & options_.modeCap;
  }
  const std::string prefix = HiddenNamePrefix(target_);
  for (int attempt = 0; attempt < kNameAttempts && !fd_.IsOpen(); ++attempt) {
    const std::string path = HiddenName(prefix);
    // O_EXCL with the mode asked for: the system applies the umask (and a default ACL) as for
    // any new file, where mkstemp would leave it private to the owner.
    fd_ =
        FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777));
    if (fd_.IsOpen()) {
      newPath_ = path;
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  if (!fd_.IsOpen()) {
    return EEXIST;
  }
  if (old == nullptr) {
    return 0;
  }
  // The owner first: a change of owner clears the setuid and setgid bits.
  if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
    if (::fchown(fd_.Get(), old->st_uid, old->st_gid) != 0 &&
        ::fchown(fd_.Get(), static_cast<uid_t>(-1), old->st_gid) != 0) {
      mode &= ~static_cast<mode_t>(S_ISGID);
    }
    struct stat now {};
    if (::fstat(fd_.Get(), &now) != 0 || now.st_uid != old->st_uid) {
      mode &= ~static_cast<mode_t>(S_ISUID);
    }
  }
  if (::fchmod(fd_.Get(), mode) != 0) {
    ThrowFileError(destination_, errno);
  }
  return 0;
}

void FileReplacement::OpenOwnDescriptor(int fd) {
  // Opened again by its name, the file would be written from its start and cut, whatever the
  // offset and the append flag of the descriptor (a shell's >>).
  method_ = Method::kIntoDevice;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) {
    ThrowFileError(destination_, errno);
  }
  if ((flags & O_ACCMODE) == O_RDONLY) {
    ThrowFileError(destination_, EACCES);
  }
  fd_ = FileDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!fd_.IsOpen()) {
    ThrowFileError(destination_, errno);
  }
}

void FileReplacement::OpenDevice(const std::string& path, int extraFlags) {
  const int noWait = options_.waitForReader ? 0 : O_NONBLOCK;
  fd_ = FileDescriptor(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | extraFlags | noWait));
  if (!fd_.IsOpen()) {
    if (errno == ENXIO && noWait != 0) {
      throw FileError(destination_, kNoReader);
    }
    ThrowFileError(destination_, errno);
  }
  // Only the open is not to wait: the writes go at the reader's pace.
  if (noWait != 0 && ::fcntl(fd_.Get(), F_SETFL, ::fcntl(fd_.Get(), F_GETFL) & ~O_NONBLOCK) != 0) {
    ThrowFileError(destination_, errno);
  }
}

void FileReplacement::OpenInPlace(const std::string& path, const struct stat& old, int extraFlags) {
  method_ = Method::kInPlace;
  // The rule of fs.protected_regular, kept whether or not the system enforces it: in a shared
  // directory, a file of another user is not ours to rewrite, though its group may write it.
  struct stat dir {};
  if (::stat(DirectoryOf(path).c_str(), &dir) == 0 && IsSharedDirectory(dir) &&
      old.st_uid != ::geteuid() && old.st_uid != dir.st_uid) {
    throw FileError(destination_, "File of another user in a shared directory, not rewritten");
  }
  fd_ = FileDescriptor(::open(path.c_str(), O_WRONLY | O_CLOEXEC | extraFlags));
  if (!fd_.IsOpen()) {
    ThrowFileError(destination_, errno);
  }
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) {
    ThrowFileError(destination_, errno);
  }
  if (st.st_dev != old.st_dev || st.st_ino != old.st_ino) {
    // Replaced between the look and the open: better no write than one on the wrong file.
    ThrowFileError(destination_, EAGAIN);
  }
  // Two rewrites of one file at once would leave their bytes mixed: the second one waits for
  // nothing and is refused.
  if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    throw FileError(destination_, "Being rewritten by another program, left as it was");
  }
  const mode_t capped = st.st_mode & 07777 & options_.modeCap;
  if (capped != (st.st_mode & 07777) && ::fchmod(fd_.Get(), capped) != 0) {
    ThrowFileError(destination_, errno);
  }
}

void FileReplacement::Reserve(off_t size) {
  if (method_ != Method::kInPlace || size <= 0) {
    return;
  }
  const int err = ::posix_fallocate(fd_.Get(), 0, size);
  if (err != 0 && err != EOPNOTSUPP && err != EINVAL) {
    ThrowFileError(destination_, err);
  }
}

void FileReplacement::Write(const void* data, std::size_t n) {
  WriteAll(fd_.Get(), data, n, destination_);
  written_ += static_cast<off_t>(n);
}

void FileReplacement::MakeDurable() {
  if (method_ == Method::kInPlace && ::ftruncate(fd_.Get(), written_) != 0) {
    ThrowFileError(destination_, errno);
  }
  if (method_ != Method::kIntoDevice && ::fsync(fd_.Get()) != 0) {
    ThrowFileError(destination_, errno);
  }
}

bool FileReplacement::PutInPlace() {
  const bool linked = method_ != Method::kUnnamedFile || LinkUnnamedFile();
  if (const int err = fd_.Close()) {
    ThrowFileError(destination_, err);
  }
  if (!linked) {
    return false;
  }
  if (method_ == Method::kNewFile && !RenameNewFile()) {
    return false;
  }
  committed_ = true;
  return true;
}

bool FileReplacement::LinkUnnamedFile() {
  const std::string from = ProcPathOf(fd_.Get());
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  if (errno != EEXIST) {
    ThrowFileError(destination_, errno);
  }
  if (!options_.replaceExisting) {
    return false;
  }
  // A file appeared at the target since it was looked at: the new bytes replace it as any
  // existing file is replaced, under a hidden name first and then by a rename.
  const std::string prefix = HiddenNamePrefix(target_);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string path = HiddenName(prefix);
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (::rename(path.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        ThrowFileError(destination_, err);
      }
      return true;
    }
    if (errno != EEXIST) {
      ThrowFileError(destination_, errno);
    }
  }
  ThrowFileError(destination_, EEXIST);
}

bool FileReplacement::RenameNewFile() {
  int renamed = 0;
  if (options_.replaceExisting) {
    renamed = ::rename(newPath_.c_str(), target_.c_str());
  } else {
    // Refuses atomically a destination that appeared since it was looked at.
    renamed = ::renameat2(AT_FDCWD, newPath_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EEXIST) {
      return false;
    }
    if (renamed != 0 && errno == EINVAL) {
      // A file system without that flag: a look just before has to do.
      struct stat st {};
      if (::lstat(target_.c_str(), &st) == 0) {
        return false;
      }
      renamed = ::rename(newPath_.c_str(), target_.c_str());
    }
  }
  if (renamed != 0) {
    ThrowFileError(destination_, errno);
  }
  return true;
}

}  // namespace veskor
