/*
 * Draws the lamps, the logo and the text band in code and saves them as PNG files together with
 * the tool-button pictures. Nothing here is antialiased, so the results fit small fixed palettes:
 * a lamp is written pixel by pixel as palette indexes, while the logo and the band are painted in
 * RGB and then reduced to 16 and 2 colours. The lamps and the logo share the palette from
 * StandardColours(). WriteAll runs it all: it makes the folders first, then draws and saves
 * picture by picture, and stops at the first failure.
 */
#include "resources/generator/pictures.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPolygon>
#include <cmath>
#include <string>

#include "engine/version.h"

namespace veskor::pictures {

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kDarkRed = qRgb(128, 0, 0);
constexpr QRgb kDarkGray = qRgb(128, 128, 128);
constexpr QRgb kLightGray = qRgb(192, 192, 192);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kCyan = qRgb(0, 255, 255);
constexpr QRgb kNavy = qRgb(0, 0, 128);
// Differs from kBlack only in its alpha, which is enough for a lookup in the colour table to tell
// the two apart.
constexpr QRgb kTransparent = qRgba(0, 0, 0, 0);

// One row yields four lamps, a heavy-rimmed and a plain one in each shade. Name goes into the
// picture names and so into the file names, and DrawLamps compares it with WHITE and CYAN to treat
// those rows differently.
struct LampColour {
  const char* Name;
  QRgb Bright;
  QRgb Dark;
};

// The dark shade of white is black, as the picture BLACK says.
constexpr LampColour kLampColours[] = {
    {"RED", qRgb(255, 0, 0), qRgb(128, 0, 0)},
    {"BLUE", qRgb(0, 0, 255), qRgb(0, 0, 128)},
    {"GREEN", qRgb(0, 255, 0), qRgb(0, 128, 0)},
    {"YELLOW", qRgb(255, 255, 0), qRgb(128, 128, 0)},
    {"MANGENTA", qRgb(255, 0, 255), qRgb(128, 0, 128)},
    {"GRAY", kLightGray, kDarkGray},
    {"CYAN", qRgb(0, 255, 255), qRgb(0, 128, 128)},
    {"WHITE", kWhite, kBlack},
};

// The shadow on the lower right of a lamp body: the next darker standard colour.
QRgb Shade(QRgb body) {
  // The rule below would take white to dark grey, as 255 becomes 128 in each channel.
  if (body == kWhite) {
    return kLightGray;
  }
  // 255 and 192 become 128, and 128 becomes 0: bright red gives dark red, light grey gives dark
  // grey, dark cyan gives black. Each lamp body thus gets a shadow that is again a standard
  // colour, as DrawLamp's table lookup needs.
  const auto darker = [](int v) { return v > 128 ? 128 : 0; };
  return qRgb(darker(qRed(body)), darker(qGreen(body)), darker(qBlue(body)));
}

// Drawn pixel by pixel at scale pixels a point, so that the larger drawing is as sharp as the
// small one. Outside the round the pixels are transparent: the lamp sits on any background.
QImage DrawLamp(QRgb body, bool heavy, int tableSize, int scale) {
  // The radius of 7.5 points fills the heavy lamp's 15-point square and leaves the plain one a
  // clear margin of one point on each side.
  const int size = (heavy ? 15 : 17) * scale;
  const double centre = size / 2.0;
  const double radius = 7.5 * scale;
  const double bodyRadius = heavy ? radius - 2 * scale : radius - scale;
  // The light falls from the upper left: highlight there, shadow on the opposite edge.
  const double lightX = centre - bodyRadius * 0.42;
  const double lightY = centre - bodyRadius * 0.42;

  QList<QRgb> table = StandardColours();
  // The table is a copy, so the shared palette keeps its 16 entries, and transparent gets index
  // 16. A tableSize of 0 adds no padding. Padding changes no pixel, since indexOf finds the first
  // black, at index 0.
  table.append(kTransparent);
  while (table.size() < tableSize) {
    table.append(kBlack);
  }
  QImage image(size, size, QImage::Format_Indexed8);
  image.setColorTable(table);
  const auto put = [&](int x, int y, QRgb colour) {
    // A colour missing from the table would give -1, which turns into a huge index here, so only
    // colours of the table may be passed.
    image.setPixel(x, y, static_cast<uint>(table.indexOf(colour)));
  };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Distances are taken from the middle of the pixel: in a 15-pixel lamp, pixel 7 lies at 7.5,
      // exactly on the centre.
      const double px = x + 0.5;
      const double py = y + 0.5;
      const double d = std::hypot(px - centre, py - centre);
      if (d > radius) {
        put(x, y, kTransparent);
      } else if (d > bodyRadius) {
        // The heavy rim is two rings of one point each, dark red from 5.5 to 6.5 points out and
        // black beyond.
        put(x, y, heavy && d <= radius - scale ? kDarkRed : (heavy ? kBlack : kDarkGray));
      } else if (std::hypot(px - lightX, py - lightY) < 1.5 * scale) {
        put(x, y, kWhite);
      } else if (std::hypot(px - (centre - 1.2 * scale), py - (centre - 1.2 * scale)) >
                 bodyRadius - 0.4 * scale) {
        // The lit part is a slightly smaller circle moved up and left by 1.2 points; what the body
        // shows outside it is a crescent on the lower right.
        put(x, y, Shade(body));
      } else {
        put(x, y, body);
      }
    }
  }
  return image;
}

