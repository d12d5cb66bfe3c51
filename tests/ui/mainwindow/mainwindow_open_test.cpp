// The main window's Open and Convert: real files in a temporary directory, scripted dialogs.
#include "desktop/helptopics.h"
#include "ui/mainwindow/mainwindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/paths.h"
#include "engine/pipeline/pipeline.h"
#include "tests/support/bytes.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"

namespace veskor {
namespace {

using test::DirectoryNames;
using test::FileExists;
using test::kDosSource;
using test::kOneLineSource;
using test::kUnixSource;
using test::LargeDosSource;
using test::MainWindowTest;
using test::ReadFileBytes;
using test::SmallDisk;
using test::WriteFileBytes;

// Runs the window's open and convert buttons against real files, with each dialog's answer queued
// before the click that brings the dialog up. Open works out the kind of source and the output
// name, and Convert then writes the file and fills the editor. The checks compare the files on
// disk, the labels, the buttons and the recorded dialogs. Options and recorded dialogs carry over
// from step to step within a test, so the count given to ErrorBoxShown includes questions asked
// earlier unless ClearRecords() came between.
TEST_F(MainWindowTest, OpenDialogIsSetUpAndCancelChangesNothing) {
  form->Options().WorkDir = tmp.Path();
  // An empty optional plays the user cancelling the dialog. It has to be queued before the click,
  // because the dialog is answered while click() is still running.
  dialogs.AnswerOpen(std::nullopt);
  Child<QToolButton>("openButton")->click();
  ASSERT_EQ(dialogs.Opens().size(), 1u);
  const OpenFileRequest& asked = dialogs.Opens()[0];
  EXPECT_EQ(asked.Title, QStringLiteral("Open File ..."));
  ASSERT_EQ(asked.Filters.size(), 1u);
  EXPECT_EQ(asked.Filters[0].Description, QStringLiteral("HTML Files"));
  EXPECT_EQ(asked.Filters[0].Patterns, (std::vector<QString>{"*.htm", "*.html"}));
  EXPECT_EQ(asked.DefaultExt, QStringLiteral("htm"));
  EXPECT_EQ(asked.InitialDir, tmp.Path());
  EXPECT_TRUE(asked.MustExist);
  EXPECT_TRUE(asked.History.empty());
  // WorkDir had a value before the dialog, so this check shows that cancelling neither clears nor
  // moves it. With no input file there is nothing to convert, and the button stays grey.
  EXPECT_EQ(form->Options().WorkDir, tmp.Path());
  EXPECT_TRUE(form->Files().InputFile.empty());
  EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled());
}

// The output name is settled during Open, before any conversion, so neither "out" nor "elsewhere"
// needs to exist here.
TEST_F(MainWindowTest, OpenNamesTheOutputByTheOutputDirectory) {
  std::filesystem::create_directories(tmp.File("web"));
  const std::string source = tmp.Write("web/page.htm", kDosSource);
  // With an output directory the base name is put in capitals: "out" and page.htm give
  // out/PAGE.TXT. With an empty one the output lies beside the source and keeps its case,
  // web/page.TXT. In the last row SameDir wins over "elsewhere/", and the name is in capitals
  // again because the source's directory now counts as a set output directory.
  const struct {
    std::string outputDir;
    bool sameDir;
    std::string output;
  } cases[] = {
      {tmp.File("out"), false, tmp.File("out/PAGE.TXT")},
      {"", false, tmp.File("web/page.TXT")},
      {tmp.File("elsewhere/"), true, tmp.File("web/PAGE.TXT")},
  };
  for (const auto& c : cases) {
    // Both options are set anew before each Open, since Open reads them for the name and, with
    // SameDir on, overwrites OutputDir.
    form->Options().OutputDir = c.outputDir;
    form->Options().SameDir = c.sameDir;
    Open(source);
    EXPECT_EQ(form->Files().OutputFile, c.output) << c.outputDir;
    EXPECT_EQ(form->Options().WorkDir, tmp.File("web/"));
    if (c.sameDir) {
      EXPECT_EQ(form->Options().OutputDir, tmp.File("web/"));
    }
  }
  // Opening the same file again adds it again: the history is a plain sequence and duplicates are
  // kept.
  EXPECT_EQ(form->OpenHistory(), std::vector<std::string>(3, source));
  // The third dialog was offered two entries, not three, because a path joins the history only
  // after its own dialog has returned it.
  EXPECT_EQ(dialogs.Opens().back().History, std::vector<std::string>(2, source));
}

TEST_F(MainWindowTest, OpenAndConvertADosSource) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  form->Options().OutputDir = tmp.File("out");
  // The directory is made beforehand so that Convert has no reason to ask about creating it; the
  // empty message list further down depends on this.
  std::filesystem::create_directory(tmp.File("out"));
  Open(source);
  EXPECT_EQ(form->Files().FileKind, FileKind::Dos);
  EXPECT_EQ(Child<QLabel>("sourceLabel")->text(), QString::fromStdString(source));
  EXPECT_TRUE(Viewer().IsOpen());
  // Paragraphs count from 0, so this is the second line. The viewer shows the raw source with its
  // tags and entity, while the converted text holds "Hello & welcome".
  EXPECT_EQ(Viewer().Buffer().Paragraph(1), "<p>Hello &amp; welcome</p>");
  EXPECT_TRUE(Child<QToolButton>("convertButton")->isEnabled());
  EXPECT_FALSE(Child<QToolButton>("saveButton")->isEnabled());
  EXPECT_TRUE(Editor().ReadOnly());
  EXPECT_EQ(Status(), OutputStatus());
  // The menu items are brought up to date by this call, unlike the tool buttons, so it has to run
  // before their state is checked, both here and after the conversion.
  form->UpdateFileMenu();
  EXPECT_TRUE(Child<QAction>("convertItem")->isEnabled());
  EXPECT_FALSE(Child<QAction>("saveItem")->isEnabled());

