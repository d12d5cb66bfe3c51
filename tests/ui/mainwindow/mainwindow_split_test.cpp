// The split bar between the viewer and the editor, and what resizing the window does to them.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {
namespace {

class MainWindowSplitTest : public test::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  QFrame* Bar() { return Child<QFrame>("splitBar"); }
  int Viewer() { return form->SourceViewer()->height(); }
  // The y of the window's client area (below the menu bar) for a y of the bar.
  int ClientY(int barY) { return Bar()->y() + barY - Child<QMenuBar>("menuBar")->height(); }
  int ClientHeight() { return form->height() - Child<QMenuBar>("menuBar")->height(); }
  // The viewer's height that leaves the editor its frame, scroll bars and a line above the
  // status panel.
  int TallestViewer() {
    const int editorBottom = Child<QFrame>("statusPanel")->y();
    return editorBottom - form->ResultEditor()->minimumSizeHint().height() -
           Child<QFrame>("resultPanel")->height() - Bar()->height() - form->SourceViewer()->y();
  }
  // Each pane lies below the one above it, and the editor is shown whole.
  void ExpectPanesApart() {
    const QWidget* viewer = form->SourceViewer();
    const QWidget* editor = form->ResultEditor();
    EXPECT_EQ(Bar()->y(), viewer->y() + viewer->height());
    EXPECT_EQ(Child<QFrame>("resultPanel")->y(), Bar()->y() + Bar()->height());
    EXPECT_GE(editor->height(), editor->minimumSizeHint().height());
    EXPECT_EQ(Child<QFrame>("statusPanel")->y(), editor->y() + editor->height());
  }

  // A drag with the left button from (x, fromY) of the bar through each of the bar's ys.
  void Drag(int fromY, std::initializer_list<int> ys) {
    QTest::mousePress(Bar(), Qt::LeftButton, {}, QPoint(10, fromY));
    for (const int y : ys) {
      QTest::mouseMove(Bar(), QPoint(10, y));
    }
    QTest::mouseRelease(Bar(), Qt::LeftButton, {}, QPoint(10, ys.size() ? *(ys.end() - 1) : fromY));
  }
};

TEST_F(MainWindowSplitTest, DraggingDown40PixelsMakesTheViewer40Taller) {
  const int editor = form->ResultEditor()->height();
  for (const int pressY : {0, 1, 2}) {
    form->SourceViewer()->setFixedHeight(100);
    QCoreApplication::processEvents();
    Drag(pressY, {pressY + 10, pressY + 25, pressY + 40});
    QCoreApplication::processEvents();
    EXPECT_EQ(Viewer(), 140) << "pressed at " << pressY;
    EXPECT_EQ(form->ResultEditor()->height(), editor - 40) << "pressed at " << pressY;
    EXPECT_FALSE(form->SplitDragState().Running);
    EXPECT_FALSE(form->SplitDragState().LineShown);
    EXPECT_FALSE(Child<QWidget>("splitLine")->isVisible());
  }
}

TEST_F(MainWindowSplitTest, TheLineFollowsTheMouseAndTheLayoutChangesOnlyAtRelease) {
  QTest::mousePress(Bar(), Qt::LeftButton, {}, QPoint(10, 1));
  EXPECT_TRUE(form->SplitDragState().Running);
  EXPECT_EQ(form->SplitDragState().StartY, Bar()->y() + 1);
  QTest::mouseMove(Bar(), QPoint(200, 31));
  EXPECT_TRUE(form->SplitDragState().LineShown);
  EXPECT_TRUE(Child<QWidget>("splitLine")->isVisible());
  EXPECT_EQ(Child<QWidget>("splitLine")->geometry(),
            QRect(Bar()->x(), Bar()->y() + 31, form->width(), 2));
  EXPECT_EQ(form->SplitDragState().LinePos, QPoint(Bar()->x(), Bar()->y() + 31));
  EXPECT_EQ(Viewer(), 100);
  QTest::mouseRelease(Bar(), Qt::LeftButton, {}, QPoint(200, 31));
  EXPECT_EQ(Viewer(), 130);
}

