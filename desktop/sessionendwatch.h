// The ends of a session that come from outside the window: SIGTERM and SIGHUP (a logout, a
// closed terminal, a system shutdown) and the loss of the display, on which Qt's X11 platform
// calls exit(). Also ignores SIGXFSZ, so that a write past the file size limit fails with
// "File too large" instead of ending the program.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace veskor {

class SessionEndWatch : public QObject {
 public:
  // From here on, SIGTERM and SIGHUP run onEnd on the thread of the event loop (the handler
  // only writes to a pipe the loop watches), after which the process ends by that signal; an
  // exit() while the watch lives runs onEnd before the process ends. onEnd asks nothing. One
  // watch at a time.
  explicit SessionEndWatch(std::function<void()> onEnd, QObject* parent = nullptr);
  // Puts back the signals' default actions; a later exit() runs nothing of this watch.
  ~SessionEndWatch() override;
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;

 private:
  // Reads the signal's number from the pipe, runs onEnd, ends by the signal.
  void EndBySignal();
  // Runs onEnd once, from the signal or from exit().
  void RunOnEnd();
  static void AtExit();

  std::function<void()> onEnd_;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  bool ended_ = false;
};

}  // namespace veskor