  Convert();
  const std::string output = tmp.File("out/PAGE.TXT");
  EXPECT_TRUE(dialogs.Messages().empty());
  ASSERT_TRUE(FileExists(output));
  const std::string written = ReadFileBytes(output);
  EXPECT_NE(written.find("Hello & welcome"), std::string::npos);
  // The editor and the file must agree byte for byte, because a later Save writes the editor's
  // text over this same file.
  EXPECT_EQ(written, EditorText());
  EXPECT_EQ(Child<QLabel>("resultLabel")->text(), QString::fromStdString(output));
  EXPECT_FALSE(Editor().ReadOnly());
  EXPECT_FALSE(Editor().Modified());
  EXPECT_TRUE(Child<QToolButton>("saveButton")->isEnabled());
  EXPECT_TRUE(Child<QToolButton>("saveAsButton")->isEnabled());
  EXPECT_TRUE(Child<QToolButton>("copyButton")->isEnabled());
  EXPECT_EQ(Status(), OutputStatus());
  // A null override cursor means that each wait cursor set during the work was taken off again.
  // One left on the stack would stay over the whole application.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  form->UpdateFileMenu();
  EXPECT_TRUE(Child<QAction>("saveItem")->isEnabled());
  EXPECT_TRUE(Child<QAction>("saveAsItem")->isEnabled());
}

