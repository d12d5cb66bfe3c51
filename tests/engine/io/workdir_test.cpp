// Where work directories go, and how stale ones of dead processes are found and removed.
#include "engine/io/workdir.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

// compare clamps the count to the length of s, so a string shorter than the prefix is just unequal
// and nothing throws.
bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(WorkDirectory, UnderTmpdirAndNeverUnderTheRuntimeDirectory) {
  test::TempDir tmp;
  test::TempDir runtime;
  const ScopedEnv r("XDG_RUNTIME_DIR", runtime.Path().c_str());
  const ScopedEnv t("TMPDIR", tmp.Path().c_str());
  std::string path;
  {
    // The block ends the life of work before the checks after it. They need the copied path to see
    // that the destructor deleted the directory.
    const WorkDirectory work;
    path = work.Path();
    EXPECT_TRUE(StartsWith(path, tmp.Path() + WorkDirectoryPrefix())) << path;
    // The mask drops the set-id and sticky bits, so the comparison holds for exactly 0700: full
    // access for the owner and none for group or others.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(path.back(), '/');
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(runtime.Path()));
}

TEST(WorkDirectory, BasesInOrder) {
  struct Case {
    const char* tmpdir;
    std::vector<std::string> bases;
  };
  // A trailing slash is dropped, and /tmp follows as the fallback but is not listed twice. A
  // relative or empty value counts the same as an unset one.
  const Case cases[] = {
      {"/var/tmp", {"/var/tmp", "/tmp"}},
      {"/var/tmp/", {"/var/tmp", "/tmp"}},
      {"/tmp", {"/tmp"}},
      {"relative/dir", {"/tmp"}},
      {"", {"/tmp"}},
      {nullptr, {"/tmp"}},
  };
  for (const Case& c : cases) {
    const ScopedEnv t("TMPDIR", c.tmpdir);
    EXPECT_EQ(WorkBaseDirectories(), c.bases) << (c.tmpdir ? c.tmpdir : "(unset)");
  }
}

TEST(WorkDirectory, AnUnusableTmpdirIsNamedAndTmpTried) {
  test::TempDir dir;
  const std::string file = dir.Write("plain", "x");
  struct Case {
    std::string tmpdir;
    std::string why;
  };
  const Case cases[] = {
      {dir.File("missing"), "File not found"},
      {file, "not a directory"},
  };
  for (const Case& c : cases) {
    const ScopedEnv t("TMPDIR", c.tmpdir.c_str());
    std::vector<std::string> skipped;
    // The callback hears of each base that is passed over, with the reason. Comparing the whole
    // vector also proves that it ran once and that /tmp itself was not reported.
    const WorkDirectory work([&](const std::string& base, const std::string& why) {
      skipped.push_back(base + ": " + why);
    });
    EXPECT_EQ(skipped, std::vector<std::string>{c.tmpdir + ": " + c.why});
    EXPECT_TRUE(StartsWith(work.Path(), "/tmp/" + WorkDirectoryPrefix())) << work.Path();
  }
}

// The number of a process that has ended.
pid_t EndedProcess() {
  // The child leaves through _exit, so it neither runs the exit handlers nor flushes the buffered
  // output it inherited from the test process.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(0);
  }
  // Waiting reaps the child. Until then it would stay a zombie whose number still counts as an
  // existing process.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(WorkDirectory, StaleOnesOfEndedProcessesAreRemoved) {
  test::TempDir tmp;
  const ScopedEnv t("TMPDIR", tmp.Path().c_str());
  const std::string own = WorkDirectoryPrefix();
  // The cut keeps everything between the process number and the final dash. With the prefix
  // "veskor-123-456-789-" it starts at 7 + 3 + 1 = 11 and takes 19 - 7 - 3 - 2 = 7 characters,
  // "456-789", so the namespace number that ends the prefix comes along.
  const std::string ownPid = std::to_string(::getpid());
  // This process's start time, from its own prefix "veskor-<pid>-<start>-".
  const std::string ownStart =
      own.substr(std::string("veskor-").size() + ownPid.size() + 1,
                 own.size() - std::string("veskor-").size() - ownPid.size() - 2);
  const std::string ended = std::to_string(EndedProcess());
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {"veskor-" + ended + "-" + ownStart + "-AbC123", true},  // the process has ended
      {"veskor-" + ownPid + "-1-AbC123", true},                // its number was reused
      {own + "AbC123", false},                                 // a running process's
      {"veskor-" + ended + "-" + ownStart + "-AbC12", false},  // not a name we make
      {"veskor-test-AbC123", false},
      {"veskor-x-1-AbC123", false},
      {"other", false},
  };
  for (const Case& c : cases) {
    fs::create_directory(tmp.File(c.name));
    // The file makes each directory non-empty, so removing one has to delete its contents first.
    test::WriteFileBytes(tmp.File(c.name + "/TEMP01.@@@"), "work");
  }
  // A link with a stale name is left alone, and so is what it points to.
  fs::create_directory(tmp.File("target"));
  // An ended process and a six-character suffix make this name qualify for removal, so the entry
  // survives only if its type is checked as well.
  fs::create_directory_symlink(tmp.File("target"), tmp.File("veskor-" + ended + "-5-LinkXX"));
  {
    // Nothing here calls the sweep directly; constructing a WorkDirectory has to clean its base.
    // The checks run while work is still alive.
    const WorkDirectory work;
    for (const Case& c : cases) {
      EXPECT_EQ(fs::exists(tmp.File(c.name)), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::exists(tmp.File("target")));
    EXPECT_TRUE(fs::is_symlink(tmp.File("veskor-" + ended + "-5-LinkXX")));
  }
}

