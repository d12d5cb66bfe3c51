// SamePicture on small hand-made pictures: the rounding in which processors differ passes; a
// change of a colour by more, a change of the picture's shape (opaque or fully transparent
// pixels) and a change of its size fail, naming the picture and the pixel.
#include "tests/support/pictures_compare.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

namespace veskor::test {
namespace {

// A 4 by 3 picture, premultiplied: a transparent row, a row of nearly transparent edge pixels
// and an opaque row.
QImage Picture() {
  QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
  const QRgb rows[3][4] = {
      {qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)},
      {qRgba(6, 6, 3, 6), qRgba(40, 20, 10, 60), qRgba(100, 0, 100, 128), qRgba(1, 1, 1, 1)},
      {qRgba(255, 255, 255, 255), qRgba(40, 40, 40, 255), qRgba(0, 0, 0, 255),
       qRgba(200, 100, 0, 255)},
  };
  for (int y = 0; y < 3; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < 4; ++x) {
      line[x] = rows[y][x];
    }
  }
  return image;
}

// picture with its premultiplied pixel (x, y) set to value.
QImage With(QImage picture, int x, int y, QRgb value) {
  reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = value;
  return picture;
}

std::string Message(const testing::AssertionResult& result) {
  return result.message();
}

TEST(SamePicture, APictureIsItself) {
  EXPECT_TRUE(SamePicture("SAME", Picture(), Picture()));
  EXPECT_TRUE(SamePicture("SAME", Picture(), Picture(), 0));
}

TEST(SamePicture, TheFormatDoesNotMatterOnlyThePixels) {
  const QImage straight = Picture().convertToFormat(QImage::Format_ARGB32);
  EXPECT_TRUE(SamePicture("FORMAT", straight, Picture()));
  EXPECT_TRUE(SamePicture("FORMAT", Picture(), straight));
}

TEST(SamePicture, RoundingByOneStepPasses) {
  // Each channel of an edge pixel, of a half transparent one and of an opaque one.
  EXPECT_TRUE(SamePicture("EDGE", With(Picture(), 0, 1, qRgba(5, 6, 3, 6)), Picture()));
  EXPECT_TRUE(SamePicture("EDGE", With(Picture(), 0, 1, qRgba(6, 5, 4, 7)), Picture()));
  EXPECT_TRUE(SamePicture("EDGE", With(Picture(), 0, 1, qRgba(5, 5, 2, 5)), Picture()));
  EXPECT_TRUE(SamePicture("HALF", With(Picture(), 2, 1, qRgba(101, 1, 99, 127)), Picture()));
  EXPECT_TRUE(SamePicture("OPAQUE", With(Picture(), 1, 2, qRgba(41, 39, 41, 255)), Picture()));
  // The same step in every pixel at once.
  QImage shifted = Picture();
  for (int y = 0; y < shifted.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shifted.scanLine(y));
    for (int x = 0; x < shifted.width(); ++x) {
      const QRgb p = line[x];
      if (qAlpha(p) > 0 && qAlpha(p) < 255) {
        line[x] = qRgba(qRed(p) + 1, qGreen(p), qBlue(p), qAlpha(p) + 1);
      }
    }
  }
  EXPECT_TRUE(SamePicture("SHIFTED", shifted, Picture()));
}

TEST(SamePicture, TheEdgePixelOfTheTorchAsTwoProcessorsRoundItPasses) {
  // FIND's pixel 15,2: premultiplied 6,6,3,6, written into the PNG file as 255,255,127,6 on
  // one machine and turned into 255,255,128,6 on another.
  QImage kept(1, 1, QImage::Format_ARGB32);
  kept.setPixel(0, 0, qRgba(255, 255, 127, 6));
  QImage drawn(1, 1, QImage::Format_ARGB32);
  drawn.setPixel(0, 0, qRgba(255, 255, 128, 6));
  EXPECT_TRUE(SamePicture("FIND", kept, drawn));
}

TEST(SamePicture, AToleranceOfNoneTakesNoRounding) {
  const testing::AssertionResult result =
      SamePicture("LAMP", With(Picture(), 3, 2, qRgba(201, 100, 0, 255)), Picture(), 0);
  ASSERT_FALSE(result);
  EXPECT_NE(Message(result).find("pixel 3,2"), std::string::npos) << Message(result);
  EXPECT_NE(Message(result).find("red differs by 1, more than 0 allowed"), std::string::npos)
      << Message(result);
}

