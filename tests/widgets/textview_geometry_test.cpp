// Where the text control draws: glyphs on the cell grid that the caret, the selection and hit
// testing use, at several device pixel ratios; the horizontal scroll range; the caret's
// height; the look of control bytes; scrolling while a drag holds the mouse outside.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/widgets/ink.h"
#include "widgets/keycontroller.h"
#include "widgets/textview.h"

namespace veskor {
namespace {

using test::InkSpan;
using test::Render;

class TextViewGeometryTest : public testing::Test {
 protected:
  void SetUp() override {
    editor_ = std::make_unique<TextEditor>();
    editor_->SetController(&controller_);
    editor_->resize(1200, 160);
    editor_->show();
    QApplication::setActiveWindow(editor_.get());
    editor_->setFocus();
  }
  TextModel& Model() { return editor_->Model(); }
  QWidget* Viewport() { return editor_->viewport(); }

  KeyController controller_;
  std::unique_ptr<TextEditor> editor_;
};

// A line of blanks with an M at each of the columns (from 1).
std::string MarksAt(const std::vector<int>& columns, int width) {
  std::string line(static_cast<std::size_t>(width), ' ');
  for (int c : columns) {
    line[static_cast<std::size_t>(c - 1)] = 'M';
  }
  return line;
}

TEST_F(TextViewGeometryTest, GlyphsLandInTheirCellsAtEveryScale) {
  const std::vector<int> columns = {1, 80, 150};
  Model().SetText(MarksAt(columns, 160));
  editor_->clearFocus();  // no caret in the pictures
  ASSERT_GE(editor_->VisibleColumns(), 150);
  for (const qreal ratio : {0.0, 1.0, 1.25, 2.0}) {
    const QImage image = Render(Viewport(), ratio);
    for (const int column : columns) {
      const QRect cell = editor_->CellRect({0, static_cast<std::size_t>(column - 1)});
      EXPECT_EQ(cell.left(), TextView::kLeftMargin + (column - 1) * cell.width());
      // Look two cells either side, so that a glyph drawn off its cell is still found.
      const auto span =
          InkSpan(image, QRectF(cell).adjusted(-2 * cell.width(), 0, 2 * cell.width(), 0));
      ASSERT_TRUE(span) << "ratio " << ratio << " column " << column;
      EXPECT_GE(span->first, cell.left() - 1.0) << "ratio " << ratio << " column " << column;
      EXPECT_LE(span->second, cell.left() + cell.width() + 1.0)
          << "ratio " << ratio << " column " << column;
    }
  }
}

TEST_F(TextViewGeometryTest, HighlightCoversTheSelectedGlyphs) {
  Model().SetText(MarksAt({80, 81}, 120));
  editor_->SelectRange(1, 1, 1, 81);  // columns 1 to 80
  editor_->clearFocus();
  const QColor highlight = editor_->palette().color(QPalette::Active, QPalette::Highlight);
  const QColor base = editor_->palette().color(QPalette::Base);
  for (const qreal ratio : {0.0, 1.0, 1.25, 2.0}) {
    const QImage image = Render(Viewport(), ratio);
    const qreal r = image.devicePixelRatio();
    const QRect last = editor_->CellRect({0, 79});
    const QRect next = editor_->CellRect({0, 80});
    const int y = static_cast<int>((last.bottom() - 0.5) * r);  // below the glyphs
    EXPECT_EQ(image.pixelColor(static_cast<int>((last.right() + 0.5) * r), y), highlight)
        << "ratio " << ratio;
    EXPECT_EQ(image.pixelColor(static_cast<int>((next.left() + 1.5) * r), y), base)
        << "ratio " << ratio;
    // Column 80's glyph shows light on the highlight, inside its cell.
    int light = 0;
    for (int x = static_cast<int>(last.left() * r); x < static_cast<int>(next.left() * r); ++x) {
      for (int yy = 0; yy < static_cast<int>(last.bottom() * r); ++yy) {
        light += image.pixelColor(x, yy).lightness() > 200 ? 1 : 0;
      }
    }
    EXPECT_GT(light, 5) << "ratio " << ratio;
    // Column 81's glyph stands right of the highlight, in its own cell.
    const auto span = InkSpan(image, QRectF(next).adjusted(-1, 0, next.width(), 0));
    ASSERT_TRUE(span);
    EXPECT_GE(span->first, next.left() - 1.0) << "ratio " << ratio;
    EXPECT_LE(span->second, next.left() + next.width() + 1.0) << "ratio " << ratio;
  }
}

TEST_F(TextViewGeometryTest, AClickOnAGlyphPutsTheCaretBesideIt) {
  Model().SetText(MarksAt({71}, 100));
  editor_->clearFocus();
  // The first line, as high as the font makes it.
  const QRect line = editor_->CellRect({0, 0});
  const auto span =
      InkSpan(Render(Viewport(), 1), QRectF(0, line.top(), Viewport()->width(), line.height()));
  ASSERT_TRUE(span);
  const int middle = static_cast<int>((span->first + span->second) / 2);
  const int y = line.center().y();
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(middle - 2, y));
  EXPECT_EQ(Model().Caret(), (TextPos{0, 70}));  // before the M in column 71
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(middle + 2, y));
  EXPECT_EQ(Model().Caret(), (TextPos{0, 71}));  // behind it
}

