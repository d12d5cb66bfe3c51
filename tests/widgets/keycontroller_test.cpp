// The controller's key codes for the marker keys on real keyboards: the digit row is known by
// its X11 key codes 10 to 19 whatever the layout puts on it.
#include "widgets/keycontroller.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "textmodel/keytable.h"

namespace veskor {
namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers mods;
  quint32 scanCode;  // 0: none given
  EditorCommand command;
};

EditorCommand Translate(const KeyCase& c) {
  const KeyController controller;
  const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.scanCode, 0, 0);
  return controller.Translate(event);
}

TEST(KeyController, FrenchLayoutDigitRowReachesTheMarkers) {
  // A French layout has & é " ' ( - è _ ç à on the digit row and the digits only with Shift.
  const KeyCase cases[] = {
      {"Ctrl+&", Qt::Key_Ampersand, kCtrl, 10, ccGotoMarker1},
      {"Ctrl+e acute", Qt::Key_Eacute, kCtrl, 11, ccGotoMarker2},
      {"Ctrl+quote", Qt::Key_QuoteDbl, kCtrl, 12, ccGotoMarker3},
      {"Ctrl+apostrophe", Qt::Key_Apostrophe, kCtrl, 13, ccGotoMarker4},
      {"Ctrl+(", Qt::Key_ParenLeft, kCtrl, 14, ccGotoMarker5},
      {"Ctrl+-", Qt::Key_Minus, kCtrl, 15, ccGotoMarker6},
      {"Ctrl+e grave", Qt::Key_Egrave, kCtrl, 16, ccGotoMarker7},
      {"Ctrl+_", Qt::Key_Underscore, kCtrl, 17, ccGotoMarker8},
      {"Ctrl+c cedilla", Qt::Key_Ccedilla, kCtrl, 18, ccGotoMarker9},
      {"Ctrl+a grave", Qt::Key_Agrave, kCtrl, 19, ccGotoMarker0},
      {"Ctrl+Shift+1", Qt::Key_1, kCtrlShift, 10, ccSetMarker1},
      {"Ctrl+Shift+5", Qt::Key_5, kCtrlShift, 14, ccSetMarker5},
      {"Ctrl+Shift+0", Qt::Key_0, kCtrlShift, 19, ccSetMarker0},
      // Keys beside the digit row carry symbols a US layout has on shifted digits: no marker.
      {"Ctrl+) right of the row", Qt::Key_ParenRight, kCtrl, 20, ccNone},
      {"Ctrl+Shift+degree right of the row", Qt::Key_degree, kCtrlShift, 20, ccNone},
      {"Ctrl+*", Qt::Key_Asterisk, kCtrl, 51, ccNone},
      {"Ctrl+Shift+mu", Qt::Key_mu, kCtrlShift, 51, ccNone},
      {"Ctrl+!", Qt::Key_Exclam, kCtrl, 61, ccNone},
      {"Ctrl+$", Qt::Key_Dollar, kCtrl, 35, ccNone},
      {"Ctrl+Shift+$", Qt::Key_Dollar, kCtrlShift, 35, ccNone},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Translate(c), c.command) << c.name;
  }
}

TEST(KeyController, UsLayoutAndEventsWithoutScanCodes) {
  const KeyCase cases[] = {
      {"US Ctrl+1", Qt::Key_1, kCtrl, 10, ccGotoMarker1},
      {"US Ctrl+Shift+1 gives !", Qt::Key_Exclam, kCtrlShift, 10, ccSetMarker1},
      {"US Ctrl+Shift+0 gives )", Qt::Key_ParenRight, kCtrlShift, 19, ccSetMarker0},
      {"US Ctrl+Shift+8 gives *", Qt::Key_Asterisk, kCtrlShift, 17, ccSetMarker8},
      // Synthetic events carry no scan code: the US shifted symbols stand for their digits.
      {"no scan code, Ctrl+Shift+(", Qt::Key_ParenLeft, kCtrlShift, 0, ccSetMarker9},
      {"no scan code, Ctrl+7", Qt::Key_7, kCtrl, 0, ccGotoMarker7},
      {"US Ctrl+Shift+minus", Qt::Key_Underscore, kCtrlShift, 20, ccNone},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Translate(c), c.command) << c.name;
  }
}

}  // namespace
}  // namespace veskor