QImage ToStandardColours(const QImage& image) {
  // ThresholdDither picks the closest colour without a dot pattern, so areas of one colour stay
  // even.
  return image.convertToFormat(QImage::Format_Indexed8, StandardColours(), Qt::ThresholdDither);
}

// Hard-edged text: anti-aliasing would bring in colours the pictures must not hold.
QFont PictureFont(int pixelSize, bool bold) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

}  // namespace

const QList<QRgb>& StandardColours() {
  static const QList<QRgb> colours = {
      kBlack,
      kDarkRed,
      qRgb(0, 128, 0),
      qRgb(128, 128, 0),
      kNavy,
      qRgb(128, 0, 128),
      qRgb(0, 128, 128),
      kLightGray,
      kDarkGray,
      kRed,
      qRgb(0, 255, 0),
      kYellow,
      qRgb(0, 0, 255),
      qRgb(255, 0, 255),
      kCyan,
      kWhite,
  };
  return colours;
}

std::vector<NamedPicture> DrawLamps(int scale) {
  std::vector<NamedPicture> lamps;
  for (const LampColour& colour : kLampColours) {
    const QString name = colour.Name;
    // Only the plain dark white lamp is renamed; its heavy-rimmed partner stays DARK_WHITE_LITE.
    const QString darkPlain = name == "WHITE" ? QString("BLACK") : "DARK_" + name;
    const int darkPlainTable = name == "CYAN" ? 256 : 0;
    lamps.push_back({name + "_LITE", DrawLamp(colour.Bright, true, 0, scale)});
    lamps.push_back({"DARK_" + name + "_LITE", DrawLamp(colour.Dark, true, 0, scale)});
    lamps.push_back({name, DrawLamp(colour.Bright, false, 0, scale)});
    lamps.push_back({darkPlain, DrawLamp(colour.Dark, false, darkPlainTable, scale)});
  }
  return lamps;
}

QImage DrawLogo(int scale) {
  QImage image(263 * scale, 66 * scale, QImage::Format_RGB32);
  image.fill(kBlack);
  QPainter painter(&image);
  // From here on coordinates are points of the 263 by 66 layout, and text and lines are drawn anew
  // at the larger scale instead of being enlarged.
  painter.scale(scale, scale);

  // A page with a folded corner and tag marks: what the program reads.
  const QPolygon page({{6, 7}, {32, 7}, {42, 17}, {42, 60}, {6, 60}});
  painter.setPen(kLightGray);
  painter.setBrush(QColor(kWhite));
  painter.drawPolygon(page);
  painter.setBrush(QColor(kLightGray));
  painter.drawPolygon(QPolygon({{32, 7}, {32, 17}, {42, 17}}));
  painter.setFont(PictureFont(13, true));
  painter.setPen(kRed);
  painter.drawText(QRect(6, 18, 37, 16), Qt::AlignCenter, "</>");
  painter.setPen(kNavy);
  for (int y = 38; y <= 54; y += 4) {
    painter.drawLine(11, y, y == 54 ? 26 : 37, y);
  }

  painter.setFont(PictureFont(40, true));
  const QRect name(52, 2, 206, 46);
  painter.setPen(kDarkRed);
  // The shadow goes first, three points down and right, so that the yellow letters cover it.
  painter.drawText(name.translated(3, 3), Qt::AlignCenter, "VESKOR");
  painter.setPen(kYellow);
  painter.drawText(name, Qt::AlignCenter, "VESKOR");
  painter.setPen(kCyan);
  painter.drawLine(56, 51, 254, 51);
  painter.setFont(PictureFont(11, true));
  painter.drawText(QRect(52, 52, 206, 14), Qt::AlignCenter, "HTML  >>  PLAIN TEXT");
  painter.end();
  return ToStandardColours(image);
}

