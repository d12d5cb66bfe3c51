/*
 * Compares two pictures pixel by pixel and turns the outcome into a GoogleTest result. Missing
 * pictures and unequal sizes end the comparison early; otherwise both are brought to one
 * premultiplied format and each pair of pixels is judged first by its shape and then by its
 * largest channel step. The failure text describes the first bad pixel and sums up the rest.
 */
#include "tests/support/pictures_compare.h"

#include <QRgb>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace veskor::test {

namespace {

std::string Size(const QImage& image) {
  return std::to_string(image.width()) + "x" + std::to_string(image.height());
}

// A premultiplied pixel as "r,g,b,a (straight r,g,b,a)": premultiplied is what is compared,
// straight is what an image viewer or qRed() shows.
std::string Channels(QRgb premultiplied) {
  const QRgb straight = qUnpremultiply(premultiplied);
  std::ostringstream out;
  out << qRed(premultiplied) << "," << qGreen(premultiplied) << "," << qBlue(premultiplied) << ","
      << qAlpha(premultiplied) << " (straight " << qRed(straight) << "," << qGreen(straight) << ","
      << qBlue(straight) << "," << qAlpha(straight) << ")";
  return out.str();
}

// What is wrong with the pixel got where want was expected; empty when it passes.
std::string Fault(QRgb got, QRgb want, int tolerance, int* step) {
  // The rows stand in the order of kNames, so that worst indexes both.
  const int channels[4][2] = {{qRed(got), qRed(want)},
                              {qGreen(got), qGreen(want)},
                              {qBlue(got), qBlue(want)},
                              {qAlpha(got), qAlpha(want)}};
  static const char* const kNames[4] = {"red", "green", "blue", "alpha"};
  *step = 0;
  int worst = 0;
  for (int c = 0; c < 4; ++c) {
    const int d = std::abs(channels[c][0] - channels[c][1]);
    // Strictly greater, so on a tie the earlier channel is named: steps of 2 in red and blue
    // report red.
    if (d > *step) {
      *step = d;
      worst = c;
    }
  }
  const int alpha = qAlpha(got);
  const int wantAlpha = qAlpha(want);
  // Shape comes before tolerance: alpha 254 against 255 is a step of only 1, yet it fails here.
  if ((alpha == 255) != (wantAlpha == 255)) {
    return wantAlpha == 255 ? "it is not opaque where the expected pixel is"
                            : "it is opaque where the expected pixel is not";
  }
  if ((alpha == 0) != (wantAlpha == 0)) {
    return wantAlpha == 0 ? "it is not fully transparent where the expected pixel is"
                          : "it is fully transparent where the expected pixel is not";
  }
  // A step equal to the tolerance passes. The caller gets the step even when a shape check has
  // already returned.
  if (*step > tolerance) {
    return "its " + std::string(kNames[worst]) + " differs by " + std::to_string(*step) +
           ", more than " + std::to_string(tolerance) + " allowed";
  }
  return {};
}

}  // namespace

testing::AssertionResult SamePicture(const QString& name, const QImage& actual,
                                     const QImage& expected, int tolerance) {
  const std::string what = name.toStdString();
  // Nulls are caught before the sizes are compared, since two null pictures have equal sizes and
  // no pixels and would otherwise pass.
  if (actual.isNull() || expected.isNull()) {
    return testing::AssertionFailure()
           << what << ": " << (actual.isNull() ? "no picture" : "no expected picture");
  }
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << what << ": " << Size(actual) << " where " << Size(expected) << " was expected";
  }
  // One 32-bit format for both lets the rows below be read as QRgb, whatever format the caller's
  // pictures have.
  const QImage got = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage want = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::string first;
  int faults = 0;
  int largest = 0;
  for (int y = 0; y < got.height(); ++y) {
    const auto* gotLine = reinterpret_cast<const QRgb*>(got.constScanLine(y));
    // The sizes are equal by now, so got's bounds hold for want too.
    const auto* wantLine = reinterpret_cast<const QRgb*>(want.constScanLine(y));
    for (int x = 0; x < got.width(); ++x) {
      int step = 0;
      const std::string fault = Fault(gotLine[x], wantLine[x], tolerance, &step);
      if (fault.empty()) {
        continue;
      }
      ++faults;
      // Only failing pixels count here; a step within tolerance is not reported. A shape fault may
      // leave this as low as 1.
      largest = std::max(largest, step);
      // Rows run from the top and pixels from the left, so the pixel described is the first in
      // that order; later ones only add to the totals.
      if (first.empty()) {
        first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                Channels(gotLine[x]) + " where " + Channels(wantLine[x]) +
                " was expected (premultiplied ARGB): " + fault;
      }
    }
  }
  if (faults == 0) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << what << ": " << first << "; " << faults << " of " << got.width() * got.height()
         << " pixels differ, the largest step " << largest;
}

}  // namespace veskor::test
