// The viewer's scroll bars settle: one that would hide the very line that makes it needed does
// not flip on and off for ever.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "widgets/textview.h"

namespace veskor {
namespace {

// Counts the horizontal scroll bar's showings and hidings.
class Flips : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
      ++count;
    }
    return false;
  }
  int count = 0;
};

TEST(TextViewScrollBars, AWideLineJustBelowTheBarDoesNotMakeItFlip) {
  for (int shortLines = 3; shortLines <= 8; ++shortLines) {
    TextViewer viewer;
    viewer.resize(584, 100);
    std::string text;
    for (int i = 0; i < shortLines; ++i) {
      text += "short\r\n";
    }
    text += std::string(300, 'w') + "\r\n" + std::string(10, 's') + "\r\n";
    viewer.Model().SetText(text);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    Flips flips;
    viewer.horizontalScrollBar()->installEventFilter(&flips);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) {
      QCoreApplication::processEvents();
    }
    EXPECT_LE(flips.count, 1) << "with " << shortLines << " short lines above the wide one";
  }
}

// The fault hangs inside the event loop: a watchdog ends the test with a failure instead.
class Watchdog {
 public:
  explicit Watchdog(const char* what)
      : thread_([this, what] {
          for (int i = 0; i < 300 && !done_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
          if (!done_) {
            std::fprintf(stderr, "FAILED: %s\n", what);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(TextViewScrollBars, AWideLineAtTheBottomEdgeDoesNotMakeTheBarFlicker) {
  const Watchdog watchdog("the scroll bars did not settle within 30 seconds");
  TextViewer viewer;
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += (i == 9 ? std::string(200, 'w') : std::string("x")) + "\r\n";
  }
  viewer.Model().SetText(text);
  viewer.show();
  QApplication::processEvents();
  const int lineHeight = viewer.CellRect({0, 0}).height();
  const int frame =
      viewer.height() - viewer.viewport()->height() -
      (viewer.horizontalScrollBar()->isVisible() ? viewer.horizontalScrollBar()->height() : 0);
  // Every height from nine lines without the bar to ten lines with it.
  for (int height = 9 * lineHeight; height <= 10 * lineHeight + 20; ++height) {
    SCOPED_TRACE("viewport height " + std::to_string(height));
    viewer.resize(300, height + frame);
    int changes = 0;
    bool shown = viewer.horizontalScrollBar()->isVisible();
    for (int round = 0; round < 20; ++round) {
      QApplication::sendPostedEvents();
      if (viewer.horizontalScrollBar()->isVisible() != shown) {
        shown = !shown;
        ++changes;
      }
    }
    EXPECT_LE(changes, 1);
  }
}

}  // namespace
}  // namespace veskor
