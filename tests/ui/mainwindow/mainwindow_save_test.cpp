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
using test::MainFormTest;
using test::ReadFileBytes;
using test::SmallDisk;
using test::WriteFileBytes;

TEST_F(MainFormTest, ModifiedPromptBeforeOpenAndConvert) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  OpenAndConvert(source);
  const std::string converted = ReadFileBytes(output);

  // Cancel: Open stops before its dialog.
  Edit();
  dialogs.AnswerMessage(mrCancel);
  form->FileOpenClick();
  EXPECT_EQ(dialogs.Opens().size(), 1u);
  EXPECT_EQ(LastMessage().Text,
            QString::fromStdString(output) + QStringLiteral("\r\n has been modified, Save?"));
  EXPECT_EQ(LastMessage().Buttons, mbYesNoCancel);
  EXPECT_TRUE(Editor().Modified());

  // No: nothing saved, Open goes on (and is cancelled in its dialog).
  dialogs.AnswerMessage(mrNo);
  dialogs.AnswerOpen(std::nullopt);
  form->FileOpenClick();
  EXPECT_EQ(dialogs.Opens().size(), 2u);
  EXPECT_EQ(ReadFileBytes(output), converted);

  // Yes before Convert: the edit is saved, then the conversion asks to replace it.
  dialogs.AnswerMessage(mrYes);
  dialogs.AnswerMessage(mrCancel);
  Convert();
  EXPECT_EQ(ReadFileBytes(output), "X" + converted);
  EXPECT_FALSE(Editor().Modified());
}

TEST_F(MainFormTest, CloseQueryAnswers) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  OpenAndConvert(source);
  const std::string converted = ReadFileBytes(output);
  bool canClose = false;
  form->FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_TRUE(dialogs.Messages().empty());

  Edit();
  const struct {
    int answer;
    bool canClose;
    bool saved;
  } cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
  for (const auto& c : cases) {
    dialogs.AnswerMessage(c.answer);
    form->FormCloseQuery(canClose);
    EXPECT_EQ(canClose, c.canClose) << c.answer;
    EXPECT_EQ(ReadFileBytes(output), c.saved ? "X" + converted : converted) << c.answer;
  }
  EXPECT_EQ(dialogs.Messages().size(), 3u);
}

// The one check every command that drops the editor's text goes through.
TEST_F(MainFormTest, ModifiedPromptAsksOnlyAboutModifiedText) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  form->AppOptions.OutputDir = "";
  EXPECT_TRUE(form->ModifiedPrompt());
  Open(source);
  Convert();
  const std::string converted = ReadFileBytes(output);
  EXPECT_TRUE(form->ModifiedPrompt());
  EXPECT_TRUE(dialogs.Messages().empty());

  Edit();
  const struct {
    int answer;
    bool goOn;
    bool saved;
  } cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
  for (const auto& c : cases) {
    dialogs.AnswerMessage(c.answer);
    EXPECT_EQ(form->ModifiedPrompt(), c.goOn) << c.answer;
    EXPECT_EQ(LastMessage().Text,
              QString::fromStdString(output) + QStringLiteral("\r\n has been modified, Save?"));
    EXPECT_EQ(ReadFileBytes(output), c.saved ? "X" + converted : converted) << c.answer;
    EXPECT_EQ(Editor().Modified(), !c.saved) << c.answer;
  }
  EXPECT_EQ(dialogs.Messages().size(), 3u);
  // Saved: no question any more.
  EXPECT_TRUE(form->ModifiedPrompt());
  EXPECT_EQ(dialogs.Messages().size(), 3u);
}

TEST_F(MainFormTest, SaveAndSaveAs) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  OpenAndConvert(source);
  WriteFileBytes(output, "changed on disk");
  form->SaveBtn->click();  // unchanged text is still written
  EXPECT_EQ(ReadFileBytes(output), EditorText());

  const std::string picked = tmp.File("picked.txt");
  dialogs.AnswerSave(std::nullopt);
  form->SaveAsBtn->click();
  EXPECT_FALSE(FileExists(picked));
  dialogs.AnswerSave(picked);
  form->SaveAs1->trigger();
  EXPECT_EQ(ReadFileBytes(picked), EditorText());
  EXPECT_EQ(form->ConvFilelbl->text(), QString::fromStdString(picked));
  const std::string before = ReadFileBytes(output);
  Edit();
  form->SaveItem->trigger();
  EXPECT_EQ(ReadFileBytes(picked), EditorText());
  EXPECT_EQ(ReadFileBytes(picked).substr(0, 1), "X");
  EXPECT_EQ(ReadFileBytes(output), before);
  EXPECT_FALSE(Editor().Modified());
}

