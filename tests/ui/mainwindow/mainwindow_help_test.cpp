// The main window's help: the Help menu, F1 through the focus chain, Help buttons and the message
// box's Help, and the viewer ended at close, all through the application's one help call to a
// scripted viewer over the built collection.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "desktop/application.h"
#include "desktop/helpcontext.h"
#include "desktop/helpsystem.h"
#include "desktop/helptopics.h"
#include "desktop/qtdialogs.h"
#include "desktop/scripteddialogs.h"
#include "desktop/scriptedhelpviewer.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor::test {
namespace {

// The tests drive the window through menu actions, key presses and button clicks, then read two
// records: app.HelpRequests() for what the program asked for, and viewer->Deliveries() for the
// commands that reached the viewer. Page builds the expected setSource command, and Shown collects
// the first command of each delivery to compare with it. Both depend on SetUp having installed a
// help system, since the tests reach the viewer through the pointer kept there. ContextDialog
// stands in for the program's own dialogs where a test needs a context other than the main
// window's.
QString Page(const char* name) {
  return QStringLiteral("setSource qthelp://org.veskor.help/doc/") + QString::fromLatin1(name);
}

// The main window shown, as it is when the user presses keys, with a scripted viewer behind the
// help system.
class MainWindowHelpTest : public MainWindowTest {
 protected:
  // The base SetUp comes first because it makes form. The window is shown and activated last so
  // that setFocus in a test can give a pane the real keyboard focus.
  void SetUp() override {
    MainWindowTest::SetUp();
    app.SetHelpFile(QStringLiteral("VESKOR11.HLP"));
    InstallHelp(DefaultHelpCollection());
    form->show();
    form->activateWindow();
  }
  void InstallHelp(const QString& collection) {
    auto scripted = std::make_unique<ScriptedHelpViewer>();
    // The pointer is taken before the move, after which scripted is empty and the help system owns
    // the viewer. A second call makes viewer follow the newest one.
    viewer = scripted.get();
    app.SetHelpSystem(std::make_unique<HelpSystem>(collection, std::move(scripted), dialogs));
  }
  // The page each delivery showed first (its setSource), in order.
  QStringList Shown() const {
    QStringList pages;
    for (const auto& delivery : viewer->Deliveries()) {
      // value(0) gives an empty string for a delivery without commands, where an index would be
      // out of range. A delivery that sets no page contributes whatever its first command is, such
      // as "show index".
      pages << delivery.Commands.value(0);
    }
    return pages;
  }