TEST_F(MainWindowSplitTest, TheLineStopsAtTheEdgesOfItsBand) {
  // Up: the last permitted line lies 71 pixels below the top of the client area.
  std::vector<int> up;
  for (int y = 0; ClientY(y) > 40; --y) {
    up.push_back(y);
  }
  QTest::mousePress(Bar(), Qt::LeftButton, {}, QPoint(10, 1));
  for (const int y : up) {
    QTest::mouseMove(Bar(), QPoint(10, y));
  }
  EXPECT_EQ(form->SplitDragState().LinePos.y() - Child<QMenuBar>("menuBar")->height(), 71);
  QTest::mouseRelease(Bar(), Qt::LeftButton, {}, QPoint(10, up.back()));
  EXPECT_EQ(Viewer(), 100 + (71 - ClientY(1)));

  // Down: where the editor below keeps its room, which lies above the band's lower edge.
  form->SourceViewer()->setFixedHeight(100);
  QCoreApplication::processEvents();
  const int tallest = TallestViewer();
  ASSERT_LT(ClientY(0) + (tallest - 100), ClientHeight() - 94);
  QTest::mousePress(Bar(), Qt::LeftButton, {}, QPoint(10, 0));
  for (int y = 0; ClientY(y) < ClientHeight() - 60; ++y) {
    QTest::mouseMove(Bar(), QPoint(10, y));
  }
  EXPECT_EQ(form->SplitDragState().LinePos.y(), Bar()->y() + (tallest - 100));
  QTest::mouseRelease(Bar(), Qt::LeftButton, {}, QPoint(10, 0));
  QCoreApplication::processEvents();
  EXPECT_EQ(Viewer(), tallest);
  ExpectPanesApart();
}

// At the lower limit the panes stay apart and the viewer's height is what the screen shows: a
// further drag down changes nothing, a drag up shrinks the viewer by the distance dragged.
TEST_F(MainWindowSplitTest, AtTheLowerLimitTheEditorStaysWholeBelowTheViewer) {
  for (const bool lights : {true, false}) {
    if (!lights) {
      form->ToggleLights();
    }
    form->SourceViewer()->setFixedHeight(100);
    QCoreApplication::processEvents();
    Drag(1, {40, 120, 300, 600});
    QCoreApplication::processEvents();
    EXPECT_EQ(Viewer(), TallestViewer()) << "lights " << lights;
    ExpectPanesApart();
    const int limit = Viewer();
    Drag(1, {41});
    QCoreApplication::processEvents();
    EXPECT_EQ(Viewer(), limit) << "lights " << lights;
    Drag(1, {-39});
    QCoreApplication::processEvents();
    EXPECT_EQ(Viewer(), limit - 40) << "lights " << lights;
    ExpectPanesApart();
  }
}

TEST_F(MainWindowSplitTest, APressWithoutAPermittedMoveKeepsTheViewer) {
  Drag(1, {});
  EXPECT_EQ(Viewer(), 100);
  // Only moves outside the band.
  Drag(1, {-200, -300});
  EXPECT_EQ(Viewer(), 100);
  EXPECT_FALSE(form->SplitDragState().LineShown);
  // A move without a press draws nothing.
  QTest::mouseMove(Bar(), QPoint(10, 20));
  EXPECT_FALSE(form->SplitDragState().LineShown);
}

