/*
 * Hands finished FileReplacements to a GroupCommit and checks what became of them: which were put
 * in place, with what error, how often the callback ran and on which thread. Outcomes gives each
 * file a callback that fills one slot under a mutex. The main test thread reads the slots without
 * the lock, so it does so only after the scope holding the GroupCommit has closed, which the tests
 * rely on to finish outstanding files. The parameterized tests run once for each of two sync
 * modes.
 */
#include "engine/io/groupcommit.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/fileerror.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using test::DirectoryNames;
using test::ReadFileBytes;

struct Outcome {
  bool putInPlace = false;
  std::string error;
  int calls = 0;
  std::thread::id thread;
};

// A failed statfs counts as not in memory, so the thread check then expects the committer to do
// the naming.
bool InMemory(const std::string& dir) {
  struct statfs fs {};
  return ::statfs(dir.c_str(), &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
}

// Records what each file handed over became, by destination.
class Outcomes {
 public:
  // The callback keeps a pointer to this object, so an Outcomes must outlive the GroupCommit that
  // may still call it; the tests declare it outside the commit's scope.
  GroupCommit::Done For(std::size_t i) {
    return [this, i](FileReplacement&, bool putInPlace, const std::exception_ptr& error) {
      const std::lock_guard lock(mutex_);
      Outcome& o = outcomes_[i];
      o.putInPlace = putInPlace;
      o.thread = std::this_thread::get_id();
      // Counting, rather than setting a flag, makes a second call for the same file show up as 2.
      ++o.calls;
      if (error) {
        try {
          // An exception_ptr can be looked into only by rethrowing it. Anything but a FileError
          // leaves the callback uncaught here.
          std::rethrow_exception(error);
        } catch (const FileError& e) {
          o.error = e.ErrorText();
        }
      }
    };
  }
  explicit Outcomes(std::size_t n) : outcomes_(n) {}
  const Outcome& operator[](std::size_t i) const { return outcomes_[i]; }

 private:
  std::mutex mutex_;
  std::vector<Outcome> outcomes_;
};

std::unique_ptr<FileReplacement> Written(const std::string& destination, const std::string& bytes,
                                         const ReplaceOptions& options = {}) {
  auto file = std::make_unique<FileReplacement>(destination, options);
  file->Write(bytes.data(), bytes.size());
  return file;
}

class GroupCommitBySync : public ::testing::TestWithParam<GroupCommit::Sync> {};

TEST_P(GroupCommitBySync, FilesHandedFromManyThreadsAllTakeTheirNamesWithTheirBytes) {
  test::TempDir dir;
  constexpr std::size_t kThreads = 6;
  constexpr std::size_t kPerThread = 40;
  // Half of them replace existing files (named new files), half are new (unnamed files).
  for (std::size_t i = 0; i < kThreads * kPerThread; i += 2) {
    // The step of 2 creates F0, F2 and so on up to F238, which is 120 of the 240 destinations.
    dir.Write("F" + std::to_string(i), "old");
  }
  Outcomes outcomes(kThreads * kPerThread);
  // Sized before the threads start, so each thread writes its own element and nothing is
  // reallocated under the others.
  std::vector<std::thread::id> workers(kThreads);
  {
    GroupCommit::Limits limits;
    limits.files = 8;
    limits.sync = GetParam();
    GroupCommit commit(limits);
    // Declared after commit and so destroyed before it: the jthreads join first, and no thread can
    // still call Hand while the GroupCommit is being destroyed.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        workers[t] = std::this_thread::get_id();
        for (std::size_t k = 0; k < kPerThread; ++k) {
          // Gives each file its own index: thread 2 at k = 5 gets 2 * 40 + 5 = 85, and 85 / 40 = 2
          // leads back to the worker below.
          const std::size_t i = t * kPerThread + k;
          const std::string name = "F" + std::to_string(i);
          commit.Hand(Written(dir.File(name), "new " + name), outcomes.For(i));
        }
      });
    }
  }
  for (std::size_t i = 0; i < kThreads * kPerThread; ++i) {
    const std::string name = "F" + std::to_string(i);
    EXPECT_EQ(outcomes[i].calls, 1) << name;
    EXPECT_TRUE(outcomes[i].putInPlace) << name;
    EXPECT_EQ(outcomes[i].error, "") << name;
    EXPECT_EQ(ReadFileBytes(dir.File(name)), "new " + name);
    // Files on a disk wait for the committer; in memory they are named on their worker.
    EXPECT_EQ(outcomes[i].thread == workers[i / kPerThread], InMemory(dir.Path())) << name;
  }
  // Nothing but the outputs: no hidden new file is left.
  EXPECT_EQ(DirectoryNames(dir.Path()).size(), kThreads * kPerThread);
}

