// The dialogs' frames under a real window manager (openbox on a private Xvfb): what the window
// manager lets the user do with each, as it tells in _NET_WM_ALLOWED_ACTIONS, and what the
// dialog asked it for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "desktop/qtdialogs.h"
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

// Lets the window system and the window manager work until done() or 20 seconds passed.
bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  QTest::qWait(100);
  return true;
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

}  // namespace
}  // namespace veskor