TEST(SamePicture, AChangeByTwoStepsFailsNamingThePictureAndThePixel) {
  const testing::AssertionResult result =
      SamePicture("FIND", With(Picture(), 2, 1, qRgba(100, 0, 102, 128)), Picture());
  ASSERT_FALSE(result);
  const std::string message = Message(result);
  EXPECT_EQ(message.rfind("FIND: pixel 2,1 is 100,0,102,128 (straight ", 0), 0u) << message;
  EXPECT_NE(message.find(" where 100,0,100,128 (straight "), std::string::npos) << message;
  EXPECT_NE(message.find("its blue differs by 2, more than 1 allowed"), std::string::npos)
      << message;
  EXPECT_NE(message.find("1 of 12 pixels differ, the largest step 2"), std::string::npos)
      << message;
  // In the alpha channel, and in an opaque pixel's colour, just the same.
  EXPECT_FALSE(SamePicture("FIND", With(Picture(), 1, 1, qRgba(40, 20, 10, 62)), Picture()));
  EXPECT_FALSE(SamePicture("FIND", With(Picture(), 0, 2, qRgba(253, 255, 255, 255)), Picture()));
}

TEST(SamePicture, EveryDifferingPixelIsCountedAndTheFirstDescribed) {
  QImage changed = With(Picture(), 3, 2, qRgba(210, 100, 0, 255));
  changed = With(changed, 1, 2, qRgba(40, 45, 40, 255));
  const testing::AssertionResult result = SamePicture("COPY", changed, Picture());
  ASSERT_FALSE(result);
  EXPECT_NE(Message(result).find("COPY: pixel 1,2 "), std::string::npos) << Message(result);
  EXPECT_NE(Message(result).find("2 of 12 pixels differ, the largest step 10"), std::string::npos)
      << Message(result);
}

TEST(SamePicture, AnOpaquePixelThatIsNoLongerOpaqueFails) {
  // Every channel within one step, but the picture's solid part has a hole.
  const testing::AssertionResult result =
      SamePicture("SAVE", With(Picture(), 1, 2, qRgba(40, 40, 40, 254)), Picture());
  ASSERT_FALSE(result);
  EXPECT_NE(Message(result).find("SAVE: pixel 1,2 "), std::string::npos) << Message(result);
  EXPECT_NE(Message(result).find("it is not opaque where the expected pixel is"), std::string::npos)
      << Message(result);
  // And the other way round.
  const testing::AssertionResult grown =
      SamePicture("SAVE", Picture(), With(Picture(), 1, 2, qRgba(40, 40, 40, 254)));
  ASSERT_FALSE(grown);
  EXPECT_NE(Message(grown).find("it is opaque where the expected pixel is not"), std::string::npos)
      << Message(grown);
}

TEST(SamePicture, AFullyTransparentPixelThatShowsFailsAndTheOtherWayRound) {
  const testing::AssertionResult shows =
      SamePicture("CUT", With(Picture(), 2, 0, qRgba(1, 1, 1, 1)), Picture());
  ASSERT_FALSE(shows);
  EXPECT_NE(Message(shows).find("CUT: pixel 2,0 "), std::string::npos) << Message(shows);
  EXPECT_NE(Message(shows).find("it is not fully transparent where the expected pixel is"),
            std::string::npos)
      << Message(shows);
  const testing::AssertionResult gone =
      SamePicture("CUT", With(Picture(), 3, 1, qRgba(0, 0, 0, 0)), Picture());
  ASSERT_FALSE(gone);
  EXPECT_NE(Message(gone).find("it is fully transparent where the expected pixel is not"),
            std::string::npos)
      << Message(gone);
}

TEST(SamePicture, ADifferentSizeFails) {
  const testing::AssertionResult wider = SamePicture("OPEN", Picture().copy(0, 0, 5, 3), Picture());
  ASSERT_FALSE(wider);
  EXPECT_EQ(Message(wider), "OPEN: 5x3 where 4x3 was expected");
  EXPECT_FALSE(SamePicture("OPEN", Picture().copy(0, 0, 4, 2), Picture()));
  EXPECT_FALSE(SamePicture("OPEN", Picture().transformed(QTransform().rotate(90)), Picture()));
}

TEST(SamePicture, AMissingPictureFails) {
  EXPECT_EQ(Message(SamePicture("GO", QImage(), Picture())), "GO: no picture");
  EXPECT_EQ(Message(SamePicture("GO", Picture(), QImage())), "GO: no expected picture");
}

}  // namespace
}  // namespace veskor::test
