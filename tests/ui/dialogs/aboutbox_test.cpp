/*
 * Builds About boxes and checks them from outside: first the layout, texts and settings of a box
 * that is not shown, then focus, scrolling, placing and closing of one on the screen. Controls are
 * found by object name through Control<>, so the tests depend on those names. The band's timer
 * links the later tests: it is idle before the box is shown, runs while it is open, and has to be
 * stopped by each way of closing. The last test calls ShowAboutBox, which blocks until its box
 * closes, so its checks are queued on a timer before the call.
 */
#include "ui/dialogs/aboutbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "tests/support/controls.h"

namespace veskor {
namespace {

using test::Control;

// Minimum, maximum and actual size are equal, so the user cannot resize the box. The fixed pixel
// positions below rely on that.
TEST(AboutBox, FormAndControlsAreLaidOutAsDesigned) {
  AboutBox box;
  EXPECT_EQ(box.windowTitle(), "About");
  EXPECT_EQ(box.size(), QSize(458, 166));
  EXPECT_EQ(box.minimumSize(), QSize(458, 166));
  EXPECT_EQ(box.maximumSize(), QSize(458, 166));
  const Qt::WindowFlags flags = box.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

  const struct {
    const char* name;
    const char* parent;  // nullptr: the box itself
    QPoint at;
    QSize size;  // empty: sized to its text
  } controls[] = {
      {"backgroundPanel", nullptr, {0, 0}, {458, 166}},
      {"productNameLabel", "backgroundPanel", {15, 105}, {}},
      {"versionLabel", "backgroundPanel", {86, 105}, {}},
      {"logoLabel", "backgroundPanel", {6, 13}, {263, 66}},
      {"scrollingBand", "backgroundPanel", {278, 23}, {168, 130}},
      {"okButton", nullptr, {190, 126}, {77, 27}},
  };
  // Positions are relative to the parent. The panel sits at 0,0, so the coordinates of its
  // children equal box coordinates and can be compared with okButton, which is a child of the box
  // itself.
  for (const auto& c : controls) {
    const QWidget& widget = Control<QWidget>(box, c.name);
    const QWidget* parent = c.parent ? &Control<QWidget>(box, c.parent) : &box;
    EXPECT_EQ(widget.parentWidget(), parent) << c.name;
    EXPECT_EQ(widget.pos(), c.at) << c.name;
    // A {} in the table is QSize(-1, -1), which counts as empty. The size of such a caption
    // follows from its font, so only its place is fixed.
    if (!c.size.isEmpty()) {
      EXPECT_EQ(widget.size(), c.size) << c.name;
    }
  }
  // The two captions sit side by side without running into each other or the logo's column.
  EXPECT_LT(Control<QLabel>(box, "productNameLabel").geometry().right(),
            Control<QLabel>(box, "versionLabel").x());
  // The version starts at 86 and the band at 278, which leaves it at most 192 pixels for a longer
  // text or a larger font.
  EXPECT_LT(Control<QLabel>(box, "versionLabel").geometry().right(),
            Control<ScrollingPicture>(box, "scrollingBand").x());
  // QRect::bottom() is top + height - 1, here 126 + 27 - 1 = 152, so OK ends inside the 166 pixels
  // of the box.
  EXPECT_LT(Control<QPushButton>(box, "okButton").geometry().bottom(), 166);
}

TEST(AboutBox, TextsColoursAndFonts) {
  AboutBox box;
  EXPECT_EQ(Control<QFrame>(box, "backgroundPanel").frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(Control<QFrame>(box, "backgroundPanel").autoFillBackground());
  EXPECT_EQ(Control<QFrame>(box, "backgroundPanel").palette().color(QPalette::Window),
            QColor(Qt::black));
  // Fonts are set in pixels because the layout is. With a size in points pixelSize() would be -1,
  // and the text widths would change with the screen's resolution.
  EXPECT_EQ(box.font().pixelSize(), 13);
  for (QLabel* label :
       {&Control<QLabel>(box, "productNameLabel"), &Control<QLabel>(box, "versionLabel")}) {
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(label->font().pixelSize(), 16);
    EXPECT_TRUE(label->font().bold());
    // The whole text fits in the label.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  }
  EXPECT_EQ(Control<QLabel>(box, "productNameLabel").text(), "VESKOR");
  EXPECT_EQ(Control<QLabel>(box, "versionLabel").text(), "Version 1.1");
  // The picture is exactly as large as its label, so it is neither scaled nor cut.
  EXPECT_EQ(Control<QLabel>(box, "logoLabel").pixmap().size(), QSize(263, 66));
  EXPECT_EQ(Control<QPushButton>(box, "okButton").text(), "OK");
  EXPECT_TRUE(Control<QPushButton>(box, "okButton").isDefault());
}

// The line on Today's pages fits whole between the left edge and OK, inside the box.
TEST(AboutBox, SaysWhatTodaysPagesDoesLeftOfOk) {
  AboutBox box;
  const QLabel& line = Control<QLabel>(box, "todaysPagesLabel");
  EXPECT_TRUE(line.text().startsWith("Today's pages (Options): UTF-8 pages"));
  EXPECT_TRUE(line.text().contains("--html5"));
  EXPECT_EQ(line.palette().color(QPalette::WindowText), QColor(Qt::yellow));
  const QRect okPlace = Control<QPushButton>(box, "okButton").geometry();
  EXPECT_LE(line.geometry().right(), okPlace.left());
  EXPECT_LE(line.geometry().bottom(), box.height());
  EXPECT_GE(line.geometry().top(), Control<QLabel>(box, "productNameLabel").geometry().bottom());
  // horizontalAdvance() takes its text as one line, so the parts between the line breaks are
  // measured one by one. The widest of them decides whether the label is wide enough.
  for (const QString& part : line.text().split('\n')) {
    EXPECT_GE(line.width(), line.fontMetrics().horizontalAdvance(part)) << part.toStdString();
  }
}

TEST(AboutBox, BandIsSetToScrollFromTheStart) {
  AboutBox box;
  const auto& band = Control<ScrollingPicture>(box, "scrollingBand");
  EXPECT_EQ(band.BorderStyle(), FrameStyle::None);
  EXPECT_FALSE(band.ClickScroll());
  EXPECT_EQ(band.Color(), QColor(Qt::black));
  EXPECT_TRUE(band.ScrollIt());
  EXPECT_TRUE(band.AutoScroll());
  EXPECT_EQ(band.ScrollStep(), 1);
  EXPECT_EQ(band.ScrollTime(), 50);
  EXPECT_EQ(band.ScrollLoops(), 0);
  EXPECT_EQ(band.SoundFile(), "");
  // The band shows 168x130 of this picture at a time, so 644 - 130 = 514 rows lie below the first
  // view and come up by scrolling.
  EXPECT_EQ(band.Bitmap().size(), QSize(169, 644));
  // Nothing runs until the box is shown.
  EXPECT_FALSE(band.Timer().isActive());
}

TEST(AboutBox, ShownBoxScrollsItsBandAndFocusesOk) {
  AboutBox box;
  box.show();
  box.activateWindow();
  // Waiting for exposure would not do here: focusWidget() is null as long as no window of the
  // application is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  auto& band = Control<ScrollingPicture>(box, "scrollingBand");
  EXPECT_EQ(QApplication::focusWidget(), &Control<QPushButton>(box, "okButton"));
  ASSERT_TRUE(band.Timer().isActive());
  EXPECT_EQ(band.Timer().interval(), 50);
  // The widget's image is compared with the top left part of the picture, which holds only at
  // scroll offset 0, so it is taken before the wait for ticks below. Both sides are converted to
  // RGB32 because images that differ in format do not compare equal.
  const QImage top = band.grab().toImage();
  const QImage bandTop = band.Bitmap().toImage().copy(0, 0, 168, 130);
  EXPECT_EQ(top.convertToFormat(QImage::Format_RGB32),
            bandTop.convertToFormat(QImage::Format_RGB32));
  // The real timer moves it: three ticks of 50 ms take the band off its top (waited for
  // generously: a loaded machine delivers timers late).
  EXPECT_TRUE(QTest::qWaitFor([&] { return band.ScrollOffset() > 2; }, 20000));
  // A click on the band neither stops it nor starts it.
  QTest::mouseClick(&band, Qt::LeftButton, {}, QPoint(80, 60));
  EXPECT_TRUE(band.ScrollIt());
  EXPECT_TRUE(band.Timer().isActive());
  // The other direction: with scrolling switched off, a click must not switch it on again.
  band.SetScrollIt(false);
  QTest::mouseClick(&band, Qt::LeftButton, {}, QPoint(80, 60));
  EXPECT_FALSE(band.ScrollIt());
}

TEST(AboutBox, CentredOnTheScreen) {
  AboutBox box;
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QPoint centre = box.screen()->availableGeometry().center();
  // manhattanLength() adds the horizontal and vertical distance, so 4 pixels in all are allowed
  // for rounding and the window frame. The centre is that of the available area, without panels or
  // task bars.
  EXPECT_LE((box.geometry().center() - centre).manhattanLength(), 4)
      << box.geometry().center().x() << "," << box.geometry().center().y();
}

TEST(AboutBox, ClosingStopsTheBand) {
  const struct {
    const char* how;
    std::function<void(AboutBox&)> close;
    int result;
  } ways[] = {
      {"OK button", [](AboutBox& b) { Control<QPushButton>(b, "okButton").click(); },
       QDialog::Accepted},
      {"Enter",
       [](AboutBox& b) { QTest::keyClick(&Control<QPushButton>(b, "okButton"), Qt::Key_Return); },
       QDialog::Accepted},
      {"window Close", [](AboutBox& b) { b.close(); }, QDialog::Rejected},
  };
  // Each way gets its own box, because a closed one has already stopped its band. The box is still
  // alive after closing, so the reference to its band stays valid for the checks.
  for (const auto& way : ways) {
    AboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const auto& band = Control<ScrollingPicture>(box, "scrollingBand");
    ASSERT_TRUE(band.Timer().isActive()) << way.how;
    way.close(box);
    EXPECT_FALSE(box.isVisible()) << way.how;
    EXPECT_EQ(box.result(), way.result) << way.how;
    EXPECT_FALSE(band.Timer().isActive()) << way.how;
    EXPECT_FALSE(band.ScrollIt()) << way.how;
  }
}

TEST(AboutBox, EachOpeningIsANewBoxWithTheBandAtItsTop) {
  std::vector<int> startOffsets;
  std::vector<QPointer<AboutBox>> boxes;
  for (int opening = 0; opening < 2; ++opening) {
    // ShowAboutBox does not return before the box is closed. The lambda is queued first and runs
    // inside the box's own event loop; queued after the call it would come too late.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        ADD_FAILURE() << "no About box is open";
        // Some other modal window would keep the loop running for ever, so it is closed and the
        // test can fail instead of hanging.
        if (QWidget* modal = QApplication::activeModalWidget()) {
          modal->close();
        }
        return;
      }
      boxes.emplace_back(box);
      startOffsets.push_back(Control<ScrollingPicture>(*box, "scrollingBand").ScrollOffset());
      EXPECT_TRUE(box->isModal());
      EXPECT_EQ(box->parentWidget(), nullptr);
      // Moves the band on before closing. If the next opening used the same box again, its start
      // offset would not be 0.
      for (int tick = 0; tick < 25; ++tick) {
        Control<ScrollingPicture>(*box, "scrollingBand").Tick();
      }
      Control<QPushButton>(*box, "okButton").click();
    });
    ShowAboutBox();
  }
  EXPECT_EQ(startOffsets, (std::vector<int>{0, 0}));
  ASSERT_EQ(boxes.size(), 2u);
  // A QPointer turns null when its object is destroyed, so this shows that each box is deleted,
  // not merely hidden.
  EXPECT_TRUE(boxes[0].isNull());
  EXPECT_TRUE(boxes[1].isNull());
}

}  // namespace
}  // namespace veskor
