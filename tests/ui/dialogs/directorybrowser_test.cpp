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
using test::RunUnprivileged;
using test::SharedDir;

class BrowseDirTest : public test::OptionsDialogTest {
 protected:
  // A browser over the open Options dialog whose field holds field, after its activation.
  DirectoryBrowser& Browse(const std::string& field, PathStyle style = kNativePathStyle) {
    Open(style);
    dialog->EditOutDir->SetText(field);
    browser = std::make_unique<DirectoryBrowser>(*dialog);
    browser->show();
    QCoreApplication::processEvents();
    return *browser;
  }
  // OK; true when the browser closed.
  bool Ok() {
    browser->OKBtn->click();
    return !browser->isVisible();
  }
  std::string EditText() const { return EncodeFileName(browser->Edit1->text()); }
  std::string Cwd() const { return fs::current_path().string(); }

  void TearDown() override {
    browser.reset();
    OptionsDialogTest::TearDown();
  }

  std::unique_ptr<DirectoryBrowser> browser;
};

TEST_F(BrowseDirTest, HasTheDesignedControls) {
  DirectoryBrowser& b = Browse(tmp.File("out/"));
  EXPECT_EQ(b.windowTitle(), QStringLiteral("Select Directory"));
  EXPECT_EQ(b.size(), QSize(317, 230));
  EXPECT_TRUE(b.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(b.Label1->text(), QStringLiteral("Output Directory"));
  EXPECT_EQ(b.Edit1->geometry(), QRect(16, 30, 285, 20));
  EXPECT_EQ(b.DriveComboBox1->geometry(), QRect(16, 64, 284, 19));
  EXPECT_EQ(b.DirectoryListBox1->geometry(), QRect(16, 88, 284, 97));
  EXPECT_EQ(b.OKBtn->geometry(), QRect(28, 198, 77, 27));
  EXPECT_EQ(b.CancelBtn->geometry(), QRect(119, 198, 77, 27));
  EXPECT_EQ(b.BitBtn1->geometry(), QRect(209, 198, 77, 27));
  EXPECT_EQ(b.Bevel1->geometry(), QRect(8, 56, 300, 137));
  EXPECT_TRUE(b.OKBtn->isDefault());
  EXPECT_EQ(test::NextTabStop(b.Edit1), b.DriveComboBox1);
  EXPECT_EQ(test::NextTabStop(b.DriveComboBox1), b.DirectoryListBox1);
  EXPECT_EQ(test::NextTabStop(b.DirectoryListBox1), b.OKBtn);
  EXPECT_EQ(test::NextTabStop(b.OKBtn), b.CancelBtn);
  EXPECT_EQ(test::NextTabStop(b.CancelBtn), b.BitBtn1);
  EXPECT_EQ(b.focusWidget(), b.Edit1);
  b.BitBtn1->click();
  ASSERT_EQ(app.HelpRequests().size(), 1u);
  EXPECT_EQ(app.HelpRequests()[0].Data, kHelpDirectoryBrowser);
}

TEST_F(BrowseDirTest, OpensAtAnExistingFieldDirectoryWithItsCaseKept) {
  fs::create_directories(tmp.File("Out Dir/Sub"));
  DirectoryBrowser& b = Browse(tmp.File("Out Dir/"));
  EXPECT_EQ(b.DirectoryListBox1->Directory(), tmp.File("Out Dir"));
  EXPECT_EQ(EditText(), tmp.File("Out Dir/"));
  EXPECT_TRUE(dialogs.Messages().empty());
  browser->reject();

  // No slash is added to what the field holds.
  Browse(tmp.File("Out Dir"));
  EXPECT_EQ(EditText(), tmp.File("Out Dir"));
}

TEST_F(BrowseDirTest, OpensOnAMissingDirectoryByAskingToCreateIt) {
  const std::string missing = tmp.File("NewDir");
  dialogs.AnswerMessage(mrOk);
  DirectoryBrowser& b = Browse(missing);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text, QStringLiteral("Path ") + DecodeFileName(missing + "/") +
                                            QStringLiteral(" doesn't exist, create?"));
  EXPECT_TRUE(fs::is_directory(missing));
  EXPECT_EQ(EditText(), missing + "/");
  EXPECT_EQ(b.DirectoryListBox1->Directory(), missing);
  b.reject();

  dialogs.AnswerMessage(mrCancel);
  Browse(tmp.File("declined"));
  EXPECT_EQ(EditText(), "");
  EXPECT_EQ(browser->DirectoryListBox1->Directory(), Cwd());
  EXPECT_FALSE(fs::exists(tmp.File("declined")));
}

