// The lamp at the screen's scale: ctest runs this at scale factors 1, 1.25, 1.5 and 2. At every
// ratio the whole picture shows, at the screen's own resolution: above 1 from the drawing at
// twice the size, not the small one blown up.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "tests/support/pictures_compare.h"
#include "widgets/lamp.h"
#include "widgets/pictures.h"

namespace veskor {
namespace {

constexpr QRgb kParentColour = qRgb(10, 200, 30);

// The lamp's area as the picture drawn at size (logical pixels, from (1, 1)) on the parent's
// colour, at ratio device pixels a point.
QImage Drawn(const QImage& picture, QSize area, QSize size, double ratio) {
  const QSize device(static_cast<int>(std::lround(area.width() * ratio)),
                     static_cast<int>(std::lround(area.height() * ratio)));
  QImage image(device, QImage::Format_RGB32);
  image.fill(kParentColour);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.scale(ratio, ratio);
  painter.drawImage(QRect(QPoint(1, 1), size), picture);
  painter.end();
  return image;
}

// The mean difference of the channels of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

TEST(LampScale, ShowsItsWholePictureAtTheScreensResolution) {
  RegisterControlPictures();
  QWidget parent;
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, QColor(kParentColour));
  parent.setPalette(palette);
  parent.setAutoFillBackground(true);
  parent.resize(40, 40);
  auto* lamp = new Lamp(&parent);
  const double ratio = qApp->devicePixelRatio();
  const struct {
    const char* name;
    bool heavy;
    int size;
  } kLamps[] = {{"GREEN_LITE", true, 15}, {"GRAY", false, 17}};
  for (const auto& row : kLamps) {
    SCOPED_TRACE(row.name);
    lamp->SetActiveLight(row.heavy ? LampColour::Green : LampColour::Gray);
    lamp->SetHeavyLite(row.heavy);
    const QImage shot =
        parent.grab(lamp->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    // Nothing cut: the lamp's whole area at the screen's resolution.
    ASSERT_EQ(shot.size(), QSize(static_cast<int>(std::lround(17 * ratio)),
                                 static_cast<int>(std::lround(17 * ratio))))
        << "ratio " << ratio;
    const QImage small(QStringLiteral(":/bitmaps/") + row.name);
    const QImage large(QStringLiteral(":/bitmaps/") + row.name + "@2x");
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(large.isNull());
    const QSize size(row.size, row.size);
    if (ratio == 1.0 || ratio == 2.0) {
      // Whole ratios: pixel for pixel the drawing of that size.
      EXPECT_TRUE(test::SamePicture(row.name, shot,
                                    Drawn(ratio == 1.0 ? small : large, {17, 17}, size, ratio), 0));
      continue;
    }
    // Between them: the larger drawing brought down, far nearer than the small one blown up.
    const double fromLarge = MeanDifference(shot, Drawn(large, {17, 17}, size, ratio));
    const double fromSmall = MeanDifference(shot, Drawn(small, {17, 17}, size, ratio));
    EXPECT_LT(fromLarge, 1.0) << "ratio " << ratio;
    EXPECT_LT(fromLarge * 4, fromSmall) << "ratio " << ratio;
  }
}

}  // namespace
}  // namespace veskor
