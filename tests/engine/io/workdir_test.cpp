// Where work directories go, and how stale ones of dead processes are found and removed.
#include "engine/io/workdir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
    const WorkDirectory work;
    path = work.Path();
    EXPECT_TRUE(StartsWith(path, tmp.Path() + WorkDirectoryPrefix())) << path;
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
    const WorkDirectory work([&](const std::string& base, const std::string& why) {
      skipped.push_back(base + ": " + why);
    });
    EXPECT_EQ(skipped, std::vector<std::string>{c.tmpdir + ": " + c.why});
    EXPECT_TRUE(StartsWith(work.Path(), "/tmp/" + WorkDirectoryPrefix())) << work.Path();
  }
}

// The number of a process that has ended.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(WorkDirectory, StaleOnesOfEndedProcessesAreRemoved) {
  test::TempDir tmp;
  const ScopedEnv t("TMPDIR", tmp.Path().c_str());
  const std::string own = WorkDirectoryPrefix();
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
    test::WriteFileBytes(tmp.File(c.name + "/TEMP01.@@@"), "work");
  }
  // A link with a stale name is left alone, and so is what it points to.
  fs::create_directory(tmp.File("target"));
  fs::create_directory_symlink(tmp.File("target"), tmp.File("veskor-" + ended + "-5-LinkXX"));
  {
    const WorkDirectory work;
    for (const Case& c : cases) {
      EXPECT_EQ(fs::exists(tmp.File(c.name)), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::exists(tmp.File("target")));
    EXPECT_TRUE(fs::is_symlink(tmp.File("veskor-" + ended + "-5-LinkXX")));
  }
}

}  // namespace
}  // namespace veskor