TEST_F(MainWindowTest, UnixSourceIsShownWithCrLfAndConvertsTheSameTwice) {
  const std::string source = tmp.Write("unix.htm", kUnixSource);
  form->Options().OutputDir = "";
  Open(source);
  EXPECT_EQ(form->Files().FileKind, FileKind::Unix);
  // For a Unix source the window works on a copy with CR LF line ends in TempFile1. That copy
  // equals kDosSource exactly, so the rest of the work sees the same bytes as for a DOS file.
  EXPECT_EQ(ReadFileBytes(form->Files().TempFile1), kDosSource);
  EXPECT_EQ(Viewer().Buffer().ParagraphCount(), 4u);
  EXPECT_EQ(Status(), OutputStatus());

  const std::string output = tmp.File("unix.TXT");
  Convert();
  // No answer is queued for this first conversion. The single message counted below therefore
  // belongs to the second one, which finds unix.TXT already there.
  const std::string first = ReadFileBytes(output);
  dialogs.AnswerMessage(mrYes);  // replace the first result
  Convert();
  EXPECT_EQ(ReadFileBytes(output), first);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text,
            QString::fromStdString(output) + QStringLiteral("\r\n Exists, Overwrite?"));
  // Changing the line ends touches only the work copy; the user's source keeps its LF bytes.
  EXPECT_EQ(ReadFileBytes(source), kUnixSource);
}

// The converter writes what the Convert passes give; the window saves that once more through
// its editor, whose lines end at CR LF or a lone CR and whose text ends at 0x1A.
TEST_F(MainWindowTest, TheWindowsResultIsTheConvertersSavedOnceMoreThroughTheEditor) {
  // Each row gives the source, what the pipeline alone writes, and what the window leaves on disk.
  // In "lonecr" the pipeline passes the single CR through, but the editor takes it as a line end
  // and saves CR LF. In "cut" the text stops at 0x1A, so " three" is lost, and the editor then
  // closes the open line "two" with CR LF.
  const struct {
    const char* name;
    std::string source;
    std::string converter;
    std::string window;
  } cases[] = {
      // The Convert passes end the text at 0x1A and leave its last line open.
      {"plain", "<b>one</b>\r\ntwo\r\n", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"lonecr", "<b>one</b>\r\ntwo\rthree\r\n", "one\r\ntwo\rthree\r\n",
       "one\r\ntwo\r\nthree\r\n"},
      {"noclose", "<b>one</b>\r\ntwo", "one\r\ntwo", "one\r\ntwo\r\n"},
      {"cut", "<b>one</b>\r\ntwo\x1a three\r\n", "one\r\ntwo", "one\r\ntwo\r\n"},
  };
  form->Options().OutputDir = tmp.File("out");
  std::filesystem::create_directory(tmp.File("out"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pipeline runs on memory first, without the window, so a mismatch can be placed: either
    // the converter changed or the editor's saving did.
    test::MemorySource in(c.source);
    test::MemorySink converted;
    RunPipeline(in, converted, FileKind::Dos, false, false);
    EXPECT_EQ(converted.Bytes(), c.converter);

    Open(tmp.Write(std::string(c.name) + ".htm", c.source));
    Convert();
    // The output directory is set, so the name comes in capitals: "lonecr" is read back from
    // out/LONECR.TXT.
    EXPECT_EQ(ReadFileBytes(tmp.File("out/" + UpperCaseAscii(c.name) + ".TXT")), c.window);
  }
}

TEST_F(MainWindowTest, WithoutAnOutputDirectoryAnOemNameStaysForLaterConversions) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string asc = tmp.File("page.ASC");
  form->Options().Oem = true;
  OpenAndConvert(source);
  EXPECT_TRUE(FileExists(asc));
  // The option changes without a new Open. The name page.ASC from the first conversion stays in
  // force, so this Convert asks about overwriting that file instead of starting page.TXT.
  form->Options().Oem = false;
  dialogs.AnswerMessage(mrYes);
  Convert();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(LastMessage().Text,
            QString::fromStdString(asc) + QStringLiteral("\r\n Exists, Overwrite?"));
  EXPECT_EQ(Child<QLabel>("resultLabel")->text(), QString::fromStdString(asc));
  EXPECT_EQ(ReadFileBytes(asc), EditorText());
  EXPECT_FALSE(FileExists(tmp.File("page.TXT")));
}

