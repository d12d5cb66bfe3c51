// The window placement values of the settings file, and the rules that bring the bounds they
// give back onto a screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settingsfile/inifile.h"

namespace veskor {

// A rectangle in screen pixels.
struct PlacementRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const PlacementRect&, const PlacementRect&) = default;
};

// The stored values, each cut to its low 16 bits as placements are stored; absent where the file
// holds no integer for the key.
struct StoredPlacement {
  std::optional<int> Width;
  std::optional<int> Height;
  std::optional<int> Top;
  std::optional<int> Left;
  // 0 when absent.
  int WindowState = 0;
};

// Reads prefix + "_Width", "_Height", "_Top", "_Left" and "_WindowState" of section.
StoredPlacement ReadStoredPlacement(const IniFile& ini, const std::string& section,
                                    const std::string& prefix);

// The smallest and largest outer size a window takes.
struct SizeLimits {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

// bounds with the size the window will take (at least 1 x 1, then within limits), then moved
// wholly onto the area (a screen's available area) it overlaps most, or the closest; unchanged in
// place when already wholly on one. A size larger than that area is cut to it only as far as the
// limits allow; such a window stands at the area's top left. bounds unchanged but for the size
// when there is no area.
PlacementRect FitOntoAreas(const PlacementRect& bounds, const SizeLimits& limits,
                           const std::vector<PlacementRect>& areas);

}  // namespace veskor
