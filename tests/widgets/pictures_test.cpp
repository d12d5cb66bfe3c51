#include "widgets/pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "resources/generator/pictures.h"
#include "tests/support/pictures_compare.h"
#include "widgets/lamp.h"

namespace veskor {
namespace {

constexpr QRgb kLightGray = qRgb(192, 192, 192);
constexpr int kScales[] = {1, 2};
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// The colours of the opaque pixels; transparent ones are the background's.
std::set<QRgb> ColoursOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
  std::set<QRgb> colours;
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x) {
      if (qAlpha(rgb.pixel(x, y)) == 255) {
        colours.insert(rgb.pixel(x, y));
      }
    }
  }
  return colours;
}

QImage Resource(const QString& name) {
  RegisterControlPictures();
  return QImage(":/bitmaps/" + name);
}

QString AtScale(const QString& name, int scale) {
  return scale == 1 ? name : name + "@2x";
}

// The colour of each lamp body, lit and dark, as the light control's colours go.
struct BodyRow {
  LampColour light;
  QRgb lit;
  QRgb dark;
};
constexpr BodyRow kBodies[] = {
    {LampColour::Red, qRgb(255, 0, 0), qRgb(128, 0, 0)},
    {LampColour::Blue, qRgb(0, 0, 255), qRgb(0, 0, 128)},
    {LampColour::Green, qRgb(0, 255, 0), qRgb(0, 128, 0)},
    {LampColour::Yellow, qRgb(255, 255, 0), qRgb(128, 128, 0)},
    {LampColour::Magenta, qRgb(255, 0, 255), qRgb(128, 0, 128)},
    {LampColour::Gray, kLightGray, qRgb(128, 128, 128)},
    {LampColour::Cyan, qRgb(0, 255, 255), qRgb(0, 128, 128)},
    {LampColour::White, kWhite, kBlack},
};

// Each lamp at 1x and at twice the size, drawn alike: the corners transparent, so that the lamp
// sits on any background; the middle the body, a highlight above left.
TEST(ControlPictures, EveryLampIsARoundLampInStandardColoursOnTransparentCorners) {
  const std::set<QRgb> standard(pictures::StandardColours().begin(),
                                pictures::StandardColours().end());
  for (int scale : kScales) {
    for (const BodyRow& row : kBodies) {
      for (int heavy = 0; heavy < 2; ++heavy) {
        for (int dark = 0; dark < 2; ++dark) {
          const QString name = AtScale(LightPictureName(row.light, dark == 1, heavy == 1), scale);
          const QImage picture = Resource(name);
          ASSERT_FALSE(picture.isNull()) << name.toStdString();
          const int size = (heavy ? 15 : 17) * scale;
          EXPECT_EQ(picture.size(), QSize(size, size)) << name.toStdString();
          const std::set<QRgb> colours = ColoursOf(picture);
          for (QRgb colour : colours) {
            EXPECT_TRUE(standard.count(colour)) << name.toStdString() << " " << std::hex << colour;
          }
          const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
          for (QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1),
                                QPoint(size - 1, size - 1)}) {
            EXPECT_EQ(qAlpha(rgb.pixel(corner)), 0) << name.toStdString();
          }
          EXPECT_EQ(rgb.pixel(size / 2, size / 2), dark ? row.dark : row.lit) << name.toStdString();
          EXPECT_TRUE(colours.count(kWhite)) << name.toStdString();
          if (heavy) {
            EXPECT_TRUE(colours.count(kBlack) && colours.count(qRgb(128, 0, 0)))
                << name.toStdString();
          } else {
            EXPECT_EQ(rgb.pixel(size / 2, scale), qRgb(128, 128, 128)) << name.toStdString();
          }
          const int tableSize = name.startsWith("DARK_CYAN") && !heavy ? 256 : 17;
          EXPECT_EQ(picture.colorCount(), tableSize) << name.toStdString();
        }
      }
    }
  }
}

