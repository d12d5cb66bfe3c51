/*
 * Draws one picture from vector shapes at whatever pixel size is asked for and saves it as a PNG
 * for each listed size. WriteAppIcons walks AppIconSizes and calls DrawAppIcon for each entry, so
 * a size added to that list is written without further changes. The shapes are painted back to
 * front and later ones cover parts of earlier ones, so their order matters.
 */
#include "resources/generator/appicon.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace veskor::pictures {

namespace {

constexpr QRgb kOutline = qRgb(64, 64, 64);
constexpr QRgb kPage = qRgb(255, 255, 255);
constexpr QRgb kFold = qRgb(192, 192, 192);
constexpr QRgb kMarkup = qRgb(0, 0, 192);
constexpr QRgb kText = qRgb(96, 96, 96);
constexpr QRgb kBurst = qRgb(224, 0, 0);
constexpr QRgb kBurstCore = qRgb(255, 255, 0);

// A star of points spikes around (cx, cy), the spikes reaching outer and the notches inner.
QPolygonF Star(double cx, double cy, double outer, double inner, int points) {
  // Even steps take the outer radius and odd ones the inner, so 8 points give 16 corners, 22.5
  // degrees apart. Taking off a quarter turn puts the first spike straight up, as y grows
  // downwards.
  QPolygonF star;
  for (int i = 0; i < 2 * points; ++i) {
    const double angle = std::numbers::pi * i / points - std::numbers::pi / 2;
    const double r = i % 2 == 0 ? outer : inner;
    star << QPointF(cx + r * std::cos(angle), cy + r * std::sin(angle));
  }
  return star;
}

}  // namespace

const std::vector<int>& AppIconSizes() {
  static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
  return sizes;
}

QImage DrawAppIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a grid of 32 units; strokes keep at least one pixel so the small sizes stay sharp.
  const double unit = size / 32.0;
  // At size 16 a unit is half a pixel, so stroke(1) is raised from 0.5 to 1; at 256 it is 8
  // pixels.
  const auto stroke = [&](double units) { return std::max(1.0, units * unit); };
  const auto at = [&](double x, double y) { return QPointF(x * unit, y * unit); };

  const double left = 5, top = 2, right = 25, bottom = 30, fold = 7;
  QPainterPath page;
  page.moveTo(at(left, top));
  page.lineTo(at(right - fold, top));
  page.lineTo(at(right, top + fold));
  page.lineTo(at(right, bottom));
  page.lineTo(at(left, bottom));
  page.closeSubpath();
  p.setPen(QPen(QColor(kOutline), stroke(1), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(QColor(kPage));
  p.drawPath(page);
  QPolygonF corner;
  corner << at(right - fold, top) << at(right - fold, top + fold) << at(right, top + fold);
  p.setBrush(QColor(kFold));
  p.drawPolygon(corner);

  // The angle brackets and the slash of a closing tag.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(kMarkup), stroke(2.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF() << at(11, 7) << at(7.5, 10.5) << at(11, 14));
  p.drawPolyline(QPolygonF() << at(17, 7) << at(20.5, 10.5) << at(17, 14));
  p.drawLine(at(15.2, 6.5), at(12.8, 14.5));

  // Lines of text, the last one short as a paragraph's last line is.
  p.setPen(QPen(QColor(kText), stroke(1.6), Qt::SolidLine, Qt::FlatCap));
  // The second line, at y 22.5, runs to x 22, where the burst painted later covers its end; the
  // third stops at 16, left of the burst's edge at 17.6.
  const double lineLength[] = {14, 14, 8};
  for (int i = 0; i < 3; ++i) {
    const double y = 19 + 3.5 * i;
    p.drawLine(at(8, y), at(8 + lineLength[i], y));
  }

  p.setPen(QPen(QColor(kOutline), stroke(0.8), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(QColor(kBurst));
  p.drawPolygon(Star(24.2 * unit, 24.2 * unit, 6.6 * unit, 3.4 * unit, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(kBurstCore));
  p.drawEllipse(at(24.2, 24.2), 1.9 * unit, 1.9 * unit);
  p.end();
  return image;
}

bool WriteAppIcons(const QString& dir) {
  const QDir root(dir);
  if (!root.mkpath("icons")) {
    return false;
  }
  // The first size that cannot be saved ends the run; files written before it stay in place.
  for (int size : AppIconSizes()) {
    if (!DrawAppIcon(size).save(root.filePath(QStringLiteral("icons/veskor-%1.png").arg(size)),
                                "PNG")) {
      return false;
    }
  }
  return true;
}

}  // namespace veskor::pictures