TEST_F(TextViewGeometryTest, VisibleColumnsFitBeforeTheRightMargin) {
  const int columns = editor_->VisibleColumns();
  Model().SetText(std::string(static_cast<std::size_t>(columns), 'M'));
  editor_->clearFocus();
  const QRect last = editor_->CellRect({0, static_cast<std::size_t>(columns - 1)});
  EXPECT_LE(last.right(), Viewport()->width() - TextView::kRightMargin);
  const auto span = InkSpan(Render(Viewport(), 1), QRectF(last).adjusted(-1, 0, 30, 0));
  ASSERT_TRUE(span);
  EXPECT_LE(span->second, last.left() + last.width() + 1.0);
}

TEST_F(TextViewGeometryTest, HorizontalScrollReachesTextBehindTabs) {
  Model().SetText(std::string(40, '\t') + "end");  // 323 columns, 43 bytes
  QScrollBar* bar = editor_->horizontalScrollBar();
  bar->setValue(bar->maximum());
  const QRect d = editor_->CellRect({0, 42});
  EXPECT_TRUE(Viewport()->rect().contains(d)) << d.x();
  Model().SetText("short");
  EXPECT_EQ(bar->maximum(), 0);
}

TEST_F(TextViewGeometryTest, EmptyViewerShowsNoHorizontalScrollBar) {
  TextViewer viewer;
  viewer.resize(300, 200);
  viewer.show();
  QApplication::processEvents();
  EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
  EXPECT_FALSE(viewer.horizontalScrollBar()->isVisible());
  viewer.Model().SetText(std::string(200, 'x'));
  QApplication::processEvents();
  EXPECT_TRUE(viewer.horizontalScrollBar()->isVisible());
}

// Counts how often a widget is shown or hidden; past a limit it keeps the horizontal bar on,
// which ends a loop in which the bar comes and goes.
class ToggleCounter : public QObject {
 public:
  explicit ToggleCounter(QAbstractScrollArea* area) : area_(area) {}
  int toggles = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
      if (++toggles == 50) {
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      }
    }
    return false;
  }

 private:
  QAbstractScrollArea* area_;
};

TEST_F(TextViewGeometryTest, HorizontalBarSettlesWhenItWouldHideTheLineThatNeedsIt) {
  // Short lines, then long ones starting at each row in turn: one of them is the row that the
  // bar covers when it shows.
  for (int shortLines = 1; shortLines <= 12; ++shortLines) {
    TextViewer viewer;
    viewer.resize(300, 130);
    std::string text;
    for (int i = 0; i < shortLines; ++i) {
      text += "short\r\n";
    }
    for (int i = 0; i < 10; ++i) {
      text += std::string(200, 'x') + "\r\n";
    }
    viewer.Model().SetText(text);
    ToggleCounter counter(&viewer);
    viewer.horizontalScrollBar()->parentWidget()->installEventFilter(&counter);
    viewer.show();
    // Laid out and shown first, however slow the machine, so that the bar has had its chance
    // to come and go; then the events that follow.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer, 20000));
    QTest::qWait(50);
    EXPECT_LT(counter.toggles, 4) << shortLines << " short lines";
  }
}

