/*
 * Exercises FileReplacement, which writes a destination's new contents and puts them in place on
 * Commit, together with the descriptor guard and the read and write loops. The tests follow the
 * choice the constructor makes: a named new file beside an existing one, an unnamed file for a new
 * destination, writing into a device or an open descriptor, or rewriting in place. For each they
 * check what is left after a commit, after a failure and after destruction without a commit.
 * Replace runs the usual order of construct, Reserve, Write and Commit, and ErrorOf turns a
 * refusal into its text. Tests about ownership need root, or run their body as another user and
 * get a number back.
 */
#include "engine/io/safefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/fileerror.h"
#include "engine/io/paths.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;

using Method = FileReplacement::Method;
using test::DirectoryNames;
using test::FileExists;
using test::ReadFileBytes;
using test::RunUnprivileged;
using test::SharedDir;
using test::WriteFileBytes;

// Serves as both user id and group id in the chown calls below.
constexpr uid_t kNobody = 65534;

unsigned FileMode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask keeps the set-user-ID, set-group-ID and sticky bits next to the nine permission bits,
  // so a test also sees whether those were kept or dropped.
  return st.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
 public:
  // umask can be read only by setting it, so one call does both. The mask belongs to the whole
  // process, not to the calling thread.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Writes bytes through a replacement of destination and commits it.
bool Replace(const std::string& destination, std::string_view bytes,
             const ReplaceOptions& options = {}) {
  FileReplacement out(destination, options);
  // Reserving the full size before the first write lets a lack of room show up before any old
  // bytes are touched, which the in-place test on a small disk depends on.
  out.Reserve(static_cast<off_t>(bytes.size()));
  out.Write(bytes.data(), bytes.size());
  return out.Commit();
}

// The error text of body's FileError, which must name name; empty when nothing is thrown.
std::string ErrorOf(const std::function<void()>& body, const std::string& name) {
  // Only a FileError is turned into text. Any other exception passes through and fails the test
  // that called this.
  try {
    body();
  } catch (const FileError& e) {
    EXPECT_EQ(e.FileName(), name);
    return e.ErrorText();
  }
  return {};
}

// --- The loops and the descriptor guard ---

void NoteSignal(int) {}

// Sends SIGUSR1, installed without SA_RESTART, to a thread a few times, so that its blocking
// calls return EINTR.
class Interrupter {
 public:
  explicit Interrupter(pthread_t target) : target_(target) {
    struct sigaction action {};
    // A handler that does nothing is still needed: the default action of SIGUSR1 would end the
    // process, and an ignored signal would not interrupt a call.
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGUSR1, &action, &old_);
  }
  ~Interrupter() { ::sigaction(SIGUSR1, &old_, nullptr); }
  void Pester(int times) {
    for (int i = 0; i < times; ++i) {
      // The pause gives the target time to get back into its blocking call, so that each signal
      // has a call to interrupt.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::pthread_kill(target_, SIGUSR1);
    }
  }

 private:
  pthread_t target_;
  struct sigaction old_ {};
};

TEST(FileLoops, ReadAndWriteGoOnAfterSignals) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FileDescriptor readEnd(fds[0]);
  FileDescriptor writeEnd(fds[1]);
  Interrupter interrupter(::pthread_self());
  // More than a pipe holds, so that the writer blocks while the reader is pestered first.
  const std::string bytes(1 << 20, 'x');
  std::thread writer([&] {
    // The main thread is waiting in ReadAll on an empty pipe while these signals arrive, since
    // nothing has been written yet.
    interrupter.Pester(5);
    WriteAll(writeEnd.Get(), bytes.data(), bytes.size(), "pipe");
    // ReadAll looks one byte past its limit, so after the last byte it still needs the end of the
    // file, which comes only once the write end is closed.
    writeEnd.Close();
  });
  std::string got;
  EXPECT_TRUE(ReadAll(readEnd.Get(), got, bytes.size(), "pipe"));
  writer.join();
  EXPECT_EQ(got, bytes);

  ASSERT_EQ(::pipe(fds), 0);
  readEnd = FileDescriptor(fds[0]);
  writeEnd = FileDescriptor(fds[1]);
  const pthread_t self = ::pthread_self();
  // Now the roles are swapped: the main thread fills the pipe and blocks in WriteAll, and the
  // reader interrupts it before draining anything.
  std::thread reader([&] {
    // This temporary puts the previous action back at the end of the statement. That is still
    // NoteSignal, because the outer Interrupter is alive, so a signal delivered late does not end
    // the process.
    Interrupter(self).Pester(5);
    // ReadAll appends to its string, and got still holds the bytes of the first round, so this
    // round is collected in a fresh string.
    std::string drained;
    ReadAll(readEnd.Get(), drained, bytes.size(), "pipe");
    got = drained;
  });
  WriteAll(writeEnd.Get(), bytes.data(), bytes.size(), "pipe");
  writeEnd.Close();
  reader.join();
  EXPECT_EQ(got, bytes);
}