  ScriptedHelpViewer* viewer = nullptr;
};

TEST_F(MainWindowHelpTest, TheHelpMenuHoldsTheHelpCommandsBeforeAbout) {
  QStringList items;
  for (QAction* action : Child<QMenu>("helpMenu")->actions()) {
    // A separator is written as "-" so that its place in the menu is compared too. The ampersands
    // are part of the action texts.
    items << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  EXPECT_EQ(items, (QStringList{QStringLiteral("&Contents"), QStringLiteral("&Topic Search"),
                                QStringLiteral("&How To Use Help"), QStringLiteral("-"),
                                QStringLiteral("&About...")}));
}

TEST_F(MainWindowHelpTest, EachMenuCommandReachesTheViewer) {
  Child<QAction>("helpContentsItem")->trigger();
  Child<QAction>("topicSearchItem")->trigger();
  ASSERT_EQ(viewer->Deliveries().size(), 2u);
  EXPECT_EQ(viewer->Deliveries()[0].Commands,
            (QStringList{Page("index.html"), QStringLiteral("show contents"),
                         QStringLiteral("expandToc 1"), QStringLiteral("syncContents")}));
  // Topic Search sets no page and sends this single command, whereas Contents sends four.
  EXPECT_EQ(viewer->Deliveries()[1].Commands, QStringList{QStringLiteral("show index")});
  ASSERT_EQ(app.HelpRequests().size(), 2u);
  EXPECT_EQ(app.HelpRequests()[0].Command, HelpCommand::Contents);
  EXPECT_EQ(app.HelpRequests()[1].Command, HelpCommand::PartialKey);
  EXPECT_EQ(app.HelpRequests()[1].Data, 0);
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainWindowHelpTest, ContentsAfterHowToUseHelpShowsOurOwnContentsAgain) {
  Child<QAction>("helpContentsItem")->trigger();
  Child<QAction>("howToUseHelpItem")->trigger();
  // The winhelp.hlp name travels only in its own request. The application's help file stays as
  // SetUp set it, which is why the third request carries VESKOR11.HLP again.
  EXPECT_EQ(app.HelpFile(), QStringLiteral("VESKOR11.HLP"));
  Child<QAction>("helpContentsItem")->trigger();
  EXPECT_EQ(Shown(), (QStringList{Page("index.html"), Page("usinghelp.html"), Page("index.html")}));
  ASSERT_EQ(app.HelpRequests().size(), 3u);
  EXPECT_EQ(app.HelpRequests()[1].HelpFile, QStringLiteral("winhelp.hlp"));
  EXPECT_EQ(app.HelpRequests()[1].Command, HelpCommand::Contents);
  EXPECT_EQ(app.HelpRequests()[2].HelpFile, QStringLiteral("VESKOR11.HLP"));
}

TEST_F(MainWindowHelpTest, F1InEitherPaneShowsTheMainWindowTopic) {
  for (QWidget* pane :
       {static_cast<QWidget*>(form->ResultEditor()), static_cast<QWidget*>(form->SourceViewer())}) {
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_F1);
  }
  EXPECT_EQ(Shown(), (QStringList{Page("mainwindow.html"), Page("mainwindow.html")}));
  ASSERT_EQ(app.HelpRequests().size(), 2u);
  EXPECT_EQ(app.HelpRequests()[0].Command, HelpCommand::Context);
  // Both panes lead to context 1, the main window's number, whose page is mainwindow.html.
  EXPECT_EQ(app.HelpRequests()[0].Data, 1);
}

TEST_F(MainWindowHelpTest, F1WithShiftCtrlOrAltDoesNothing) {
  for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
    QTest::keyClick(form->ResultEditor(), Qt::Key_F1, modifier);
  }
  EXPECT_TRUE(app.HelpRequests().empty());
}

TEST_F(MainWindowHelpTest, F1WhileAMenuIsOpenDoesNothing) {
  // popup returns at once and leaves the menu open, while exec would block here until the menu
  // closed.
  Child<QMenu>("helpMenu")->popup(form->mapToGlobal(QPoint(10, 10)));
  ASSERT_EQ(QApplication::activePopupWidget(), Child<QMenu>("helpMenu"));
  QTest::keyClick(Child<QMenu>("helpMenu"), Qt::Key_F1);
  Child<QMenu>("helpMenu")->hide();
  EXPECT_TRUE(app.HelpRequests().empty());
  // Once the menu is closed F1 answers again.
  QTest::keyClick(form->ResultEditor(), Qt::Key_F1);
  EXPECT_EQ(app.HelpRequests().size(), 1u);
}

// A dialog as the program's dialogs are built: its own help context, a field, a Help button.
struct ContextDialog {
  // The context is set on the dialog alone, so F1 in the field has to find it by going up through
  // the parents. A context of 0 stands for none.
  explicit ContextDialog(QWidget* parent, Application& app, int context) : dialog(parent) {
    SetHelpContext(dialog, context);
    auto* layout = new QVBoxLayout(&dialog);
    field = new QLineEdit(&dialog);
    help = new QPushButton(QStringLiteral("&Help"), &dialog);
    layout->addWidget(field);
    layout->addWidget(help);
    ConnectHelpButton(*help, app);
  }
  // Held by value although it has a parent: it is destroyed at the end of its scope, before the
  // window, and its destructor takes it off the parent's child list, so it is not deleted twice.
  // The field and the button belong to it.
  QDialog dialog;
  QLineEdit* field;
  QPushButton* help;
};

