/*
 * Starts weston in a child process and makes it the display that later Wayland clients of this
 * process connect to. The constructor creates a runtime directory, forks weston into it and polls
 * for its socket; the environment changes only once that exists, so a failed start leaves it as it
 * was. The object must therefore be built before the QApplication and outlive it.
 */
#include "tests/support/westondisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace veskor::test {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);
// One name for three uses that must agree: weston's option, the path polled for and
// WAYLAND_DISPLAY.
constexpr const char* kSocket = "veskor-test";

// Starts weston with its output thrown away; it dies with this process, so that a crashed test
// leaves no compositor behind.
pid_t SpawnWeston(const std::string& runtimeDir) {
  // The parent gets the pid at once; a failed exec shows up later, as a child that exited with
  // 127.
  const pid_t pid = ::fork();
  if (pid != 0) {
    return pid;
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
  const std::string socket = std::string("--socket=") + kSocket;
  ::execlp("weston", "weston", "--backend=headless-backend.so", socket.c_str(), "--idle-time=0",
           "--width=1280", "--height=1024", static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

WestonDisplay::WestonDisplay() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veskor-wayland-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error_ = "no private runtime directory for weston";
    return;
  }
  // Set only once the directory exists, so the destructor has nothing to remove after a failed
  // mkdtemp.
  runtimeDir_ = pattern;
  weston_ = SpawnWeston(runtimeDir_);
  const std::string socket = runtimeDir_ + "/" + kSocket;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  struct stat info {};
  while (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
    // This waitpid reaps the child, so the pid is dropped: the destructor must not signal a number
    // that may be in use again.
    if (::waitpid(weston_, nullptr, WNOHANG) == weston_) {
      weston_ = -1;
      error_ = "weston did not start (is the weston package installed?)";
      return;
    }
    // Here weston still runs; weston_ keeps its pid and the destructor stops it.
    if (std::chrono::steady_clock::now() > deadline) {
      error_ = "weston did not listen in time";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
  ::setenv("WAYLAND_DISPLAY", kSocket, 1);
}

WestonDisplay::~WestonDisplay() {
  // The guard matters, as kill with -1 would signal every process it may reach. Waiting for the
  // exit keeps weston from using the directory during its removal.
  if (weston_ > 0) {
    ::kill(weston_, SIGTERM);
    ::waitpid(weston_, nullptr, 0);
  }
  if (!runtimeDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(runtimeDir_, ec);
  }
}

std::string& WaylandUnavailable() {
  static std::string reason;
  return reason;
}

}  // namespace veskor::test
