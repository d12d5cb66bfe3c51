// The main window under a real window manager (openbox on a private Xvfb): frames, minimising,
// placement over restarts, focus; what an offscreen window system cannot show.
#include "ui/mainwindow/mainwindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/application.h"
#include "desktop/scripteddialogs.h"
#include "settingsfile/appoptions.h"
#include "settingsfile/inifile.h"
#include "tests/support/tempdir.h"
#include "tests/support/waituntil.h"
#include "tests/support/windowmanager.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"

// Rectangles in failure messages as x,y widthxheight.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
inline void PrintTo(const QSize& size, std::ostream* out) {
  *out << size.width() << "x" << size.height();
}
QT_END_NAMESPACE

namespace veskor {
namespace {

using test::Child;

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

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

// The state the window manager gives the window: "Normal", "Iconic" or "" (not managed).
std::string ManagedState(const QWidget& window) {
  const std::string text =
      Output("xprop -id " + std::to_string(window.winId()) + " WM_STATE 2>/dev/null");
  const std::string label = "window state: ";
  const std::size_t at = text.find(label);
  if (at == std::string::npos) {
    return "";
  }
  const std::size_t from = at + label.size();
  return text.substr(from, text.find('\n', from) - from);
}

// The window manager's answer to a change comes a little after it: wait for that too.
bool WaitUntil(const std::function<bool()>& done) {
  return test::WaitUntil(done, std::chrono::milliseconds(100));
}

// Where the X server has the window's client area.
QRect ServerGeometry(const QWidget& window) {
  const std::string text = Output("xwininfo -id " + std::to_string(window.winId()));
  const auto value = [&](const std::string& label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
  };
  return {value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
          value("Height:")};
}

bool Framed(const QWidget& window) {
  return window.windowHandle() && window.windowHandle()->isExposed() &&
         window.frameGeometry() != window.geometry();
}

// Records whether the main window was still on the screen when each message box came.
class WatchingDialogs : public ScriptedDialogs {
 public:
  int MessageDlg(const MessageRequest& request) override {
    windowShown.push_back(window != nullptr && window->isVisible());
    return ScriptedDialogs::MessageDlg(request);
  }
  QWidget* window = nullptr;
  std::vector<bool> windowShown;
};

class MainWindowWmTest : public test::WindowFixture<WatchingDialogs> {
 protected:
  // A new main window, shown as the program shows it; waits until the window manager has
  // framed it (or, for a window that starts minimised, minimised it).
  void Start() {
    MakeForm();
    dialogs.window = form.get();
    const bool minimised = form->isMinimized();
    form->show();
    form->activateWindow();
    if (minimised) {
      ASSERT_TRUE(WaitUntil([&] { return ManagedState(*form) == "Iconic"; }))
          << "the window manager shows the window as " << ManagedState(*form);
    } else {
      ASSERT_TRUE(WaitUntil([&] { return Framed(*form); })) << "no frame came";
      // openbox may still be moving the new window into place: wait until its frame stays put.
      QRect last = form->frameGeometry();
      WaitUntil([&] {
        const QRect now = form->frameGeometry();
        const bool still = now == last;
        last = now;
        return still;
      });
    }
  }
  // Closes the window as the user does and ends the program.
  void Finish() {
    Child<QAction>(*form, "exitItem")->trigger();
    form.reset();
  }

  QRect Available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
  int Stored(const char* key) const {
    return IniFile(IniFileName()).ReadInteger("WindowsRestorer", key, -99999);
  }
  QRect StoredBounds() const {
    return {Stored("TMainForm_Left"), Stored("TMainForm_Top"), Stored("TMainForm_Width"),
            Stored("TMainForm_Height")};
  }
};

TEST_F(MainWindowWmTest, MinimisedWindowComesBackWholeAfterRestarts) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  const QRect normal = form->frameGeometry();
  ASSERT_TRUE(Available().contains(normal));
  form->showMinimized();
  ASSERT_TRUE(WaitUntil([&] { return ManagedState(*form) == "Iconic"; }));
  Finish();
  EXPECT_EQ(StoredBounds(), normal);
  EXPECT_EQ(Stored("TMainForm_WindowState"), 1);

  // Each start comes up minimised, and closing while minimised stores the same bounds.
  for (int run = 0; run < 2; ++run) {
    Start();
    EXPECT_TRUE(WaitUntil([&] { return form->isMinimized(); })) << "run " << run;
    Finish();
    EXPECT_EQ(StoredBounds(), normal) << "run " << run;
    EXPECT_EQ(Stored("TMainForm_WindowState"), 1) << "run " << run;
  }

