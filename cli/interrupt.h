// What an interrupted run leaves behind: the files it is making are removed before the
// process ends by the signal, and closed standard streams never lend their numbers to files.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace veskor::cli {

// The files and directories this run is making. A file is made and tracked while the making is
// held open, so that an interruption either sees it or finds it not yet made; the workers of a
// batch make their files side by side.
class CleanupList {
 public:
  static CleanupList& Instance();

  // Runs make() with the list held; make() returns the path it created, which is tracked.
  template <typename Make>
  void MakeTracked(Make&& make, bool directory) {
    const std::shared_lock making(making_);
    Track(make(), directory);
  }
  // A tracked path that is gone, or has taken its final name.
  void Untrack(const std::string& path);

  // Removes everything tracked and keeps the list held for good, so that nothing new is made:
  // the process ends right after this.
  void RemoveAllAndHold();

 private:
  void Track(const std::string& path, bool directory);

  // Held shared while files are made, and for good by the removal.
  std::shared_mutex making_;
  std::mutex mutex_;
  struct Entry {
    std::string path;
    bool directory;
  };
  std::vector<Entry> entries_;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, in the direction that
// makes every use fail as it would on the closed descriptor.
void ReopenClosedStandardStreams();

// Ignores SIGPIPE (a closed pipe is then a write error) and SIGXFSZ (a file over the size
// limit is then a write error, "File too large"), and removes the tracked files on
// SIGINT, SIGTERM and SIGHUP before ending with that signal. Call before any thread starts;
// onSignal runs first, on the thread that takes the signal.
void HandleInterruptions(void (*onSignal)());

}  // namespace veskor::cli
