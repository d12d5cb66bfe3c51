// The window placement reader over any settings file: every stored set of values gives bounds of
// the window's own size limits, wholly on a screen, that come back the same when stored again.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_pass.h"
#include "settingsfile/inifile.h"
#include "settingsfile/storedplacement.h"

namespace {

using veskor::PlacementRect;
using veskor::SizeLimits;

// Screens as a desktop may have them: one, side by side, below a panel, left of the origin,
// stacked, one smaller than the window can be, none.
const std::vector<std::vector<PlacementRect>> kScreens = {
    {{0, 0, 1280, 1024}},
    {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
    {{0, 30, 1280, 994}},
    {{-1280, 0, 1280, 1024}, {0, 0, 1280, 1024}},
    {{0, 0, 1024, 768}, {0, 768, 1024, 768}},
    {{0, 0, 320, 240}},
    {},
};

// The main window's limits, none to speak of, and a narrow band.
const SizeLimits kLimits[] = {
    {377, 325, 2048, 1536},
    {1, 1, 16777215, 16777215},
    {600, 500, 800, 600},
};

// The settings file every input is written to, in a directory of this run.
const std::string& IniPath() {
  static const std::string path = [] {
    char dir[] = "/tmp/veskor-placement-fuzz-XXXXXX";
    veskor::fuzz::Check(::mkdtemp(dir) != nullptr, "no directory for the settings file");
    return std::string(dir) + "/placement.INI";
  }();
  return path;
}

bool Within(const PlacementRect& area, const PlacementRect& r) {
  return r.Left >= area.Left && r.Top >= area.Top &&
         std::int64_t{r.Left} + r.Width <= std::int64_t{area.Left} + area.Width &&
         std::int64_t{r.Top} + r.Height <= std::int64_t{area.Top} + area.Height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  if (size < 2) {
    return 0;
  }
  const std::vector<PlacementRect>& screens = kScreens[data[0] % kScreens.size()];
  const SizeLimits& limits = kLimits[data[1] % std::size(kLimits)];
  if (FILE* file = std::fopen(IniPath().c_str(), "wb")) {
    std::fwrite(data + 2, 1, size - 2, file);
    std::fclose(file);
  } else {
    fuzz::Fail("the settings file cannot be written");
  }

  const StoredPlacement stored =
      ReadStoredPlacement(IniFile(IniPath()), "WindowsRestorer", "TMainForm");
  // The window's own bounds stand where nothing is stored.
  const PlacementRect bounds{stored.Left.value_or(200), stored.Top.value_or(150),
                             stored.Width.value_or(584), stored.Height.value_or(375)};
  const PlacementRect fitted = FitOntoAreas(bounds, limits, screens);

  fuzz::Check(fitted.Width >= limits.MinWidth && fitted.Width <= limits.MaxWidth &&
                  fitted.Height >= limits.MinHeight && fitted.Height <= limits.MaxHeight,
              "the fitted size breaks the size limits");
  bool roomy = false;
  bool whole = false;
  for (const PlacementRect& area : screens) {
    roomy = roomy || (area.Width >= limits.MinWidth && area.Height >= limits.MinHeight);
    whole = whole || Within(area, fitted);
  }
  fuzz::Check(whole || !roomy || screens.empty(), "the window is not whole on a screen");
  if (!roomy && !screens.empty()) {
    bool atCorner = false;
    for (const PlacementRect& area : screens) {
      atCorner = atCorner || (fitted.Left == area.Left && fitted.Top == area.Top);
    }
    fuzz::Check(atCorner, "a window larger than every screen is not at a screen's top left");
  }
  fuzz::Check(FitOntoAreas(fitted, limits, screens) == fitted,
              "bounds stored again come back elsewhere");
  return 0;
}