TEST(WorkDirectory, OnesOfAnotherPidNamespaceAreLeftUntilTheyAreOld) {
  test::TempDir tmp;
  const std::string own = WorkDirectoryPrefix();
  const std::string ended = std::to_string(EndedProcess());
  // The inode number of this entry identifies the pid namespace. Adding one gives a number that
  // differs from our own and so stands for a foreign namespace.
  struct stat ns {};
  ASSERT_EQ(::stat("/proc/self/ns/pid", &ns), 0);
  const std::string other = std::to_string(ns.st_ino + 1);
  struct Case {
    std::string name;
    int ageDays;
    bool removed;
  };
  // The same ended process number is used throughout, so the outcome turns on the namespace, the
  // age and the form of the name. In our own namespace age does not matter, while a foreign
  // directory goes at 8 days but not at 0.
  const Case cases[] = {
      {"veskor-" + ended + "-1-" + other + "-AbC123", 0, false},  // may run unseen
      {"veskor-" + ended + "-1-" + other + "-DeF456", 8, true},   // a week old and more
      {"veskor-" + ended + "-1-" + std::to_string(ns.st_ino) + "-GhI789", 0, true},
      {"veskor-" + ended + "-1-" + other + "-AbC12", 8, false},  // not a name we make
  };
  for (const Case& c : cases) {
    const std::string path = tmp.File(c.name);
    fs::create_directory(path);
    // The time is set last because creating a file in the directory afterwards would move its
    // modification time back to now.
    fs::last_write_time(path,
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * c.ageDays));
  }
  RemoveStaleWorkDirectories(tmp.Path());
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(tmp.File(c.name)), !c.removed) << c.name;
  }
  EXPECT_TRUE(StartsWith(own, "veskor-" + std::to_string(::getpid()) + "-"));
  EXPECT_TRUE(own.ends_with("-" + std::to_string(ns.st_ino) + "-")) << own;
}

// Writes a byte to fd and reads one from the other, as a handshake between processes.
bool Tell(int fd) {
  return ::write(fd, "x", 1) == 1;
}
// read returns 0 once every write end of the pipe is closed, so a peer that died without writing
// gives false instead of blocking forever.
bool Hear(int fd) {
  char c = 0;
  return ::read(fd, &c, 1) == 1;
}

TEST(WorkDirectory, TheLiveOneOfARunInAnotherPidNamespaceIsNotRemoved) {
  test::TempDir tmp;
  ::chmod(tmp.Path().c_str(), 0755);
  int made[2];
  int done[2];
  ASSERT_EQ(::pipe(made), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // As `unshare -pf --mount-proc` does: process 1 of a new namespace with its own /proc.
    if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
      ::_exit(2);
    }
    // unshare leaves its caller in the old pid namespace. Only children forked afterwards enter
    // the new one, so a second fork is needed.
    const pid_t inner = ::fork();
    if (inner == 0) {
      // Mounts are made private first, so that the new /proc does not spread back to the mount
      // namespace the tests run in.
      if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("proc", "/proc", "proc", 0, nullptr) != 0) {
        ::_exit(3);
      }
      ::setenv("TMPDIR", tmp.Path().c_str(), 1);
      // The directory is checked only after the parent reports that its sweep is over. _exit skips
      // the destructor, so this process never deletes the directory itself.
      const WorkDirectory work;
      ::_exit(Tell(made[1]) && Hear(done[0]) && fs::exists(work.Path()) ? 0 : 4);
    }
    int status = 0;
    ::waitpid(inner, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 5);
  }
  ::close(made[1]);
  // The parent has closed its own write end, so if setup fails and the children exit, this read
  // ends with false.
  const bool running = Hear(made[0]);
  if (running) {
    // The other run knows itself as process 1, a number that means a different process here. Only
    // the namespace number in the name shows that its owner may be alive.
    RemoveStaleWorkDirectories(tmp.Path());
    Tell(done[1]);
  }
  ::close(done[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(made[0]);
  ::close(done[0]);
  // No byte arrived, so no work directory was announced: status 2 means unshare failed, 3 a mount.
  // The skip returns from the test, which is why the pipes are closed and the child reaped before
  // it.
  if (!running) {
    GTEST_SKIP() << "cannot start a run in a new pid namespace with its own /proc here (status "
                 << WEXITSTATUS(status) << ")";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the other run's work directory was removed under it";
}

}  // namespace
}  // namespace veskor
