#include "engine/io/groupcommit.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/io/fileerror.h"

namespace veskor {

GroupCommit::GroupCommit(const Limits& limits) : limits_(limits), committer_([this] { Run(); }) {}

GroupCommit::~GroupCommit() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  arrived_.notify_one();
  committer_.join();
}

namespace {

// A file system that keeps files in memory only has nothing to sync: a committer would only put
// its renames in a queue.
bool SyncCostsNothing(int fd) {
  struct statfs fs {};
  return ::fstatfs(fd, &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
}

}  // namespace

void GroupCommit::Hand(std::unique_ptr<FileReplacement> file, Done done) {
  const auto how = file->How();
  if ((how != FileReplacement::Method::kNewFile && how != FileReplacement::Method::kUnnamedFile) ||
      SyncCostsNothing(file->Descriptor())) {
    std::exception_ptr error;
    bool putInPlace = false;
    try {
      putInPlace = file->Commit();
    } catch (...) {
      error = std::current_exception();
    }
    done(*file, putInPlace, error);
    return;
  }
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return waiting_.size() < 2 * limits_.files; });
  if (waiting_.empty()) {
    firstArrival_ = std::chrono::steady_clock::now();
  }
  waiting_.push_back({std::move(file), std::move(done), nullptr, false});
  // The committer waits for a first file, then for a full group.
  const bool wake = waiting_.size() == 1 || waiting_.size() >= limits_.files;
  lock.unlock();
  if (wake) {
    arrived_.notify_one();
  }
}

std::vector<GroupCommit::Entry> GroupCommit::NextGroup() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [&] { return !waiting_.empty() || ending_; });
  // Others may join the first until the group is full or has waited long enough.
  arrived_.wait_until(lock, firstArrival_ + limits_.wait,
                      [&] { return waiting_.size() >= limits_.files || ending_; });
  std::vector<Entry> group = std::exchange(waiting_, {});
  lock.unlock();
  room_.notify_all();
  return group;
}

void GroupCommit::Run() {
  for (;;) {
    std::vector<Entry> group = NextGroup();
    if (group.empty()) {
      return;
    }
    CommitGroup(group);
  }
}

void GroupCommit::CommitGroup(std::vector<Entry>& group) const {
  if (limits_.sync == Sync::kFileSystem) {
    SyncFileSystems(group);
  } else {
    SyncEachFile(group);
  }
  // Only files whose bytes are durable get their names.
  for (Entry& entry : group) {
    if (!entry.error) {
      try {
        entry.putInPlace = entry.file->PutInPlace();
      } catch (...) {
        entry.error = std::current_exception();
      }
    }
    entry.done(*entry.file, entry.putInPlace, entry.error);
    entry.file.reset();
  }
}

void GroupCommit::SyncEachFile(std::vector<Entry>& group) const {
  // The writing of every file is started first, so that the disk takes them all at once and the
  // syncs after only wait.
  for (const Entry& entry : group) {
    ::sync_file_range(entry.file->Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  for (Entry& entry : group) {
    try {
      entry.file->MakeDurable();
    } catch (...) {
      entry.error = std::current_exception();
    }
  }
}

void GroupCommit::SyncFileSystems(std::vector<Entry>& group) {
  // One syncfs for each file system; a file whose system fails to sync fails with it.
  std::vector<dev_t> synced;
  std::vector<std::pair<dev_t, int>> failed;
  for (Entry& entry : group) {
    struct stat st {};
    if (::fstat(entry.file->Descriptor(), &st) != 0) {
      entry.error =
          std::make_exception_ptr(FileError(entry.file->Destination(), FileErrorText(errno)));
      continue;
    }
    int err = 0;
    bool known = false;
    for (const dev_t dev : synced) {
      known = known || dev == st.st_dev;
    }
    for (const auto& [dev, e] : failed) {
      if (dev == st.st_dev) {
        known = true;
        err = e;
      }
    }
    if (!known) {
      if (::syncfs(entry.file->Descriptor()) == 0) {
        synced.push_back(st.st_dev);
      } else {
        err = errno;
        failed.emplace_back(st.st_dev, err);
      }
    }
    if (err != 0) {
      entry.error =
          std::make_exception_ptr(FileError(entry.file->Destination(), FileErrorText(err)));
    }
  }
}

}  // namespace veskor