TEST(FileLoops, ReadAllStopsOneByteAfterItsLimit) {
  test::TempDir dir;
  const std::string path = dir.Write("f", "0123456789");
  // Limit 3 reads "0123" and returns false. Limit 9 reads all ten bytes and still returns false,
  // while limit 10 returns true. The extra byte is what tells a file of exactly the limit from a
  // longer one.
  for (const std::size_t limit : {std::size_t{3}, std::size_t{9}, std::size_t{10}}) {
    // Opened anew for each limit, so that reading starts again at offset 0.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // The mark in front shows that ReadAll appends and does not clear what the string already
    // holds.
    std::string into = ">";
    EXPECT_EQ(ReadAll(fd.Get(), into, limit, path), limit >= 10) << limit;
    EXPECT_EQ(into, ">" + std::string("0123456789").substr(0, limit + 1)) << limit;
  }
}

TEST(FileLoops, ErrorsNameTheFile) {
  // On Linux each write to /dev/full fails for lack of space, so the error path needs no disk that
  // is really full.
  FileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.IsOpen());
  EXPECT_EQ(ErrorOf([&] { WriteAll(full.Get(), "x", 1, "full"); }, "full"), "Disk full");
  test::TempDir dir;
  // A directory can be opened for reading, but read() on it fails, which makes a simple source of
  // a read error.
  FileDescriptor directory(::open(dir.Path().c_str(), O_RDONLY | O_CLOEXEC));
  char buf[4];
  EXPECT_EQ(ErrorOf([&] { ReadSome(directory.Get(), buf, sizeof buf, "dir"); }, "dir"),
            "File access denied");
}

TEST(FileDescriptor, ClosesOnceWhereverItIsMoved) {
  const int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    FileDescriptor a(raw);
    FileDescriptor b(std::move(a));
    // The moved-from descriptor is closed: that is what is checked.
    EXPECT_FALSE(a.IsOpen());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(b.Get(), raw);
    FileDescriptor c;
    c = std::move(b);
    EXPECT_EQ(c.Get(), raw);
    // F_GETFD succeeds only on an open descriptor, so this asks the kernel itself whether the two
    // moves left the number open.
    EXPECT_NE(::fcntl(raw, F_GETFD), -1);
  }
  // Only c still owned the number when the scope ended. Nothing may open a file before this check,
  // since the kernel would hand out the same number again.
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);

  FileDescriptor d(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int released = d.Release();
  EXPECT_FALSE(d.IsOpen());
  // Closing a guard that owns nothing reports success and must leave the released number open, as
  // the next line checks.
  EXPECT_EQ(d.Close(), 0);
  EXPECT_NE(::fcntl(released, F_GETFD), -1);
  // A temporary guard takes the number over again, so the test does not leak it.
  FileDescriptor(released).Close();
  EXPECT_EQ(::fcntl(released, F_GETFD), -1);
}

// --- A new file beside the old one ---

TEST(FileReplacement, WritesBesideTheDestinationAndTakesItsNameOnCommit) {
  test::TempDir dir;
  const std::string destination = dir.Write("PAGE.TXT", "old");
  FileReplacement file(destination);
  EXPECT_EQ(file.How(), Method::kNewFile);
  // The new file has to lie in the destination's own directory, because a rename cannot cross from
  // one file system to another.
  EXPECT_EQ(DirectoryPart(file.NewFilePath()), dir.Path());
  EXPECT_EQ(FileNamePart(file.NewFilePath()).front(), '.');
  file.Write("new text\r\n", 10);
  // Until Commit a reader of the destination still sees the old bytes.
  EXPECT_EQ(ReadFileBytes(destination), "old");
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(destination), "new text\r\n");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"PAGE.TXT"});
}

TEST(FileReplacement, ANewDestinationIsWrittenWithoutANameAndLinkedInOnCommit) {
  test::TempDir dir;
  const std::string destination = dir.File("PAGE.TXT");
  FileReplacement file(destination);
  // With no old file there is nothing to replace, so the constructor picks the method that needs
  // no temporary name.
  EXPECT_EQ(file.How(), Method::kUnnamedFile);
  EXPECT_EQ(file.NewFilePath(), "");
  file.Write("new text\r\n", 10);
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{});
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(destination), "new text\r\n");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"PAGE.TXT"});
}

TEST(FileReplacement, AProcessKilledBeforeCommitLeavesNoFileForANewDestination) {
  test::TempDir dir;
  const std::string destination = dir.File("PAGE.TXT");
  // The child dies by SIGKILL, which runs no destructor and no handler. The directory can then be
  // empty only because the half-written file never had a name.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileReplacement file(destination);
    file.Write("half", 4);
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Makes sure the child really died by the signal and did not reach _exit.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{});
}

