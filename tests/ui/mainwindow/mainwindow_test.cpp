// The main window: its layout, the About box, closing and the stored placement.
#include "ui/mainwindow/mainwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/paths.h"
#include "settingsfile/inifile.h"
#include "tests/support/controls.h"
#include "tests/support/tempdir.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/dialogs/aboutbox.h"

namespace veskor {
namespace {

using test::Control;
using test::FileExists;
using test::kDosSource;
using test::kUnixSource;
using test::MainWindowTest;

// Looks at the window before anything is opened or converted, so the expected values are its
// starting state. Controls are found by object name and type, so renaming one in the window breaks
// these lookups.
TEST_F(MainWindowTest, StartsWithTheDesignedLayoutAndStates) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("VESKOR 1.1"));
  EXPECT_EQ(Child<QFrame>("toolBar")->height(), 30);
  EXPECT_EQ(Child<QFrame>("sourcePanel")->height(), 23);
  EXPECT_EQ(form->SourceViewer()->height(), 100);
  EXPECT_EQ(Child<QFrame>("splitBar")->height(), 3);
  EXPECT_EQ(Child<QFrame>("resultPanel")->height(), 23);
  EXPECT_EQ(Child<QFrame>("statusPanel")->height(), 47);
  EXPECT_EQ(Child<QLabel>("statusBar")->height(), 23);
  EXPECT_EQ(Child<QFrame>("lightBar")->height(), 23);
  EXPECT_EQ(Child<QFrame>("splitBar")->cursor().shape(), Qt::SplitVCursor);

  // Left edge and width only, since all ten share top 2 and height 25. Neighbours in a group touch
  // and groups lie apart: Save ends at 116 + 25 = 141, where Save As starts, and that ends at 166,
  // 7 pixels short of Cut at 173. Only Exit and Open make sense with no file loaded.
  const struct {
    QToolButton* button;
    int left;
    int width;
    const char* toolTip;
    bool enabled;
  } buttons[] = {
      {Child<QToolButton>("exitButton"), 7, 25, "Exit", true},
      {Child<QToolButton>("openButton"), 42, 25, "Open", true},
      {Child<QToolButton>("convertButton"), 74, 35, "Convert File To Plain Text", false},
      {Child<QToolButton>("saveButton"), 116, 25, "Save", false},
      {Child<QToolButton>("saveAsButton"), 141, 25, "Save As...", false},
      {Child<QToolButton>("cutButton"), 173, 25, "Cut", false},
      {Child<QToolButton>("copyButton"), 198, 25, "Copy", false},
      {Child<QToolButton>("pasteButton"), 223, 25, "Paste", false},
      {Child<QToolButton>("findButton"), 255, 25, "Find", false},
      {Child<QToolButton>("findNextButton"), 280, 25, "Search Again", false},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->geometry(), QRect(b.left, 2, b.width, 25)) << b.toolTip;
    EXPECT_EQ(b.button->toolTip(), QString::fromLatin1(b.toolTip));
    // Qt sends a status tip event on hover for a widget that has such a tip, so an empty one keeps
    // the pointer from changing the status line.
    EXPECT_TRUE(b.button->statusTip().isEmpty()) << b.toolTip;
    EXPECT_EQ(b.button->isEnabled(), b.enabled) << b.toolTip;
    EXPECT_FALSE(b.button->icon().isNull()) << b.toolTip;
  }

  // Separators become "-" so that one list comparison covers the order and the grouping as well as
  // the texts.
  QStringList items;
  for (QAction* action : Child<QMenu>("fileMenu")->actions()) {
    items << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  // The parentheses round the list keep the macro from taking its commas as argument separators.
  EXPECT_EQ(items, (QStringList{"&Open...", "&Convert", "&Save", "Save &As...", "-", "&Print...",
                                "P&rint Setup...", "-", "E&xit"}));
  EXPECT_EQ(Child<QAction>("exitItem")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));

  EXPECT_TRUE(Child<QLabel>("sourceLabel")->text().isEmpty());
  EXPECT_TRUE(Child<QLabel>("resultLabel")->text().isEmpty());
  EXPECT_TRUE(Editor().ReadOnly());
  EXPECT_EQ(Status(), OutputStatus());
  EXPECT_EQ(form->OpenRequest().InitialDir, ProgramDirectory());
  EXPECT_EQ(form->Files().FileKind, FileKind::None);
}

