// The main window as a client of a Wayland compositor (a private headless weston): placement,
// where a client cannot know its position, and a share of what the real-window tests check under
// X11: a dialog and the split bar's drag. Skipped where weston cannot start. (Weston's headless
// back end has no seat: no keyboard focus, hence no clipboard, for any client there.)
#include "ui/mainwindow/mainwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/application.h"
#include "desktop/scripteddialogs.h"
#include "settingsfile/appoptions.h"
#include "settingsfile/inifile.h"
#include "tests/support/tempdir.h"
#include "tests/support/waituntil.h"
#include "tests/support/westondisplay.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"

namespace veskor {
namespace {

using test::Child;
using test::TempDir;
using test::WriteFileBytes;

using test::WaitUntil;

class MainWindowWaylandTest : public test::WindowFixture<ScriptedDialogs> {
 protected:
  // A new main window, shown as the program shows it, once the compositor shows it.
  void Start() {
    MakeForm();
    form->CreateOptionsDialog();
    form->CreateFindDialog();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
  }
  int Stored(const char* key) const {
    return IniFile(IniFileName()).ReadInteger("WindowsRestorer", key, -99999);
  }
};

constexpr int kAbsent = -99999;

// "Save Window Position" under Wayland: the size and the state come back and are saved, the
// stored position is never read nor written, and none is made up where the file has none.
TEST_F(MainWindowWaylandTest, SaveWindowPositionKeepsSizeAndStateAndLeavesThePositionAlone) {
  VESKOR_WAYLAND_OR_SKIP();
  const struct {
    const char* what;
    const char* position;  // the stored keys of the position, or ""
    int top;
    int left;
  } kCases[] = {
      {"a position stored under X11", "TMainForm_Top=123\nTMainForm_Left=45\n", 123, 45},
      {"no position stored", "", kAbsent, kAbsent},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(IniFileName(), std::string("[Options]\nSavePos=1\n[WindowsRestorer]\n") +
                                      c.position +
                                      "TMainForm_Width=640\nTMainForm_Height=480\n"
                                      "TMainForm_WindowState=2\n");
    Start();
    ASSERT_TRUE(form->Options().SavePos);
    EXPECT_EQ(form->frameGeometry().size(), QSize(640, 480));
    form->resize(form->width() + 30, form->height() + 20);
    ASSERT_TRUE(WaitUntil([&] { return form->frameGeometry().size() == QSize(670, 500); }));
    form.reset();
    EXPECT_EQ(Stored("TMainForm_Width"), 670);
    EXPECT_EQ(Stored("TMainForm_Height"), 500);
    EXPECT_EQ(Stored("TMainForm_WindowState"), 2);
    EXPECT_EQ(Stored("TMainForm_Top"), c.top);
    EXPECT_EQ(Stored("TMainForm_Left"), c.left);
  }
}

TEST_F(MainWindowWaylandTest, AStoredMaximisedStateComesBackAndIsSaved) {
  VESKOR_WAYLAND_OR_SKIP();
  WriteFileBytes(IniFileName(),
                 "[Options]\nSavePos=1\n[WindowsRestorer]\nTMainForm_Top=7\nTMainForm_Left=9\n"
                 "TMainForm_WindowState=3\n");
  Start();
  EXPECT_TRUE(WaitUntil([&] { return form->isMaximized(); }));
  form.reset();
  EXPECT_EQ(Stored("TMainForm_WindowState"), 3);
  EXPECT_EQ(Stored("TMainForm_Top"), 7);
  EXPECT_EQ(Stored("TMainForm_Left"), 9);
}

// The drag goes through the window system's pointer events as the compositor's would.
TEST_F(MainWindowWaylandTest, DraggingTheSplitBarMovesTheBoundary) {
  VESKOR_WAYLAND_OR_SKIP();
  Start();
  QWindow* window = form->windowHandle();
  ASSERT_NE(window, nullptr);
  auto* bar = Child<QFrame>(*form, "splitBar");
  const QPoint start = bar->mapTo(form.get(), QPoint(100, 1));
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, start + QPoint(0, 20));
  QTest::mouseMove(window, start + QPoint(0, 40));
  ASSERT_TRUE(WaitUntil([&] { return Child<QWidget>(*form, "splitLine")->isVisible(); }));
  EXPECT_EQ(Child<QWidget>(*form, "splitLine")->y(), bar->y() + 41);
  EXPECT_EQ(form->SourceViewer()->height(), 100) << "the panes changed before the release";
  QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, 40));
  EXPECT_TRUE(WaitUntil([&] { return form->SourceViewer()->height() == 140; }));
  EXPECT_FALSE(Child<QWidget>(*form, "splitLine")->isVisible());
}

// The Options dialog opens as a window of its own over the main window and Cancel closes it.
TEST_F(MainWindowWaylandTest, TheOptionsDialogOpensAndCancelClosesIt) {
  VESKOR_WAYLAND_OR_SKIP();
  Start();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    shown = dialog != nullptr && QTest::qWaitForWindowExposed(dialog, 20000) &&
            dialog->objectName() == QStringLiteral("optionsDialog");
    if (dialog != nullptr) {
      Child<QPushButton>(*dialog, "cancelButton")->click();
    }
  });
  Child<QAction>(*form, "moreOptionsItem")->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace veskor
