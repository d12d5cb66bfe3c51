// The editor commands and the key table that binds 16-bit key codes to them.
#pragma once

#include <cstdint>
#include <map>

namespace veskor {

// The commands the viewer and the editor carry out, under the platform's names.
enum EditorCommand : std::uint8_t {
  ccNone,
  ccLeft,
  ccRight,
  ccUp,
  ccDown,
  ccWordLeft,
  ccWordRight,
  ccHome,
  ccEnd,
  ccPrevPage,
  ccNextPage,
  ccTopOfPage,
  ccBotOfPage,
  ccFirstPage,
  ccLastPage,
  ccExtendLeft,
  ccExtendRight,
  ccExtendUp,
  ccExtendDown,
  ccExtendHome,
  ccExtendEnd,
  ccExtendPgUp,
  ccExtendPgDn,
  ccExtWordLeft,
  ccExtWordRight,
  ccExtTopOfPage,
  ccExtBotOfPage,
  ccExtFirstPage,
  ccExtLastPage,
  ccDel,
  ccBack,
  ccIns,
  ccNewLine,
  ccTab,
  ccUndo,
  ccRedo,
  ccCut,
  ccCopy,
  ccPaste,
  ccGotoMarker0,
  ccGotoMarker1,
  ccGotoMarker2,
  ccGotoMarker3,
  ccGotoMarker4,
  ccGotoMarker5,
  ccGotoMarker6,
  ccGotoMarker7,
  ccGotoMarker8,
  ccGotoMarker9,
  ccSetMarker0,
  ccSetMarker1,
  ccSetMarker2,
  ccSetMarker3,
  ccSetMarker4,
  ccSetMarker5,
  ccSetMarker6,
  ccSetMarker7,
  ccSetMarker8,
  ccSetMarker9,
};

// A key code: the virtual-key code in the low byte, the shift states in the high byte.
using KeyCode = std::uint16_t;
inline constexpr KeyCode kKeyShift = 0x0200;
inline constexpr KeyCode kKeyCtrl = 0x0400;
inline constexpr KeyCode kKeyAlt = 0x0800;

// Virtual-key codes of the keys the table uses.
inline constexpr KeyCode kVkBack = 0x08;
inline constexpr KeyCode kVkTab = 0x09;
inline constexpr KeyCode kVkReturn = 0x0D;
inline constexpr KeyCode kVkPrior = 0x21;
inline constexpr KeyCode kVkNext = 0x22;
inline constexpr KeyCode kVkEnd = 0x23;
inline constexpr KeyCode kVkHome = 0x24;
inline constexpr KeyCode kVkLeft = 0x25;
inline constexpr KeyCode kVkUp = 0x26;
inline constexpr KeyCode kVkRight = 0x27;
inline constexpr KeyCode kVkDown = 0x28;
inline constexpr KeyCode kVkInsert = 0x2D;
inline constexpr KeyCode kVkDelete = 0x2E;
inline constexpr KeyCode kVk0 = 0x30;  // '0' to '9' and 'A' to 'Z' are their ASCII codes

class KeyTable {
 public:
  // Binds code to command, replacing an earlier binding.
  void Bind(KeyCode code, EditorCommand command) { entries_[code] = command; }
  // The command bound to code, ccNone when none is.
  EditorCommand Lookup(KeyCode code) const;

 private:
  std::map<KeyCode, EditorCommand> entries_;
};

// The one active table of the main window's controller: cursor keys, editing keys,
// clipboard keys and the marker keys Ctrl+digit and Ctrl+Shift+digit.
KeyTable MainKeyTable();

}  // namespace veskor
