// The directory browser over an Options dialog, on real directories with scripted boxes.
#include "ui/dialogs/directorybrowser.h"
#include "desktop/helptopics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QEvent>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/unprivileged.h"
#include "tests/ui/dialogs/optionsdialog_fixture.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;
using test::Control;
using test::RunUnprivileged;
using test::SharedDir;

// Puts a directory browser on top of the Options dialog of the base fixture. The browser writes
// its choice into the dialog's field, and only OK in the Options dialog carries it on to the
// owner's options, so tests can look at each stage separately.
class DirectoryBrowserTest : public test::OptionsDialogTest {
 protected:
  // A browser over the open Options dialog whose field holds field, after its activation.
  DirectoryBrowser& Browse(const std::string& field, PathStyle style = kNativePathStyle) {
    // A second call replaces the browser, so a reference from an earlier call must not be used
    // after it. The field has to be filled before the browser is shown, since that is where the
    // browser starts from.
    Open(style);
    dialog->SetOutputDirText(field);
    browser = std::make_unique<DirectoryBrowser>(*dialog);
    browser->show();
    // The browser looks at the field when it is activated, which needs the event loop. Any
    // question about a missing directory comes up in here, so its answer has to be scripted before
    // Browse is called.
    QCoreApplication::processEvents();
    return *browser;
  }
  // OK; true when the browser closed.
  bool Ok() {
    // click() runs the whole OK handling, message boxes included, before it returns. True says
    // only that the browser closed: it also closes when the user declines to create a directory,
    // and then nothing is taken over.
    Control<QPushButton>(*browser, "okButton").click();
    return !browser->isVisible();
  }
  std::string FieldText() const {
    // Turns the field back into file name bytes, so it can be compared directly with paths of the
    // file system.
    return EncodeFileName(Control<QLineEdit>(*browser, "directoryField").text());
  }
  std::string Cwd() const { return fs::current_path().string(); }

  void TearDown() override {
    // The browser was built on a reference to the dialog, so it has to go before the base class
    // takes the dialog down.
    browser.reset();
    OptionsDialogTest::TearDown();
  }

  std::unique_ptr<DirectoryBrowser> browser;
};

