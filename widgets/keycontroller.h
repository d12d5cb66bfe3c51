// The controller that gives the viewer and the editor their key table; one serves both.
#pragma once

#include <QObject>

#include "textmodel/keytable.h"

class QKeyEvent;

namespace veskor {

// The key code of a key event: its virtual-key code in the low byte, 0x02 Shift, 0x04 Ctrl
// and 0x08 Alt in the high byte; 0 for a key that has no virtual-key code.
KeyCode KeyCodeOf(const QKeyEvent& event);

class KeyController : public QObject {
 public:
  // Starts with the main window's key table active.
  explicit KeyController(QObject* parent = nullptr);

  KeyTable& EntryTable() { return table_; }
  const KeyTable& EntryTable() const { return table_; }
  // The command the event's key is bound to, ccNone when none is.
  EditorCommand Translate(const QKeyEvent& event) const;

 private:
  KeyTable table_;
};

}  // namespace veskor