QImage DrawBand() {
  struct Line {
    const char* Text;
    int Size;  // pixel size of the font; 0 for a gap
  };
  // Each entry is one line; the gaps keep the groups apart and the band's end apart from its
  // start, since the band runs round without a seam.
  static const std::string versionLine = std::string("V ") + kVersion;
  // The first entry points into versionLine, so that string must outlive this table.
  const Line kLines[] = {
      {versionLine.c_str(), 16},
      {"", 0},
      {"VESKOR", 16},
      {"HTML to plain text", 12},
      {"", 0},
      {"", 0},
      {"Built on the work of", 12},
      {"", 0},
      {"Qt 6", 14},
      {"The Qt Company", 12},
      {"and the Qt Project", 12},
      {"", 0},
      {"SimpleIni", 14},
      {"Brodie Thiesfield", 12},
      {"", 0},
      {"GoogleTest", 14},
      {"Google Benchmark", 14},
      {"Google LLC", 12},
      {"", 0},
      {"Liberation fonts", 14},
      {"Red Hat", 12},
      {"", 0},
      {"DejaVu fonts", 14},
      {"the DejaVu team,", 12},
      {"after Bitstream Vera", 12},
      {"", 0},
      {"GNU C++, CMake", 14},
      {"and Ninja", 14},
      {"", 0},
      {"Debian GNU/Linux", 14},
      {"", 0},
      {"", 0},
      {"Thanks to all", 12},
      {"who share their work", 12},
  };
  QImage image(169, 644, QImage::Format_RGB32);
  image.fill(kBlack);
  QPainter painter(&image);
  painter.setPen(kWhite);
  // The entries take 566 rows, so the text ends at y = 576 of 644. Lines added beyond the
  // remaining 68 rows would be cut off.
  int y = 10;
  for (const Line& line : kLines) {
    if (line.Size == 0) {
      y += 12;
      continue;
    }
    painter.setFont(PictureFont(line.Size, line.Size > 12));
    const int height = line.Size + 6;
    painter.drawText(QRect(0, y, image.width(), height), Qt::AlignCenter, line.Text);
    y += height;
  }
  painter.end();
  return image.convertToFormat(QImage::Format_Mono, {kBlack, kWhite}, Qt::ThresholdDither);
}

bool WriteAll(const QString& dir) {
  const QDir root(dir);
  if (!root.mkpath("lights") || !root.mkpath("about") || !root.mkpath("tools")) {
    return false;
  }
  for (int scale : {1, 2}) {
    // Qt looks for the @2x name by itself on high-density screens, so both files must keep the
    // same base name.
    const QString suffix = scale == 1 ? QString(".png") : QString("@2x.png");
    for (const NamedPicture& lamp : DrawLamps(scale)) {
      if (!lamp.Image.save(root.filePath("lights/" + lamp.Name + suffix), "PNG")) {
        return false;
      }
    }
    for (const NamedPicture& tool : DrawToolPictures(scale)) {
      if (!tool.Image.save(root.filePath("tools/" + tool.Name + suffix), "PNG")) {
        return false;
      }
    }
  }
  return DrawLogo(1).save(root.filePath("about/LOGO.png"), "PNG") &&
         DrawLogo(2).save(root.filePath("about/LOGO@2x.png"), "PNG") &&
         DrawBand().save(root.filePath("about/BAND.png"), "PNG");
}

}  // namespace veskor::pictures
