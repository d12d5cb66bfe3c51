// The main window's tool-button pictures: small drawings of our own, antialiased on a
// transparent ground.
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <functional>

#include "resources/generator/pictures.h"

namespace veskor::pictures {

namespace {

// Side of a picture in points; the drawing functions place their shapes on this 20 by 20 grid
// whatever the scale.
constexpr int kSize = 20;

const QColor kOutline(40, 40, 40);
const QColor kPaper(255, 255, 255);

// Draws a sheet with its upper right corner cut off and fills it with lines of text as far as they
// fit: a height of 13 takes four lines, a height of 10 takes two. It leaves its own pen and the
// paper brush set, so a caller that draws on must choose its own.
void Page(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(kPaper);
  QPolygonF page;
  const qreal fold = 4;
  page << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
       << r.bottomRight() << r.bottomLeft();
  p.drawPolygon(page);
  p.setPen(QPen(QColor(120, 120, 120), 1));
  for (qreal y = r.top() + 4; y < r.bottom() - 1; y += 2.5) {
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2.5, y));
  }
}

// Three squares of 2 points with gaps of 1, 8 points wide in all, so x = 12 ends exactly at the
// right edge. Without a pen no outline widens them.
void Dots(QPainter& p, qreal x, qreal y) {
  p.setPen(Qt::NoPen);
  p.setBrush(kOutline);
  for (int i = 0; i < 3; ++i) {
    p.drawRect(QRectF(x + i * 3, y, 2, 2));
  }
}

// Outlines here and in most shapes below sit on half points: a pen one point wide then covers
// whole pixels and stays sharp under antialiasing.
void Door(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(150, 150, 150));
  p.drawRect(QRectF(4.5, 2.5, 11, 16));  // frame
  p.setBrush(QColor(20, 20, 20));
  p.drawRect(QRectF(6.5, 4.5, 7, 14));  // the dark opening
  QPolygonF leaf;
  // The free edge is 18 points high against 14 at the hinge, which makes the leaf seem to swing
  // towards the viewer.
  leaf << QPointF(6.5, 4.5) << QPointF(11.5, 2.5) << QPointF(11.5, 20.5) << QPointF(6.5, 18.5);
  p.setBrush(QColor(176, 112, 48));
  p.drawPolygon(leaf);
  p.setBrush(QColor(250, 220, 80));
  p.drawEllipse(QPointF(10.3, 11.5), 0.9, 0.9);
}

void Folder(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(214, 168, 40));
  QPolygonF back;
  back << QPointF(1.5, 5.5) << QPointF(6.5, 5.5) << QPointF(8.5, 7.5) << QPointF(15.5, 7.5)
       << QPointF(15.5, 17.5) << QPointF(1.5, 17.5);
  p.drawPolygon(back);
  p.setBrush(QColor(255, 220, 60));
  QPolygonF front;
  // The flap shares its bottom corners with the back and leans right at the top, so the folder
  // looks open.
  front << QPointF(4.5, 10.5) << QPointF(19.5, 10.5) << QPointF(15.5, 17.5) << QPointF(1.5, 17.5);
  p.drawPolygon(front);
}

void Burst(QPainter& p) {
  QPolygonF star;
  const QPointF c(kSize / 2.0, kSize / 2.0);
  // The 24 corners lie 15 degrees apart and alternate between the outer and the inner radius,
  // which gives 12 spikes. The outer 9.8 stays just inside the picture's half width of 10.
  for (int i = 0; i < 24; ++i) {
    const double radius = (i % 2 == 0) ? 9.8 : 5.5;
    const double angle = i * M_PI / 12.0;
    star << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
  }
  p.setPen(QPen(QColor(150, 0, 0), 1));
  p.setBrush(QColor(230, 30, 20));
  p.drawPolygon(star);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 230, 0));
  // The disc's radius equals the star's inner one, so only the spikes remain red.
  p.drawEllipse(c, 5.5, 5.5);
  p.setBrush(QColor(160, 0, 0));
  p.drawRect(QRectF(c.x() - 1, c.y() - 4, 2, 5));
  p.drawRect(QRectF(c.x() - 1, c.y() + 2, 2, 2));
}

void Diskette(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(40, 60, 150));
  QPolygonF body;
  body << QPointF(2.5, 2.5) << QPointF(16.5, 2.5) << QPointF(18.5, 4.5) << QPointF(18.5, 18.5)
       << QPointF(2.5, 18.5);
  p.drawPolygon(body);
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(QRectF(5.5, 2.5, 9, 6));  // shutter
  p.setBrush(QColor(60, 60, 60));
  p.drawRect(QRectF(11.5, 3.5, 2, 4));
  p.setBrush(kPaper);
  p.drawRect(QRectF(4.5, 11.5, 12, 7));  // label
}