// The larger drawing is the small one's shape: each small pixel's colour is what the larger one
// holds at the middle of that pixel's square, wherever the round's edge does not pass through.
TEST(ControlPictures, LargeLampsKeepTheShapeOfTheSmallOnes) {
  const std::vector<pictures::NamedPicture> small = pictures::DrawLamps(1);
  const std::vector<pictures::NamedPicture> large = pictures::DrawLamps(2);
  ASSERT_EQ(small.size(), large.size());
  for (std::size_t i = 0; i < small.size(); ++i) {
    const QImage one = small[i].Image.convertToFormat(QImage::Format_ARGB32);
    const QImage two = large[i].Image.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(two.size(), one.size() * 2) << small[i].Name.toStdString();
    int same = 0;
    for (int y = 0; y < one.height(); ++y) {
      for (int x = 0; x < one.width(); ++x) {
        same += one.pixel(x, y) == two.pixel(2 * x + 1, 2 * y + 1) ? 1 : 0;
      }
    }
    // Only the edges between two colours may fall on the other side of a pixel's middle.
    EXPECT_GE(same * 10, one.width() * one.height() * 8) << small[i].Name.toStdString();
  }
}

TEST(ControlPictures, KeptLampsAreWhatTheGeneratorDraws) {
  for (int scale : kScales) {
    const std::vector<pictures::NamedPicture> lamps = pictures::DrawLamps(scale);
    EXPECT_EQ(lamps.size(), 32u);
    for (const pictures::NamedPicture& lamp : lamps) {
      const QString name = AtScale(lamp.Name, scale);
      const QImage kept = Resource(name);
      ASSERT_FALSE(kept.isNull()) << name.toStdString();
      // Set pixel by pixel from the standard colours, by no raster engine: equal, not nearly.
      EXPECT_TRUE(test::SamePicture(name, kept.convertToFormat(QImage::Format_ARGB32),
                                    lamp.Image.convertToFormat(QImage::Format_ARGB32), 0))
          << "run the remake_pictures target";
    }
  }
}

// The logo at 1x and at twice the size.
TEST(ControlPictures, LogoIs263By66InSixteenColours) {
  const std::set<QRgb> standard(pictures::StandardColours().begin(),
                                pictures::StandardColours().end());
  for (int scale : kScales) {
    const QImage logo = Resource(AtScale("ABOUT_LOGO", scale));
    ASSERT_FALSE(logo.isNull()) << scale;
    EXPECT_EQ(logo.size(), QSize(263, 66) * scale);
    const std::set<QRgb> colours = ColoursOf(logo);
    EXPECT_GT(colours.size(), 2u) << scale;
    for (QRgb colour : colours) {
      EXPECT_TRUE(standard.count(colour)) << scale << " " << std::hex << colour;
    }
  }
}

TEST(ControlPictures, BandIsWhiteTextOnBlackWithTheVersionNearTheTop) {
  const QImage band = Resource("ABOUT_BAND");
  ASSERT_FALSE(band.isNull());
  EXPECT_EQ(band.size(), QSize(169, 644));
  EXPECT_EQ(ColoursOf(band), (std::set<QRgb>{kBlack, kWhite}));
  const QImage rgb = band.convertToFormat(QImage::Format_RGB32);
  const auto rowHasText = [&](int y) {
    for (int x = 0; x < rgb.width(); ++x) {
      if ((rgb.pixel(x, y) | 0xff000000u) == kWhite) {
        return true;
      }
    }
    return false;
  };
  // Black at the very top and bottom, so that the band's end meets its start with a gap; text
  // within the first 30 rows (the version line); text centred.
  EXPECT_FALSE(rowHasText(0));
  EXPECT_FALSE(rowHasText(643));
  int firstText = -1;
  for (int y = 0; y < 30 && firstText < 0; ++y) {
    firstText = rowHasText(y) ? y : -1;
  }
  EXPECT_GE(firstText, 1);
  int textRows = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    textRows += rowHasText(y) ? 1 : 0;
  }
  EXPECT_GT(textRows, 200);
  int left = rgb.width();
  int right = -1;
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x) {
      if ((rgb.pixel(x, y) | 0xff000000u) == kWhite) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  EXPECT_LE(std::abs(left - (rgb.width() - 1 - right)), 4) << left << " " << right;
}

}  // namespace
}  // namespace veskor