TEST_F(MainWindowTest, OneLineSourceAsksAndOkOpensIt) {
  const std::string source = tmp.Write("one.htm", kOneLineSource);
  form->Options().OutputDir = "";
  // The question comes up inside Open, once the kind of the source turns out to be unknown, so its
  // answer must already be waiting.
  dialogs.AnswerMessage(mrOk);
  Open(source);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  const MessageRequest& asked = dialogs.Messages()[0];
  EXPECT_EQ(asked.Type, MsgDlgType::Error);
  EXPECT_EQ(asked.Text, QStringLiteral("Unknown Filetype, Sorry!\r\n\r\nIf you still want to open "
                                       "the file click <OK>\r\n\r\nWARNING! The file may not "
                                       "display/convert correctly!"));
  EXPECT_EQ(asked.Buttons, mbOK | mbCancel | mbHelp);
  EXPECT_EQ(asked.HelpContext, kHelpUnknownFileType);
  // Unknown is a kind that can be shown and converted after OK. It differs from None, which stands
  // for no usable source.
  EXPECT_EQ(form->Files().FileKind, FileKind::Unknown);
  EXPECT_TRUE(Viewer().IsOpen());
  EXPECT_TRUE(Child<QToolButton>("convertButton")->isEnabled());
  Convert();
  EXPECT_NE(ReadFileBytes(tmp.File("one.TXT")).find("Just one line"), std::string::npos);
}

TEST_F(MainWindowTest, OneLineSourceDeclinedLeavesNothingToConvert) {
  const std::string dos = tmp.Write("page.htm", kDosSource);
  // A good source is opened first so that the declined one has something to clear: viewer, label
  // and button must all lose the earlier file's state.
  Open(dos);
  const QString status = Status();
  const std::string source = tmp.Write("one.htm", kOneLineSource);
  dialogs.AnswerMessage(mrCancel);
  Open(source);
  EXPECT_FALSE(Viewer().IsOpen());
  EXPECT_TRUE(Child<QLabel>("sourceLabel")->text().isEmpty());
  EXPECT_TRUE(Child<QLabel>("resultLabel")->text().isEmpty());
  EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled());
  EXPECT_FALSE(Child<QToolButton>("saveButton")->isEnabled());
  EXPECT_TRUE(Editor().ReadOnly());
  EXPECT_EQ(Status(), status);
  // The declined path is already in InputFile and in the history. A filled InputFile is therefore
  // no sign that there is something to convert.
  EXPECT_EQ(form->Files().InputFile, source);
  EXPECT_EQ(form->OpenHistory().back(), source);
  form->UpdateFileMenu();
  EXPECT_FALSE(Child<QAction>("convertItem")->isEnabled());
}

TEST_F(MainWindowTest, SameNameIsRefused) {
  // With an empty output directory page.txt would be written to page.TXT. The names differ only in
  // case, so the refusal shows that case is ignored in the comparison, even where the file system
  // would keep two files.
  const std::string source = tmp.Write("page.txt", kDosSource);
  form->Options().OutputDir = "";
  Open(source);
  Convert();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Warning);
  EXPECT_EQ(LastMessage().Text, QStringLiteral("Can't convert to file with same name!"));
  EXPECT_EQ(LastMessage().Buttons, MsgDlgButtons{mbOK});
  EXPECT_EQ(ReadFileBytes(source), kDosSource);
  EXPECT_TRUE(Child<QLabel>("resultLabel")->text().isEmpty());
}

TEST_F(MainWindowTest, MissingOutputDirectoryIsCreatedOnOk) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  // Two levels are missing and the trailing slash is left out. The question shows the path with
  // the slash added, and OK has to make both levels.
  form->Options().OutputDir = tmp.File("new/sub");
  Open(source);

  dialogs.AnswerMessage(mrCancel);
  Convert();
  EXPECT_EQ(LastMessage().Text,
            QString::fromStdString("Path " + tmp.File("new/sub/") + " doesn't exist, create?"));
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Confirmation);
  EXPECT_EQ(LastMessage().Buttons, mbOK | mbCancel);
  // The upper level is checked, so a cancelled question must not leave even part of the path
  // behind.
  EXPECT_FALSE(std::filesystem::exists(tmp.File("new")));

  dialogs.AnswerMessage(mrOk);
  Convert();
  EXPECT_TRUE(std::filesystem::is_directory(tmp.File("new/sub")));
  EXPECT_TRUE(FileExists(tmp.File("new/sub/PAGE.TXT")));
  // One question for each Convert: the new directory is empty, so no overwrite question follows
  // the second.
  EXPECT_EQ(dialogs.Messages().size(), 2u);
}