TEST_F(MainWindowTest, HelpAboutShowsTheAboutBoxModallyAndDestroysIt) {
  ASSERT_EQ(Child<QMenu>("helpMenu")->title(), QStringLiteral("&Help"));
  ASSERT_EQ(Child<QAction>("aboutItem")->text(), QStringLiteral("&About..."));
  QString caption;
  bool scrolling = false;
  // Queued before the trigger below, which blocks in the box's own event loop; the timer fires
  // inside that loop. A failed ASSERT here leaves only the lambda, and the unset caption then
  // fails the check after it.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    scrolling = Control<ScrollingPicture>(*box, "scrollingBand").ScrollIt();
    // Ends the modal loop, so whatever the test wants from the box is read before this click.
    Control<QPushButton>(*box, "okButton").click();
  });
  Child<QAction>("aboutItem")->trigger();
  EXPECT_EQ(caption, QStringLiteral("About"));
  EXPECT_TRUE(scrolling);
  // An object released with deleteLater lives until its DeferredDelete event is delivered.
  // Delivering those here lets the search below find only a box that was really kept.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<AboutBox*>(w), nullptr) << "the About box outlived its showing";
  }
}

TEST_F(MainWindowTest, TrackSizeLimits) {
  form->show();
  // The limits are meant for the outer window, so the frame's share is added back. With a frame of
  // 8 by 30, for example, the inner minimum would be 369 by 295.
  const QSize frame = form->frameGeometry().size() - form->size();
  EXPECT_EQ(form->minimumSize() + frame, QSize(377, 325));
  EXPECT_EQ(form->maximumSize() + frame, QSize(2048, 1536));
  form->resize(100, 100);
  EXPECT_EQ(form->size(), form->minimumSize());
}

TEST_F(MainWindowTest, HoveringToolButtonsLeavesTheStatusLine) {
  const QString before = Status();
  for (QToolButton* button : {Child<QToolButton>("exitButton"), Child<QToolButton>("openButton")}) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(button, &enter);
  }
  EXPECT_EQ(Status(), before);
  // The counterpart of the hover check: a tip event sent to a button does reach the status line,
  // so the unchanged text above is not due to a dead path.
  QStatusTipEvent tip(QStringLiteral("A hint with status text"));
  QCoreApplication::sendEvent(Child<QToolButton>("openButton"), &tip);
  EXPECT_EQ(Status(), QStringLiteral("A hint with status text"));
}

TEST_F(MainWindowTest, ClosingDeletesWorkFilesStoresOptionsAndClosesHelp) {
  const std::string unix = tmp.Write("unix.htm", kUnixSource);
  OpenAndConvert(unix);
  // Taken while the window is still open, so the path can be checked after closing.
  const std::string temp1 = form->Files().TempFile1;
  ASSERT_TRUE(FileExists(temp1));
  Child<QAction>("exitItem")->trigger();
  EXPECT_FALSE(FileExists(temp1));
  EXPECT_FALSE(std::filesystem::exists(DirectoryPart(temp1)));
  ASSERT_FALSE(app.HelpRequests().empty());
  EXPECT_EQ(app.HelpRequests().back().Command, HelpCommand::Quit);
  const IniFile ini(IniFileName());
  EXPECT_EQ(ini.ReadString("Program", "Version", ""), "VESKOR 1.1");
  EXPECT_EQ(ini.ReadString("Options", "WorkDir", ""), tmp.Path());
  // The default differs from the expected value, so a key missing from the file fails here.
  EXPECT_EQ(ini.ReadString("Options", "OutputDir", "unset"), "");
}

TEST_F(MainWindowTest, ExitButtonAndAltF4TakeTheCloseQuery) {
  OpenAndConvert(tmp.Write("page.htm", kDosSource));
  Edit();
  // The key press is handled as a shortcut, which Qt matches only in the active window.
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const std::function<void()> ways[] = {
      [&] { Child<QToolButton>("exitButton")->click(); },
      [&] { QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier); },
  };
  for (const auto& way : ways) {
    // Each way needs its own answer queued first. Cancel keeps the window open, so the second way
    // starts from the same modified text.
    dialogs.AnswerMessage(mrCancel);
    way();
    EXPECT_TRUE(form->isVisible());
  }
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  for (const MessageRequest& asked : dialogs.Messages()) {
    EXPECT_EQ(asked.Text, QString::fromStdString(tmp.File("page.TXT")) +
                              QStringLiteral("\r\n has been modified, Save?"));
  }
  dialogs.AnswerMessage(mrNo);
  QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, ClosingBeforeAnyOpenStillStoresOptions) {
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(FileExists(IniFileName()));
  EXPECT_TRUE(dialogs.Messages().empty());
}

// Destroying the window, without closing it first, is enough to store the placement. The run
// without SavePos comes first, while the file has no width yet; in the other order a width from
// the earlier run could still be there.
TEST_F(MainWindowTest, PlacementIsSavedOnlyWithSavePos) {
  // One reader serves both checks, so the test relies on reads seeing what was written after it
  // was constructed.
  const IniFile ini(IniFileName());
  form->Options().SavePos = false;
  form.reset();
  EXPECT_EQ(ini.ReadInteger("WindowsRestorer", "TMainForm_Width", -1), -1);
  Create();
  form->Options().SavePos = true;
  form.reset();
  EXPECT_NE(ini.ReadInteger("WindowsRestorer", "TMainForm_Width", -1), -1);
}

}  // namespace
}  // namespace veskor
