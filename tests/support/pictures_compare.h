// Comparing pictures: a kept one (a PNG file under resources/) with what the picture generator
// draws, or one that Qt computed at run time with the one expected.
//
// Qt does not round alike on every processor: its SIMD paths (SSE2 to AVX-512, and the
// approximate reciprocals they use, which differ between makers of processors) blend
// anti-aliased pixels and turn premultiplied pixels into straight ones each their own way. A
// nearly transparent edge pixel of a drawing, written into a PNG file as straight ARGB on one
// machine, comes out apart on the next (seen: premultiplied 6,6,3,6, kept as 255,255,127,6 and
// drawn as 255,255,128,6 on a 15-core AMD EPYC). SamePicture compares premultiplied pixels, in
// which that rounding is a step at most, and allows that step and no more, so that a real change
// of a picture still fails.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace veskor::test {

// The steps by which a channel of a premultiplied pixel may differ through rounding alone.
inline constexpr int kPictureRounding = 1;

// Whether actual is expected up to rounding: the same size; each pixel, as premultiplied ARGB,
// within tolerance in each of its four channels; and the same shape: opaque (alpha 255) exactly
// where expected is opaque, fully transparent (alpha 0) exactly where expected is. Pass a
// tolerance of 0 for pictures that no raster engine blends (drawn pixel by pixel): they must be
// equal. The failure names the picture, the first pixel that differs, both its values and by how
// much they differ, and how many pixels differ in all.
testing::AssertionResult SamePicture(const QString& name, const QImage& actual,
                                     const QImage& expected, int tolerance = kPictureRounding);

}  // namespace veskor::test