TEST_F(MainWindowTest, OverwritePromptAnswers) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  const std::string other = tmp.File("other.TXT");
  form->Options().OutputDir = "";
  Open(source);

  // Cancel, and No with the save dialog cancelled: the old file stays.
  for (bool saveDialog : {false, true}) {
    // The old content is written anew on each pass, so that a change made in the first could not
    // hide in the second. Cancel ends the matter at once, while No leads on to the save dialog,
    // which needs an answer of its own.
    WriteFileBytes(output, "old");
    dialogs.AnswerMessage(saveDialog ? mrNo : mrCancel);
    if (saveDialog) {
      dialogs.AnswerSave(std::nullopt);
    }
    Convert();
    EXPECT_EQ(ReadFileBytes(output), "old");
    EXPECT_TRUE(Child<QLabel>("resultLabel")->text().isEmpty());
  }
  // Yes replaces it.
  dialogs.AnswerMessage(mrYes);
  Convert();
  EXPECT_NE(ReadFileBytes(output), "old");
  EXPECT_EQ(Child<QLabel>("resultLabel")->text(), QString::fromStdString(output));
  // No, then a name picked in the save dialog: the conversion writes there.
  WriteFileBytes(output, "old");
  dialogs.AnswerMessage(mrNo);
  dialogs.AnswerSave(other);
  Convert();
  EXPECT_EQ(ReadFileBytes(output), "old");
  EXPECT_EQ(ReadFileBytes(other), EditorText());
  // The picked name becomes the window's output name, so the label and a later Save follow the new
  // file, not the one the user kept.
  EXPECT_EQ(form->Files().OutputFile, other);
  EXPECT_EQ(Child<QLabel>("resultLabel")->text(), QString::fromStdString(other));
  const SaveFileRequest& save = dialogs.Saves().back();
  // The save dialog starts from the name the user declined to overwrite, so a small change to it
  // is enough.
  EXPECT_EQ(save.FileName, output);
  EXPECT_EQ(save.InitialDir, RemoveTrailingBackslash(tmp.Path()));
  EXPECT_EQ(save.DefaultExt, QStringLiteral("TXT"));
  EXPECT_TRUE(save.OverwritePrompt);
  EXPECT_TRUE(save.Title.isEmpty());
  // No scripted answer is left over, which proves that each expected dialog really came up.
  EXPECT_EQ(dialogs.Unused(), 0u);
}

TEST_F(MainWindowTest, FailedConversionKeepsTheShownResultAndItsName) {
  const std::string first = tmp.Write("first.htm", kDosSource);
  OpenAndConvert(first);
  const std::string firstOutput = tmp.File("first.TXT");
  const std::string firstText = ReadFileBytes(firstOutput);

  const std::string second = tmp.Write("second.htm", kDosSource);
  Open(second);
  // Opening another source clears the label of the first result, so the name checked after the
  // failure can only come from the second conversion.
  EXPECT_TRUE(Child<QLabel>("resultLabel")->text().isEmpty());
  Convert();
  const std::string shown = EditorText();
  // The conversion's result cannot be written: a directory stands in its place.
  std::filesystem::create_directory(DirectoryPart(form->Files().TempFile1) + kResultFileName);
  form->Options().Oem = true;  // a new name: SECOND.ASC
  // The records are emptied so that the error box is the first message counted.
  dialogs.ClearRecords();
  Convert();
  ASSERT_TRUE(ErrorBoxShown(1));
  // The status line is left at the step that failed, while the wait cursor is still taken off.
  EXPECT_EQ(Status(), QStringLiteral(" Converting ..."));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(EditorText(), shown);
  // A new output name takes effect only once the conversion has worked. Otherwise Save would write
  // the text still on show under a name it does not belong to.
  EXPECT_EQ(form->Files().OutputFile, tmp.File("second.TXT"));
  EXPECT_EQ(Child<QLabel>("resultLabel")->text(), QString::fromStdString(tmp.File("second.TXT")));
  EXPECT_TRUE(Child<QToolButton>("saveButton")->isEnabled());
  EXPECT_EQ(ReadFileBytes(firstOutput), firstText);
}

