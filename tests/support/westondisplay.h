// A private Wayland compositor (weston on its headless back end) for tests that must see the
// program as a Wayland client: what a client may not know there, such as its window's position.
#pragma once

#include <sys/types.h>
#include <string>

namespace veskor::test {

class WestonDisplay {
 public:
  // Starts weston headless on a socket of its own in a private runtime directory and waits until
  // it listens; see Running(). WAYLAND_DISPLAY and XDG_RUNTIME_DIR then name it.
  WestonDisplay();
  // Stops weston and removes its runtime directory.
  ~WestonDisplay();
  WestonDisplay(const WestonDisplay&) = delete;
  WestonDisplay& operator=(const WestonDisplay&) = delete;

  bool Running() const { return error_.empty(); }
  // Why weston could not start.
  const std::string& Error() const { return error_; }

 private:
  pid_t weston_ = -1;
  std::string runtimeDir_;
  std::string error_;
};

// Set by the main of a test program that runs under weston: why it does not, empty when it does.
std::string& WaylandUnavailable();

}  // namespace veskor::test

// Skips the test when the program runs without a Wayland compositor.
#define VESKOR_WAYLAND_OR_SKIP()                            \
  if (!::veskor::test::WaylandUnavailable().empty()) {      \
    GTEST_SKIP() << "no Wayland compositor to test under: " \
                 << ::veskor::test::WaylandUnavailable();   \
  }