TEST_F(MainWindowHelpTest, F1InADialogFieldShowsTheDialogsTopic) {
  ContextDialog find(form.get(), app, kHelpFind);
  find.dialog.show();
  find.field->setFocus();
  QTest::keyClick(find.field, Qt::Key_F1);
  ASSERT_EQ(app.HelpRequests().size(), 1u);
  EXPECT_EQ(app.HelpRequests()[0].Data, kHelpFind);
  EXPECT_EQ(Shown(), QStringList{Page("find.html")});
}

TEST_F(MainWindowHelpTest, F1InADialogWithoutAContextDoesNotTakeTheMainWindows) {
  ContextDialog plain(form.get(), app, 0);
  plain.dialog.show();
  // The dialog's parent is the main window, which has context 1. A search that went on past the
  // dialog would record a request here.
  QTest::keyClick(plain.field, Qt::Key_F1);
  EXPECT_TRUE(app.HelpRequests().empty());
}

TEST_F(MainWindowHelpTest, AHelpButtonShowsItsWindowsTopicAndTheWindowStays) {
  for (int context : {kHelpOptions, kHelpDirectoryBrowser, kHelpFind}) {
    // A new dialog is made in each round and goes at its end, while the deliveries add up in the
    // one viewer for the check after the loop.
    ContextDialog dialog(form.get(), app, context);
    dialog.dialog.show();
    dialog.help->click();
    EXPECT_TRUE(dialog.dialog.isVisible()) << context;
  }
  EXPECT_EQ(Shown(),
            (QStringList{Page("options.html"), Page("dirbrowser.html"), Page("find.html")}));
}

TEST_F(MainWindowHelpTest, TheMessageBoxHelpButtonAndF1ShowTopic47AndTheBoxStays) {
  QtDialogs qtDialogs(app);
  qtDialogs.SetParent(form.get());
  bool stayed = false;
  // MessageDlg does not return until the box is closed, so the steps are queued beforehand and run
  // inside the box's own event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>(QStringLiteral("Help"))->click();
    QTest::keyClick(box->findChild<QPushButton*>(QStringLiteral("OK")), Qt::Key_F1);
    // Read before the Cancel click, which closes the box and lets MessageDlg return.
    stayed = box->isVisible();
    box->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  });
  const int answer = MessageDlg(qtDialogs, QStringLiteral("Unknown Filetype, Sorry!"),
                                MsgDlgType::Error, mbOK | mbCancel | mbHelp, kHelpUnknownFileType);
  // The answer comes from the Cancel click, so neither Help nor F1 had ended the box with a result
  // of its own.
  EXPECT_EQ(answer, mrCancel);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Shown(), (QStringList{Page("unknowntype.html"), Page("unknowntype.html")}));
}

TEST_F(MainWindowHelpTest, ClosingTheMainWindowEndsTheViewer) {
  Child<QAction>("helpContentsItem")->trigger();
  // The viewer has to be running first, or the check after the close would hold without proving
  // anything.
  ASSERT_TRUE(viewer->Running());
  form->close();
  EXPECT_FALSE(viewer->Running());
  EXPECT_EQ(viewer->Quits(), 1);
}

TEST_F(MainWindowHelpTest, AMissingCollectionGivesOneMessageAndTheWindowGoesOn) {
  const QString missing = QString::fromStdString(tmp.File("share/veskor/veskor.qhc"));
  // This replaces the help system from SetUp, and viewer now points at a fresh one with no
  // deliveries. The path lies in the temporary directory, where nothing was written.
  InstallHelp(missing);
  Child<QAction>("helpContentsItem")->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Error);
  EXPECT_TRUE(dialogs.Messages()[0].Text.contains(missing));
  QTest::keyClick(form->ResultEditor(), Qt::Key_F1);
  // The message comes once per request, not once per session: one for Contents and a second for
  // F1.
  EXPECT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_TRUE(viewer->Deliveries().empty());
  // Nothing else is touched: the window still works and closes as usual.
  EXPECT_EQ(Child<QLabel>("statusBar")->text(), form->OutputDirStatus());
  form->close();
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace veskor::test