// An output directory that cannot be written (a read-only disk, or a directory standing where
// the output would go): the error box, and the editor, its names and the buttons as they were.
TEST_F(MainWindowTest, ConversionThatCannotWriteItsOutputKeepsTheEditorAsItWas) {
  SmallDisk disk(tmp.File("ro"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  // The disk is made read-only after mounting; with "ro" the failure comes from the disk, with
  // "taken" from a directory that already bears the output's name.
  ASSERT_TRUE(disk.MakeReadOnly());
  std::filesystem::create_directories(tmp.File("taken/PAGE.TXT"));
  const struct {
    const char* dir;
    bool exists;  // the output's name is taken: the overwrite question comes first
  } cases[] = {{"ro", false}, {"taken", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    const std::string dir = tmp.File(c.dir);
    // The number of questions before the error box: 0 for "ro" and 1 for "taken", where the
    // overwrite question comes first.
    const std::size_t asked = c.exists ? 1 : 0;
    const std::string source = tmp.Write("page.htm", kDosSource);
    // Right after Open the editor is empty and read-only, its buttons grey.
    dialogs.ClearRecords();
    if (c.exists) {
      dialogs.AnswerMessage(mrYes);
    }
    OpenAndConvert(source, dir);
    ASSERT_TRUE(ErrorBoxShown(asked + 1));
    EXPECT_EQ(EditorText(), "");
    EXPECT_TRUE(Editor().ReadOnly());
    EXPECT_TRUE(Child<QLabel>("resultLabel")->text().isEmpty());
    EXPECT_FALSE(Child<QToolButton>("saveButton")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>("saveAsButton")->isEnabled());
    form->UpdateFileMenu();
    EXPECT_FALSE(Child<QAction>("saveItem")->isEnabled());
    EXPECT_FALSE(Child<QAction>("saveAsItem")->isEnabled());

    // After a conversion that worked, the editor keeps its edited result.
    const std::string writable = tmp.File(std::string("out-") + c.dir);
    // Each case gets its own directory, "out-ro" or "out-taken", so this conversion meets no
    // earlier output and asks nothing.
    std::filesystem::create_directory(writable);
    OpenAndConvert(source, writable);
    const std::string shownOutput = form->Files().OutputFile;
    Edit();
    const std::string edited = EditorText();
    // The directory changes without another Open, so Convert itself has to work out the new name,
    // and must not keep it when the write fails.
    form->Options().OutputDir = dir;
    dialogs.ClearRecords();
    // The edited text brings its own question, ahead of the overwrite question, so the answers are
    // queued in that order. With the error box that makes 2 messages for "ro" and 3 for "taken".
    dialogs.AnswerMessage(mrNo);  // do not save the edit
    if (c.exists) {
      dialogs.AnswerMessage(mrYes);
    }
    Convert();
    ASSERT_TRUE(ErrorBoxShown(asked + 2));
    // Answering No gives up saving the edit, but the text is replaced only by a conversion that
    // works, so here it survives.
    EXPECT_EQ(EditorText(), edited);
    EXPECT_FALSE(Editor().ReadOnly());
    EXPECT_EQ(form->Files().OutputFile, shownOutput);
    EXPECT_EQ(Child<QLabel>("resultLabel")->text(), QString::fromStdString(shownOutput));
    EXPECT_TRUE(Child<QToolButton>("saveButton")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>("saveAsButton")->isEnabled());
    form->UpdateFileMenu();
    EXPECT_TRUE(Child<QAction>("saveItem")->isEnabled());
    // Save writes the shown text under its own name.
    Child<QAction>("saveItem")->trigger();
    EXPECT_EQ(dialogs.Messages().size(), asked + 2);
    // The edit lands in the file of the last good conversion, although OutputDir still points at
    // the directory that cannot be written.
    EXPECT_EQ(ReadFileBytes(shownOutput), edited);
    EXPECT_FALSE(Editor().Modified());
  }
}

TEST_F(MainWindowTest, FailedOpenLeavesNothingToConvert) {
  const std::string dos = tmp.Write("page.htm", kDosSource);
  Open(dos);
  ASSERT_TRUE(Child<QToolButton>("convertButton")->isEnabled());

  // The line-end check fails: a directory is no source.
  std::filesystem::create_directory(tmp.File("dir.htm"));
  Open(tmp.File("dir.htm"));
  ASSERT_TRUE(ErrorBoxShown(1));
  // A failed Open ends at None, not Unknown, so the source opened before it cannot be converted by
  // mistake.
  EXPECT_EQ(form->Files().FileKind, FileKind::None);
  EXPECT_FALSE(Viewer().IsOpen());
  EXPECT_TRUE(Child<QLabel>("sourceLabel")->text().isEmpty());
  EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled());
  form->UpdateFileMenu();
  EXPECT_FALSE(Child<QAction>("convertItem")->isEnabled());

  // The Unix copy fails: its work file cannot be written.
  Open(dos);
  // A directory in the work file's place makes writing the CR LF copy fail, whatever the user's
  // rights are. The path is read after a successful Open.
  std::filesystem::create_directory(form->Files().TempFile1);
  const std::string unix = tmp.Write("unix.htm", kUnixSource);
  Open(unix);
  // The records were not cleared, so this is the second error box of the test.
  ASSERT_TRUE(ErrorBoxShown(2));
  EXPECT_EQ(Status(), QStringLiteral(" Converting UNIX --> DOS ..."));
  EXPECT_EQ(form->Files().FileKind, FileKind::None);
  EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, ConversionOnAFullDiskKeepsTheEarlierOutput) {
  const SmallDisk disk(tmp.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string output = tmp.File("small/PAGE.TXT");
  WriteFileBytes(output, "the earlier output");
  // The source lies outside the small disk, so only writing the output can fill it.
  const std::string source = tmp.Write("page.htm", LargeDosSource());
  form->Options().OutputDir = tmp.File("small");
  Open(source);
  dialogs.AnswerMessage(mrYes);  // replace the earlier output
  Convert();
  ASSERT_TRUE(ErrorBoxShown(2, QStringLiteral("Disk full")));
  // The user agreed to the replacement, yet the old bytes remain: the earlier output may be given
  // up only when the new one is completely written.
  EXPECT_EQ(ReadFileBytes(output), "the earlier output");
  // The directory holds nothing else, so a half-written file was not left to take up the full
  // disk.
  EXPECT_EQ(DirectoryNames(tmp.File("small")), std::vector<std::string>{"PAGE.TXT"});
  EXPECT_TRUE(Child<QLabel>("resultLabel")->text().isEmpty());
  EXPECT_FALSE(Child<QToolButton>("saveButton")->isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, OutputDirectoryThatCannotBeMadeIsReported) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  // "plain" is an ordinary file, so no directory can be made below it, and creating plain/out
  // fails even after OK. The 2 messages are that question and the error box.
  WriteFileBytes(tmp.File("plain"), "x");
  form->Options().OutputDir = tmp.File("plain/out");
  Open(source);
  dialogs.AnswerMessage(mrOk);
  Convert();
  ASSERT_TRUE(ErrorBoxShown(2));
  EXPECT_TRUE(Child<QLabel>("resultLabel")->text().isEmpty());
  EXPECT_FALSE(Child<QToolButton>("saveButton")->isEnabled());
}

}  // namespace
}  // namespace veskor