TEST_F(DirectoryBrowserTest, HasTheDesignedControls) {
  DirectoryBrowser& b = Browse(tmp.File("out/"));
  EXPECT_EQ(b.windowTitle(), QStringLiteral("Select Directory"));
  EXPECT_EQ(b.size(), QSize(317, 230));
  EXPECT_TRUE(b.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(Control<QLabel>(b, "directoryLabel").text(), QStringLiteral("Output Directory"));
  EXPECT_EQ(Control<QLineEdit>(b, "directoryField").geometry(), QRect(16, 30, 285, 20));
  EXPECT_EQ(Control<DriveBox>(b, "driveBox").geometry(), QRect(16, 64, 284, 19));
  EXPECT_EQ(Control<DirectoryList>(b, "directoryList").geometry(), QRect(16, 88, 284, 97));
  EXPECT_EQ(Control<QPushButton>(b, "okButton").geometry(), QRect(28, 198, 77, 27));
  EXPECT_EQ(Control<QPushButton>(b, "cancelButton").geometry(), QRect(119, 198, 77, 27));
  EXPECT_EQ(Control<QPushButton>(b, "helpButton").geometry(), QRect(209, 198, 77, 27));
  // The bevel spans 8 to 307 across and 56 to 192 down and so frames the drive box and the list,
  // which end at 299 and 184.
  EXPECT_EQ(Control<QFrame>(b, "bevel").geometry(), QRect(8, 56, 300, 137));
  EXPECT_TRUE(Control<QPushButton>(b, "okButton").isDefault());
  // The tab order runs from the field through drives, list, OK and Cancel to Help, and the focus
  // starts in the field.
  EXPECT_EQ(test::NextTabStop(&Control<QLineEdit>(b, "directoryField")),
            &Control<DriveBox>(b, "driveBox"));
  EXPECT_EQ(test::NextTabStop(&Control<DriveBox>(b, "driveBox")),
            &Control<DirectoryList>(b, "directoryList"));
  EXPECT_EQ(test::NextTabStop(&Control<DirectoryList>(b, "directoryList")),
            &Control<QPushButton>(b, "okButton"));
  EXPECT_EQ(test::NextTabStop(&Control<QPushButton>(b, "okButton")),
            &Control<QPushButton>(b, "cancelButton"));
  EXPECT_EQ(test::NextTabStop(&Control<QPushButton>(b, "cancelButton")),
            &Control<QPushButton>(b, "helpButton"));
  EXPECT_EQ(b.focusWidget(), &Control<QLineEdit>(b, "directoryField"));
  Control<QPushButton>(b, "helpButton").click();
  ASSERT_EQ(app.HelpRequests().size(), 1u);
  EXPECT_EQ(app.HelpRequests()[0].Data, kHelpDirectoryBrowser);
}

TEST_F(DirectoryBrowserTest, OpensAtAnExistingFieldDirectoryWithItsCaseKept) {
  fs::create_directories(tmp.File("Out Dir/Sub"));
  DirectoryBrowser& b = Browse(tmp.File("Out Dir/"));
  // The list reports its directory without a trailing slash, while the field keeps the text as it
  // was given.
  EXPECT_EQ(Control<DirectoryList>(b, "directoryList").Directory(), tmp.File("Out Dir"));
  EXPECT_EQ(FieldText(), tmp.File("Out Dir/"));
  EXPECT_TRUE(dialogs.Messages().empty());
  browser->reject();

  // No slash is added to what the field holds.
  Browse(tmp.File("Out Dir"));
  EXPECT_EQ(FieldText(), tmp.File("Out Dir"));
}

TEST_F(DirectoryBrowserTest, OpensOnAMissingDirectoryByAskingToCreateIt) {
  const std::string missing = tmp.File("NewDir");
  // The answer is queued first because the question is asked while Browse runs. The question names
  // the directory with a slash at its end although the field had none, and after creation the
  // field holds that form too.
  dialogs.AnswerMessage(mrOk);
  DirectoryBrowser& b = Browse(missing);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text, QStringLiteral("Path ") + DecodeFileName(missing + "/") +
                                            QStringLiteral(" doesn't exist, create?"));
  EXPECT_TRUE(fs::is_directory(missing));
  EXPECT_EQ(FieldText(), missing + "/");
  EXPECT_EQ(Control<DirectoryList>(b, "directoryList").Directory(), missing);
  b.reject();

  // Declining leaves nothing behind: no directory is made, the field is emptied and the list falls
  // back to the current directory.
  dialogs.AnswerMessage(mrCancel);
  Browse(tmp.File("declined"));
  EXPECT_EQ(FieldText(), "");
  EXPECT_EQ(Control<DirectoryList>(*browser, "directoryList").Directory(), Cwd());
  EXPECT_FALSE(fs::exists(tmp.File("declined")));
}