TEST_F(MainWindowSplitTest, ReleaseRunsNoPendingEvents) {
  form->BeginSplitDrag(QPoint(10, 1));
  form->MoveSplitLine(QPoint(10, 21));
  bool ran = false;
  QTimer::singleShot(0, form.get(), [&] { ran = true; });
  form->EndSplitDrag(QPoint(10, 21));
  EXPECT_FALSE(ran) << "a queued event ran inside the release";
  EXPECT_EQ(Viewer(), 120);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

// Without a mouse: F6 gives the bar the focus, each arrow moves it by a line of the viewer as a
// drag would, within the drag's band, and Escape or Return hand the focus to the editor.
TEST_F(MainWindowSplitTest, F6AndTheArrowsMoveTheBarByALine) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const int line = QFontMetrics(form->SourceViewer()->font()).lineSpacing();
  ASSERT_GT(line, 0);
  for (const Qt::Key back : {Qt::Key_Escape, Qt::Key_Return}) {
    form->SourceViewer()->setFixedHeight(100);
    QCoreApplication::processEvents();
    QTest::keyClick(form.get(), Qt::Key_F6);
    ASSERT_TRUE(Bar()->hasFocus());
    EXPECT_EQ(Bar()->backgroundRole(), QPalette::Highlight);
    const struct {
      Qt::Key key;
      int viewer;
    } kSteps[] = {{Qt::Key_Down, 100 + line},
                  {Qt::Key_Down, 100 + 2 * line},
                  {Qt::Key_Up, 100 + line},
                  {Qt::Key_Up, 100}};
    for (const auto& step : kSteps) {
      QTest::keyClick(Bar(), step.key);
      QCoreApplication::processEvents();
      EXPECT_EQ(Viewer(), step.viewer);
      EXPECT_FALSE(Child<QWidget>("splitLine")->isVisible());
    }
    // Up until the band's top stops it: never above the drag's limit.
    for (int i = 0; i < 40; ++i) {
      QTest::keyClick(Bar(), Qt::Key_Up);
    }
    QCoreApplication::processEvents();
    EXPECT_GT(ClientY(0), 70 - line);
    EXPECT_LT(Viewer(), 100);
    QTest::keyClick(Bar(), back);
    EXPECT_TRUE(form->ResultEditor()->hasFocus());
    EXPECT_NE(Bar()->backgroundRole(), QPalette::Highlight);
  }
}

TEST_F(MainWindowSplitTest, WideningTheWindowRaisesTheWrapColumn) {
  form->resize(600, form->height());
  QCoreApplication::processEvents();
  const int narrow = Editor().WrapColumn();
  EXPECT_EQ(narrow, form->ResultEditor()->VisibleColumns() - 1);
  form->resize(900, form->height());
  QCoreApplication::processEvents();
  EXPECT_EQ(Editor().WrapColumn(), form->ResultEditor()->VisibleColumns() - 1);
  EXPECT_GT(Editor().WrapColumn(), narrow + 30);
}

TEST_F(MainWindowSplitTest, ShrinkingPutsATallViewerBackTo100) {
  // At the smallest window the designed heights fit.
  form->resize(1, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->frameGeometry().size(), QSize(377, 325));
  EXPECT_EQ(Viewer(), 100);

  const auto dragTo180 = [&] {
    form->resize(584, 500);
    QCoreApplication::processEvents();
    form->SourceViewer()->setFixedHeight(100);
    QCoreApplication::processEvents();
    Drag(1, {81});
    ASSERT_EQ(Viewer(), 180);
  };
  dragTo180();
  // The panes and 95 pixels measured against the client and menu heights and the 28 pixels of
  // the designed caption and frame, whatever frame this window system draws: 180 + 23 + 30 +
  // 23 + 23 + 95 = 374 fits a window 346 pixels high (374 = 346 + 28), not one of 345.
  form->resize(584, 345);
  QCoreApplication::processEvents();
  ASSERT_EQ(form->height(), 345);
  EXPECT_EQ(Viewer(), 100);

  // Before that rule applies, a taller viewer gives way to the editor below it, never less than
  // the designed height, and the panes never overlap.
  dragTo180();
  for (int height = 500; height >= 346; height -= 7) {
    form->resize(584, height);
    QCoreApplication::processEvents();
    EXPECT_EQ(Viewer(), std::clamp(TallestViewer(), 100, 180)) << "height " << height;
    ExpectPanesApart();
  }
}

}  // namespace
}  // namespace veskor
