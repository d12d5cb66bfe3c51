// The viewer's scroll bars settle: one that would hide the very line that makes it needed does
// not flip on and off for ever.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "platform/textview.h"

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
    TOvcTextFileViewer viewer;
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

}  // namespace
}  // namespace veskor
