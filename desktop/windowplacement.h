// Saving and restoring a window's size, position and state in the settings file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/io/paths.h"

class QWidget;

namespace veskor {

// The parts of a placement; Default stands for the items given at creation.
enum class PlacementItem : std::uint8_t { Default, Size, Location, State };

// A set of PlacementItem in one byte: Default 1, Size 2, Location 4, State 8.
class PlacementItems {
 public:
  constexpr PlacementItems() = default;
  constexpr PlacementItems(std::initializer_list<PlacementItem> items) {
    for (PlacementItem item : items) {
      bits_ |= Bit(item);
    }
  }
  // The set as its byte.
  constexpr std::uint8_t Bits() const { return bits_; }
  // Whether item is in the set.
  constexpr bool Contains(PlacementItem item) const { return (bits_ & Bit(item)) != 0; }
  friend constexpr bool operator==(PlacementItems, PlacementItems) = default;

 private:
  static constexpr std::uint8_t Bit(PlacementItem item) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(item));
  }
  std::uint8_t bits_ = 0;
};

// Raised when a window restorer is created with default items that hold Default.
class InvalidPlacementItems : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Keys in section "WindowsRestorer", named after the window (its first 80 characters): for
// "TMainForm" TMainForm_Width, _Height, _Top, _Left (outer bounds) and _WindowState (1
// minimised, 2 normal, 3 maximised). Under Wayland, where a window's position is unknown, the
// position is neither restored nor saved: only the size and the state.
class WindowPlacement {
 public:
  // Throws InvalidPlacementItems when defaultItems holds Default. The file is the program file's
  // name with ".INI" (a bare name, which IniFile finds in the configuration directory), or beside
  // the program when besideProgram. The name is cut at 100 characters in the Dos style.
  WindowPlacement(std::string_view windowName, std::string_view programPath, bool besideProgram,
                  PlacementItems defaultItems, PathStyle style = kNativePathStyle);

  // The ini file every call opens.
  const std::string& IniName() const { return iniName_; }
  // Always "WindowsRestorer".
  const std::string& Section() const { return section_; }
  // What a request for Default stands for; never holds default_.
  PlacementItems DefaultItems() const { return defaultItems_; }

  // Applies the stored state, then the stored outer bounds, of the requested items to form
  // (a top-level window); a stored maximised state leaves the bounds alone. Values that are
  // absent or invalid leave the form's own. The bounds first take the size the form's limits
  // allow; bounds then not wholly on a screen's available area are moved onto the nearest one,
  // cut to its size only where they do not fit. From here on the form's normal bounds are
  // followed, for Save.
  void Restore(PlacementItems items, QWidget& form) const;
  // Writes form's outer bounds and state for the requested items: for a minimised form restored
  // by this class, the bounds it had when last in normal state. A refused write throws
  // FileError and the writes after it are not made.
  void Save(PlacementItems items, const QWidget& form) const;

 private:
  std::string keyPrefix_;
  std::string iniName_;
  std::string section_;
  PlacementItems defaultItems_;
};

}  // namespace veskor