TEST(FileReplacement, ANewFileWhoseDestinationAppearsMeanwhileReplacesItOrKeepsIt) {
  test::TempDir dir;
  for (const bool replace : {true, false}) {
    const std::string destination = dir.File(replace ? "REPLACED.TXT" : "KEPT.TXT");
    ReplaceOptions options;
    options.replaceExisting = replace;
    FileReplacement file(destination, options);
    ASSERT_EQ(file.How(), Method::kUnnamedFile);
    // Created after the constructor found no destination, so Commit is the first step that can
    // notice it.
    WriteFileBytes(destination, "theirs");
    file.Write("mine", 4);
    // Commit returns whether the new bytes took the name; keeping the other file is a result of
    // false, not an exception.
    EXPECT_EQ(file.Commit(), replace);
    EXPECT_EQ(ReadFileBytes(destination), replace ? "mine" : "theirs");
  }
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"KEPT.TXT", "REPLACED.TXT"}));
}

TEST(FileReplacement, LeftWithoutCommitRemovesItselfAndKeepsTheOldFile) {
  test::TempDir dir;
  const std::string destination = dir.Write("PAGE.TXT", "old");
  {
    // The inner scope ends without a Commit, so the destructor has to remove the named new file.
    FileReplacement file(destination);
    file.Write("half", 4);
  }
  EXPECT_EQ(ReadFileBytes(destination), "old");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"PAGE.TXT"});
}

TEST(FileReplacement, CommitWithoutReplacingLeavesAnExistingFile) {
  test::TempDir dir;
  const std::string destination = dir.Write("PAGE.TXT", "old");
  ReplaceOptions keep;
  keep.replaceExisting = false;
  EXPECT_FALSE(Replace(destination, "new", keep));
  EXPECT_EQ(ReadFileBytes(destination), "old");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"PAGE.TXT"});
  // One that appears meanwhile is kept too.
  const std::string later = dir.File("LATER.TXT");
  FileReplacement file(later, keep);
  WriteFileBytes(later, "theirs");
  file.Write("mine", 4);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(ReadFileBytes(later), "theirs");
}

TEST(FileReplacement, ReplacingKeepsTheOldFilesModeFromTheStart) {
  test::TempDir dir;
  const std::string destination = dir.Write("PAGE.TXT", "old");
  ASSERT_EQ(::chmod(destination.c_str(), 0640), 0);
  // With a mask of 0 an ordinary new file would get 0666, so a mode of 0640 can only come from the
  // old file.
  const ScopedUmask umask(0);
  FileReplacement file(destination);
  // Checked before the first byte is written, so the contents are at no time readable by more
  // users than the old file allowed.
  EXPECT_EQ(FileMode(file.NewFilePath()), 0640u);
  file.Write("new", 3);
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(destination), "new");
  EXPECT_EQ(FileMode(destination), 0640u);
}

TEST(FileReplacement, NewFileGetsTheModeOfAnyNewFile) {
  test::TempDir dir;
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
    const ScopedUmask umask(mask);
    // to_string prints the mask in decimal: 022 is 18, so that round writes M18.TXT. The three
    // masks give distinct names, and each round therefore creates a new file.
    const std::string destination = dir.File("M" + std::to_string(mask) + ".TXT");
    EXPECT_TRUE(Replace(destination, ""));
    // The masks 022, 027 and 0 give 0644, 0640 and 0666. The empty contents also show that a file
    // without bytes can be committed.
    EXPECT_EQ(FileMode(destination), 0666u & ~mask) << mask;
  }
}

TEST(FileReplacement, ModeCapNarrowsNewAndReplacedFiles) {
  test::TempDir dir;
  const ScopedUmask umask(022);
  ReplaceOptions capped;
  // The cap removes bits and adds none: the new file's 0666 under mask 022 would be 0644 and ends
  // as 0600, and the old file's 0664 ends as 0600 too.
  capped.modeCap = 0600;
  const std::string fresh = dir.File("new.txt");
  EXPECT_TRUE(Replace(fresh, "x", capped));
  EXPECT_EQ(FileMode(fresh), 0600u);
  const std::string old = dir.Write("old.txt", "old");
  ASSERT_EQ(::chmod(old.c_str(), 0664), 0);
  EXPECT_TRUE(Replace(old, "x", capped));
  EXPECT_EQ(FileMode(old), 0600u);
  capped.modeCap = 0640;
  const std::string linked = dir.Write("linked.txt", "old");
  ASSERT_EQ(::chmod(linked.c_str(), 0666), 0);
  // The second link forces a rewrite in place, where the cap has to change the mode of the
  // existing file from 0666 to 0640.
  ASSERT_EQ(::link(linked.c_str(), dir.File("other").c_str()), 0);
  EXPECT_TRUE(Replace(linked, "x", capped));
  EXPECT_EQ(FileMode(linked), 0640u);
}