TEST_F(BrowseDirTest, AnInvalidFieldWarnsOnceAndTheBrowserOpensEmptyAtTheCurrentDirectory) {
  for (const std::string& field : {std::string("/a//b"), std::string()}) {
    dialogs.ClearRecords();
    DirectoryBrowser& b = Browse(field);
    // Qt activates the window again after each box; the warning must not come back.
    for (int i = 0; i < 3; ++i) {
      QEvent activate(QEvent::WindowActivate);
      QCoreApplication::sendEvent(&b, &activate);
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(dialogs.Messages().size(), 1u) << field;
    EXPECT_EQ(dialogs.Messages()[0].Text,
              QStringLiteral("Invalid Directory name! Please re-edit and try again."));
    EXPECT_EQ(EditText(), "");
    EXPECT_EQ(b.DirectoryListBox1->Directory(), Cwd());
    b.reject();
  }
}

TEST_F(BrowseDirTest, DoubleClickingASubdirectoryMovesThereAndNamesIt) {
  fs::create_directories(tmp.File("out/Sub"));
  fs::create_directories(tmp.File("out/.hidden"));
  DirectoryBrowser& b = Browse(tmp.File("out/"));
  QListWidgetItem* sub = nullptr;
  for (int i = 0; i < b.DirectoryListBox1->count(); ++i) {
    QListWidgetItem* item = b.DirectoryListBox1->item(i);
    EXPECT_FALSE(item->text().contains(QStringLiteral(".hidden")));
    if (item->text().trimmed() == QStringLiteral("Sub")) {
      sub = item;
    }
  }
  ASSERT_NE(sub, nullptr);
  QWidget* viewport = b.DirectoryListBox1->viewport();
  const QPoint at = b.DirectoryListBox1->visualItemRect(sub).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
  EXPECT_EQ(b.DirectoryListBox1->Directory(), tmp.File("out/Sub"));
  EXPECT_EQ(EditText(), tmp.File("out/Sub/"));

  // Back up through the way down from the root.
  const QPoint root = b.DirectoryListBox1->visualItemRect(b.DirectoryListBox1->item(0)).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, root);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, root);
  QCoreApplication::processEvents();
  EXPECT_EQ(b.DirectoryListBox1->Directory(), "/");
  EXPECT_EQ(EditText(), "/");
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->EditOutDir->Text(), "/");
}

TEST_F(BrowseDirTest, OkPutsAnExistingDirectoryIntoTheOptionsFieldWithItsCase) {
  fs::create_directories(tmp.File("Temp"));
  Browse(tmp.File("out/"));
  browser->Edit1->setText(DecodeFileName(tmp.File("Temp")));
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->EditOutDir->Text(), tmp.File("Temp/"));
  EXPECT_EQ(owner.options.OutputDir, tmp.File("out/"));

  Browse(tmp.File("out/"));
  browser->Edit1->setText(QStringLiteral("Temp"));
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->EditOutDir->Text(), tmp.File("Temp/"));
}

TEST_F(BrowseDirTest, LongAndRelativeNamesArriveWhole) {
  std::string deep = tmp.Path();
  while (deep.size() < 300) {
    deep += std::string(60, 'd') + "/";
  }
  fs::create_directories(deep);
  DirectoryBrowser& b = Browse(deep);
  EXPECT_EQ(b.DirectoryListBox1->Directory(), deep.substr(0, deep.size() - 1));
  EXPECT_EQ(EditText(), deep);
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->EditOutDir->Text(), deep);

  // The field names a directory relative to the current one: the browser shows where it is.
  fs::create_directories(tmp.File("rel"));
  Browse("rel");
  EXPECT_EQ(browser->DirectoryListBox1->Directory(), Cwd() + "/rel");
  EXPECT_EQ(EditText(), Cwd() + "/rel");
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->EditOutDir->Text(), Cwd() + "/rel/");
}

TEST_F(BrowseDirTest, OkOnAMissingDirectoryAsksAndCancelKeepsTheField) {
  Browse(tmp.File("out/"));
  browser->Edit1->setText(DecodeFileName(tmp.File("Missing")));
  dialogs.AnswerMessage(mrCancel);
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->EditOutDir->Text(), tmp.File("out/"));
  EXPECT_FALSE(fs::exists(tmp.File("Missing")));

  Browse(tmp.File("out/"));
  browser->Edit1->setText(DecodeFileName(tmp.File("Missing")));
  dialogs.AnswerMessage(mrOk);
  EXPECT_TRUE(Ok());
  EXPECT_TRUE(fs::is_directory(tmp.File("Missing")));
  EXPECT_EQ(dialog->EditOutDir->Text(), tmp.File("Missing/"));
}

