// A private X display with a window manager, for tests that must see real windows: frames,
// minimising, activation and placement as a desktop gives them.
#pragma once

#include <sys/types.h>
#include <string>

namespace veskor::test {

class WindowManagerDisplay {
 public:
  // Starts Xvfb on a display number of its own with one screen of width x height, then
  // openbox on it, and waits until openbox manages the screen; see Running().
  WindowManagerDisplay(int width, int height);
  // Stops openbox and Xvfb.
  ~WindowManagerDisplay();
  WindowManagerDisplay(const WindowManagerDisplay&) = delete;
  WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

  bool Running() const { return error_.empty(); }
  // Why the display or the window manager could not start.
  const std::string& Error() const { return error_; }
  // The display's name, such as ":123".
  const std::string& Name() const { return name_; }

  // The running display of this program (the one its main started), or nullptr.
  static WindowManagerDisplay* Current();
  // Ends the window manager: the windows on the display lose their frames.
  void StopManager();
  // Starts a window manager again, which frames the windows already on the display; false when
  // it did not take over.
  bool StartManager();

 private:
  void Start(int width, int height);
  std::string RunManager();

  pid_t xvfb_ = -1;
  pid_t openbox_ = -1;
  std::string name_;
  std::string error_;
};

// Set by the main of a test program that runs on a window manager: why none runs, empty when
// one does.
std::string& WindowManagerUnavailable();

}  // namespace veskor::test

// Skips the test when the program runs without a window manager.
#define VESKOR_WINDOW_MANAGER_OR_SKIP()                         \
  if (!::veskor::test::WindowManagerUnavailable().empty()) {    \
    GTEST_SKIP() << "no window manager to test under: "         \
                 << ::veskor::test::WindowManagerUnavailable(); \
  }