TEST_F(MainFormTest, SaveAsStartsWithTheFirst79Characters) {
  const QString dir = QString::fromStdString(tmp.Path());
  const QString name = dir + QString(90 - dir.size() - 4, u'n') + QStringLiteral(".TXT");
  ASSERT_EQ(name.size(), 90);
  form->ConvFilelbl->setText(name);
  dialogs.AnswerSave(std::nullopt);
  form->SaveAs1Click();
  ASSERT_EQ(dialogs.Saves().size(), 1u);
  EXPECT_EQ(dialogs.Saves()[0].FileName, Encoded(name.left(79)));
  EXPECT_EQ(dialogs.Saves()[0].InitialDir, RemoveTrailingBackslash(tmp.Path()));
  form->ConvFilelbl->setText(QStringLiteral("/PAGE.TXT"));
  dialogs.AnswerSave(std::nullopt);
  form->SaveAs1Click();
  EXPECT_EQ(dialogs.Saves()[1].InitialDir, "/");
}

TEST_F(MainFormTest, FailedSaveKeepsTheModifiedFlagAndShowsTheError) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  OpenAndConvert(source);
  Edit();
  WriteFileBytes(tmp.File("plain"), "a file, not a directory");
  dialogs.AnswerSave(tmp.File("plain/x.TXT"));
  form->SaveAs1->trigger();
  ASSERT_TRUE(ErrorBoxShown(1));
  EXPECT_FALSE(LastMessage().Text.isEmpty());
  EXPECT_TRUE(Editor().Modified());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // A failed save after Yes keeps the window open.
  dialogs.AnswerMessage(mrYes);
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(ErrorBoxShown(3));
}

TEST_F(MainFormTest, SaveOnAFullDiskKeepsTheFileAndTheModifiedFlag) {
  const SmallDisk disk(tmp.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string kept = tmp.File("small/kept.TXT");
  WriteFileBytes(kept, "kept");
  OpenAndConvert(tmp.Write("page.htm", LargeDosSource()));
  Edit();
  dialogs.AnswerSave(kept);
  form->SaveAs1->trigger();
  ASSERT_TRUE(ErrorBoxShown(1, QStringLiteral("Disk full")));
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  EXPECT_EQ(DirectoryNames(tmp.File("small")), std::vector<std::string>{"kept.TXT"});
  EXPECT_TRUE(Editor().Modified());
  // The same for Save, which now names the picked file.
  form->SaveItem->trigger();
  ASSERT_TRUE(ErrorBoxShown(2));
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  EXPECT_TRUE(Editor().Modified());
}

TEST_F(MainFormTest, ReadOnlyDiskRefusesConvertAndSave) {
  SmallDisk disk(tmp.File("ro"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string output = tmp.File("ro/PAGE.TXT");
  WriteFileBytes(output, "kept");
  ASSERT_TRUE(disk.MakeReadOnly());
  const std::string source = tmp.Write("page.htm", kDosSource);

  form->AppOptions.OutputDir = tmp.File("ro");
  Open(source);
  dialogs.AnswerMessage(mrYes);
  Convert();
  ASSERT_TRUE(ErrorBoxShown(2, QStringLiteral("File access denied")));
  EXPECT_EQ(ReadFileBytes(output), "kept");

  form->AppOptions.OutputDir = tmp.Path();
  Convert();
  Edit();
  dialogs.AnswerSave(output);
  form->SaveAs1->trigger();
  ASSERT_TRUE(ErrorBoxShown(3, QStringLiteral("File access denied")));
  EXPECT_EQ(ReadFileBytes(output), "kept");
  EXPECT_TRUE(Editor().Modified());
}

}  // namespace
}  // namespace veskor
