/*
 * Checks the two steps that bring a saved window position back: ReadStoredPlacement takes the
 * numbers out of an ini file, and FitOntoAreas fits a rectangle into size limits and onto the
 * given screens. The first test reads a real file; the second is a table of rectangles worked out
 * by hand.
 */
#include "settingsfile/storedplacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace veskor {

// GoogleTest finds this through the namespace of its argument, so it has to stay outside the
// unnamed namespace.
void PrintTo(const PlacementRect& r, std::ostream* out) {
  *out << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height;
}

namespace {

using test::TempDir;

TEST(StoredPlacement, ValuesAreCutToTheirLow16BitsAndAbsentOnesStayAbsent) {
  const TempDir tmp;
  // The low 16 bits are read as signed: 65537 leaves 1, and 0x1FFFF leaves 0xFFFF, which is -1.
  const std::string ini = tmp.Write("p.INI",
                                    "[WindowsRestorer]\nW_Width=65536\nW_Height=65537\n"
                                    "W_Top=0x1FFFF\nW_Left=word\nW_WindowState=65538\n");
  const StoredPlacement stored = ReadStoredPlacement(IniFile(ini), "WindowsRestorer", "W");
  EXPECT_EQ(stored.Width, 0);
  EXPECT_EQ(stored.Height, 1);
  EXPECT_EQ(stored.Top, -1);
  EXPECT_EQ(stored.Left, std::nullopt);
  EXPECT_EQ(stored.WindowState, 2);
  const StoredPlacement none = ReadStoredPlacement(IniFile(ini), "WindowsRestorer", "X");
  EXPECT_EQ(none.Width, std::nullopt);
  // Unlike the bounds, an absent state is not empty but 0.
  EXPECT_EQ(none.WindowState, 0);
}

TEST(StoredPlacement, BoundsTakeTheirSizeLimitsBeforeTheyAreFittedOntoAScreen) {
  const PlacementRect screen{0, 0, 1280, 1024};
  const PlacementRect right{1280, 0, 800, 600};
  const SizeLimits limits{377, 325, 2048, 1536};
  // The size is settled first: 0 x 0 grows to 377 x 325, then moves to 1280 - 377 = 903 and 1024 -
  // 325 = 699.
  const struct {
    const char* what;
    PlacementRect bounds;
    std::vector<PlacementRect> areas;
    PlacementRect fitted;
  } cases[] = {
      {"on the screen: unchanged", {100, 100, 600, 400}, {screen}, {100, 100, 600, 400}},
      {"0 x 0 far off: grown, then whole in the corner",
       {5000, 5000, 0, 0},
       {screen},
       {903, 699, 377, 325}},
      {"negative size far up", {-5000, -5000, -20, -1}, {screen}, {0, 0, 377, 325}},
      {"larger than the limits", {0, 0, 3000, 3000}, {screen}, {0, 0, 1280, 1024}},
      {"grown past the right edge", {1100, 10, 10, 10}, {screen}, {903, 10, 377, 325}},
      {"onto the screen it overlaps most",
       {1200, 100, 600, 400},
       {screen, right},
       {1280, 100, 600, 400}},
      {"off both: the nearer one", {2500, 200, 500, 350}, {screen, right}, {1580, 200, 500, 350}},
      {"a screen smaller than the smallest size: its top left",
       {50, 50, 100, 100},
       {{0, 0, 320, 240}},
       {0, 0, 377, 325}},
      {"an empty area counts for nothing",
       {5000, 5000, 400, 400},
       {{0, 0, 0, 0}, screen},
       {880, 624, 400, 400}},
      {"no screen: only the size rules", {5000, 5000, 0, 0}, {}, {5000, 5000, 377, 325}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitOntoAreas(c.bounds, limits, c.areas), c.fitted) << c.what;
  }
}

}  // namespace
}  // namespace veskor
