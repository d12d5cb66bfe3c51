// Pictures of the text control's viewport and where their ink lies, for the tests that check
// where glyphs are drawn.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace veskor::test {

// The viewport as painted onto an image of the given device pixel ratio; 0 grabs it at the
// ratio of its screen (QT_SCALE_FACTOR).
inline QImage Render(QWidget* viewport, qreal ratio) {
  if (ratio == 0) {
    return viewport->grab().toImage();
  }
  QImage image(QSize(static_cast<int>(std::ceil(viewport->width() * ratio)),
                     static_cast<int>(std::ceil(viewport->height() * ratio))),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::magenta);
  viewport->render(&image);
  return image;
}

// Dark and grey: the text's ink, not the highlight's blue.
inline bool IsInk(QColor c) {
  return c.lightness() < 160 && std::abs(c.red() - c.blue()) < 40;
}

// The horizontal extent, in logical pixels, of the dark pixels inside area (logical); nothing
// when there are none.
inline std::optional<std::pair<double, double>> InkSpan(const QImage& image, QRectF area) {
  const qreal r = image.devicePixelRatio();
  const int x0 = std::max(0, static_cast<int>(std::floor(area.left() * r)));
  const int x1 = std::min(image.width(), static_cast<int>(std::ceil(area.right() * r)));
  const int y0 = std::max(0, static_cast<int>(std::floor(area.top() * r)));
  const int y1 = std::min(image.height(), static_cast<int>(std::ceil(area.bottom() * r)));
  int first = -1;
  int last = -1;
  for (int x = x0; x < x1; ++x) {
    for (int y = y0; y < y1; ++y) {
      if (IsInk(image.pixelColor(x, y))) {
        if (first < 0) {
          first = x;
        }
        last = x;
        break;
      }
    }
  }
  if (first < 0) {
    return std::nullopt;
  }
  return std::make_pair(first / r, (last + 1) / r);
}

}  // namespace veskor::test
