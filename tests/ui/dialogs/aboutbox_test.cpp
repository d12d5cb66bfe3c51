#include "ui/dialogs/aboutbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace veskor {
namespace {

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
    QWidget* widget;
    QWidget* parent;
    QPoint at;
    QSize size;  // empty: sized to its text
  } controls[] = {
      {"Panel1", box.Panel1, &box, {0, 0}, {458, 166}},
      {"ProductName", box.ProductName, box.Panel1, {15, 105}, {}},
      {"Version", box.Version, box.Panel1, {86, 105}, {}},
      {"Image1", box.Image1, box.Panel1, {6, 13}, {263, 66}},
      {"BMScroll1", box.BMScroll1, box.Panel1, {278, 23}, {168, 130}},
      {"OKButton", box.OKButton, &box, {190, 126}, {77, 27}},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(c.widget->parentWidget(), c.parent) << c.name;
    EXPECT_EQ(c.widget->pos(), c.at) << c.name;
    if (!c.size.isEmpty()) {
      EXPECT_EQ(c.widget->size(), c.size) << c.name;
    }
  }
  // The two captions sit side by side without running into each other or the logo's column.
  EXPECT_LT(box.ProductName->geometry().right(), box.Version->x());
  EXPECT_LT(box.Version->geometry().right(), box.BMScroll1->x());
  EXPECT_LT(box.OKButton->geometry().bottom(), 166);
}

TEST(AboutBox, TextsColoursAndFonts) {
  AboutBox box;
  EXPECT_EQ(box.Panel1->frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(box.Panel1->autoFillBackground());
  EXPECT_EQ(box.Panel1->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(box.font().pixelSize(), 13);
  for (QLabel* label : {box.ProductName, box.Version}) {
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(label->font().pixelSize(), 16);
    EXPECT_TRUE(label->font().bold());
    // The whole text fits in the label.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  }
  EXPECT_EQ(box.ProductName->text(), "VESKOR");
  EXPECT_EQ(box.Version->text(), "Version 1.1");
  EXPECT_EQ(box.Image1->pixmap().size(), QSize(263, 66));
  EXPECT_EQ(box.OKButton->text(), "OK");
  EXPECT_TRUE(box.OKButton->isDefault());
}

TEST(AboutBox, BandIsSetToScrollFromTheStart) {
  AboutBox box;
  const ScrollingPicture& band = *box.BMScroll1;
  EXPECT_EQ(band.BorderStyle(), FrameStyle::bsNone);
  EXPECT_FALSE(band.ClickScroll());
  EXPECT_EQ(band.Color(), QColor(Qt::black));
  EXPECT_TRUE(band.ScrollIt());
  EXPECT_TRUE(band.AutoScroll());
  EXPECT_EQ(band.ScrollStep(), 1);
  EXPECT_EQ(band.ScrollTime(), 50);
  EXPECT_EQ(band.ScrollLoops(), 0);
  EXPECT_EQ(band.SoundFile(), "");
  EXPECT_EQ(band.Bitmap().size(), QSize(169, 644));
  // Nothing runs until the box is shown.
  EXPECT_FALSE(band.Timer().isActive());
}

TEST(AboutBox, ShownBoxScrollsItsBandAndFocusesOk) {
  AboutBox box;
  box.show();
  box.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  EXPECT_EQ(QApplication::focusWidget(), box.OKButton);
  ASSERT_TRUE(box.BMScroll1->Timer().isActive());
  EXPECT_EQ(box.BMScroll1->Timer().interval(), 50);
  const QImage top = box.BMScroll1->grab().toImage();
  const QImage band = box.BMScroll1->Bitmap().toImage().copy(0, 0, 168, 130);
  EXPECT_EQ(top.convertToFormat(QImage::Format_RGB32), band.convertToFormat(QImage::Format_RGB32));
  // The real timer moves it: three ticks of 50 ms take the band off its top (waited for
  // generously: a loaded machine delivers timers late).
  EXPECT_TRUE(QTest::qWaitFor([&] { return box.BMScroll1->ScrollOffset() > 2; }, 20000));
  // A click on the band neither stops it nor starts it.
  QTest::mouseClick(box.BMScroll1, Qt::LeftButton, {}, QPoint(80, 60));
  EXPECT_TRUE(box.BMScroll1->ScrollIt());
  EXPECT_TRUE(box.BMScroll1->Timer().isActive());
  box.BMScroll1->SetScrollIt(false);
  QTest::mouseClick(box.BMScroll1, Qt::LeftButton, {}, QPoint(80, 60));
  EXPECT_FALSE(box.BMScroll1->ScrollIt());
}

TEST(AboutBox, CentredOnTheScreen) {
  AboutBox box;
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QPoint centre = box.screen()->availableGeometry().center();
  EXPECT_LE((box.geometry().center() - centre).manhattanLength(), 4)
      << box.geometry().center().x() << "," << box.geometry().center().y();
}

TEST(AboutBox, ClosingStopsTheBand) {
  const struct {
    const char* how;
    std::function<void(AboutBox&)> close;
    int result;
  } ways[] = {
      {"OK button", [](AboutBox& b) { b.OKButton->click(); }, QDialog::Accepted},
      {"Enter", [](AboutBox& b) { QTest::keyClick(b.OKButton, Qt::Key_Return); },
       QDialog::Accepted},
      {"window Close", [](AboutBox& b) { b.close(); }, QDialog::Rejected},
  };
  for (const auto& way : ways) {
    AboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_TRUE(box.BMScroll1->Timer().isActive()) << way.how;
    way.close(box);
    EXPECT_FALSE(box.isVisible()) << way.how;
    EXPECT_EQ(box.result(), way.result) << way.how;
    EXPECT_FALSE(box.BMScroll1->Timer().isActive()) << way.how;
    EXPECT_FALSE(box.BMScroll1->ScrollIt()) << way.how;
  }
}

TEST(AboutBox, EachOpeningIsANewBoxWithTheBandAtItsTop) {
  std::vector<int> startOffsets;
  std::vector<QPointer<AboutBox>> boxes;
  for (int opening = 0; opening < 2; ++opening) {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        ADD_FAILURE() << "no About box is open";
        if (QWidget* modal = QApplication::activeModalWidget()) {
          modal->close();
        }
        return;
      }
      boxes.emplace_back(box);
      startOffsets.push_back(box->BMScroll1->ScrollOffset());
      EXPECT_TRUE(box->isModal());
      EXPECT_EQ(box->parentWidget(), nullptr);
      for (int tick = 0; tick < 25; ++tick) {
        box->BMScroll1->WMTimer();
      }
      box->OKButton->click();
    });
    ShowAboutBox();
  }
  EXPECT_EQ(startOffsets, (std::vector<int>{0, 0}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].isNull());
  EXPECT_TRUE(boxes[1].isNull());
}

}  // namespace
}  // namespace veskor
