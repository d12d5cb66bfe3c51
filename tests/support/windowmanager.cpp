#include "tests/support/windowmanager.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace veskor::test {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);

// Starts argv[0] from the path with its output thrown away; fd, when not -1, becomes the
// child's descriptor 3. The child dies with this process, so a crashed test leaves no server.
pid_t Spawn(const std::vector<std::string>& args, int fd) {
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) {
    return pid;
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  if (fd != -1 && fd != 3) {
    ::dup2(fd, 3);
  }
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

void Stop(pid_t& pid) {
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
}

bool Exited(pid_t pid) {
  return ::waitpid(pid, nullptr, WNOHANG) == pid;
}

// Whether a window manager has announced itself on the display's root window.
bool ManagerAnnounced(const std::string& display) {
  const std::string command =
      "xprop -display " + display + " -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null";
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) {
    return false;
  }
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
    text += buffer;
  }
  ::pclose(out);
  return text.find("window id") != std::string::npos;
}

WindowManagerDisplay*& CurrentDisplay() {
  static WindowManagerDisplay* display = nullptr;
  return display;
}

}  // namespace

WindowManagerDisplay::WindowManagerDisplay(int width, int height) {
  Start(width, height);
  if (!Running()) {
    Stop(openbox_);
    Stop(xvfb_);
  } else if (CurrentDisplay() == nullptr) {
    CurrentDisplay() = this;
  }
}

WindowManagerDisplay::~WindowManagerDisplay() {
  if (CurrentDisplay() == this) {
    CurrentDisplay() = nullptr;
  }
  Stop(openbox_);
  Stop(xvfb_);
}

WindowManagerDisplay* WindowManagerDisplay::Current() {
  return CurrentDisplay();
}

void WindowManagerDisplay::StopManager() {
  Stop(openbox_);
  // So that a new one is seen to take over only once it has.
  const pid_t xprop =
      Spawn({"xprop", "-display", name_, "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"}, -1);
  ::waitpid(xprop, nullptr, 0);
}

bool WindowManagerDisplay::StartManager() {
  return openbox_ > 0 || RunManager().empty();
}

void WindowManagerDisplay::Start(int width, int height) {
  // Xvfb picks a free display number itself and writes it to descriptor 3 once it listens.
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    error_ = "no pipe to Xvfb";
    return;
  }
  const int childEnd = ::fcntl(pipe[1], F_DUPFD, 4);  // no O_CLOEXEC: Xvfb keeps it
  ::close(pipe[1]);
  xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x24"},
                childEnd);
  ::close(childEnd);
  std::string number;
  pollfd ready{pipe[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (::poll(&ready, 1, 100) <= 0) {
      continue;
    }
    char c = 0;
    if (::read(pipe[0], &c, 1) != 1) {
      break;
    }
    number += c;
  }
  ::close(pipe[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not start (is the xvfb package installed?)";
    return;
  }
  name_ = ":" + number.substr(0, number.find('\n'));

  ::setenv("DISPLAY", name_.c_str(), 1);
  error_ = RunManager();
}

// Starts openbox on the display and waits until it manages the screen; why not, or empty.
std::string WindowManagerDisplay::RunManager() {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  openbox_ = Spawn({"openbox", "--sm-disable"}, -1);
  while (!ManagerAnnounced(name_)) {
    if (Exited(openbox_)) {
      openbox_ = -1;
      return "openbox did not start on " + name_ + " (is the openbox package installed?)";
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return "openbox did not take over " + name_ + " in time (is xprop from x11-utils there?)";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

std::string& WindowManagerUnavailable() {
  static std::string reason;
  return reason;
}

}  // namespace veskor::test
