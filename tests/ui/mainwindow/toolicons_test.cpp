#include "ui/mainwindow/toolicons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <map>

#include "resources/generator/pictures.h"

namespace veskor {
namespace {

constexpr ToolPicture kPictures[] = {
    ToolPicture::Exit,   ToolPicture::Open,      ToolPicture::Go,   ToolPicture::Save,
    ToolPicture::SaveAs, ToolPicture::Cut,       ToolPicture::Copy, ToolPicture::Paste,
    ToolPicture::Find,   ToolPicture::FindAgain,
};

QImage Argb(const QImage& image) {
  return image.convertToFormat(QImage::Format_ARGB32);
}

// A pixmap holds its pixels premultiplied: compare in that form what a button paints.
QImage Premultiplied(const QImage& image) {
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::map<QString, QImage> Drawn() {
  std::map<QString, QImage> drawn;
  for (const pictures::NamedPicture& picture : pictures::DrawToolPictures()) {
    drawn[picture.Name] = Argb(picture.Image);
  }
  return drawn;
}

TEST(ToolIcons, KeptPicturesAreWhatTheGeneratorDraws) {
  ToolIcon(ToolPicture::Exit);  // registers the resources
  const std::map<QString, QImage> drawn = Drawn();
  EXPECT_EQ(drawn.size(), 19u);
  for (const auto& [name, image] : drawn) {
    const QImage kept(QStringLiteral(":/tools/") + name);
    ASSERT_FALSE(kept.isNull()) << name.toStdString();
    EXPECT_EQ(Argb(kept), image) << name.toStdString() << ": run the remake_pictures target";
  }
}

TEST(ToolIcons, EachButtonShowsItsPictureAndGreysItWhenDisabled) {
  const std::map<QString, QImage> drawn = Drawn();
  for (ToolPicture picture : kPictures) {
    const QString name = ToolPictureName(picture);
    ASSERT_TRUE(drawn.count(name)) << name.toStdString();
    const QIcon icon = ToolIcon(picture);
    const QImage normal = Premultiplied(icon.pixmap(QSize(20, 20), QIcon::Normal).toImage());
    const QImage disabled = Premultiplied(icon.pixmap(QSize(20, 20), QIcon::Disabled).toImage());
    EXPECT_EQ(normal, Premultiplied(drawn.at(name))) << name.toStdString();
    const auto greyed = drawn.find(name + QStringLiteral("_GREY"));
    if (picture == ToolPicture::Go) {
      // The burst has no greyed picture of its own: Qt greys it.
      EXPECT_EQ(greyed, drawn.end());
      EXPECT_NE(disabled, normal);
    } else {
      ASSERT_NE(greyed, drawn.end()) << name.toStdString();
      EXPECT_EQ(disabled, Premultiplied(greyed->second)) << name.toStdString();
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
