// The program's icon: the kept PNG files are what the picture generator draws, in the sizes of
// the icon theme's folders, and the program's resources hold each of them.
#include "resources/generator/appicon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>

#include "tests/support/pictures_compare.h"

namespace veskor {
namespace {

QString KeptIcon(int size) {
  return QStringLiteral(VESKOR_SOURCE_DIR "/resources/icons/veskor-%1.png").arg(size);
}

TEST(AppIcon, KeptFilesAreWhatTheGeneratorDraws) {
  for (int size : pictures::AppIconSizes()) {
    SCOPED_TRACE(size);
    const QImage drawn = pictures::DrawAppIcon(size);
    ASSERT_EQ(drawn.size(), QSize(size, size));
    const QImage kept = QImage(KeptIcon(size)).convertToFormat(drawn.format());
    ASSERT_FALSE(kept.isNull()) << "run the remake_pictures target and commit the PNG files";
    // Up to rounding: anti-aliased edge pixels round apart from one processor to another.
    EXPECT_TRUE(test::SamePicture(QStringLiteral("veskor-%1.png").arg(size), kept, drawn))
        << "run the remake_pictures target and commit the PNG files";
  }
}

TEST(AppIcon, EverySizeOfTheThemeAndNoOther) {
  QStringList expected;
  for (int size : pictures::AppIconSizes()) {
    expected << QStringLiteral("veskor-%1.png").arg(size);
  }
  expected.sort();
  QStringList kept =
      QDir(QStringLiteral(VESKOR_SOURCE_DIR "/resources/icons")).entryList(QDir::Files);
  kept.sort();
  EXPECT_EQ(kept, expected);
  QStringList resources = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
  resources.sort();
  EXPECT_EQ(resources, expected) << "resources/appicon.qrc must list every kept size";
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(expected.contains(QStringLiteral("veskor-%1.png").arg(size))) << size;
  }
}

TEST(AppIcon, APageOnATransparentGroundWithTheBurst) {
  for (int size : pictures::AppIconSizes()) {
    SCOPED_TRACE(size);
    const QImage icon = QImage(QStringLiteral(":/icons/veskor-%1.png").arg(size));
    ASSERT_EQ(icon.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(size - 1, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(0, size - 1)), 0);
    // The page's white shows between the brackets and the lines of text.
    const QRgb page = icon.pixel(size * 8 / 32, size * 16 / 32);
    EXPECT_EQ(qAlpha(page), 255);
    EXPECT_GT(qGray(page), 200);
    // The burst's red and the brackets' blue are there.
    bool red = false, blue = false;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QRgb p = icon.pixel(x, y);
        red = red || (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90 && qAlpha(p) > 200);
        blue = blue || (qBlue(p) > 150 && qRed(p) < 60 && qGreen(p) < 60 && qAlpha(p) == 255);
      }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
  }
}

}  // namespace
}  // namespace veskor
