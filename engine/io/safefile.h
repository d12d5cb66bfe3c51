// The one POSIX file layer: descriptors, whole reads and writes, and the safe replacement of a
// user's file. Every writer that replaces a file (a conversion's output, the editor's save, the
// settings file) goes through FileReplacement, so the rules below hold for all of them.
//
// Replacing a file at a destination:
// - A new file is made beside the old one, written, synced and then renamed over it, so the name
//   holds either all of the old bytes or all of the new, whatever happens meanwhile. An
//   unfinished new file is removed.
// - Where nothing is at the destination yet, the new file is made without a name (O_TMPFILE)
//   and linked in as the destination once its bytes are on the disk: the directory is changed
//   once instead of twice, and a process killed before that leaves nothing behind. A file system
//   without unnamed files, or a system without /proc, gets a named new file as above.
// - The order that makes a crash harmless, with syncs shared or not: a new file's bytes are made
//   durable (MakeDurable: fsync, or one syncfs for many files by GroupCommit) before its name is
//   changed (PutInPlace: rename or link). A crash before the name changes leaves the old file
//   whole (and at most a hidden named new file); after it, the name holds the durable new bytes.
// - A destination that exists and is no regular file is never replaced. A character device or a
//   FIFO (a terminal, /dev/null, /dev/stdout) is opened for writing, neither created nor
//   truncated, and written into (ReplaceOptions::waitForReader says whether the open of a FIFO
//   waits for a reader); a block device, a socket or anything else is refused, and a
//   directory is "File access denied".
// - An existing regular file that open() would not let us write is refused ("File access
//   denied"): a rename needs no write permission on the file, but must not get round it.
// - A symbolic link is followed only where the kernel's own open would follow a last one: a
//   link in a world-writable sticky directory (such as /tmp) only when we own it or the
//   directory's owner does; otherwise the write is refused. The rule holds for every link on
//   the way, a link to a directory too. The link stays a link: the file it names is replaced,
//   beside that file. A dangling link is refused rather than replaced by a file.
// - One of our own open descriptors (/dev/stdout, /dev/fd/N) is written through that
//   descriptor, at its offset and with its append flag, and never cut. Another link that only
//   the kernel can follow (/proc/PID/fd/N) is opened through the kernel and a regular file
//   behind it is written in place.
// - The new file has the old file's mode from its first byte on, never wider, and the old
//   file's owner and group where the process may give them (setuid and setgid bits are dropped
//   where it may not). A file that did not exist gets what open() with 0666 and the umask give.
//   ReplaceOptions::modeCap narrows either (a conversion passes its source's mode, so a private
//   source gives a private result).
// - Hard links: a rename would leave the other names of the old file with the old bytes. A file
//   with more than one link is therefore rewritten in place, so that every name sees the new
//   bytes. In place, Reserve() claims the room for the new bytes before the first old byte is
//   overwritten, so a full disk leaves the old file whole; a failure after that (an I/O error,
//   or the process killed midway) may leave it part new. A file rewritten in place is locked
//   (flock) until Commit(): a second rewrite of it meanwhile is refused. A file of another
//   user in a world-writable sticky directory is never rewritten in place, even where its
//   group may write it (the rule of fs.protected_regular, kept whether or not the system does).
// - With rewriteWhenDirectoryLocked, a file in a directory where no new file may be made (but
//   which the user may write) is also rewritten in place; without it, that is refused.
// Errors are FileError naming the destination as the caller gave it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace veskor {

// Owns a file descriptor and closes it when it goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Gives up ownership; returns the descriptor.
  int Release();
  // Closes now; returns the errno of a failing close (a delayed write error), else 0. An
  // interrupted close has closed the descriptor on Linux and counts as done.
  int Close();

 private:
  int fd_ = -1;
};

// One read of up to max bytes, repeated when a signal interrupts it; 0 only at the end.
// Throws FileError naming name.
std::size_t ReadSome(int fd, void* buf, std::size_t max, const std::string& name);
// As ReadSome, at offset, leaving the descriptor's own offset where it is.
std::size_t ReadSomeAt(int fd, void* buf, std::size_t max, off_t offset, const std::string& name);

