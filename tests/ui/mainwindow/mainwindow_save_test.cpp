// The main window's Save and Save As and the questions before changes would be lost.
#include "ui/mainwindow/mainwindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <string>
#include <vector>

#include "engine/io/paths.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"

namespace veskor {
namespace {

using test::DirectoryNames;
using test::Encoded;
using test::FileExists;
using test::kDosSource;
using test::LargeDosSource;
using test::MainWindowTest;
using test::ReadFileBytes;
using test::SmallDisk;
using test::WriteFileBytes;

// Answers are queued in dialogs before the command that will ask for them, so each block first
// scripts the replies and then runs Open or Convert. Edit() puts an "X" in front of the text,
// which is how a saved edit can be told from the plain conversion.
TEST_F(MainWindowTest, ModifiedPromptBeforeOpenAndConvert) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  OpenAndConvert(source);
  const std::string converted = ReadFileBytes(output);

  // Cancel: Open stops before its dialog.
  Edit();
  dialogs.AnswerMessage(mrCancel);
  form->Open();
  // The one recorded Open dialog belongs to OpenAndConvert; after Cancel the count must not grow.
  EXPECT_EQ(dialogs.Opens().size(), 1u);
  EXPECT_EQ(LastMessage().Text,
            QString::fromStdString(output) + QStringLiteral("\r\n has been modified, Save?"));
  EXPECT_EQ(LastMessage().Buttons, mbYesNoCancel);
  EXPECT_TRUE(Editor().Modified());

  // No: nothing saved, Open goes on (and is cancelled in its dialog).
  dialogs.AnswerMessage(mrNo);
  // std::nullopt stands for a file dialog closed without a choice, so the editor still holds the
  // edited text for the next block.
  dialogs.AnswerOpen(std::nullopt);
  form->Open();
  EXPECT_EQ(dialogs.Opens().size(), 2u);
  EXPECT_EQ(ReadFileBytes(output), converted);

  // Yes before Convert: the edit is saved, then the conversion asks to replace it.
  dialogs.AnswerMessage(mrYes);
  // Two questions come in a row: Yes saves the edit and Cancel refuses the replacement. The file
  // therefore ends as "X" plus the old conversion and not as a fresh conversion.
  dialogs.AnswerMessage(mrCancel);
  Convert();
  EXPECT_EQ(ReadFileBytes(output), "X" + converted);
  EXPECT_FALSE(Editor().Modified());
}

TEST_F(MainWindowTest, CloseQueryAnswers) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  OpenAndConvert(source);
  const std::string converted = ReadFileBytes(output);
  // Starts as false so that the true checked below can only have been written by QueryClose.
  bool canClose = false;
  form->QueryClose(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_TRUE(dialogs.Messages().empty());

  // One edit serves all three cases, so their order matters: Cancel and No leave the text modified
  // for the next question, while Yes saves it and has to come last.
  Edit();
  const struct {
    int answer;
    bool canClose;
    bool saved;
  } cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
  for (const auto& c : cases) {
    dialogs.AnswerMessage(c.answer);
    // On the first pass canClose still holds true from the unmodified check, so Cancel must
    // actively set it to false.
    form->QueryClose(canClose);
    EXPECT_EQ(canClose, c.canClose) << c.answer;
    EXPECT_EQ(ReadFileBytes(output), c.saved ? "X" + converted : converted) << c.answer;
  }
  EXPECT_EQ(dialogs.Messages().size(), 3u);
}

// The one check every command that drops the editor's text goes through.
TEST_F(MainWindowTest, ModifiedPromptAsksOnlyAboutModifiedText) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  form->Options().OutputDir = "";
  // Nothing has been opened yet, so the check lets the command go on without a question. The same
  // must hold right after a conversion.
  EXPECT_TRUE(form->AskToSaveModified());
  Open(source);
  Convert();
  const std::string converted = ReadFileBytes(output);
  EXPECT_TRUE(form->AskToSaveModified());
  EXPECT_TRUE(dialogs.Messages().empty());

  Edit();
  const struct {
    int answer;
    bool goOn;
    bool saved;
  } cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
  for (const auto& c : cases) {
    dialogs.AnswerMessage(c.answer);
    EXPECT_EQ(form->AskToSaveModified(), c.goOn) << c.answer;
    EXPECT_EQ(LastMessage().Text,
              QString::fromStdString(output) + QStringLiteral("\r\n has been modified, Save?"));
    EXPECT_EQ(ReadFileBytes(output), c.saved ? "X" + converted : converted) << c.answer;
    // No lets the command go on but does not clear the flag, which is why the Yes case after it is
    // still asked.
    EXPECT_EQ(Editor().Modified(), !c.saved) << c.answer;
  }
  EXPECT_EQ(dialogs.Messages().size(), 3u);
  // Saved: no question any more.
  EXPECT_TRUE(form->AskToSaveModified());
  // The count stays at 3, so the call just above returned true without a box.
  EXPECT_EQ(dialogs.Messages().size(), 3u);
}

