#include "desktop/sessionendwatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace veskor {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};

// The write end of the live watch's pipe, for the signal handler.
std::atomic<int> gSignalPipe{-1};
// The live watch, for the exit handler; only the event loop's thread sets and reads it.
SessionEndWatch* gWatch = nullptr;

// Async-signal-safe: one write of the signal's number, errno kept.
void NoteSignal(int sig) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(sig);
  const int fd = gSignalPipe.load();
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t put = ::write(fd, &byte, 1);
  }
  errno = saved;
}

void SetAction(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

SessionEndWatch::SessionEndWatch(std::function<void()> onEnd, QObject* parent)
    : QObject(parent), onEnd_(std::move(onEnd)) {
  if (gWatch != nullptr) {
    throw std::logic_error("a second session end watch");
  }
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("no pipe for the session's end signals");
  }
  SetAction(SIGXFSZ, SIG_IGN);
  gWatch = this;
  gSignalPipe.store(pipe_[1]);
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SessionEndWatch::EndBySignal);
  for (const int sig : kEndSignals) {
    SetAction(sig, NoteSignal);
  }
  // Made with each watch, so that it runs before the exit handlers made earlier.
  std::atexit(AtExit);
}

SessionEndWatch::~SessionEndWatch() {
  for (const int sig : kEndSignals) {
    SetAction(sig, SIG_DFL);
  }
  SetAction(SIGXFSZ, SIG_DFL);
  gSignalPipe.store(-1);
  gWatch = nullptr;
  delete notifier_;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void SessionEndWatch::EndBySignal() {
  unsigned char sig = 0;
  if (::read(pipe_[0], &sig, 1) != 1) {
    return;
  }
  RunOnEnd();
  // Ended by the signal itself, so that whoever sent it sees it in the status.
  SetAction(sig, SIG_DFL);
  ::raise(sig);
  std::_Exit(128 + sig);
}

void SessionEndWatch::RunOnEnd() {
  if (ended_) {
    return;
  }
  ended_ = true;
  if (onEnd_) {
    onEnd_();
  }
}

void SessionEndWatch::AtExit() {
  // Qt's X11 platform calls exit() from the event loop when the display's connection breaks.
  if (gWatch != nullptr) {
    gWatch->RunOnEnd();
  }
}

}  // namespace veskor