  Start();
  form->showNormal();
  // openbox animates the window back from its icon; wait until it stands still.
  EXPECT_TRUE(WaitUntil([&] {
    return ManagedState(*form) == "Normal" && Framed(*form) && form->frameGeometry() == normal &&
           ServerGeometry(*form) == form->geometry();
  }));
  EXPECT_EQ(form->frameGeometry(), normal);
  EXPECT_EQ(ServerGeometry(*form), form->geometry());
  EXPECT_TRUE(Available().contains(form->frameGeometry()));
}

// The name under the minimised window's icon: the one the window asks for, and the one the
// window manager shows.
TEST_F(MainWindowWmTest, MinimisedWindowIsNamedByTheProgram) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  form->showMinimized();
  ASSERT_TRUE(WaitUntil([&] { return ManagedState(*form) == "Iconic"; }));
  const std::string id = std::to_string(form->winId());
  for (const std::string property : {"_NET_WM_ICON_NAME", "_NET_WM_VISIBLE_ICON_NAME"}) {
    const auto named = [&] {
      return Output("xprop -id " + id + " " + property + " 2>/dev/null") ==
             property + "(UTF8_STRING) = \"VESKOR\"\n";
    };
    EXPECT_TRUE(WaitUntil(named)) << property << ": "
                                  << Output("xprop -id " + id + " " + property + " 2>&1");
  }
  EXPECT_EQ(form->windowTitle(), QString::fromLatin1(kProductVersion));
}

// Leaving the minimised state maps a window at once. The window system must have the restored
// bounds by then: a window manager that frames the window at its old bounds applies the restored
// ones later, over the placement (the window came back framed twice, now and then, on a busy
// machine).
TEST_F(MainWindowWmTest, WindowRestoredMinimisedHasItsBoundsBeforeItIsShown) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  const QRect stored(300, 200, 600, 420);
  WriteFileBytes(IniFileName(),
                 "[WindowsRestorer]\nTMainForm_Width=600\nTMainForm_Height=420\nTMainForm_Top=200\n"
                 "TMainForm_Left=300\nTMainForm_WindowState=1\n");
  MakeForm();
  dialogs.window = form.get();
  ASSERT_TRUE(form->isMinimized());
  // Unframed, the outer bounds stand for the inner ones.
  EXPECT_TRUE(WaitUntil([&] { return ServerGeometry(*form) == stored; }));
  EXPECT_EQ(ServerGeometry(*form), stored);

  form->show();
  ASSERT_TRUE(WaitUntil([&] { return ManagedState(*form) == "Iconic"; }))
      << "the window manager shows the window as " << ManagedState(*form);
  form->showNormal();
  EXPECT_TRUE(WaitUntil([&] {
    return ManagedState(*form) == "Normal" && Framed(*form) && form->frameGeometry() == stored &&
           ServerGeometry(*form) == form->geometry();
  }));
  EXPECT_EQ(form->frameGeometry(), stored);
}

TEST_F(MainWindowWmTest, WindowFramedOnlyAfterItIsShownTakesItsStoredOuterBounds) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  test::WindowManagerDisplay* display = test::WindowManagerDisplay::Current();
  ASSERT_NE(display, nullptr);
  const QRect stored(300, 200, 600, 420);
  WriteFileBytes(IniFileName(),
                 "[WindowsRestorer]\nTMainForm_Width=600\nTMainForm_Height=420\nTMainForm_Top=200\n"
                 "TMainForm_Left=300\nTMainForm_WindowState=2\n");
  // The window is on the screen before any window manager frames it.
  display->StopManager();
  const struct Restart {
    ~Restart() { display->StartManager(); }
    test::WindowManagerDisplay* display;
  } restart{display};
  MakeForm();
  dialogs.window = form.get();
  form->show();
  ASSERT_TRUE(WaitUntil([&] {
    return form->windowHandle()->isExposed() && ServerGeometry(*form) == form->geometry();
  }));
  EXPECT_EQ(form->geometry(), stored) << "unframed, the outer bounds are the window's own";

  ASSERT_TRUE(display->StartManager());
  EXPECT_TRUE(WaitUntil([&] {
    return Framed(*form) && form->frameGeometry() == stored &&
           ServerGeometry(*form) == form->geometry();
  }));
  EXPECT_EQ(form->frameGeometry(), stored);
  EXPECT_EQ(ServerGeometry(*form), form->geometry());
}