TEST_F(BrowseDirTest, OkOnAnInvalidNameWarnsAndKeepsTheTypedText) {
  Browse(tmp.File("out/"));
  browser->Edit1->setText(QStringLiteral("/a\tb"));
  EXPECT_FALSE(Ok());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Warning);
  EXPECT_EQ(browser->Edit1->text(), QStringLiteral("/a\tb"));
  EXPECT_EQ(browser->focusWidget(), browser->Edit1);

  browser->Edit1->clear();
  EXPECT_FALSE(Ok());
  EXPECT_EQ(dialogs.Messages().size(), 2u);
}

TEST_F(BrowseDirTest, CancelEscapeAndCloseLeaveTheOptionsFieldAlone) {
  fs::create_directories(tmp.File("other"));
  for (int way = 0; way < 3; ++way) {
    Browse(tmp.File("out/"));
    browser->Edit1->setText(DecodeFileName(tmp.File("other")));
    if (way == 0) {
      browser->CancelBtn->click();
    } else if (way == 1) {
      QTest::keyClick(browser.get(), Qt::Key_Escape);
    } else {
      browser->close();
    }
    EXPECT_FALSE(browser->isVisible()) << way;
    EXPECT_EQ(dialog->EditOutDir->Text(), tmp.File("out/")) << way;
  }
}

TEST_F(BrowseDirTest, BrowseOpensItModallyAndTheOptionsOkTakesItsChoice) {
  fs::create_directories(tmp.File("picked"));
  Open();
  QTimer::singleShot(0, [&] {
    auto* b = dialog->findChild<DirectoryBrowser*>();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isModal());
    b->Edit1->setText(DecodeFileName(tmp.File("picked")));
    b->OKBtn->click();
  });
  dialog->btnBrowse->click();
  EXPECT_EQ(dialog->findChild<DirectoryBrowser*>(), nullptr);
  EXPECT_EQ(dialog->EditOutDir->Text(), tmp.File("picked/"));
  EXPECT_TRUE(dialog->isVisible());
  dialog->BitBtn1->click();
  EXPECT_EQ(owner.options.OutputDir, tmp.File("picked/"));
}

TEST_F(BrowseDirTest, DosStyleUpperCasesTheChoice) {
  fs::create_directory("c:\\temp");
  Browse("c:\\out", PathStyle::Dos);
  browser->Edit1->setText(QStringLiteral("c:\\temp"));
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialog->EditOutDir->Text(), "C:\\TEMP\\");

  dialogs.ClearRecords();
  Browse("c:\\out", PathStyle::Dos);
  browser->Edit1->setText(QStringLiteral("C:\\MY DIR"));
  EXPECT_FALSE(Ok());
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_EQ(dialogs.Messages().back().Type, MsgDlgType::Warning);
}

TEST_F(BrowseDirTest, AFailedCreationAtOkIsReportedAndTheBrowserStaysOpen) {
  SharedDir shared;
  const std::string parent = shared.File("ro");
  fs::create_directory(parent);
  ASSERT_EQ(::chmod(parent.c_str(), 0555), 0);
  Browse(tmp.File("out/"));
  browser->Edit1->setText(DecodeFileName(parent + "/new"));
  const int result = RunUnprivileged([&] {
    dialogs.AnswerMessage(mrOk);
    if (Ok()) {
      return 1;
    }
    if (dialogs.Messages().size() != 2 || dialogs.Messages()[1].Type != MsgDlgType::Error) {
      return 2;
    }
    return dialog->EditOutDir->Text() == tmp.File("out/") ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: closed, 2: no error box, 3: field changed, 100: no nobody";
  EXPECT_FALSE(fs::exists(parent + "/new"));
}

TEST_F(BrowseDirTest, ADriveThatCannotBeReadIsReportedAndTheListStays) {
  SharedDir shared;
  const std::string locked = shared.File("locked");
  fs::create_directory(locked);
  ASSERT_EQ(::chmod(locked.c_str(), 0311), 0);
  DirectoryBrowser& b = Browse(tmp.File("out/"));
  b.DriveComboBox1->SetDrives({"/", locked});
  const int result = RunUnprivileged([&] {
    b.DriveComboBox1->setCurrentIndex(1);
    emit b.DriveComboBox1->DriveChosen();
    if (dialogs.Messages().size() != 1 || dialogs.Messages()[0].Type != MsgDlgType::Error ||
        !dialogs.Messages()[0].Text.contains(DecodeFileName(locked))) {
      return 1;
    }
    if (b.DirectoryListBox1->Directory() != tmp.File("out")) {
      return 2;
    }
    return b.DriveComboBox1->Drive() == "/" ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: no error box, 2: list moved, 3: box moved, 100: no nobody";

  b.DriveComboBox1->setCurrentIndex(0);
  emit b.DriveComboBox1->DriveChosen();
  EXPECT_EQ(b.DirectoryListBox1->Directory(), "/");
  EXPECT_EQ(EditText(), "/");
}

}  // namespace
}  // namespace veskor
