#include "ui/mainwindow/toolicons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <cstdlib>
#include <map>

#include "resources/generator/pictures.h"
#include "tests/support/pictures_compare.h"

namespace veskor {
namespace {

using test::SamePicture;

constexpr ToolPicture kPictures[] = {
    ToolPicture::Exit,   ToolPicture::Open,      ToolPicture::Go,   ToolPicture::Save,
    ToolPicture::SaveAs, ToolPicture::Cut,       ToolPicture::Copy, ToolPicture::Paste,
    ToolPicture::Find,   ToolPicture::FindAgain,
};

QImage Argb(const QImage& image) {
  return image.convertToFormat(QImage::Format_ARGB32);
}

std::map<QString, QImage> Drawn(int scale = 1) {
  std::map<QString, QImage> drawn;
  for (const pictures::NamedPicture& picture : pictures::DrawToolPictures(scale)) {
    drawn[picture.Name] = Argb(picture.Image);
  }
  return drawn;
}

// The disabled look Qt gives a picture that has none of its own, as a QIcon asks the style for
// it.
QImage GreyedByQt(const QImage& picture) {
  QStyleOption option;
  option.palette = QApplication::palette();
  return QApplication::style()
      ->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(picture), &option)
      .toImage();
}

TEST(ToolIcons, KeptPicturesAreWhatTheGeneratorDraws) {
  ToolIcon(ToolPicture::Exit);  // registers the resources
  const std::map<QString, QImage> drawn = Drawn();
  EXPECT_EQ(drawn.size(), 19u);
  for (const auto& [name, image] : drawn) {
    const QImage kept(QStringLiteral(":/tools/") + name);
    ASSERT_FALSE(kept.isNull()) << name.toStdString();
    // Up to rounding: edge pixels round apart from one processor to another.
    EXPECT_TRUE(SamePicture(name, kept, image)) << "run the remake_pictures target";
  }
}

TEST(ToolIcons, EachButtonShowsItsPictureAndGreysItWhenDisabled) {
  const std::map<QString, QImage> drawn = Drawn();
  for (ToolPicture picture : kPictures) {
    const QString name = ToolPictureName(picture);
    ASSERT_TRUE(drawn.count(name)) << name.toStdString();
    const QIcon icon = ToolIcon(picture);
    const QImage normal = icon.pixmap(QSize(20, 20), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(20, 20), QIcon::Disabled).toImage();
    // Kept pictures against drawn ones: equal up to rounding.
    EXPECT_TRUE(SamePicture(name, normal, drawn.at(name)));
    const auto greyed = drawn.find(name + QStringLiteral("_GREY"));
    if (picture == ToolPicture::Go) {
      // The burst has no greyed picture of its own: Qt greys it, at run time, from the kept
      // picture; Qt's greying of the drawn one may round apart from that.
      EXPECT_EQ(greyed, drawn.end());
      EXPECT_TRUE(
          SamePicture(name + QStringLiteral(" disabled"), disabled, GreyedByQt(drawn.at(name))));
      EXPECT_FALSE(SamePicture(name + QStringLiteral(" disabled"), disabled, normal))
          << "the disabled burst looks as the enabled one";
    } else {
      ASSERT_NE(greyed, drawn.end()) << name.toStdString();
      EXPECT_TRUE(SamePicture(greyed->first, disabled, greyed->second));
    }
  }
}

// How far apart two pictures of one size are in their coverage, on average over the pixels.
double MeanAlphaDifference(const QImage& a, const QImage& b) {
  const QImage x = Argb(a);
  const QImage y = Argb(b);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int column = 0; column < x.width(); ++column) {
      sum += std::abs(qAlpha(x.pixel(column, row)) - qAlpha(y.pixel(column, row)));
    }
  }
  return sum / (x.width() * x.height());
}

// For a screen of two pixels a point the icon gives the drawing at twice the size, for both looks,
// kept beside the small one; the drawing keeps the small one's shape.
TEST(ToolIcons, AtRatioTwoEachLookIsTheDrawingAtTwiceTheSize) {
  const std::map<QString, QImage> small = Drawn(1);
  const std::map<QString, QImage> large = Drawn(2);
  ASSERT_EQ(large.size(), small.size());
  for (const auto& [name, image] : large) {
    EXPECT_EQ(image.size(), small.at(name).size() * 2) << name.toStdString();
    const QImage kept(QStringLiteral(":/tools/") + name + QStringLiteral("@2x"));
    EXPECT_TRUE(SamePicture(name + QStringLiteral("@2x"), kept, image))
        << "run the remake_pictures target";
    EXPECT_LT(MeanAlphaDifference(image.scaled(small.at(name).size(), Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation),
                                  small.at(name)),
              12.0)
        << name.toStdString() << " brought down is not the small drawing";
  }
  for (ToolPicture picture : kPictures) {
    const QString name = ToolPictureName(picture);
    const QIcon icon = ToolIcon(picture);
    const QPixmap normal = icon.pixmap(QSize(20, 20), 2.0, QIcon::Normal);
    EXPECT_EQ(normal.devicePixelRatio(), 2.0) << name.toStdString();
    EXPECT_TRUE(SamePicture(name, normal.toImage(), large.at(name)));
    if (picture != ToolPicture::Go) {
      const QString grey = name + QStringLiteral("_GREY");
      EXPECT_TRUE(SamePicture(grey, icon.pixmap(QSize(20, 20), 2.0, QIcon::Disabled).toImage(),
                              large.at(grey)));
    }
  }
}

TEST(ToolIcons, GreyedPicturesHoldOnlyGreys) {
  for (const auto& [name, image] : Drawn()) {
    if (!name.endsWith(QStringLiteral("_GREY"))) {
      continue;
    }
    bool visible = false;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        visible = visible || qAlpha(pixel) > 0;
        if (qAlpha(pixel) == 255) {
          EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
              << name.toStdString() << " " << x << "," << y;
          EXPECT_GE(qRed(pixel), 128) << name.toStdString();
        }
      }
    }
    EXPECT_TRUE(visible) << name.toStdString();
  }
}

}  // namespace
}  // namespace veskor
