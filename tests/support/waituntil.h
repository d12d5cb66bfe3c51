// Waiting on the window system in tests that run a real window: Qt's events run until a
// condition holds.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <chrono>
#include <functional>
#include <thread>

namespace veskor::test {

// Lets the window system, the window manager and the window's own events work until done() or
// 20 seconds passed: generous, since a loaded machine (the whole suite runs in parallel) can be
// slow to frame a window. With settle, events run that much longer once done() holds, for what
// a window manager sends after the change it answers.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds settle = std::chrono::milliseconds(0)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (settle.count() > 0) {
    QTest::qWait(static_cast<int>(settle.count()));
  }
  return true;
}

}  // namespace veskor::test