TEST_F(MainWindowWmTest, StoredBoundsOffTheScreenComeBackOntoIt) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  const QRect area = Available();
  const struct {
    QRect stored;
    QRect shown;
  } cases[] = {
      // Only the title and the menu bar on the screen: the window the fault left behind.
      {{347, area.bottom() - 16, 586, 375}, {347, area.bottom() + 1 - 375, 586, 375}},
      {{-2000, -50, 600, 400}, {area.left(), area.top(), 600, 400}},
      {{area.right() - 10, 100, 600, 400}, {area.right() + 1 - 600, 100, 600, 400}},
  };
  for (const auto& c : cases) {
    WriteFileBytes(IniFileName(),
                   "[WindowsRestorer]\nTMainForm_Width=" + std::to_string(c.stored.width()) +
                       "\nTMainForm_Height=" + std::to_string(c.stored.height()) +
                       "\nTMainForm_Top=" + std::to_string(c.stored.top()) + "\nTMainForm_Left=" +
                       std::to_string(c.stored.left()) + "\nTMainForm_WindowState=2\n");
    Start();
    EXPECT_TRUE(WaitUntil([&] {
      return form->frameGeometry() == c.shown && ServerGeometry(*form) == form->geometry();
    }));
    EXPECT_EQ(form->frameGeometry(), c.shown)
        << "stored at " << c.stored.left() << "," << c.stored.top();
    EXPECT_EQ(ServerGeometry(*form), form->geometry());
    Finish();
    EXPECT_EQ(StoredBounds(), c.shown);
  }
}

// Bounds smaller than the window's smallest size, far off the screen: the window takes its
// smallest size first and only then is brought wholly onto the screen.
TEST_F(MainWindowWmTest, StoredBoundsGrownByTheSmallestSizeComeBackWholeOntoTheScreen) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  const QRect area = Available();
  const QRect corner(area.right() + 1 - 377, area.bottom() + 1 - 325, 377, 325);
  const struct {
    const char* values;  // width, height, top, left
    QRect shown;
  } cases[] = {
      {"0\nTMainForm_Height=0\nTMainForm_Top=5000\nTMainForm_Left=5000", corner},
      // Only the low 16 bits count: 65536 reads as 0.
      {"65536\nTMainForm_Height=65536\nTMainForm_Top=5000\nTMainForm_Left=5000", corner},
      {"0\nTMainForm_Height=0\nTMainForm_Top=-5000\nTMainForm_Left=-5000",
       {area.left(), area.top(), 377, 325}},
      {"100\nTMainForm_Height=5000\nTMainForm_Top=5000\nTMainForm_Left=0",
       {area.left(), area.top(), 377, std::min(area.height(), 1536)}},
  };
  for (const auto& c : cases) {
    WriteFileBytes(IniFileName(), std::string("[WindowsRestorer]\nTMainForm_Width=") + c.values +
                                      "\nTMainForm_WindowState=2\n");
    Start();
    EXPECT_TRUE(WaitUntil([&] {
      return form->frameGeometry() == c.shown && ServerGeometry(*form) == form->geometry();
    }));
    EXPECT_EQ(form->frameGeometry(), c.shown) << c.values;
    EXPECT_TRUE(area.contains(form->frameGeometry())) << c.values;
    Finish();
  }
}

TEST_F(MainWindowWmTest, TrackLimitsCountTheWholeFramedWindow) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  const QSize frame = form->frameGeometry().size() - form->size();
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(form->minimumSize() + frame, QSize(377, 325));
  EXPECT_EQ(form->maximumSize() + frame, QSize(2048, 1536));
  // Asked through the window manager, as a drag of the frame asks.
  const QSize before = form->frameGeometry().size();
  Output("xdotool windowsize " + std::to_string(form->winId()) + " 10 10");
  ASSERT_TRUE(WaitUntil([&] { return form->frameGeometry().size() != before; }));
  EXPECT_EQ(form->frameGeometry().size(), QSize(377, 325));
}

TEST_F(MainWindowWmTest, DesignedClientAreaLiesBelowTheMenuBar) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  const int menu = Child<QMenuBar>(*form, "menuBar")->height();
  EXPECT_GT(menu, 0);
  EXPECT_EQ(Child<QFrame>(*form, "toolBar")->y(), menu);
  EXPECT_EQ(form->size(), QSize(584, 350 + menu));
  // 350 less the tool bar, the two titles, the viewer, the split bar and the status panels.
  EXPECT_EQ(form->ResultEditor()->height(), 124);
  EXPECT_EQ(form->SourceViewer()->height(), 100);
}

