// Puts finished new files in place with their syncs shared. A disk makes many files durable for
// little more than the cost of one (one journal commit), while syncs from many threads at once
// queue on the journal's lock: so the workers of a batch hand their finished files to one
// committer thread, which makes those handed over meanwhile durable together and then gives each
// its name, bytes durable first, as safefile.h orders it. A crash leaves each output whole, old
// or new.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/io/safefile.h"

namespace veskor {

class GroupCommit {
 public:
  // How the bytes of a group are made durable. One syncfs measured 1.3 to 3.2 times faster
  // than the fsyncs of each file on ext4 here (bench/batch_bench.sh), so it is the default.
  enum class Sync {
    kEachFile,    // the writing of all started, then an fsync of each, from the committer's thread
    kFileSystem,  // one syncfs for each file system the group's files are on
  };
  struct Limits {
    // The longest the first file of a group waits for others to join it.
    std::chrono::microseconds wait{2000};
    // A group is committed as soon as it holds this many files; twice as many may wait, after
    // which Hand waits, so that open descriptors stay bounded.
    std::size_t files = 256;
    Sync sync = Sync::kFileSystem;
  };
  // What became of a file handed over: put in place, or kept out (the target existed and was
  // not to be replaced), or error. Runs on the committer's thread just before the file goes.
  using Done =
      std::function<void(FileReplacement& file, bool putInPlace, const std::exception_ptr& error)>;

  explicit GroupCommit(const Limits& limits);
  // Commits everything handed over, then ends the committer.
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Takes a new file (kNewFile or kUnnamedFile) whose bytes are all written. A file of any
  // other kind, or on a file system in memory (where a sync costs nothing), is committed at
  // once on the calling thread, done included.
  void Hand(std::unique_ptr<FileReplacement> file, Done done);

 private:
  struct Entry {
    std::unique_ptr<FileReplacement> file;
    Done done;
    std::exception_ptr error;
    bool putInPlace = false;
  };

  void Run();
  // The next group, once one is due; empty when the committer is to end.
  std::vector<Entry> NextGroup();
  void CommitGroup(std::vector<Entry>& group) const;
  void SyncEachFile(std::vector<Entry>& group) const;
  static void SyncFileSystems(std::vector<Entry>& group);

  const Limits limits_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable room_;
  std::vector<Entry> waiting_;
  std::chrono::steady_clock::time_point firstArrival_;
  bool ending_ = false;
  std::thread committer_;
};

}  // namespace veskor