TEST(FileReplacement, NewFileTakesTheOldOwnerWhereItMay) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another user";
  }
  SharedDir dir;
  const std::string destination = dir.File("theirs.txt");
  WriteFileBytes(destination, "old");
  ASSERT_EQ(::chown(destination.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(destination.c_str(), 0604), 0);
  {
    FileReplacement file(destination);
    struct stat st {};
    // Looks at the new file before anything is written, so the owner and mode are already right
    // when the first byte arrives.
    ASSERT_EQ(::stat(file.NewFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    file.Write("new", 3);
    file.Commit();
  }
  struct stat st {};
  ASSERT_EQ(::stat(destination.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(ReadFileBytes(destination), "new");
}

TEST(FileReplacement, AnOrdinaryUserKeepsTheModeButNotTheOwnerOrItsPrivileges) {
  SharedDir dir;
  ::chmod(dir.Path().c_str(), 0777);
  const std::string destination = dir.File("shared.txt");
  WriteFileBytes(destination, "old");
  // Read and write for all, plus the set-user-ID and set-group-ID bits. These two must not pass to
  // a file that now belongs to somebody else.
  ASSERT_EQ(::chmod(destination.c_str(), 06666), 0);
  // The body reports by number, and the message below says what each number means. Owner and mode
  // are compared inside it, where geteuid() gives the unprivileged user.
  const int result = RunUnprivileged([&] {
    try {
      Replace(destination, "new");
    } catch (const FileError&) {
      return 1;
    }
    struct stat st {};
    if (::stat(destination.c_str(), &st) != 0) {
      return 2;
    }
    return st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0666 ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: refused, 2: gone, 3: wrong owner or mode, 100: no drop";
  EXPECT_EQ(ReadFileBytes(destination), "new");
}

TEST(FileReplacement, MissingDirectoryIsAMissingPathOfTheDestination) {
  test::TempDir dir;
  const std::string destination = dir.File("no/such/PAGE.TXT");
  // The error must name the destination as the caller gave it, not a hidden new file. A missing
  // directory and, below, a plain file used as a directory both count as a path not found.
  EXPECT_EQ(ErrorOf([&] { FileReplacement file(destination); }, destination), "Path not found");
  dir.Write("plain", "x");
  const std::string through = dir.File("plain/PAGE.TXT");
  EXPECT_EQ(ErrorOf([&] { FileReplacement file(through); }, through), "Path not found");
}

TEST(FileReplacement, TwoAtOnceForOneDestinationGetDifferentNames) {
  test::TempDir dir;
  const std::string destination = dir.Write("PAGE.TXT", "old");
  FileReplacement first(destination);
  FileReplacement second(destination);
  // Both new files exist at the same moment, so one shared name would mix the two outputs.
  EXPECT_NE(first.NewFilePath(), second.NewFilePath());
}

TEST(FileReplacement, FullDiskKeepsTheOldFileAndLeavesNoNewOne) {
  test::TempDir dir;
  // Declared after dir and so destroyed before it, while the directory that holds the mount point
  // still exists.
  const test::SmallDisk disk(dir.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string destination = dir.Write("small/PAGE.TXT", "old");
  const std::string big(200000, 'x');
  // The exception leaves Replace before Commit, so destroying the replacement also has to clean up
  // the partial file.
  EXPECT_EQ(ErrorOf([&] { Replace(destination, big); }, destination), "Disk full");
  EXPECT_EQ(ReadFileBytes(destination), "old");
  EXPECT_EQ(DirectoryNames(dir.File("small")), std::vector<std::string>{"PAGE.TXT"});
}

// --- What is not a regular file ---

TEST(FileReplacement, ACharacterDeviceIsWrittenIntoNotReplaced) {
  {
    FileReplacement out("/dev/null");
    EXPECT_EQ(out.How(), Method::kIntoDevice);
    EXPECT_EQ(out.NewFilePath(), "");
    out.Write("abc", 3);
    EXPECT_TRUE(out.Commit());
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // The write error of a device must reach the caller under the device's name, and the device node
  // must still be there afterwards.
  EXPECT_EQ(ErrorOf([] { Replace("/dev/full", "abc"); }, "/dev/full"), "Disk full");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  // A device is written into whether or not existing files may be replaced.
  ReplaceOptions keep;
  keep.replaceExisting = false;
  EXPECT_TRUE(Replace("/dev/null", "abc", keep));
}

TEST(FileReplacement, AFifoIsWrittenIntoNotReplaced) {
  test::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for writing normally waits until somebody opens it for reading, so the reader
  // needs a thread of its own.
  std::thread reader([&] {
    FileDescriptor fd(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC));
    ReadAll(fd.Get(), got, 1000, fifo);
  });
  EXPECT_TRUE(Replace(fifo, "through the pipe"));
  // The reader ends once Replace has closed its descriptor. Only after the join may got be read
  // here.
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"fifo"});
}

TEST(FileReplacement, ABlockDeviceASocketAndADirectoryAreRefused) {
  test::TempDir dir;
  const std::string socketPath = dir.File("sock");
  FileDescriptor sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte is left over, and since address starts out zeroed it ends the path.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(ErrorOf([&] { FileReplacement out(socketPath); }, socketPath),
            "Is a socket, not a file to write");
  EXPECT_TRUE(fs::is_socket(socketPath));
  EXPECT_EQ(ErrorOf([&] { FileReplacement out(dir.Path()); }, dir.Path()), "File access denied");

  const std::string block = dir.File("block");
  // Making a device node usually needs privileges, so this part comes last and a skip leaves the
  // checks above it done.
  if (::mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0) {
    GTEST_SKIP() << "cannot make a block device here: " << std::strerror(errno);
  }
  EXPECT_EQ(ErrorOf([&] { FileReplacement out(block); }, block),
            "Is a block device, not a file to write");
  EXPECT_TRUE(fs::is_block_file(block));
}

// --- Symbolic links ---

TEST(FileReplacement, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  test::TempDir dir;
  fs::create_directory(dir.File("real"));
  const std::string target = dir.Write("real/target.txt", "old");
  // The chain mixes both kinds of link: link.txt names hop by its full path, and hop names its
  // target relative to its own directory.
  fs::create_symlink("real/target.txt", dir.File("hop"));
  fs::create_symlink(dir.File("hop"), dir.File("link.txt"));
  FileReplacement out(dir.File("link.txt"));
  EXPECT_EQ(out.Target(), target);
  // The new file goes beside the final target and not beside the link, so the rename replaces the
  // target and leaves both links as they were.
  EXPECT_EQ(DirectoryPart(out.NewFilePath()), dir.File("real/"));
  out.Write("new", 3);
  EXPECT_TRUE(out.Commit());
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_TRUE(fs::is_symlink(dir.File("hop")));
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(DirectoryNames(dir.File("real")), std::vector<std::string>{"target.txt"});
}

TEST(FileReplacement, ALinkToADeviceWritesIntoTheDevice) {
  const fs::perms before = fs::status("/dev/null").permissions();
  {
    test::TempDir dir;
    fs::create_symlink("/dev/null", dir.File("null"));
    FileReplacement out(dir.File("null"));
    EXPECT_EQ(out.How(), Method::kIntoDevice);
    out.Write("x", 1);
    EXPECT_TRUE(out.Commit());
    EXPECT_TRUE(fs::is_symlink(dir.File("null")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
  // Neither the write nor the removal of the directory that held the link may touch the device.
  EXPECT_EQ(fs::status("/dev/null").permissions(), before);
}

TEST(FileReplacement, ADanglingOrLoopingLinkIsRefused) {
  test::TempDir dir;
  const std::string dangling = dir.File("dangling");
  fs::create_symlink("missing.txt", dangling);
  // The link is refused rather than used to create missing.txt; the list of names at the end shows
  // that no such file appeared.
  EXPECT_EQ(ErrorOf([&] { FileReplacement out(dangling); }, dangling),
            "Symbolic link to a missing file, not followed");
  fs::create_symlink("b", dir.File("a"));
  fs::create_symlink("a", dir.File("b"));
  EXPECT_EQ(ErrorOf([&] { FileReplacement out(dir.File("a")); }, dir.File("a")),
            std::strerror(ELOOP));
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"a", "b", "dangling"}));
}

// A child process that holds a descriptor open until it goes.
class DescriptorHolder {
 public:
  // The child inherits the descriptor under the same number and then only waits, never returning
  // into the test code. The parent goes on with the child's process id.
  explicit DescriptorHolder(int fd) : fd_(fd), pid_(::fork()) {
    if (pid_ == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  // SIGKILL ends the waiting child, and waitpid then collects it so that no zombie stays behind.
  ~DescriptorHolder() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would kill and wait for the same process id a second time.
  DescriptorHolder(const DescriptorHolder&) = delete;
  DescriptorHolder& operator=(const DescriptorHolder&) = delete;
  std::string Link() const {
    return "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd_);
  }

 private:
  int fd_;
  pid_t pid_;
};

TEST(FileReplacement, AProcLinkIsFollowedByTheKernelAndItsFileRewrittenInPlace) {
  test::TempDir dir;
  const std::string path = dir.Write("out.txt", "old text");
  FileDescriptor fd(::open(path.c_str(), O_WRONLY));
  // Another process's descriptor: only the kernel can follow the link to it.
  const DescriptorHolder holder(fd.Get());
  const std::string link = holder.Link();
  {
    FileReplacement out(link);
    EXPECT_EQ(out.How(), Method::kInPlace);
    // Three bytes over "old text" would leave " text" behind, so the check for "new" also shows
    // that the rest was cut off.
    out.Write("new", 3);
    EXPECT_TRUE(out.Commit());
  }
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"out.txt"});
  ReplaceOptions keep;
  keep.replaceExisting = false;
  // For a rewrite in place the existing file is an error already in the constructor, unlike the
  // new-file method, where Commit returns false.
  EXPECT_EQ(ErrorOf([&] { FileReplacement out(link, keep); }, link), std::strerror(EEXIST));
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(FileReplacement, OurOwnDescriptorIsWrittenAtItsOffsetWithItsAppendFlagAndNeverCut) {
  test::TempDir dir;
  struct Case {
    const char* what;
    int flags;
    off_t seek;
    const char* expected;
  };
  // Tracing the second case: the file holds "page 1\n" and the offset is 2, so seven bytes land at
  // 2 to 8 and leave "pa" + "page 2\n". With O_APPEND the offset of 0 does not matter, and an
  // offset of 7 is the end of the file.
  const Case cases[] = {
      {"appending (>>)", O_WRONLY | O_APPEND, 0, "page 1\npage 2\n"},
      {"at its offset", O_WRONLY, 2, "papage 2\n"},
      {"read and write", O_RDWR, 7, "page 1\npage 2\n"},
  };
  for (const Case& c : cases) {
    for (const std::string form : {"/proc/self/fd/", "/dev/fd/"}) {
      const std::string path = dir.Write("all.txt", "page 1\n");
      FileDescriptor fd(::open(path.c_str(), c.flags | O_CLOEXEC));
      ASSERT_TRUE(fd.IsOpen());
      ASSERT_EQ(::lseek(fd.Get(), c.seek, SEEK_SET), c.seek);
      {
        FileReplacement out(form + std::to_string(fd.Get()));
        // The file is a regular one, but writing goes through the open descriptor as it would into
        // a device, so nothing is cut and no new file is made.
        EXPECT_EQ(out.How(), Method::kIntoDevice) << c.what << " " << form;
        out.Write("page 2\n", 7);
        EXPECT_TRUE(out.Commit());
      }
      EXPECT_EQ(ReadFileBytes(path), c.expected) << c.what << " " << form;
      EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"all.txt"});
    }
  }
  // A descriptor opened for reading is not one to write through.
  const std::string path = dir.Write("all.txt", "kept");
  FileDescriptor reading(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const std::string link = "/proc/self/fd/" + std::to_string(reading.Get());
  // Refused in the constructor, before any write is tried.
  EXPECT_EQ(ErrorOf([&] { FileReplacement out(link); }, link), "File access denied");
  EXPECT_EQ(ReadFileBytes(path), "kept");
}

TEST(FileReplacement, ASecondRewriteInPlaceOfALockedFileIsRefused) {
  test::TempDir dir;
  const std::string path = dir.Write("a.txt", "the old text");
  // Two names for one file force the rewrite in place, which is the method that takes the lock.
  ASSERT_EQ(::link(path.c_str(), dir.File("b.txt").c_str()), 0);
  constexpr const char* kBusy = "Being rewritten by another program, left as it was";
  {
    FileReplacement first(path);
    ASSERT_EQ(first.How(), Method::kInPlace);
    // Opened through the other name on purpose: the lock belongs to the file, so b.txt is as busy
    // as a.txt while first exists.
    EXPECT_EQ(ErrorOf([&] { FileReplacement second(dir.File("b.txt")); }, dir.File("b.txt")),
              kBusy);
    first.Write("first", 5);
    EXPECT_TRUE(first.Commit());
  }
  // Another program's lock counts as much as our own.
  FileDescriptor other(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // flock locks belong to the open file, not to the process, so this one stands in for another
  // program although the test holds it itself.
  ASSERT_EQ(::flock(other.Get(), LOCK_EX), 0);
  EXPECT_EQ(ErrorOf([&] { Replace(path, "second"); }, path), kBusy);
  EXPECT_EQ(ReadFileBytes(dir.File("b.txt")), "first");
  ::flock(other.Get(), LOCK_UN);
  // Succeeds once the lock is gone, so the refusal leaves no lasting mark on the file.
  EXPECT_TRUE(Replace(path, "third"));
  EXPECT_EQ(ReadFileBytes(dir.File("b.txt")), "third");
}

// A world-writable sticky directory, as /tmp is, owned by owner, holding a link owned by
// linkOwner to a file outside it.
class StickyDirectory {
 public:
  // The target and its directory are open to everybody, so file permissions alone would let the
  // write through and a refusal can come only from the rule about links.
  StickyDirectory(uid_t owner, uid_t linkOwner) {
    ::chmod(outside_.Path().c_str(), 0777);
    target_ = outside_.File("victim.txt");
    WriteFileBytes(target_, "someone's file");
    ::chmod(target_.c_str(), 0666);
    const std::string sticky = shared_.File("tmp");
    ::mkdir(sticky.c_str(), 0777);
    ::chmod(sticky.c_str(), 01777);
    ok_ = ::chown(sticky.c_str(), owner, owner) == 0;
    link_ = sticky + "/planted.txt";
    // lchown changes the link itself, where chown would follow it and give away the target. Ok()
    // is true only if all three ownership steps worked, which takes root unless the owners are the
    // caller.
    ok_ = ok_ && ::symlink(target_.c_str(), link_.c_str()) == 0 &&
          ::lchown(link_.c_str(), linkOwner, linkOwner) == 0;
  }
  bool Ok() const { return ok_; }
  const std::string& Link() const { return link_; }
  const std::string& Target() const { return target_; }

 private:
  SharedDir shared_;
  SharedDir outside_;
  std::string target_;
  std::string link_;
  bool ok_ = false;
};

constexpr const char* kNotFollowed =
    "Symbolic link of another user in a shared directory, not followed";

// Replaces link's file as user nobody: 0 when refused as not followed, 1 when done, 2 when
// refused for another reason, 100 when privileges could not be dropped.
int ReplaceAsNobody(const std::string& link) {
  // The refusal is compared with its exact text, so a plain permission error gives 2 and cannot
  // pass for the rule being tested.
  return RunUnprivileged([&] {
    try {
      Replace(link, "overwritten");
      return 1;
    } catch (const FileError& e) {
      return e.ErrorText() == kNotFollowed ? 0 : 2;
    }
  });
}

TEST(FileReplacement, AnotherUsersLinkInAStickyDirectoryIsNotFollowed) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "making links of other users needs root";
  }
  // Planted by nobody in root's /tmp: refused to root too, who would pass every other check.
  const StickyDirectory planted(0, kNobody);
  ASSERT_TRUE(planted.Ok());
  EXPECT_EQ(ErrorOf([&] { Replace(planted.Link(), "overwritten"); }, planted.Link()), kNotFollowed);
  EXPECT_EQ(ReadFileBytes(planted.Target()), "someone's file");
  EXPECT_TRUE(fs::is_symlink(planted.Link()));
  // Planted by root in nobody's sticky directory, refused to nobody.
  const StickyDirectory byOther(kNobody, 0);
  ASSERT_TRUE(byOther.Ok());
  EXPECT_EQ(ReplaceAsNobody(byOther.Link()), 0);
  EXPECT_EQ(ReadFileBytes(byOther.Target()), "someone's file");
}

TEST(FileReplacement, OwnLinksAndTheDirectoryOwnersLinksAreFollowed) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "making links of other users needs root";
  }
  // Our own link in someone else's sticky directory.
  const StickyDirectory own(kNobody, 0);
  ASSERT_TRUE(own.Ok());
  EXPECT_TRUE(Replace(own.Link(), "mine"));
  EXPECT_EQ(ReadFileBytes(own.Target()), "mine");
  EXPECT_TRUE(fs::is_symlink(own.Link()));
  // The directory owner's link, for us and for an ordinary user.
  const StickyDirectory owners(kNobody, kNobody);
  ASSERT_TRUE(owners.Ok());
  EXPECT_TRUE(Replace(owners.Link(), "theirs"));
  EXPECT_EQ(ReadFileBytes(owners.Target()), "theirs");
  const StickyDirectory roots(0, 0);
  ASSERT_TRUE(roots.Ok());
  // Here 1 is the wanted result: the link and the sticky directory both belong to root, so an
  // ordinary user may follow it.
  EXPECT_EQ(ReplaceAsNobody(roots.Link()), 1);
  EXPECT_EQ(ReadFileBytes(roots.Target()), "overwritten");
  EXPECT_TRUE(fs::is_symlink(roots.Link()));
}

TEST(FileReplacement, AnotherUsersLinkToADirectoryOnTheWayIsNotFollowed) {
  if (!test::CanRunAsOtherUsers()) {
    GTEST_SKIP() << "making links of other users needs root";
  }
  struct Case {
    uid_t linkOwner;
    bool followed;
  };
  // Mallory's link is refused to Alice; her own, or root's in root's directory, is followed.
  const Case cases[] = {{test::kMallory, false}, {test::kAlice, true}, {0, true}};
  for (const Case& c : cases) {
    const test::PlantedDirectoryLink planted(test::kAlice, c.linkOwner);
    ASSERT_TRUE(planted.Ok());
    // The link is a directory in the middle of the path, not its last part. The second spelling
    // reaches it through ".." and ".", so every step has to be checked, not just the text of the
    // path.
    const std::string destinations[] = {
        planted.Link() + "/NOTES.TXT",
        planted.Sticky() + "/../x/./out/NOTES.TXT",
    };
    for (const std::string& destination : destinations) {
      const int result = test::RunAsUser(test::kAlice, test::kAlice, {}, [&] {
        try {
          Replace(destination, "written");
          return 1;
        } catch (const FileError& e) {
          return e.ErrorText() == kNotFollowed ? 0 : 2;
        }
      });
      EXPECT_EQ(result, c.followed ? 1 : 0) << destination << " owner " << c.linkOwner;
      // The contents are checked apart from the result number, so a refusal that came after the
      // file had been changed would still be noticed.
      EXPECT_EQ(planted.Notes(), c.followed ? "written" : planted.kNotes) << destination;
    }
  }
}

// --- Hard links and rewrites in place ---

TEST(FileReplacement, AFileWithSeveralLinksIsRewrittenInPlace) {
  test::TempDir dir;
  const std::string path = dir.Write("a.txt", "the old and longer text");
  const std::string other = dir.File("b.txt");
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    FileReplacement out(path);
    EXPECT_EQ(out.How(), Method::kInPlace);
    EXPECT_EQ(out.NewFilePath(), "");
    // The old text is longer than the three bytes reserved and written. Without cutting, "the old
    // and longer text" would become "new old and longer text".
    out.Reserve(3);
    out.Write("new", 3);
    EXPECT_TRUE(out.Commit());
  }
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(ReadFileBytes(other), "new");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The same inode and a link count of 2 prove that the file itself was rewritten and not replaced
  // under one of its names.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(FileReplacement, AFileOfAnotherUserInAStickyDirectoryIsNotRewrittenInPlace) {
  if (!test::CanRunAsOtherUsers()) {
    GTEST_SKIP() << "files of two users need root";
  }
  SharedDir dir;
  const std::string sticky = dir.File("shared");
  ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  struct Case {
    const char* name;
    int links;
    uid_t writer;
    const char* error;  // empty: rewritten
  };
  // Alice's file, which her group (Bob's too) may write.
  const Case cases[] = {
      {"two.txt", 2, test::kBob, "File of another user in a shared directory, not rewritten"},
      {"one.txt", 1, test::kBob, "File access denied"},
      {"own.txt", 2, test::kAlice, ""},
  };
  for (const Case& c : cases) {
    const std::string path = sticky + "/" + c.name;
    WriteFileBytes(path, "alice's text");
    ASSERT_EQ(::chown(path.c_str(), test::kAlice, test::kSharedGroup), 0);
    // Set explicitly, so the group may write whatever the umask is.
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    if (c.links > 1) {
      ASSERT_EQ(::link(path.c_str(), (path + ".link").c_str()), 0);
    }
    const int result = test::RunAsUser(c.writer, c.writer, {test::kSharedGroup}, [&] {
      // An empty c.error stands for success, as ErrorOf returns an empty string when nothing is
      // thrown. Only the number 0 or 1 comes back from the other user's run.
      return ErrorOf([&] { Replace(path, "written"); }, path) == c.error ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_EQ(ReadFileBytes(path), *c.error != 0 ? "alice's text" : "written") << c.name;
  }
}

TEST(FileReplacement, InPlaceTheRoomIsClaimedBeforeTheOldBytesAreOverwritten) {
  test::TempDir dir;
  const test::SmallDisk disk(dir.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string path = dir.Write("small/a.txt", "old");
  ASSERT_EQ(::link(path.c_str(), dir.File("small/b.txt").c_str()), 0);
  // Replace reserves all 200000 bytes first, and that has to fail while "old" is still intact. In
  // place there is no second copy to fall back on.
  EXPECT_EQ(ErrorOf([&] { Replace(path, std::string(200000, 'x')); }, path), "Disk full");
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(ReadFileBytes(dir.File("small/b.txt")), "old");
}

TEST(FileReplacement, ALockedDirectoryIsRewrittenInPlaceOnlyWhenAsked) {
  SharedDir dir;
  const std::string path = dir.File("out.txt");
  WriteFileBytes(path, "previous content");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ::chmod(dir.Path().c_str(), 0555);
  // Root could create files in a directory of mode 0555, so the body has to run as an ordinary
  // user. The file itself is writable for all; only the directory stands in the way.
  const int result = RunUnprivileged([&] {
    if (ErrorOf([&] { Replace(path, "refused"); }, path) != "File access denied") {
      return 1;
    }
    ReplaceOptions inPlace;
    // Rewriting in place gives up the old contents before the new ones are complete, so it is used
    // for a locked directory only when the caller asks for it.
    inPlace.rewriteWhenDirectoryLocked = true;
    FileReplacement out(path, inPlace);
    out.Write("new", 3);
    return out.How() == Method::kInPlace && out.Commit() ? 0 : 2;
  });
  EXPECT_EQ(result, 0) << "1: not refused without the option, 2: not in place, 100: no drop";
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(FileReplacement, AFileTheUserMayNotWriteIsRefused) {
  SharedDir dir;
  ::chmod(dir.Path().c_str(), 0777);
  const std::string path = dir.File("protected.txt");
  WriteFileBytes(path, "protected");
  // Anybody may rename files in this 0777 directory, so the kernel would let a new file take the
  // name of a read-only one. The refusal has to come from a check of the old file's own
  // permissions.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::string linked = dir.File("linked.txt");
  WriteFileBytes(linked, "protected");
  ASSERT_EQ(::chmod(linked.c_str(), 0444), 0);
  // The second link sends this file down the in-place path, so the loop below covers both methods.
  ASSERT_EQ(::link(linked.c_str(), dir.File("linked2.txt").c_str()), 0);
  const int result = RunUnprivileged([&] {
    for (const std::string& p : {path, linked}) {
      if (ErrorOf([&] { Replace(p, "new"); }, p) != "File access denied") {
        return 1;
      }
    }
    return 0;
  });
  EXPECT_EQ(result, 0) << "1: not refused, 100: no drop";
  EXPECT_EQ(ReadFileBytes(path), "protected");
  EXPECT_EQ(ReadFileBytes(linked), "protected");
  // The list also shows that neither refusal left a hidden new file behind.
  EXPECT_EQ(DirectoryNames(dir.Path()),
            (std::vector<std::string>{"linked.txt", "linked2.txt", "protected.txt"}));
}

}  // namespace
}  // namespace veskor
