/*
 * Builds the table from key codes to editor commands and looks codes up in it. A code combines a
 * virtual key with its shift states, and only an exact match counts, so a key with an additional
 * modifier needs its own entry.
 */
#include "textmodel/keytable.h"

namespace veskor {

EditorCommand KeyTable::Lookup(KeyCode code) const {
  const auto it = entries_.find(code);
  return it == entries_.end() ? ccNone : it->second;
}

KeyTable MainKeyTable() {
  constexpr KeyCode S = kKeyShift;
  constexpr KeyCode C = kKeyCtrl;
  constexpr KeyCode A = kKeyAlt;
  struct Entry {
    KeyCode code;
    EditorCommand command;
  };
  // Several codes may share a command, as Ctrl+Z and Alt+Backspace do, but a code holds one
  // command: Bind lets a later row replace an earlier one.
  static constexpr Entry kEntries[] = {
      {kVkLeft, ccLeft},
      {kVkRight, ccRight},
      {kVkUp, ccUp},
      {kVkDown, ccDown},
      {C | kVkLeft, ccWordLeft},
      {C | kVkRight, ccWordRight},
      {kVkHome, ccHome},
      {kVkEnd, ccEnd},
      {kVkPrior, ccPrevPage},
      {kVkNext, ccNextPage},
      {C | kVkPrior, ccTopOfPage},
      {C | kVkNext, ccBotOfPage},
      {C | kVkHome, ccFirstPage},
      {C | kVkEnd, ccLastPage},
      {S | kVkLeft, ccExtendLeft},
      {S | kVkRight, ccExtendRight},
      {S | kVkUp, ccExtendUp},
      {S | kVkDown, ccExtendDown},
      {S | kVkHome, ccExtendHome},
      {S | kVkEnd, ccExtendEnd},
      {S | kVkPrior, ccExtendPgUp},
      {S | kVkNext, ccExtendPgDn},
      {C | S | kVkLeft, ccExtWordLeft},
      {C | S | kVkRight, ccExtWordRight},
      {C | S | kVkHome, ccExtFirstPage},
      {C | S | kVkEnd, ccExtLastPage},
      {C | S | kVkPrior, ccExtTopOfPage},
      {C | S | kVkNext, ccExtBotOfPage},
      {kVkDelete, ccDel},
      {kVkBack, ccBack},
      {S | kVkBack, ccBack},
      {kVkInsert, ccIns},
      {C | kVkReturn, ccNewLine},
      {kVkTab, ccTab},
      {C | kVkTab, ccTab},
      {C | 'Z', ccUndo},
      {A | kVkBack, ccUndo},
      {C | S | 'Z', ccRedo},
      {C | 'X', ccCut},
      {S | kVkDelete, ccCut},
      {C | 'C', ccCopy},
      {C | kVkInsert, ccCopy},
      {C | 'V', ccPaste},
      {S | kVkInsert, ccPaste},
  };
  KeyTable table;
  for (const Entry& e : kEntries) {
    table.Bind(e.code, e.command);
  }
  // For digit 3 the key is 0x33, so 0x0433 goes to marker 3 and 0x0633 sets it. The casts need the
  // marker commands to stay consecutive and in digit order in EditorCommand.
  for (int d = 0; d <= 9; ++d) {
    const auto digit = static_cast<KeyCode>(kVk0 + d);
    table.Bind(C | digit, static_cast<EditorCommand>(ccGotoMarker0 + d));
    table.Bind(C | S | digit, static_cast<EditorCommand>(ccSetMarker0 + d));
  }
  return table;
}

}  // namespace veskor