TEST_F(DirectoryBrowserTest, AnInvalidFieldWarnsOnceAndTheBrowserOpensEmptyAtTheCurrentDirectory) {
  for (const std::string& field : {std::string("/a//b"), std::string()}) {
    // The records are cleared for each field, so the count of one below belongs to this opening
    // alone.
    dialogs.ClearRecords();
    DirectoryBrowser& b = Browse(field);
    // Qt activates the window again after each box; the warning must not come back.
    for (int i = 0; i < 3; ++i) {
      // sendEvent delivers the activation at once, as if the window had come to the front again.
      QEvent activate(QEvent::WindowActivate);
      QCoreApplication::sendEvent(&b, &activate);
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(dialogs.Messages().size(), 1u) << field;
    EXPECT_EQ(dialogs.Messages()[0].Text,
              QStringLiteral("Invalid Directory name! Please re-edit and try again."));
    EXPECT_EQ(FieldText(), "");
    EXPECT_EQ(Control<DirectoryList>(b, "directoryList").Directory(), Cwd());
    b.reject();
  }
}

TEST_F(DirectoryBrowserTest, DoubleClickingASubdirectoryMovesThereAndNamesIt) {
  fs::create_directories(tmp.File("out/Sub"));
  fs::create_directories(tmp.File("out/.hidden"));
  DirectoryBrowser& b = Browse(tmp.File("out/"));
  QListWidgetItem* sub = nullptr;
  for (int i = 0; i < Control<DirectoryList>(b, "directoryList").count(); ++i) {
    QListWidgetItem* item = Control<DirectoryList>(b, "directoryList").item(i);
    EXPECT_FALSE(item->text().contains(QStringLiteral(".hidden")));
    // The text is trimmed because only the name matters here, not blanks that set it off in the
    // list.
    if (item->text().trimmed() == QStringLiteral("Sub")) {
      sub = item;
    }
  }
  ASSERT_NE(sub, nullptr);
  // visualItemRect() gives viewport coordinates, so the mouse events go to the viewport and not to
  // the list itself.
  QWidget* viewport = Control<DirectoryList>(b, "directoryList").viewport();
  const QPoint at = Control<DirectoryList>(b, "directoryList").visualItemRect(sub).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
  EXPECT_EQ(Control<DirectoryList>(b, "directoryList").Directory(), tmp.File("out/Sub"));
  EXPECT_EQ(FieldText(), tmp.File("out/Sub/"));

  // Back up through the way down from the root.
  const QPoint root = Control<DirectoryList>(b, "directoryList")
                          .visualItemRect(Control<DirectoryList>(b, "directoryList").item(0))
                          .center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, root);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, root);
  QCoreApplication::processEvents();
  EXPECT_EQ(Control<DirectoryList>(b, "directoryList").Directory(), "/");
  EXPECT_EQ(FieldText(), "/");
  // The root already ends in a slash and gets no second one, unlike other directories, which have
  // one added on OK.
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->OutputDirText(), "/");
}

TEST_F(DirectoryBrowserTest, OkPutsAnExistingDirectoryIntoTheOptionsFieldWithItsCase) {
  fs::create_directories(tmp.File("Temp"));
  Browse(tmp.File("out/"));
  Control<QLineEdit>(*browser, "directoryField").setText(DecodeFileName(tmp.File("Temp")));
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->OutputDirText(), tmp.File("Temp/"));
  // The browser changes only the text in the dialog. The options keep the old directory until the
  // Options dialog is confirmed.
  EXPECT_EQ(owner.options.OutputDir, tmp.File("out/"));

  Browse(tmp.File("out/"));
  // A relative name counts from the current directory, not from the one in the list: with out
  // shown, Temp gives the directory beside out and not out/Temp.
  Control<QLineEdit>(*browser, "directoryField").setText(QStringLiteral("Temp"));
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->OutputDirText(), tmp.File("Temp/"));
}

TEST_F(DirectoryBrowserTest, LongAndRelativeNamesArriveWhole) {
  std::string deep = tmp.Path();
  // Each turn adds 61 bytes until the name has at least 300. The added components have 60 bytes
  // each, well within the usual limit of 255, so only the length of the whole path is put to the
  // test.
  while (deep.size() < 300) {
    deep += std::string(60, 'd') + "/";
  }
  fs::create_directories(deep);
  DirectoryBrowser& b = Browse(deep);
  // The expected value drops the last slash, because Directory() has none.
  EXPECT_EQ(Control<DirectoryList>(b, "directoryList").Directory(),
            deep.substr(0, deep.size() - 1));
  EXPECT_EQ(FieldText(), deep);
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->OutputDirText(), deep);

  // The field names a directory relative to the current one: the browser shows where it is.
  fs::create_directories(tmp.File("rel"));
  Browse("rel");
  EXPECT_EQ(Control<DirectoryList>(*browser, "directoryList").Directory(), Cwd() + "/rel");
  // On opening, the name becomes absolute but gets no slash; OK adds it when the name goes into
  // the Options field.
  EXPECT_EQ(FieldText(), Cwd() + "/rel");
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->OutputDirText(), Cwd() + "/rel/");
}