void Scissors(QPainter& p) {
  // The page comes first so that the blades and handles lie over it.
  Page(p, QRectF(8.5, 1.5, 10, 13));
  p.setPen(QPen(QColor(90, 90, 90), 1.4));
  p.drawLine(QPointF(4, 2), QPointF(10, 14));
  p.drawLine(QPointF(10, 2), QPointF(4, 14));
  p.setPen(QPen(QColor(200, 20, 20), 1.6));
  // Page left the paper brush set, which would fill the finger rings with white.
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(3.5, 16.5), 2.3, 2.3);
  p.drawEllipse(QPointF(10.5, 16.5), 2.3, 2.3);
}

void TwoPages(QPainter& p) {
  Page(p, QRectF(1.5, 1.5, 10, 13));
  // The second page is filled, so it hides the corner of the first and seems to lie on top.
  Page(p, QRectF(8.5, 6.5, 10, 13));
}

void Clipboard(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(170, 110, 50));
  p.drawRect(QRectF(1.5, 3.5, 12, 15));
  p.setBrush(QColor(180, 180, 180));
  p.drawRect(QRectF(4.5, 1.5, 6, 3));
  Page(p, QRectF(3.5, 6.5, 8, 10));
  p.setPen(QPen(QColor(0, 110, 0), 2));
  p.drawLine(QPointF(12, 12), QPointF(18.5, 12));
  QPolygonF head;
  head << QPointF(15, 8.5) << QPointF(19.5, 12) << QPointF(15, 15.5);
  // The arrow's shaft pen is 2 points wide and would thicken the head as well.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 110, 0));
  p.drawPolygon(head);
}

void Torch(QPainter& p) {
  p.setPen(Qt::NoPen);
  // The beam is slightly see-through, and the torch drawn after it covers its near end.
  p.setBrush(QColor(255, 240, 120, 200));
  QPolygonF beam;
  beam << QPointF(8, 7) << QPointF(19.5, 1) << QPointF(19.5, 12) << QPointF(10, 10);
  p.drawPolygon(beam);
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(60, 60, 60));
  QPolygonF body;
  body << QPointF(1.5, 13.5) << QPointF(8.5, 6.5) << QPointF(11.5, 9.5) << QPointF(4.5, 16.5);
  p.drawPolygon(body);
  p.setBrush(QColor(220, 220, 220));
  QPolygonF head;
  head << QPointF(8.5, 6.5) << QPointF(10.5, 5.5) << QPointF(12.5, 7.5) << QPointF(11.5, 9.5);
  p.drawPolygon(head);
}

// One picture on a transparent ground, drawn by paint at scale pixels a point.
QImage Draw(const std::function<void(QPainter&)>& paint, int scale) {
  // Each scale is painted afresh, so at scale 2 the 40-pixel picture has true detail rather than
  // doubled pixels.
  QImage image(kSize * scale, kSize * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  paint(p);
  return image;
}

// The disabled look: every visible pixel a light grey of its own brightness, as an embossed
// picture on a button face reads.
QImage Greyed(const QImage& image) {
  // In this format the colours are not multiplied by alpha, so qGray sees the true colour of a
  // half-covered edge pixel and the new grey can be stored as it is.
  QImage grey = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      // Squeezes the brightness into 128 to 213: black becomes 128, the outline's 40 becomes 141
      // and white paper 213. Alpha is kept, so the shape and its soft edges do not change.
      const int level = 128 + qGray(line[x]) / 3;
      line[x] = qRgba(level, level, level, qAlpha(line[x]));
    }
  }
  return grey;
}

}  // namespace

std::vector<NamedPicture> DrawToolPictures(int scale) {
  const struct {
    const char* Name;
    std::function<void(QPainter&)> Paint;
    bool HasGreyed;
  } kTools[] = {
      {"EXIT", Door, true},
      {"OPEN", Folder, true},
      // The burst has one image only; Qt's own greying serves for it.
      {"GO", Burst, false},
      {"SAVE", Diskette, true},
      {"SAVE_AS",
       [](QPainter& p) {
         // The diskette shrinks to end near 16 points, which frees the bottom rows for the dots.
         // Without the restore the dots would shrink too and move up into the diskette.
         p.save();
         p.scale(0.85, 0.85);
         Diskette(p);
         p.restore();
         Dots(p, 12, 18);
       },
       true},
      {"CUT", Scissors, true},
      {"COPY", TwoPages, true},
      {"PASTE", Clipboard, true},
      {"FIND", Torch, true},
      {"FIND_AGAIN",
       [](QPainter& p) {
         // The torch leaves the lower right corner empty, so it needs no shrinking.
         Torch(p);
         Dots(p, 12, 17);
       },
       true},
  };
  std::vector<NamedPicture> pictures;
  // Gives 19 pictures, each grey one right after the picture it is made from.
  for (const auto& tool : kTools) {
    const QImage normal = Draw(tool.Paint, scale);
    pictures.push_back({tool.Name, normal});
    if (tool.HasGreyed) {
      pictures.push_back({QString(tool.Name) + "_GREY", Greyed(normal)});
    }
  }
  return pictures;
}

}  // namespace veskor::pictures
