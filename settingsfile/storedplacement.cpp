#include "settingsfile/storedplacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace veskor {

namespace {

// Placement values are 16-bit numbers: only the low 16 bits of what the file holds count.
int Cut16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The stored value cut to 16 bits, or nothing when it is absent or no integer: a read with two
// different defaults gives one answer only when the file holds the value.
std::optional<int> ReadStored(const IniFile& ini, const std::string& section,
                              const std::string& key) {
  const std::int32_t zero = ini.ReadInteger(section, key, 0);
  if (zero != ini.ReadInteger(section, key, 1)) {
    return std::nullopt;
  }
  return Cut16(zero);
}

bool Contains(const PlacementRect& area, const PlacementRect& r) {
  return r.Left >= area.Left && r.Top >= area.Top &&
         std::int64_t{r.Left} + r.Width <= std::int64_t{area.Left} + area.Width &&
         std::int64_t{r.Top} + r.Height <= std::int64_t{area.Top} + area.Height;
}

std::int64_t Overlap(const PlacementRect& a, const PlacementRect& b) {
  const std::int64_t width =
      std::min(std::int64_t{a.Left} + a.Width, std::int64_t{b.Left} + b.Width) -
      std::max(a.Left, b.Left);
  const std::int64_t height =
      std::min(std::int64_t{a.Top} + a.Height, std::int64_t{b.Top} + b.Height) -
      std::max(a.Top, b.Top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The squared distance from the centre of r to the nearest point of area.
std::int64_t DistanceSquared(const PlacementRect& area, const PlacementRect& r) {
  const std::int64_t x = std::int64_t{r.Left} + r.Width / 2;
  const std::int64_t y = std::int64_t{r.Top} + r.Height / 2;
  const std::int64_t right = std::int64_t{area.Left} + area.Width - 1;
  const std::int64_t bottom = std::int64_t{area.Top} + area.Height - 1;
  const std::int64_t dx = std::max({area.Left - x, std::int64_t{0}, x - right});
  const std::int64_t dy = std::max({area.Top - y, std::int64_t{0}, y - bottom});
  return dx * dx + dy * dy;
}

// The position along one axis that puts a span of size wholly inside [from, from + room).
int Onto(int position, int size, int from, int room) {
  if (size >= room) {
    return from;
  }
  return static_cast<int>(
      std::clamp<std::int64_t>(position, from, std::int64_t{from} + room - size));
}

}  // namespace

StoredPlacement ReadStoredPlacement(const IniFile& ini, const std::string& section,
                                    const std::string& prefix) {
  StoredPlacement stored;
  stored.Width = ReadStored(ini, section, prefix + "_Width");
  stored.Height = ReadStored(ini, section, prefix + "_Height");
  stored.Top = ReadStored(ini, section, prefix + "_Top");
  stored.Left = ReadStored(ini, section, prefix + "_Left");
  stored.WindowState = Cut16(ini.ReadInteger(section, prefix + "_WindowState", 0));
  return stored;
}

PlacementRect FitOntoAreas(const PlacementRect& bounds, const SizeLimits& limits,
                           const std::vector<PlacementRect>& areas) {
  // The size rules first: fitting bounds that a minimum size grows afterwards would push the
  // grown window off the screen again.
  const auto limit = [](int value, int least, int most) {
    return std::max(std::min(std::max(value, 1), most), std::max(least, 1));
  };
  PlacementRect fitted = bounds;
  fitted.Width = limit(bounds.Width, limits.MinWidth, limits.MaxWidth);
  fitted.Height = limit(bounds.Height, limits.MinHeight, limits.MaxHeight);

  const PlacementRect* nearest = nullptr;
  std::int64_t bestOverlap = -1;
  std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
  for (const PlacementRect& area : areas) {
    if (area.Width <= 0 || area.Height <= 0) {
      continue;
    }
    if (Contains(area, fitted)) {
      return fitted;
    }
    const std::int64_t overlap = Overlap(area, fitted);
    const std::int64_t distance = DistanceSquared(area, fitted);
    if (overlap > bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
      nearest = &area;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  if (nearest == nullptr) {
    return fitted;
  }
  // Cut to the area where the limits allow it.
  fitted.Width = std::max(std::min(fitted.Width, nearest->Width), std::max(limits.MinWidth, 1));
  fitted.Height = std::max(std::min(fitted.Height, nearest->Height), std::max(limits.MinHeight, 1));
  fitted.Left = Onto(fitted.Left, fitted.Width, nearest->Left, nearest->Width);
  fitted.Top = Onto(fitted.Top, fitted.Height, nearest->Top, nearest->Height);
  return fitted;
}

}  // namespace veskor