TEST_F(DirectoryBrowserTest, OkOnAMissingDirectoryAsksAndCancelKeepsTheField) {
  Browse(tmp.File("out/"));
  Control<QLineEdit>(*browser, "directoryField").setText(DecodeFileName(tmp.File("Missing")));
  // Cancel answers the question, not the browser: the browser closes all the same, and the Options
  // field keeps its old directory.
  dialogs.AnswerMessage(mrCancel);
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->OutputDirText(), tmp.File("out/"));
  EXPECT_FALSE(fs::exists(tmp.File("Missing")));

  Browse(tmp.File("out/"));
  Control<QLineEdit>(*browser, "directoryField").setText(DecodeFileName(tmp.File("Missing")));
  dialogs.AnswerMessage(mrOk);
  EXPECT_TRUE(Ok());
  EXPECT_TRUE(fs::is_directory(tmp.File("Missing")));
  EXPECT_EQ(dialog->OutputDirText(), tmp.File("Missing/"));
}

TEST_F(DirectoryBrowserTest, OkOnAnInvalidNameWarnsAndKeepsTheTypedText) {
  Browse(tmp.File("out/"));
  // A tab is a control character, which the name rule refuses. The browser then stays open with
  // the text and the focus in the field, so the user can correct it.
  Control<QLineEdit>(*browser, "directoryField").setText(QStringLiteral("/a\tb"));
  EXPECT_FALSE(Ok());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Warning);
  EXPECT_EQ(Control<QLineEdit>(*browser, "directoryField").text(), QStringLiteral("/a\tb"));
  EXPECT_EQ(browser->focusWidget(), &Control<QLineEdit>(*browser, "directoryField"));

  // The same browser is used on, so the warning for the empty field is the second in the records.
  Control<QLineEdit>(*browser, "directoryField").clear();
  EXPECT_FALSE(Ok());
  EXPECT_EQ(dialogs.Messages().size(), 2u);
}

TEST_F(DirectoryBrowserTest, CancelEscapeAndCloseLeaveTheOptionsFieldAlone) {
  fs::create_directories(tmp.File("other"));
  for (int way = 0; way < 3; ++way) {
    Browse(tmp.File("out/"));
    // The field is changed first; otherwise a browser that took its text over on Cancel would go
    // unnoticed.
    Control<QLineEdit>(*browser, "directoryField").setText(DecodeFileName(tmp.File("other")));
    if (way == 0) {
      Control<QPushButton>(*browser, "cancelButton").click();
    } else if (way == 1) {
      QTest::keyClick(browser.get(), Qt::Key_Escape);
    } else {
      browser->close();
    }
    EXPECT_FALSE(browser->isVisible()) << way;
    EXPECT_EQ(dialog->OutputDirText(), tmp.File("out/")) << way;
  }
}

TEST_F(DirectoryBrowserTest, BrowseOpensItModallyAndTheOptionsOkTakesItsChoice) {
  fs::create_directories(tmp.File("picked"));
  Open();
  // The click on Browse below returns only after the browser has closed, so the work inside it is
  // queued beforehand and runs in the browser's own event loop. The ASSERT leaves just this
  // lambda, not the test.
  QTimer::singleShot(0, [&] {
    auto* b = dialog->findChild<DirectoryBrowser*>();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isModal());
    Control<QLineEdit>(*b, "directoryField").setText(DecodeFileName(tmp.File("picked")));
    Control<QPushButton>(*b, "okButton").click();
  });
  Control<QPushButton>(*dialog, "browseButton").click();
  // The browser was a child of the dialog while open. Finding none now shows that it is destroyed
  // after use and does not pile up with each click.
  EXPECT_EQ(dialog->findChild<DirectoryBrowser*>(), nullptr);
  EXPECT_EQ(dialog->OutputDirText(), tmp.File("picked/"));
  EXPECT_TRUE(dialog->isVisible());
  Control<QPushButton>(*dialog, "okButton").click();
  EXPECT_EQ(owner.options.OutputDir, tmp.File("picked/"));
}

