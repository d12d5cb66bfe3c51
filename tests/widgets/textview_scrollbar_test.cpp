// The viewer's horizontal scroll bar settles: its range is worked out from the same lines whether
// the bar is shown or not, so showing it (and so hiding the last line) cannot hide it again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <string>

#include "widgets/textview.h"

namespace veskor {
namespace {

// Counts the resizes of the watched widget.
class ResizeCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      ++count;
    }
    return false;
  }
  int count = 0;
};

void ProcessEventsFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

TEST(TextViewScrollBar, ALongLineThatOnlyTheBarWouldHideLeavesTheBarSettled) {
  TextViewer viewer;
  viewer.resize(300, 200);
  viewer.show();
  ProcessEventsFor(50);
  ASSERT_FALSE(viewer.horizontalScrollBar()->isVisible());
  const int lines = viewer.VisibleLines();
  const int columns = viewer.VisibleColumns();
  ASSERT_GT(lines, 2);

  // Short lines, then a long one as the last line the view shows without the bar, then more.
  std::string text;
  for (int i = 0; i < lines - 1; ++i) {
    text += "short\r\n";
  }
  text += std::string(static_cast<std::size_t>(columns) * 2, 'x') + "\r\n";
  for (int i = 0; i < lines; ++i) {
    text += "short\r\n";
  }
  ResizeCounter counter;
  viewer.viewport()->installEventFilter(&counter);
  viewer.Model().SetText(text);
  ProcessEventsFor(300);
  const bool shown = viewer.horizontalScrollBar()->isVisible();
  const int resizes = counter.count;
  ProcessEventsFor(200);
  EXPECT_EQ(viewer.horizontalScrollBar()->isVisible(), shown);
  EXPECT_EQ(counter.count, resizes) << "the viewport keeps changing size";
  EXPECT_LE(resizes, 4);
  // The long line is in the lines the range counts, so the bar is there to reach its end.
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace veskor
