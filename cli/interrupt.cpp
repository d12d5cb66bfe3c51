#include "cli/interrupt.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <vector>

namespace veskor::cli {

CleanupList& CleanupList::Instance() {
  static CleanupList list;
  return list;
}

void CleanupList::Track(const std::string& path, bool directory) {
  // A file written in place, or a device, is nothing of ours to remove.
  if (!path.empty()) {
    const std::lock_guard lock(mutex_);
    entries_.push_back({path, directory});
  }
}

void CleanupList::Untrack(const std::string& path) {
  const std::lock_guard lock(mutex_);
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.path == path; });
  if (it != entries_.end()) {
    entries_.erase(it);
  }
}

void CleanupList::RemoveAllAndHold() {
  making_.lock();
  mutex_.lock();
  for (const Entry& entry : entries_) {
    std::error_code ec;
    if (!entry.directory) {
      std::filesystem::remove(entry.path, ec);
      continue;
    }
    // A pass may still be making a file inside: try again until the directory is gone.
    for (int attempt = 0; attempt < 20 && std::filesystem::exists(entry.path, ec); ++attempt) {
      std::filesystem::remove_all(entry.path, ec);
    }
  }
}

void ReopenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free number is fd itself; the wrong direction keeps reads and writes failing.
      ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    }
  }
}

void HandleInterruptions(void (*onSignal)()) {
  ::signal(SIGPIPE, SIG_IGN);
  // Past a file size limit a write then fails with EFBIG, which names the file and removes the
  // new one, where the signal would end the process with its files left behind.
  ::signal(SIGXFSZ, SIG_IGN);
  static sigset_t set;
  sigemptyset(&set);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      sigaddset(&set, sig);
    }
  }
  // Blocked here, and so in every thread started later: only the waiting thread takes them.
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([onSignal] {
    int sig = 0;
    while (::sigwait(&set, &sig) != 0) {
    }
    if (onSignal != nullptr) {
      onSignal();
    }
    CleanupList::Instance().RemoveAllAndHold();
    ::signal(sig, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
  }).detach();
}

}  // namespace veskor::cli