TEST_F(DirectoryBrowserTest, DosStyleUpperCasesTheChoice) {
  // Where the backslash is no separator, this makes one entry of that literal name in the current
  // directory, which is enough for the browser to find c:\temp as typed.
  fs::create_directory("c:\\temp");
  Browse("c:\\out", PathStyle::Dos);
  Control<QLineEdit>(*browser, "directoryField").setText(QStringLiteral("c:\\temp"));
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->OutputDirText(), "C:\\TEMP\\");

  dialogs.ClearRecords();
  Browse("c:\\out", PathStyle::Dos);
  // The blank breaks the DOS name rule. Only the last message is looked at, so the check does not
  // depend on what came up before it.
  Control<QLineEdit>(*browser, "directoryField").setText(QStringLiteral("C:\\MY DIR"));
  EXPECT_FALSE(Ok());
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_EQ(dialogs.Messages().back().Type, MsgDlgType::Warning);
}

TEST_F(DirectoryBrowserTest, AFailedCreationAtOkIsReportedAndTheBrowserStaysOpen) {
  SharedDir shared;
  const std::string parent = shared.File("ro");
  fs::create_directory(parent);
  // Mode 0555 lets everyone read and enter the directory but not write, so creating new in it
  // fails.
  ASSERT_EQ(::chmod(parent.c_str(), 0555), 0);
  Browse(tmp.File("out/"));
  Control<QLineEdit>(*browser, "directoryField").setText(DecodeFileName(parent + "/new"));
  // Permission bits do not stop root, so the steps run without its rights. They report by number,
  // and the text at the check below says what each number means.
  const int result = RunUnprivileged([&] {
    dialogs.AnswerMessage(mrOk);
    if (Ok()) {
      return 1;
    }
    // The first message is the question whether to create the directory, the second the error
    // after the attempt.
    if (dialogs.Messages().size() != 2 || dialogs.Messages()[1].Type != MsgDlgType::Error) {
      return 2;
    }
    return dialog->OutputDirText() == tmp.File("out/") ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: closed, 2: no error box, 3: field changed, 100: no nobody";
  EXPECT_FALSE(fs::exists(parent + "/new"));
}

TEST_F(DirectoryBrowserTest, ADriveThatCannotBeReadIsReportedAndTheListStays) {
  SharedDir shared;
  const std::string locked = shared.File("locked");
  fs::create_directory(locked);
  // Mode 0311 has no read bit for anyone: the directory can be entered but its entries cannot be
  // listed.
  ASSERT_EQ(::chmod(locked.c_str(), 0311), 0);
  DirectoryBrowser& b = Browse(tmp.File("out/"));
  Control<DriveBox>(b, "driveBox").SetDrives({"/", locked});
  const int result = RunUnprivileged([&] {
    Control<DriveBox>(b, "driveBox").setCurrentIndex(1);
    // setCurrentIndex only changes the selection, so the signal for a user's choice is sent by
    // hand.
    emit Control<DriveBox>(b, "driveBox").DriveChosen();
    if (dialogs.Messages().size() != 1 || dialogs.Messages()[0].Type != MsgDlgType::Error ||
        !dialogs.Messages()[0].Text.contains(DecodeFileName(locked))) {
      return 1;
    }
    if (Control<DirectoryList>(b, "directoryList").Directory() != tmp.File("out")) {
      return 2;
    }
    // After the failure the drive box goes back to the drive it showed before, so it agrees with
    // the list, which has not moved.
    return Control<DriveBox>(b, "driveBox").Drive() == "/" ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: no error box, 2: list moved, 3: box moved, 100: no nobody";

  // The counterpart with a readable drive: list and field both move to its root.
  Control<DriveBox>(b, "driveBox").setCurrentIndex(0);
  emit Control<DriveBox>(b, "driveBox").DriveChosen();
  EXPECT_EQ(Control<DirectoryList>(b, "directoryList").Directory(), "/");
  EXPECT_EQ(FieldText(), "/");
}

}  // namespace
}  // namespace veskor