TEST_P(GroupCommitBySync, AFileThatFailsOrIsKeptOutLeavesTheOthersOfItsGroupAlone) {
  test::TempDir dir;
  GroupCommit::Limits limits;
  limits.sync = GetParam();
  limits.files = 3;
  Outcomes outcomes(3);
  {
    GroupCommit commit(limits);
    ReplaceOptions keep;
    keep.replaceExisting = false;
    // Prepared while KEPT does not exist yet. The next line makes it appear, so the conflict can
    // be met only at commit time.
    auto kept = Written(dir.File("KEPT"), "mine", keep);
    dir.Write("KEPT", "theirs");
    auto failing = Written(dir.File("GONE"), "mine");
    // A directory now holds the destination's name, so the finished file cannot take it and its
    // commit has to fail with an error.
    std::filesystem::create_directory(dir.File("GONE"));
    commit.Hand(std::move(kept), outcomes.For(0));
    commit.Hand(std::move(failing), outcomes.For(1));
    commit.Hand(Written(dir.File("FINE"), "mine"), outcomes.For(2));
  }
  EXPECT_FALSE(outcomes[0].putInPlace);
  EXPECT_EQ(outcomes[0].error, "");
  EXPECT_EQ(ReadFileBytes(dir.File("KEPT")), "theirs");
  EXPECT_FALSE(outcomes[1].putInPlace);
  EXPECT_NE(outcomes[1].error, "");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("GONE")));
  EXPECT_TRUE(outcomes[2].putInPlace);
  EXPECT_EQ(ReadFileBytes(dir.File("FINE")), "mine");
  EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"FINE", "GONE", "KEPT"}));
}

INSTANTIATE_TEST_SUITE_P(Syncs, GroupCommitBySync,
                         ::testing::Values(GroupCommit::Sync::kEachFile,
                                           GroupCommit::Sync::kFileSystem),
                         [](const ::testing::TestParamInfo<GroupCommit::Sync>& param) {
                           // The name becomes part of the test's name, where GoogleTest accepts no
                           // spaces or punctuation.
                           return param.param == GroupCommit::Sync::kEachFile ? "EachFile"
                                                                              : "FileSystem";
                         });

TEST(GroupCommit, WhatIsNoNewFileIsCommittedAtOnceOnTheCallersThread) {
  test::TempDir dir;
  const std::string linked = dir.Write("LINKED", "old");
  // A second hard link makes the file one to be rewritten in place, since a new file would take
  // over just one of the two names.
  ASSERT_EQ(::link(linked.c_str(), dir.File("OTHER").c_str()), 0);
  GroupCommit commit({});
  for (const std::string& destination : {std::string("/dev/null"), linked}) {
    bool done = false;
    const auto caller = std::this_thread::get_id();
    auto file = Written(destination, "new");
    ASSERT_NE(file->How(), FileReplacement::Method::kNewFile);
    // The callback refers to locals of this loop round, so it depends on running before Hand
    // returns; the check of done confirms that it did.
    commit.Hand(std::move(file),
                [&](FileReplacement&, bool putInPlace, const std::exception_ptr& error) {
                  EXPECT_TRUE(putInPlace);
                  EXPECT_FALSE(error);
                  EXPECT_EQ(std::this_thread::get_id(), caller);
                  done = true;
                });
    EXPECT_TRUE(done) << destination;
  }
  // Reading through the other name shows that the shared file itself was rewritten.
  EXPECT_EQ(ReadFileBytes(dir.File("OTHER")), "new");
}

}  // namespace
}  // namespace veskor