TEST_F(TextViewGeometryTest, ViewerCaretIsNoTallerThanALine) {
  TextViewer viewer;
  viewer.resize(300, 200);
  viewer.show();
  viewer.SetCaretHeight(17);
  viewer.Model().SetText("a\r\n\r\nc");
  QApplication::setActiveWindow(&viewer);
  viewer.setFocus();
  ASSERT_TRUE(viewer.hasFocus());
  EXPECT_EQ(viewer.CaretHeight(), 17);
  const QRect caret = viewer.CaretRect();
  const int line = viewer.CellRect({1, 0}).top();
  EXPECT_EQ(caret.top(), 0);
  EXPECT_EQ(caret.height(), line);
  const QImage image = Render(viewer.viewport(), 1);
  // The caret is drawn in the first line and nothing of it on the empty second one.
  EXPECT_TRUE(InkSpan(image, QRectF(caret.left(), 0, 2, line)));
  EXPECT_FALSE(InkSpan(image, QRectF(caret.left(), line, 2, line)));
}

TEST_F(TextViewGeometryTest, ControlBytesHaveGlyphsOfTheirOwn) {
  // Control bytes, then the five bytes Windows-1252 leaves undefined, each told apart.
  const std::vector<std::uint8_t> bytes = {0x00, 0x01, 0x02, 0x0A, 0x1A, 0x1B, 0x1F,
                                           0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
  std::string text;
  for (std::uint8_t b : bytes) {
    text.push_back(static_cast<char>(b));
    text.push_back(' ');
  }
  Model().Paste(text);  // pasted: a loaded 0x1A would end the text
  editor_->clearFocus();
  const QImage image = Render(Viewport(), 1);
  auto cell = [&](std::size_t i) { return image.copy(editor_->CellRect({0, 2 * i})); };
  const QImage blank = image.copy(editor_->CellRect({0, 1}));
  std::vector<QImage> cells;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    cells.push_back(cell(i));
    EXPECT_TRUE(cells.back() != blank) << "byte " << i;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    for (std::size_t j = 0; j < cells.size(); ++j) {
      if (j != i) {
        EXPECT_TRUE(cells[i] != cells[j]) << std::hex << int(bytes[i]) << " and " << int(bytes[j]);
      }
    }
  }
}

TEST_F(TextViewGeometryTest, DragBelowThePaneKeepsScrollingUntilRelease) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "line " + std::to_string(i) + "\r\n";
  }
  Model().SetText(text);
  QWidget* vp = Viewport();
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
  const QPoint below(30, vp->height() + 10);
  QMouseEvent move(QEvent::MouseMove, below, vp->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(vp, &move);
  const long first = Model().TopLine();
  // Five steps of the drag's timer; waited for generously, as a loaded machine delivers
  // timers late.
  QElapsedTimer clock;
  clock.start();
  while (Model().TopLine() < first + 5 && clock.elapsed() < 20000) {
    QTest::qWait(20);
  }
  EXPECT_GE(Model().TopLine(), first + 5);
  EXPECT_EQ(Model().CaretLine(), Model().TopLine() + editor_->VisibleLines() - 1);
  EXPECT_TRUE(Model().HasSelection());
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, below);
  const long released = Model().TopLine();
  QTest::qWait(300);
  EXPECT_EQ(Model().TopLine(), released);
}

TEST_F(TextViewGeometryTest, DragBesideThePaneScrollsSidewaysWithoutWordWrap) {
  Model().SetText(std::string(1000, 'x'));
  QWidget* vp = Viewport();
  QScrollBar* bar = editor_->horizontalScrollBar();
  auto dragTo = [&](QPoint to) {
    QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
  };
  auto waitFor = [&](auto done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) {
      QTest::qWait(20);
    }
    return done();
  };
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
  dragTo(QPoint(vp->width() + 10, 5));
  EXPECT_TRUE(waitFor([&] { return bar->value() >= 20; }));
  const int right = bar->value();
  dragTo(QPoint(2, 5));  // over the marker margin, left of the text
  EXPECT_TRUE(waitFor([&] { return bar->value() <= right - 10; }));
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
  EXPECT_EQ(static_cast<long>(Model().CaretColumn()), bar->value());
  EXPECT_TRUE(Model().HasSelection());
}

TEST_F(TextViewGeometryTest, ClickPastAWordBrokenLineEndsBehindItsLastCharacter) {
  editor_->SetWordWrap(true);
  editor_->SetWrapColumn(5);
  Model().SetText("abcdefghij");
  const QPoint past(TextView::kLeftMargin + 20 * editor_->CellRect({0, 0}).width(), 3);
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, past);
  EXPECT_EQ(Model().CaretPosition(), (LineColumn{1, 6}));
  EXPECT_EQ(editor_->CaretRect().top(), 0);
  EXPECT_EQ(editor_->CaretRect().left(),
            editor_->CellRect({0, 4}).left() + editor_->CellRect({0, 4}).width());
}

}  // namespace
}  // namespace veskor