// Reads to the end into into (appending). Returns false, having read limit bytes and one more,
// when there are more than limit bytes. Throws FileError naming name.
bool ReadAll(int fd, std::string& into, std::size_t limit, const std::string& name);

// Writes all n bytes, going on after short writes and interruptions; a write that takes no
// bytes is a full disk. Throws FileError naming name.
void WriteAll(int fd, const void* data, std::size_t n, const std::string& name);

struct ReplaceOptions {
  // The widest mode the result may have.
  mode_t modeCap = 07777;
  // Without it, an existing regular file is left alone and Commit() returns false.
  bool replaceExisting = true;
  // Rewrite in place where the directory allows no new file (the editor's save).
  bool rewriteWhenDirectoryLocked = false;
  // Without it, a FIFO that no process has open for reading is refused at once ("No process
  // reads the FIFO") rather than waited for: a window's thread must not block on it.
  bool waitForReader = true;
};

// The writing of new bytes for a destination, by the rules at the top of this file.
class FileReplacement {
 public:
  enum class Method {
    kNewFile,      // a new file beside the target, renamed over it by Commit()
    kUnnamedFile,  // a new file with no name yet, linked in as the target by Commit()
    kInPlace,      // the existing file itself, cut to the bytes written by Commit()
    kIntoDevice,   // a character device, a FIFO or one of our own descriptors, written into
  };

  // Looks at the destination and opens what the bytes go to. Throws FileError.
  explicit FileReplacement(std::string destination, const ReplaceOptions& options = {});
  // Removes an uncommitted new file; the old file stays as it was.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  Method How() const { return method_; }
  const std::string& Destination() const { return destination_; }
  // The file the bytes replace: the destination with its symbolic links followed.
  const std::string& Target() const { return target_; }
  // The named new file beside the target (kNewFile only), else empty.
  const std::string& NewFilePath() const { return newPath_; }

  // Claims room for size bytes before an in-place rewrite overwrites the old ones; does
  // nothing for the other methods. Throws FileError ("Disk full") leaving the old file whole.
  void Reserve(off_t size);
  void Write(const void* data, std::size_t n);
  // Makes the bytes durable and puts them in place: renames the new file over the target, or
  // cuts the rewritten file to its new size. Returns false, changing nothing, when the target
  // exists and replaceExisting is false.
  bool Commit() {
    MakeDurable();
    return PutInPlace();
  }
  // The two steps of Commit, for whoever makes many files durable at once (GroupCommit).
  // MakeDurable cuts a rewritten file to its new size and syncs; PutInPlace closes the file and
  // gives it the target's name. A new file whose bytes a syncfs has made durable may go to
  // PutInPlace directly.
  void MakeDurable();
  bool PutInPlace();
  // The descriptor written to, for a sync of its whole file system.
  int Descriptor() const { return fd_.Get(); }

 private:
  // Makes the new file beside the target; returns the errno when none can be made, else 0.
  int OpenNewFile(const struct stat* old);
  // The new file for a target that does not exist yet: unnamed where it can be, else named.
  void OpenForMissingTarget();
  // Makes a new file without a name in the target's directory; false where that cannot be had.
  bool OpenUnnamedFile();
  // Links the unnamed file in as the target; false when the target exists and is kept.
  bool LinkUnnamedFile();
  bool RenameNewFile();
  [[noreturn]] void ThrowNewFileError(int err) const;
  void OpenInPlace(const std::string& path, const struct stat& old, int extraFlags);
  void OpenOwnDescriptor(int fd);
  void OpenDevice(const std::string& path, int extraFlags);

  std::string destination_;
  ReplaceOptions options_;
  Method method_ = Method::kNewFile;
  std::string target_;
  std::string newPath_;
  FileDescriptor fd_;
  off_t written_ = 0;
  bool committed_ = false;
};

}  // namespace veskor