TEST_F(MainWindowWmTest, RefusedSettingsWriteIsReportedOnceWhileTheWindowIsUp) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  const std::string settings = "[Options]\nOEM=1\n";
  WriteFileBytes(IniFileName(), settings);
  ASSERT_EQ(::chmod(IniFileName().c_str(), 0444), 0);
  Start();
  Finish();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_TRUE(dialogs.Messages()[0].Text.startsWith(QStringLiteral("File access denied")))
      << dialogs.Messages()[0].Text.toStdString();
  EXPECT_EQ(dialogs.windowShown, std::vector<bool>{true});
  // Closing went on: help was told to close, and the file is as it was.
  ASSERT_FALSE(app.HelpRequests().empty());
  EXPECT_EQ(app.HelpRequests().back().Command, HelpCommand::Quit);
  EXPECT_EQ(ReadFileBytes(IniFileName()), settings);
}

TEST_F(MainWindowWmTest, FirstFocusIsTheToolBarsAndTabLeadsToTheViewer) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
  EXPECT_EQ(QApplication::focusWidget(), Child<QFrame>(*form, "toolBar"));
  EXPECT_FALSE(form->SourceViewer()->hasFocus());
  EXPECT_FALSE(form->ResultEditor()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(form->SourceViewer()->hasFocus());
}

TEST_F(MainWindowWmTest, DraggingTheSplitBarWithTheMouseMovesTheBoundary) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
  const QPoint bar = Child<QFrame>(*form, "splitBar")->mapToGlobal(QPoint(100, 1));
  const auto at = [](QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  Output("xdotool mousemove " + at(bar) + " mousedown 1 mousemove " + at(bar + QPoint(0, 20)) +
         " mousemove " + at(bar + QPoint(0, 40)));
  ASSERT_TRUE(WaitUntil([&] { return Child<QWidget>(*form, "splitLine")->isVisible(); }));
  EXPECT_EQ(Child<QWidget>(*form, "splitLine")->y(), Child<QFrame>(*form, "splitBar")->y() + 41);
  EXPECT_EQ(form->SourceViewer()->height(), 100) << "the panes changed before the release";
  Output("xdotool mouseup 1");
  EXPECT_TRUE(WaitUntil([&] { return form->SourceViewer()->height() == 140; }));
  EXPECT_FALSE(Child<QWidget>(*form, "splitLine")->isVisible());
}

// Dragged to the bottom of the window and released: the editor below keeps its room and the
// panes do not overlap; the viewer's height then is what the screen shows.
TEST_F(MainWindowWmTest, TheSplitBarStopsWhereTheEditorStaysWhole) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
  const auto at = [](QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  const auto drag = [&](int by) {
    const QPoint bar = Child<QFrame>(*form, "splitBar")->mapToGlobal(QPoint(100, 1));
    // In steps of 10 pixels, as a hand drags.
    std::string moves = "xdotool mousemove " + at(bar) + " mousedown 1";
    const int steps = std::abs(by) / 10;
    for (int step = 1; step <= steps; ++step) {
      moves += " mousemove " + at(bar + QPoint(0, by * step / steps));
    }
    Output(moves);
    ASSERT_TRUE(WaitUntil([&] { return Child<QWidget>(*form, "splitLine")->isVisible(); }));
    Output("xdotool mouseup 1");
    // The release sets the viewer's height and hides the line at once.
    ASSERT_TRUE(WaitUntil([&] { return !Child<QWidget>(*form, "splitLine")->isVisible(); }));
  };
  const auto expectApart = [&] {
    const QWidget* viewer = form->SourceViewer();
    const QWidget* editor = form->ResultEditor();
    const QWidget* result = Child<QFrame>(*form, "resultPanel");
    EXPECT_LE(viewer->y() + viewer->height(), Child<QFrame>(*form, "splitBar")->y());
    EXPECT_LE(Child<QFrame>(*form, "splitBar")->y() + 3, result->y());
    EXPECT_LE(result->y() + result->height(), editor->y());
    EXPECT_GE(editor->height(), editor->minimumSizeHint().height());
    EXPECT_LE(editor->y() + editor->height(), Child<QFrame>(*form, "statusPanel")->y());
  };
  // To just above the lower edge of the line's band, 93 pixels above the window's bottom.
  drag(form->height() - 95 - Child<QFrame>(*form, "splitBar")->y());
  expectApart();
  const int limit = form->SourceViewer()->height();
  EXPECT_GT(limit, 100);
  drag(40);
  EXPECT_EQ(form->SourceViewer()->height(), limit);
  expectApart();
  drag(-40);
  EXPECT_EQ(form->SourceViewer()->height(), limit - 40);
  expectApart();
}

}  // namespace
}  // namespace veskor
