// The main window moved between two screens of different ratios (QT_SCREEN_SCALE_FACTORS 1 and
// 2, over two offscreen screens side by side): the lamps and the tool pictures follow the
// screen the window is on, sharp on each.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <cstdlib>

#include "tests/support/pictures_compare.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "widgets/lamp.h"

// Set before main makes the application: this program always runs on the two screens.
static const bool kTwoScreens =
    (::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" VESKOR_TWO_SCREENS_CONFIG, 1),
     ::setenv("QT_SCREEN_SCALE_FACTORS", "1;2", 1), true);

namespace veskor {
namespace {

class MainWindowScreensTest : public test::MainWindowTest {};

// The lamp's area as the picture (1x or 2x) on the panel's colour at ratio, from (1, 1).
QImage LampAsDrawn(const QString& name, int ratio, QRgb background) {
  QImage image(17 * ratio, 17 * ratio, QImage::Format_RGB32);
  image.fill(background);
  const QImage picture =
      QImage(QStringLiteral(":/bitmaps/") + name + (ratio == 2 ? QStringLiteral("@2x") : ""))
          .convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height() && y + ratio < image.height(); ++y) {
    for (int x = 0; x < picture.width() && x + ratio < image.width(); ++x) {
      if (qAlpha(picture.pixel(x, y)) == 255) {
        image.setPixel(x + ratio, y + ratio, picture.pixel(x, y));
      }
    }
  }
  return image;
}

TEST_F(MainWindowScreensTest, LampsAndToolPicturesFollowTheScreensRatio) {
  ASSERT_TRUE(kTwoScreens);
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  ASSERT_EQ(screens[0]->devicePixelRatio(), 1.0);
  ASSERT_EQ(screens[1]->devicePixelRatio(), 2.0);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  auto* lamp = Child<Lamp>("hintsLamp");
  auto* open = Child<QToolButton>("openButton");
  const QRgb background = lamp->parentWidget()->palette().color(QPalette::Window).rgb();
  // Left, right, and back: each move onto the other screen.
  for (QScreen* screen : {screens[0], screens[1], screens[0]}) {
    const int ratio = static_cast<int>(screen->devicePixelRatio());
    SCOPED_TRACE(screen->name().toStdString());
    form->move(screen->geometry().topLeft() + QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->screen() == screen; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(lamp->devicePixelRatioF(), ratio);
    const QImage shown = lamp->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString name = LightPictureName(lamp->ActiveLight(), lamp->DarkLite(), false);
    EXPECT_TRUE(test::SamePicture(name, shown, LampAsDrawn(name, ratio, background), 0));
    // The tool button draws its picture at the screen's resolution.
    const QPixmap icon = open->icon().pixmap(open->iconSize(), screen->devicePixelRatio());
    EXPECT_EQ(icon.size(), open->iconSize() * ratio);
    const QImage picture =
        QImage(QStringLiteral(":/tools/OPEN") + (ratio == 2 ? QStringLiteral("@2x") : ""));
    EXPECT_TRUE(test::SamePicture(QStringLiteral("OPEN"), icon.toImage(), picture));
  }
}

}  // namespace
}  // namespace veskor