TEST_F(MainWindowTest, SaveAndSaveAs) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  OpenAndConvert(source);
  // Changes the file behind the editor's back: a Save that skipped unmodified text would leave
  // these bytes in place.
  WriteFileBytes(output, "changed on disk");
  Child<QToolButton>("saveButton")->click();  // unchanged text is still written
  EXPECT_EQ(ReadFileBytes(output), EditorText());

  const std::string picked = tmp.File("picked.txt");
  dialogs.AnswerSave(std::nullopt);
  Child<QToolButton>("saveAsButton")->click();
  EXPECT_FALSE(FileExists(picked));
  dialogs.AnswerSave(picked);
  Child<QAction>("saveAsItem")->trigger();
  EXPECT_EQ(ReadFileBytes(picked), EditorText());
  // The label takes over the picked name, and the Save further down writes to that file.
  EXPECT_EQ(Child<QLabel>("resultLabel")->text(), QString::fromStdString(picked));
  // Remembered to show that a Save after Save As no longer touches the first output.
  const std::string before = ReadFileBytes(output);
  Edit();
  Child<QAction>("saveItem")->trigger();
  EXPECT_EQ(ReadFileBytes(picked), EditorText());
  EXPECT_EQ(ReadFileBytes(picked).substr(0, 1), "X");
  EXPECT_EQ(ReadFileBytes(output), before);
  EXPECT_FALSE(Editor().Modified());
}

TEST_F(MainWindowTest, SaveAsStartsWithTheFirst79Characters) {
  const QString dir = QString::fromStdString(tmp.Path());
  // Pads the name to exactly 90 characters: a directory of 20 gives 20 + 66 + 4. Cutting it to 79
  // then drops the extension and the last seven letters. The directory must be shorter than 86
  // characters for any padding to remain.
  const QString name = dir + QString(90 - dir.size() - 4, u'n') + QStringLiteral(".TXT");
  ASSERT_EQ(name.size(), 90);
  // Save As takes its proposal from the label, so setting the label is enough and no file has to
  // exist.
  Child<QLabel>("resultLabel")->setText(name);
  dialogs.AnswerSave(std::nullopt);
  form->SaveAs();
  ASSERT_EQ(dialogs.Saves().size(), 1u);
  EXPECT_EQ(dialogs.Saves()[0].FileName, Encoded(name.left(79)));
  EXPECT_EQ(dialogs.Saves()[0].InitialDir, RemoveTrailingBackslash(tmp.Path()));
  Child<QLabel>("resultLabel")->setText(QStringLiteral("/PAGE.TXT"));
  dialogs.AnswerSave(std::nullopt);
  form->SaveAs();
  // For a file in the root the slash is the whole directory and has to stay, unlike the trailing
  // separator removed above.
  EXPECT_EQ(dialogs.Saves()[1].InitialDir, "/");
}

TEST_F(MainWindowTest, FailedSaveKeepsTheModifiedFlagAndShowsTheError) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  OpenAndConvert(source);
  Edit();
  // A plain file stands where the picked path needs a directory, so the save cannot create its
  // target.
  WriteFileBytes(tmp.File("plain"), "a file, not a directory");
  dialogs.AnswerSave(tmp.File("plain/x.TXT"));
  Child<QAction>("saveAsItem")->trigger();
  ASSERT_TRUE(ErrorBoxShown(1));
  EXPECT_FALSE(LastMessage().Text.isEmpty());
  EXPECT_TRUE(Editor().Modified());
  // The failure path must also take back any override cursor set for the save.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // A failed save after Yes keeps the window open.
  dialogs.AnswerMessage(mrYes);
  EXPECT_FALSE(form->close());
  // The number counts every box so far, questions included: the first error, the question answered
  // with Yes, and the second error.
  EXPECT_TRUE(ErrorBoxShown(3));
}

TEST_F(MainWindowTest, SaveOnAFullDiskKeepsTheFileAndTheModifiedFlag) {
  const SmallDisk disk(tmp.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string kept = tmp.File("small/kept.TXT");
  WriteFileBytes(kept, "kept");
  // The large source makes a text that does not fit on the small disk, while the four bytes of the
  // kept file do.
  OpenAndConvert(tmp.Write("page.htm", LargeDosSource()));
  Edit();
  dialogs.AnswerSave(kept);
  Child<QAction>("saveAsItem")->trigger();
  ASSERT_TRUE(ErrorBoxShown(1, QStringLiteral("Disk full")));
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  // Only the old file may be left, so a failed write must clean up whatever it had begun beside
  // it.
  EXPECT_EQ(DirectoryNames(tmp.File("small")), std::vector<std::string>{"kept.TXT"});
  EXPECT_TRUE(Editor().Modified());
  // The same for Save, which now names the picked file.
  Child<QAction>("saveItem")->trigger();
  ASSERT_TRUE(ErrorBoxShown(2));
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  EXPECT_TRUE(Editor().Modified());
}

TEST_F(MainWindowTest, ReadOnlyDiskRefusesConvertAndSave) {
  SmallDisk disk(tmp.File("ro"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string output = tmp.File("ro/PAGE.TXT");
  WriteFileBytes(output, "kept");
  // The old file has to be written before this switch, because afterwards the disk takes no more
  // writes.
  ASSERT_TRUE(disk.MakeReadOnly());
  const std::string source = tmp.Write("page.htm", kDosSource);

  form->Options().OutputDir = tmp.File("ro");
  Open(source);
  dialogs.AnswerMessage(mrYes);
  Convert();
  // Box 1 is the question whether to replace the file, answered with Yes; box 2 is the error.
  ASSERT_TRUE(ErrorBoxShown(2, QStringLiteral("File access denied")));
  EXPECT_EQ(ReadFileBytes(output), "kept");

  // Converting into the writable directory gives the editor a text to save. It adds no box, so the
  // next error is number 3.
  form->Options().OutputDir = tmp.Path();
  Convert();
  Edit();
  dialogs.AnswerSave(output);
  Child<QAction>("saveAsItem")->trigger();
  ASSERT_TRUE(ErrorBoxShown(3, QStringLiteral("File access denied")));
  EXPECT_EQ(ReadFileBytes(output), "kept");
  EXPECT_TRUE(Editor().Modified());
}

}  // namespace
}  // namespace veskor
