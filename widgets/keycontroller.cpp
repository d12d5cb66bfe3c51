#include "widgets/keycontroller.h"

#include <QKeyEvent>

namespace veskor {
namespace {

// With Shift held Qt reports the shifted symbol of a digit key; the marker keys need the digit.
int DigitOf(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return key - Qt::Key_0;
  }
  // X11 key codes of the top-row digits 1 to 9 and 0 on every PC keyboard layout.
  const quint32 scan = event.nativeScanCode();
  if (scan >= 10 && scan <= 19) {
    return scan == 19 ? 0 : static_cast<int>(scan) - 9;
  }
  // Another key that carries one of these symbols (a French layout's ')', '*', '!', '$') is
  // no digit; only an event without a scan code is read by the US layout.
  if (scan != 0) {
    return -1;
  }
  switch (key) {  // the shifted digits of a US layout
    case Qt::Key_ParenRight:
      return 0;
    case Qt::Key_Exclam:
      return 1;
    case Qt::Key_At:
      return 2;
    case Qt::Key_NumberSign:
      return 3;
    case Qt::Key_Dollar:
      return 4;
    case Qt::Key_Percent:
      return 5;
    case Qt::Key_AsciiCircum:
      return 6;
    case Qt::Key_Ampersand:
      return 7;
    case Qt::Key_Asterisk:
      return 8;
    case Qt::Key_ParenLeft:
      return 9;
    default:
      return -1;
  }
}

KeyCode VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Backspace:
      return kVkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kVkReturn;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return kVkPrior;
    case Qt::Key_PageDown:
      return kVkNext;
    case Qt::Key_End:
      return kVkEnd;
    case Qt::Key_Home:
      return kVkHome;
    case Qt::Key_Left:
      return kVkLeft;
    case Qt::Key_Up:
      return kVkUp;
    case Qt::Key_Right:
      return kVkRight;
    case Qt::Key_Down:
      return kVkDown;
    case Qt::Key_Insert:
      return kVkInsert;
    case Qt::Key_Delete:
      return kVkDelete;
    default:
      break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    return static_cast<KeyCode>('A' + (key - Qt::Key_A));
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
    return static_cast<KeyCode>(0x70 + (key - Qt::Key_F1));
  }
  if (const int digit = DigitOf(event); digit >= 0) {
    return static_cast<KeyCode>(kVk0 + digit);
  }
  return 0;
}

}  // namespace

KeyCode KeyCodeOf(const QKeyEvent& event) {
  const KeyCode vk = VirtualKeyOf(event);
  if (vk == 0) {
    return 0;
  }
  KeyCode code = vk;
  const Qt::KeyboardModifiers mods = event.modifiers();
  if ((mods & Qt::ShiftModifier) || event.key() == Qt::Key_Backtab) {
    code |= kKeyShift;
  }
  if (mods & Qt::ControlModifier) {
    code |= kKeyCtrl;
  }
  if (mods & Qt::AltModifier) {
    code |= kKeyAlt;
  }
  return code;
}

KeyController::KeyController(QObject* parent) : QObject(parent), table_(MainKeyTable()) {}

EditorCommand KeyController::Translate(const QKeyEvent& event) const {
  const KeyCode code = KeyCodeOf(event);
  return code == 0 ? ccNone : table_.Lookup(code);
}

}  // namespace veskor
