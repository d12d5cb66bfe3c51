// The dialogs' frames under a real window manager (openbox on a private Xvfb): what the window
// manager lets the user do with each, as it tells in _NET_WM_ALLOWED_ACTIONS, and what the
// dialog asked it for; and the browser's centring while a frame is being built.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "desktop/qtdialogs.h"
#include "tests/support/waituntil.h"
#include "tests/support/windowmanager.h"
#include "tests/ui/dialogs/optionsdialog_fixture.h"
#include "ui/dialogs/aboutbox.h"
#include "ui/dialogs/directorybrowser.h"
#include "ui/dialogs/finddialog.h"

namespace veskor {
namespace {

using test::OptionsDialogTest;

// What a command prints.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* out = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
      text += buffer;
    }
    ::pclose(out);
  }
  return text;
}

// A property of window as xprop prints it.
std::string Property(const QWidget& window, const char* name) {
  return Output("xprop -id " + std::to_string(window.winId()) + " " + name + " 2>/dev/null");
}

// The window manager's answer to a change comes a little after it: wait for that too.
bool WaitUntil(const std::function<bool()>& done) {
  return test::WaitUntil(done, std::chrono::milliseconds(100));
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

using FramesWmTest = OptionsDialogTest;

TEST_F(FramesWmTest, NoDialogCanBeMinimisedMaximisedOrResizedAndOnlyOptionsHasNoSystemMenu) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  OptionsDialog& options = Dialog();
  FindDialog find(app);
  AboutBox about;
  MessageBox box({MsgDlgType::Confirmation, QStringLiteral("Go on?"), mbOKCancel, 0}, nullptr);
  const struct {
    const char* what;
    std::function<QWidget&()> open;
    bool systemMenu;
  } cases[] = {
      {"Options", [&]() -> QWidget& { return options; }, false},
      {"the directory browser", [&]() -> QWidget& { return *new DirectoryBrowser(options); }, true},
      {"Find", [&]() -> QWidget& { return find; }, true},
      {"About", [&]() -> QWidget& { return about; }, true},
      {"a message box", [&]() -> QWidget& { return box; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget& window = c.open();
    window.show();
    std::string actions;
    ASSERT_TRUE(WaitUntil([&] {
      actions = Property(window, "_NET_WM_ALLOWED_ACTIONS");
      return Contains(actions, "_NET_WM_ACTION_MOVE");
    })) << "the window manager did not frame the dialog";
    for (const char* refused :
         {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
          "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN"}) {
      EXPECT_FALSE(Contains(actions, refused)) << refused << " in " << actions;
    }
    // The Motif hints: flags, functions, decorations; the system menu is decoration 0x10.
    const std::string motif = Property(window, "_MOTIF_WM_HINTS");
    EXPECT_TRUE(Contains(motif, c.systemMenu ? "0x3, 0x24, 0x1a" : "0x3, 0x4, 0xa")) << motif;
    window.hide();
  }
}

// The X connection of the program's windows.
xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

TEST_F(FramesWmTest, TheBrowserIsCentredAgainOnlyOnceItsFrameHoldsItWhole) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  test::WindowManagerDisplay* display = test::WindowManagerDisplay::Current();
  ASSERT_NE(display, nullptr);
  OptionsDialog& options = Open();
  ASSERT_TRUE(WaitUntil([&] { return options.frameGeometry().size() != options.size(); }));
  // This test plays the window manager that is half-way through framing the browser.
  display->StopManager();
  const struct Restart {
    ~Restart() { display->StartManager(); }
    test::WindowManagerDisplay* display;
  } restart{display};
  // Openbox hands its windows back to the root.
  ASSERT_TRUE(WaitUntil([&] {
    return options.windowHandle()->frameGeometry() == options.windowHandle()->geometry();
  }));

  auto* browser = new DirectoryBrowser(options);
  browser->show();
  ASSERT_TRUE(WaitUntil([&] { return browser->windowHandle()->isExposed(); }));
  const QRect before = browser->geometry();
  const QPoint centre = options.windowHandle()->geometry().center();
  // Centred without a frame: the window's own centre over the owner's.
  EXPECT_LE((before.center() - centre).manhattanLength(), 2);

  // Reparented into a frame window of 1 x 1 that has not grown yet, with no frame extents told:
  // the frame the program reads now is smaller than the window.
  xcb_connection_t* connection = Connection();
  const xcb_window_t frame = xcb_generate_id(connection);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, frame, screen->root,
                    static_cast<std::int16_t>(before.x()), static_cast<std::int16_t>(before.y()), 1,
                    1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(connection, frame);
  const auto client = static_cast<xcb_window_t>(browser->winId());
  xcb_reparent_window(connection, client, frame, 0, 0);
  // As window managers do, the client is told where it now stands on the screen: below the
  // title bar its frame is to have.
  xcb_configure_notify_event_t moved{};
  moved.response_type = XCB_CONFIGURE_NOTIFY;
  moved.event = client;
  moved.window = client;
  moved.x = static_cast<std::int16_t>(before.x() + 1);
  moved.y = static_cast<std::int16_t>(before.y() + 20);
  moved.width = static_cast<std::uint16_t>(before.width());
  moved.height = static_cast<std::uint16_t>(before.height());
  xcb_send_event(connection, 0, client, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&moved));
  xcb_flush(connection);
  const QRect told = QRect(before.topLeft() + QPoint(1, 20), before.size());
  ASSERT_TRUE(WaitUntil([&] { return browser->geometry() != before; }));
  const QWindow& window = *browser->windowHandle();
  ASSERT_NE(window.frameGeometry().size(), window.geometry().size());
  ASSERT_FALSE(window.frameGeometry().contains(window.geometry()));
  // Every event the centring waits for comes while the frame is in that state.
  browser->repaint();
  browser->activateWindow();
  QTest::qWait(300);
  EXPECT_EQ(browser->geometry(), told) << "the browser moved by a frame that was not built yet";

  delete browser;
  xcb_destroy_window(connection, frame);
  xcb_flush(connection);
}

}  // namespace
}  // namespace veskor
