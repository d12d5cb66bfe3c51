#include "desktop/dialogframe.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace veskor {

namespace {

// The Motif hints' fields and bits, as window managers read _MOTIF_WM_HINTS.
constexpr std::uint32_t kMotifFunctions = 1u << 0;
constexpr std::uint32_t kMotifDecorations = 1u << 1;
constexpr std::uint32_t kMotifMove = 1u << 2;
constexpr std::uint32_t kMotifClose = 1u << 5;
constexpr std::uint32_t kMotifBorder = 1u << 1;
constexpr std::uint32_t kMotifTitle = 1u << 3;
constexpr std::uint32_t kMotifMenu = 1u << 4;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) {
    return XCB_ATOM_NONE;
  }
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// The window type and Motif hints of window, which is not mapped yet.
void AskX11(QWidget& dialog, FrameButtons buttons) {
  // Other platforms (offscreen among them) may answer for X11 without a connection of their own.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr ||
      x11->connection() == nullptr) {
    return;
  }
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(dialog.winId());
  // Openbox reads neither the flags nor the Motif functions to leave out minimise and maximise;
  // it drops them, as other window managers do, for a window of the menu type, which it frames
  // like a dialog otherwise. The dialog type follows for those that know no menu type.
  const xcb_atom_t types[] = {Atom(connection, "_NET_WM_WINDOW_TYPE_MENU"),
                              Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG")};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                      Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 2, types);
  const bool menu = buttons == FrameButtons::SystemMenu;
  const std::uint32_t motif[5] = {kMotifFunctions | kMotifDecorations,
                                  kMotifMove | (menu ? kMotifClose : 0u),
                                  kMotifBorder | kMotifTitle | (menu ? kMotifMenu : 0u), 0, 0};
  const xcb_atom_t motifAtom = Atom(connection, "_MOTIF_WM_HINTS");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motifAtom, motifAtom, 32, 5,
                      motif);
  xcb_flush(connection);
}

// Makes the request each time the dialog is shown: Qt has made its window by then and maps it
// only after the event. Made earlier, the window would stand among the program's windows long
// before it is needed.
class FrameRequest : public QObject {
 public:
  FrameRequest(QWidget& dialog, FrameButtons buttons) : QObject(&dialog), buttons_(buttons) {
    dialog.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      AskX11(static_cast<QWidget&>(*watched), buttons_);
    }
    return false;
  }

 private:
  FrameButtons buttons_;
};

}  // namespace

void AskForFixedDialogFrame(QWidget& dialog, FrameButtons buttons) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (buttons == FrameButtons::SystemMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  dialog.setWindowFlags(flags);
  new FrameRequest(dialog, buttons);
}

}  // namespace veskor
