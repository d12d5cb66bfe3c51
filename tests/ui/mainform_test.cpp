// The main window end to end: real files in a temporary directory, scripted dialogs.
#include "ui/mainform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "controls/about.h"
#include "engine/paths.h"
#include "platform/application.h"
#include "platform/inifile.h"
#include "platform/scripteddialogs.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::SmallDisk;
using test::TempDir;
using test::WriteFileBytes;

// The cast is unchecked, so the test program must have made a QApplication, not a plain
// QCoreApplication, before a fixture is built.
QApplication& App() {
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Gives a name in the byte form the file system uses, for comparing with the std::string paths in
// dialog requests.
std::string Encoded(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

// This and the next source differ only in their line ends. A correct line-end conversion of the
// second must therefore give exactly the bytes of the first.
const std::string kDosSource = "<html><body>\r\n<p>Hello &amp; welcome</p>\r\n</body></html>\r\n";
const std::string kUnixSource = "<html><body>\n<p>Hello &amp; welcome</p>\n</body></html>\n";
// It has no line end at all, so it can be classed neither as "dos" nor as "unix".
const std::string kOneLineSource = "<p>Just one line</p>";

// A DOS source whose text is far larger than a disk of 64 KiB.
std::string LargeDosSource() {
  std::string page = "<html><body>\r\n";
  // Without its tags a paragraph is 38 characters plus the digits of its number, so 4000 of them
  // make about 167,000 bytes of text, well over 65,536.
  for (int i = 0; i < 4000; ++i) {
    page += "<p>Paragraph " + std::to_string(i) + " of a long page &amp; its words.</p>\r\n";
  }
  return page + "</body></html>\r\n";
}

// The names in a directory.
std::vector<std::string> Names(const std::string& dir) {
  // The iterator gives no fixed order, so comparing the result with a literal list works for a
  // single name. Any leftover work file in the directory would show up as an extra entry.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Runs a real TMainForm with scripted dialogs. A test queues its answers first, then triggers an
// action, which runs to its end before returning, and then checks the recorded requests, the files
// and the widgets. Answers are taken in the order in which they were queued.
class MainFormTest : public testing::Test {
 protected:
  void SetUp() override {
    // The settings file and the default directories stay inside the test's directory.
    std::filesystem::create_directories(tmp.File("home/config"));
    setenv("XDG_CONFIG_HOME", tmp.File("home/config").c_str(), 1);
    // The value is copied into a string before HOME is replaced, because setenv may invalidate the
    // pointer that getenv returned.
    if (const char* home = getenv("HOME")) {
      savedHome_ = home;
    }
    setenv("HOME", tmp.File("home").c_str(), 1);
    // The window comes last: the paths it works with depend on the variables set above.
    Create();
  }
  void TearDown() override {
    // Destroying the window can still write settings, so it has to go while the variables point
    // into the temporary directory.
    form.reset();
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", savedHome_.c_str(), 1);
  }

  // Kept apart from SetUp so that a test can destroy the window and start another on the same
  // settings file. The new window owns a fresh, empty open history.
  void Create() {
    form = std::make_unique<TMainForm>(app, dialogs, std::make_unique<std::vector<std::string>>());
  }

  // The editor is the lower memo with the converted text; Viewer() below gives the memo with the
  // source.
  TextModel& Editor() { return form->ConvMemo->Model(); }
  TextModel& Viewer() { return form->OrigMemo->Model(); }

  // The editor's text as the file a save would write.
  std::string EditorText() {
    // Joins the paragraphs with CR LF. For example, "a", "b" and an empty last paragraph give
    // "a\r\nb\r\n", and so do "a" and "b" alone. Only one empty paragraph is dropped at the end,
    // and an empty buffer gives an empty string.
    std::string text;
    const TextBuffer& buffer = Editor().Buffer();
    std::size_t count = buffer.ParagraphCount();
    if (count > 0 && buffer.Paragraph(count - 1).empty()) {
      --count;  // an empty last paragraph is not written
    }
    for (std::size_t i = 0; i < count; ++i) {
      text += buffer.Paragraph(i) + "\r\n";
    }
    return text;
  }

  // Opens path through the scripted open dialog; answers go before it.
  void Open(const std::string& path) {
    // The answer must be queued before the trigger, since the dialog is shown and answered inside
    // that call.
    dialogs.AnswerOpen(path);
    form->OpenItem->trigger();
  }
  // A click on a disabled button does nothing in Qt, so calling this without an opened source
  // passes silently instead of failing.
  void Convert() { form->GoBtn->click(); }

  // Types into the editor so that its modified flag is on.
  void Edit() {
    // The editor stays read-only until a conversion has succeeded, so Convert() has to come first.
    // A failed ASSERT here leaves this helper but not the calling test.
    ASSERT_FALSE(Editor().ReadOnly());
    // Typing at the very start makes the expected file easy to state: the letter X followed by the
    // converted text.
    Editor().SetCaret({0, 0});
    ASSERT_TRUE(Editor().TypeChar('X'));
    ASSERT_TRUE(Editor().Modified());
  }

  QString Status() const { return form->StatusBar->text(); }
  // Built from the current option at the time of the call, so it follows a change of OutputDir
  // made by opening a source.
  QString OutputStatus() const {
    return QStringLiteral("Output Directory: ") +
           QString::fromStdString(form->AppOptions.OutputDir);
  }

  // At least one message must have been recorded; back() on an empty list is undefined.
  const MessageRequest& LastMessage() const { return dialogs.Messages().back(); }

  // Members are destroyed in reverse order. With form declared after tmp, app and dialogs, the
  // window goes before the objects it was given, even if TearDown did not reset it.
  TempDir tmp;
  Application app{App()};
  ScriptedDialogs dialogs;
  std::unique_ptr<TMainForm> form;

 private:
  // HOME as it was before the test, put back by TearDown.
  std::string savedHome_;
};

// Checks a new window before any file is open: sizes, tool buttons, menu and the states that
// opening and converting later change.
TEST_F(MainFormTest, StartsWithTheDesignedLayoutAndStates) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("VESKOR 1.1"));
  EXPECT_EQ(form->SpeedPanel->height(), 30);
  EXPECT_EQ(form->Panel1->height(), 23);
  EXPECT_EQ(form->OrigMemo->height(), 100);
  EXPECT_EQ(form->SplitPanel->height(), 3);
  EXPECT_EQ(form->Panel2->height(), 23);
  EXPECT_EQ(form->Panel7->height(), 47);
  EXPECT_EQ(form->StatusBar->height(), 23);
  EXPECT_EQ(form->InfoPanel->height(), 23);
  EXPECT_EQ(form->SplitPanel->cursor().shape(), Qt::SplitVCursor);

  // Buttons of a group touch, and groups are set apart. Save starts at 116 and is 25 wide, so Save
  // As starts at 141 and ends at 166; Cut then starts at 173, after a gap of 7.
  const struct {
    QToolButton* button;
    int left;
    int width;
    const char* toolTip;
    bool enabled;
  } buttons[] = {
      {form->ExitBtn, 7, 25, "Exit", true},
      {form->OpenBtn, 42, 25, "Open", true},
      {form->GoBtn, 74, 35, "Convert File To Plain Text", false},
      {form->SaveBtn, 116, 25, "Save", false},
      {form->SaveAsBtn, 141, 25, "Save As...", false},
      {form->CutBtn, 173, 25, "Cut", false},
      {form->CopyBtn, 198, 25, "Copy", false},
      {form->PasteBtn, 223, 25, "Paste", false},
      {form->FindBtn, 255, 25, "Find", false},
      {form->FindAgainBtn, 280, 25, "Search Again", false},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->geometry(), QRect(b.left, 2, b.width, 25)) << b.toolTip;
    EXPECT_EQ(b.button->toolTip(), QString::fromLatin1(b.toolTip));
    // An empty status tip matters: otherwise hovering over a button would replace the output
    // directory in the status line.
    EXPECT_TRUE(b.button->statusTip().isEmpty()) << b.toolTip;
    EXPECT_EQ(b.button->isEnabled(), b.enabled) << b.toolTip;
    EXPECT_FALSE(b.button->icon().isNull()) << b.toolTip;
  }

  QStringList items;
  // Separators are written as "-" so that the grouping is compared along with the order of the
  // items.
  for (QAction* action : form->FileMenu->actions()) {
    items << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  EXPECT_EQ(items, (QStringList{"&Open...", "&Convert", "&Save", "Save &As...", "-", "&Print...",
                                "P&rint Setup...", "-", "E&xit"}));
  EXPECT_EQ(form->ExitItem->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));

  EXPECT_TRUE(form->OrigFilelbl->text().isEmpty());
  EXPECT_TRUE(form->ConvFilelbl->text().isEmpty());
  // Before a conversion there is no output file to edit, so typing is locked.
  EXPECT_TRUE(Editor().ReadOnly());
  EXPECT_EQ(Status(), OutputStatus());
  EXPECT_EQ(form->OpenFileDialog.InitialDir, ProgramDirectory());
  EXPECT_TRUE(form->ConversionFiles.FileKind.empty());
}

// The box runs its own modal loop inside trigger(), so the checks that need it alive are queued on
// a zero timer and end by clicking OK.
TEST_F(MainFormTest, HelpAboutShowsTheAboutBoxModallyAndDestroysIt) {
  ASSERT_EQ(form->Help1->title(), QStringLiteral("&Help"));
  ASSERT_EQ(form->About1->text(), QStringLiteral("&About..."));
  QString caption;
  bool scrolling = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // The values are copied out because the box is no longer there to ask once trigger() has
    // returned and deletion has been carried out.
    caption = box->windowTitle();
    scrolling = box->BMScroll1->ScrollIt();
    box->OKButton->click();
  });
  form->About1->trigger();
  EXPECT_EQ(caption, QStringLiteral("About"));
  EXPECT_TRUE(scrolling);
  // Deferred deletions wait for an event loop, and none runs in the test at this point. Sending
  // them by hand makes the search below meaningful.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<TAboutBox*>(w), nullptr) << "the About box outlived its showing";
  }
}

// The limits hold for the whole window with its frame, while Qt's minimum and maximum sizes leave
// the frame out.
TEST_F(MainFormTest, TrackSizeLimits) {
  form->show();
  // The frame can be measured only once the window has been shown.
  const QSize frame = form->frameGeometry().size() - form->size();
  EXPECT_EQ(form->minimumSize() + frame, QSize(377, 325));
  EXPECT_EQ(form->maximumSize() + frame, QSize(2048, 1536));
  // Qt raises a requested size to the minimum, so asking for 100 by 100 must end at exactly that
  // minimum.
  form->resize(100, 100);
  EXPECT_EQ(form->size(), form->minimumSize());
}

TEST_F(MainFormTest, HoveringToolButtonsLeavesTheStatusLine) {
  const QString before = Status();
  for (QToolButton* button : {form->ExitBtn, form->OpenBtn}) {
    // The event is sent directly, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(button, &enter);
  }
  EXPECT_EQ(Status(), before);
  // The counter-check: a status tip that does carry text, sent to a button, reaches the status
  // line. The unchanged text above is thus not due to events being lost.
  QStatusTipEvent tip(QStringLiteral("A hint with status text"));
  QCoreApplication::sendEvent(form->OpenBtn, &tip);
  EXPECT_EQ(Status(), QStringLiteral("A hint with status text"));
}

// Reads the recorded request to see how the dialog was prepared, then checks that a cancel leaves
// the work directory, the input file and the Convert button as they were.
TEST_F(MainFormTest, OpenDialogIsSetUpAndCancelChangesNothing) {
  form->AppOptions.WorkDir = tmp.Path();
  // An empty optional stands for a cancelled dialog.
  dialogs.AnswerOpen(std::nullopt);
  form->OpenBtn->click();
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
  EXPECT_EQ(form->AppOptions.WorkDir, tmp.Path());
  EXPECT_TRUE(form->ConversionFiles.InputFile.empty());
  EXPECT_FALSE(form->GoBtn->isEnabled());
}

// Opening only works out the output name and writes nothing, so the directories "out" and
// "elsewhere" need not exist.
TEST_F(MainFormTest, OpenNamesTheOutputByTheOutputDirectory) {
  std::filesystem::create_directories(tmp.File("web"));
  const std::string source = tmp.Write("web/page.htm", kDosSource);
  const struct {
    std::string outputDir;
    bool sameDir;
    // With an output directory the base name is put in capitals: page.htm gives PAGE.TXT. Without
    // one the path of the source is kept and only the extension changes, giving web/page.TXT. With
    // sameDir the name is in capitals again, in the directory of the source.
    std::string output;
  } cases[] = {
      {tmp.File("out"), false, tmp.File("out/PAGE.TXT")},
      {"", false, tmp.File("web/page.TXT")},
      {tmp.File("elsewhere/"), true, tmp.File("web/PAGE.TXT")},
  };
  for (const auto& c : cases) {
    form->AppOptions.OutputDir = c.outputDir;
    form->AppOptions.SameDir = c.sameDir;
    Open(source);
    EXPECT_EQ(form->ConversionFiles.OutputFile, c.output) << c.outputDir;
    EXPECT_EQ(form->AppOptions.WorkDir, tmp.File("web/"));
    // With sameDir the option itself is overwritten: "elsewhere/" is replaced by the directory of
    // the opened source.
    if (c.sameDir) {
      EXPECT_EQ(form->AppOptions.OutputDir, tmp.File("web/"));
    }
  }
  // The history keeps duplicates, so opening one file three times leaves three entries. A path is
  // added after its dialog, which is why the third request carried only two.
  EXPECT_EQ(*form->OpenHistory, std::vector<std::string>(3, source));
  EXPECT_EQ(dialogs.Opens().back().History, std::vector<std::string>(2, source));
}

TEST_F(MainFormTest, OpenAndConvertADosSource) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  form->AppOptions.OutputDir = tmp.File("out");
  // The directory must exist before Convert(), or the form would ask whether to create it and the
  // test would have no answer queued.
  std::filesystem::create_directory(tmp.File("out"));
  Open(source);
  EXPECT_EQ(form->ConversionFiles.FileKind, "dos");
  EXPECT_EQ(form->OrigFilelbl->text(), QString::fromStdString(source));
  EXPECT_TRUE(Viewer().IsOpen());
  // Paragraphs count from 0, so index 1 is the second line. The viewer shows the source as it is,
  // with the entity not decoded.
  EXPECT_EQ(Viewer().Buffer().Paragraph(1), "<p>Hello &amp; welcome</p>");
  EXPECT_TRUE(form->GoBtn->isEnabled());
  EXPECT_FALSE(form->SaveBtn->isEnabled());
  EXPECT_TRUE(Editor().ReadOnly());
  EXPECT_EQ(Status(), OutputStatus());
  // The menu items take their enabled state when the menu is about to be used, so this has to be
  // called before they are checked, here and again after the conversion.
  form->FileMenuClick();
  EXPECT_TRUE(form->Convert1->isEnabled());
  EXPECT_FALSE(form->SaveItem->isEnabled());

  Convert();
  const std::string output = tmp.File("out/PAGE.TXT");
  EXPECT_TRUE(dialogs.Messages().empty());
  ASSERT_TRUE(FileExists(output));
  const std::string written = ReadFileBytes(output);
  EXPECT_NE(written.find("Hello & welcome"), std::string::npos);
  // The editor must hold the same text as the file, because a later save writes the editor back
  // over it.
  EXPECT_EQ(written, EditorText());
  EXPECT_EQ(form->ConvFilelbl->text(), QString::fromStdString(output));
  EXPECT_FALSE(Editor().ReadOnly());
  EXPECT_FALSE(Editor().Modified());
  EXPECT_TRUE(form->SaveBtn->isEnabled());
  EXPECT_TRUE(form->SaveAsBtn->isEnabled());
  EXPECT_TRUE(form->CopyBtn->isEnabled());
  EXPECT_EQ(Status(), OutputStatus());
  // A null override cursor means that any busy cursor set during the conversion has been taken
  // back.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  form->FileMenuClick();
  EXPECT_TRUE(form->SaveItem->isEnabled());
  EXPECT_TRUE(form->SaveAs1->isEnabled());
}

// A Unix source goes through a work file with DOS line ends, and the viewer and the conversion
// build on that copy. The source itself must keep its bytes.
TEST_F(MainFormTest, UnixSourceIsShownWithCrLfAndConvertsTheSameTwice) {
  const std::string source = tmp.Write("unix.htm", kUnixSource);
  form->AppOptions.OutputDir = "";
  Open(source);
  EXPECT_EQ(form->ConversionFiles.FileKind, "unix");
  EXPECT_EQ(ReadFileBytes(form->ConversionFiles.TempFile1), kDosSource);
  // Three lines each end in CR LF, and the text after the last one counts as a fourth, empty
  // paragraph.
  EXPECT_EQ(Viewer().Buffer().ParagraphCount(), 4u);
  EXPECT_EQ(Status(), OutputStatus());

  const std::string output = tmp.File("unix.TXT");
  Convert();
  // The first result is read before the second run replaces it. Equal bytes show that converting
  // leaves nothing behind that changes the next run.
  const std::string first = ReadFileBytes(output);
  dialogs.AnswerMessage(mrYes);  // replace the first result
  Convert();
  EXPECT_EQ(ReadFileBytes(output), first);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text,
            QString::fromStdString(output) + QStringLiteral("\r\n Exists, Overwrite?"));
  EXPECT_EQ(ReadFileBytes(source), kUnixSource);
}

// With no output directory, a conversion builds on the current output name. The first run turns
// page.TXT into page.ASC, and switching the option off does not turn it back.
TEST_F(MainFormTest, WithoutAnOutputDirectoryAnOemNameStaysForLaterConversions) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string asc = tmp.File("page.ASC");
  form->AppOptions.OutputDir = "";
  form->AppOptions.Oem = true;
  Open(source);
  Convert();
  EXPECT_TRUE(FileExists(asc));
  form->AppOptions.Oem = false;
  // The second run aims at page.ASC again, which now exists, so an answer to the overwrite
  // question is needed.
  dialogs.AnswerMessage(mrYes);
  Convert();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(LastMessage().Text,
            QString::fromStdString(asc) + QStringLiteral("\r\n Exists, Overwrite?"));
  EXPECT_EQ(form->ConvFilelbl->text(), QString::fromStdString(asc));
  EXPECT_EQ(ReadFileBytes(asc), EditorText());
  EXPECT_FALSE(FileExists(tmp.File("page.TXT")));
}

// A file without a line end is reported as an unknown type, but the user may go on. It keeps the
// kind "bad" and can still be converted.
TEST_F(MainFormTest, OneLineSourceAsksAndOkOpensIt) {
  const std::string source = tmp.Write("one.htm", kOneLineSource);
  form->AppOptions.OutputDir = "";
  dialogs.AnswerMessage(mrOk);
  Open(source);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  const MessageRequest& asked = dialogs.Messages()[0];
  EXPECT_EQ(asked.Type, MsgDlgType::Error);
  EXPECT_EQ(asked.Text, QStringLiteral("Unknown Filetype, Sorry!\r\n\r\nIf you still want to open "
                                       "the file click <OK>\r\n\r\nWARNING! The file may not "
                                       "display/convert correctly!"));
  EXPECT_EQ(asked.Buttons, mbOK | mbCancel | mbHelp);
  EXPECT_EQ(asked.HelpContext, 47);
  EXPECT_EQ(form->ConversionFiles.FileKind, "bad");
  EXPECT_TRUE(Viewer().IsOpen());
  EXPECT_TRUE(form->GoBtn->isEnabled());
  Convert();
  EXPECT_NE(ReadFileBytes(tmp.File("one.TXT")).find("Just one line"), std::string::npos);
}

// A good file is opened first, so that there is a viewer, a label and an enabled Convert button
// for the declined open to clear.
TEST_F(MainFormTest, OneLineSourceDeclinedLeavesNothingToConvert) {
  const std::string dos = tmp.Write("page.htm", kDosSource);
  Open(dos);
  const QString status = Status();
  const std::string source = tmp.Write("one.htm", kOneLineSource);
  dialogs.AnswerMessage(mrCancel);
  Open(source);
  EXPECT_FALSE(Viewer().IsOpen());
  EXPECT_TRUE(form->OrigFilelbl->text().isEmpty());
  EXPECT_TRUE(form->ConvFilelbl->text().isEmpty());
  EXPECT_FALSE(form->GoBtn->isEnabled());
  EXPECT_FALSE(form->SaveBtn->isEnabled());
  EXPECT_TRUE(Editor().ReadOnly());
  EXPECT_EQ(Status(), status);
  // The declined path still counts as the latest input and goes into the history. Whether Convert
  // is possible therefore cannot be told from InputFile alone.
  EXPECT_EQ(form->ConversionFiles.InputFile, source);
  EXPECT_EQ(form->OpenHistory->back(), source);
  form->FileMenuClick();
  EXPECT_FALSE(form->Convert1->isEnabled());
}

// page.txt would be written as page.TXT. The two names differ only in case, and the form refuses
// even where the file system would keep them apart.
TEST_F(MainFormTest, SameNameIsRefused) {
  const std::string source = tmp.Write("page.txt", kDosSource);
  form->AppOptions.OutputDir = "";
  Open(source);
  Convert();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Warning);
  EXPECT_EQ(LastMessage().Text, QStringLiteral("Can't convert to file with same name!"));
  EXPECT_EQ(LastMessage().Buttons, MsgDlgButtons{mbOK});
  EXPECT_EQ(ReadFileBytes(source), kDosSource);
  EXPECT_TRUE(form->ConvFilelbl->text().isEmpty());
}

// The form asks before it makes a directory. Cancel must not leave even the outer "new" behind,
// while OK makes both levels and goes on to convert in the same call.
TEST_F(MainFormTest, MissingOutputDirectoryIsCreatedOnOk) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  form->AppOptions.OutputDir = tmp.File("new/sub");
  Open(source);

  dialogs.AnswerMessage(mrCancel);
  Convert();
  EXPECT_EQ(LastMessage().Text,
            QString::fromStdString("Path " + tmp.File("new/sub/") + " doesn't exist, create?"));
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Confirmation);
  EXPECT_EQ(LastMessage().Buttons, mbOK | mbCancel);
  EXPECT_FALSE(std::filesystem::exists(tmp.File("new")));

  dialogs.AnswerMessage(mrOk);
  Convert();
  EXPECT_TRUE(std::filesystem::is_directory(tmp.File("new/sub")));
  EXPECT_TRUE(FileExists(tmp.File("new/sub/PAGE.TXT")));
  // One question for each of the two runs: the fresh directory holds no old file, so no overwrite
  // question follows.
  EXPECT_EQ(dialogs.Messages().size(), 2u);
}

// Goes through the answers to the overwrite question with one opened source. The order counts,
// because the later steps build on the file and the output name left by the earlier ones.
TEST_F(MainFormTest, OverwritePromptAnswers) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  const std::string other = tmp.File("other.TXT");
  form->AppOptions.OutputDir = "";
  Open(source);

  // Cancel, and No with the save dialog cancelled: the old file stays.
  for (bool saveDialog : {false, true}) {
    WriteFileBytes(output, "old");
    dialogs.AnswerMessage(saveDialog ? mrNo : mrCancel);
    // After No the form shows a save dialog, so that round needs a second answer; after Cancel no
    // dialog follows.
    if (saveDialog) {
      dialogs.AnswerSave(std::nullopt);
    }
    Convert();
    EXPECT_EQ(ReadFileBytes(output), "old");
    EXPECT_TRUE(form->ConvFilelbl->text().isEmpty());
  }
  // Yes replaces it.
  dialogs.AnswerMessage(mrYes);
  Convert();
  EXPECT_NE(ReadFileBytes(output), "old");
  EXPECT_EQ(form->ConvFilelbl->text(), QString::fromStdString(output));
  // No, then a name picked in the save dialog: the conversion writes there.
  WriteFileBytes(output, "old");
  dialogs.AnswerMessage(mrNo);
  dialogs.AnswerSave(other);
  Convert();
  EXPECT_EQ(ReadFileBytes(output), "old");
  EXPECT_EQ(ReadFileBytes(other), EditorText());
  // The picked name replaces the derived one in the form's state as well as in the label, so later
  // saves and conversions go there.
  EXPECT_EQ(form->ConversionFiles.OutputFile, other);
  EXPECT_EQ(form->ConvFilelbl->text(), QString::fromStdString(other));
  const SaveFileRequest& save = dialogs.Saves().back();
  // The dialog starts from the name that was not to be overwritten, and asks about existing files
  // itself.
  EXPECT_EQ(save.FileName, output);
  EXPECT_EQ(save.InitialDir, RemoveTrailingBackslash(tmp.Path()));
  EXPECT_EQ(save.DefaultExt, QStringLiteral("TXT"));
  EXPECT_TRUE(save.OverwritePrompt);
  EXPECT_TRUE(save.Title.isEmpty());
  // Any answer left over would mean that an expected dialog never appeared.
  EXPECT_EQ(dialogs.Unused(), 0u);
}

// Open and Convert both ask about unsaved edits before they do anything else. The edit is made
// once and survives Cancel and No, so it is still there for the last step.
TEST_F(MainFormTest, ModifiedPromptBeforeOpenAndConvert) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  form->AppOptions.OutputDir = "";
  Open(source);
  Convert();
  const std::string converted = ReadFileBytes(output);

  // Cancel: Open stops before its dialog.
  Edit();
  dialogs.AnswerMessage(mrCancel);
  form->FileOpenClick();
  // The one recorded request is from the Open() at the start; a cancelled question must add no
  // second.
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
  // Two questions come in this order: save the edit, then replace the file just saved. Cancelling
  // the second leaves the saved edit on disk to be checked.
  dialogs.AnswerMessage(mrCancel);
  Convert();
  EXPECT_EQ(ReadFileBytes(output), "X" + converted);
  EXPECT_FALSE(Editor().Modified());
}

TEST_F(MainFormTest, CloseQueryAnswers) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  form->AppOptions.OutputDir = "";
  Open(source);
  Convert();
  const std::string converted = ReadFileBytes(output);
  bool canClose = false;
  // The result comes back through the reference argument. With nothing modified it becomes true
  // without a question.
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

TEST_F(MainFormTest, SaveAndSaveAs) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  const std::string output = tmp.File("page.TXT");
  form->AppOptions.OutputDir = "";
  Open(source);
  Convert();
  // The file is changed behind the editor's back. Finding the editor's text there after Save shows
  // that Save writes even when the modified flag is off.
  WriteFileBytes(output, "changed on disk");
  form->SaveBtn->click();  // unchanged text is still written
  EXPECT_EQ(ReadFileBytes(output), EditorText());

  const std::string picked = tmp.File("picked.txt");
  dialogs.AnswerSave(std::nullopt);
  form->SaveAsBtn->click();
  EXPECT_FALSE(FileExists(picked));
  // After this the picked name is the current one. The Save further down must change that file and
  // leave the first output as it was.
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

// The save dialog gets a shortened name, but its starting directory comes from the full path. The
// label is set directly, as no real file is needed when the dialog is cancelled.
TEST_F(MainFormTest, SaveAsStartsWithTheFirst79Characters) {
  const QString dir = QString::fromStdString(tmp.Path());
  // The padding makes up whatever the directory leaves free: its length, plus 90 minus that length
  // minus 4, plus the 4 of ".TXT", is 90.
  const QString name = dir + QString(90 - dir.size() - 4, u'n') + QStringLiteral(".TXT");
  ASSERT_EQ(name.size(), 90);
  form->ConvFilelbl->setText(name);
  dialogs.AnswerSave(std::nullopt);
  form->SaveAs1Click();
  ASSERT_EQ(dialogs.Saves().size(), 1u);
  // Cutting at 79 drops the last 11 characters, among them the extension.
  EXPECT_EQ(dialogs.Saves()[0].FileName, Encoded(name.left(79)));
  EXPECT_EQ(dialogs.Saves()[0].InitialDir, RemoveTrailingBackslash(tmp.Path()));
  form->ConvFilelbl->setText(QStringLiteral("/PAGE.TXT"));
  dialogs.AnswerSave(std::nullopt);
  form->SaveAs1Click();
  // For a file in the root, removing the trailing slash must not leave an empty directory.
  EXPECT_EQ(dialogs.Saves()[1].InitialDir, "/");
}

// A failed write must not count as saved: the flag decides whether the user is asked before the
// text is lost.
TEST_F(MainFormTest, FailedSaveKeepsTheModifiedFlagAndShowsTheError) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  form->AppOptions.OutputDir = "";
  Open(source);
  Convert();
  Edit();
  // A path below a regular file can never be created, so the save fails whatever rights the test
  // runs with.
  WriteFileBytes(tmp.File("plain"), "a file, not a directory");
  dialogs.AnswerSave(tmp.File("plain/x.TXT"));
  form->SaveAs1->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Error);
  EXPECT_FALSE(LastMessage().Text.isEmpty());
  EXPECT_TRUE(Editor().Modified());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // A failed save after Yes keeps the window open.
  dialogs.AnswerMessage(mrYes);
  EXPECT_FALSE(form->close());
  // The failed Save As gave the first message; the question at closing and the error from the
  // second failed save are the other two.
  EXPECT_EQ(dialogs.Messages().size(), 3u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Error);
}

// After a failure the editor, the label and the output name must still belong together. If the new
// name stayed, a later save would write the old text to a file that was never converted.
TEST_F(MainFormTest, FailedConversionKeepsTheShownResultAndItsName) {
  const std::string first = tmp.Write("first.htm", kDosSource);
  form->AppOptions.OutputDir = "";
  Open(first);
  Convert();
  const std::string firstOutput = tmp.File("first.TXT");
  const std::string firstText = ReadFileBytes(firstOutput);

  const std::string second = tmp.Write("second.htm", kDosSource);
  Open(second);
  EXPECT_TRUE(form->ConvFilelbl->text().isEmpty());
  Convert();
  const std::string shown = EditorText();
  // With the source gone the conversion fails after the window has already started on it.
  std::filesystem::remove(second);
  form->AppOptions.Oem = true;  // a new name: SECOND.ASC
  // Clears the earlier records, so the count below covers the failing run alone.
  dialogs.ClearRecords();
  Convert();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Error);
  // The progress text stays after a failure, although the busy cursor is taken back.
  EXPECT_EQ(Status(), QStringLiteral(" Converting ..."));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(EditorText(), shown);
  // The name tried for this run is dropped again in favour of the one whose text is shown.
  EXPECT_EQ(form->ConversionFiles.OutputFile, tmp.File("second.TXT"));
  EXPECT_EQ(form->ConvFilelbl->text(), QString::fromStdString(tmp.File("second.TXT")));
  EXPECT_TRUE(form->SaveBtn->isEnabled());
  EXPECT_EQ(ReadFileBytes(firstOutput), firstText);
}

// Two failures at different stages of opening must end alike: no file kind and no way to convert,
// even though a good file was open before.
TEST_F(MainFormTest, FailedOpenLeavesNothingToConvert) {
  const std::string dos = tmp.Write("page.htm", kDosSource);
  Open(dos);
  ASSERT_TRUE(form->GoBtn->isEnabled());

  // The line-end check fails: a directory is no source.
  std::filesystem::create_directory(tmp.File("dir.htm"));
  Open(tmp.File("dir.htm"));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Error);
  // A failed check leaves the kind empty. That differs from "bad", which stands for a file that
  // was read but not recognised and may still be converted.
  EXPECT_TRUE(form->ConversionFiles.FileKind.empty());
  EXPECT_FALSE(Viewer().IsOpen());
  EXPECT_TRUE(form->OrigFilelbl->text().isEmpty());
  EXPECT_FALSE(form->GoBtn->isEnabled());
  form->FileMenuClick();
  EXPECT_FALSE(form->Convert1->isEnabled());

  // The Unix copy fails: its work file cannot be written.
  Open(dos);
  // A directory in the place of the work file makes writing the copy fail. The path is known here
  // because a file has been opened before.
  std::filesystem::create_directory(form->ConversionFiles.TempFile1);
  const std::string unix = tmp.Write("unix.htm", kUnixSource);
  Open(unix);
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  // The text of the failed step stays in the status line, which shows that the failure came during
  // the line-end copy.
  EXPECT_EQ(Status(), QStringLiteral(" Converting UNIX --> DOS ..."));
  EXPECT_TRUE(form->ConversionFiles.FileKind.empty());
  EXPECT_FALSE(form->GoBtn->isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The old output must survive when its replacement does not fit, so it may not be cut short before
// the new text is complete.
TEST_F(MainFormTest, ConversionOnAFullDiskKeepsTheEarlierOutput) {
  const SmallDisk disk(tmp.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string output = tmp.File("small/PAGE.TXT");
  // Written after the disk is in place, as a mount hides what its directory held before.
  WriteFileBytes(output, "the earlier output");
  // The source lies outside the small disk, so it is the output that runs out of room.
  const std::string source = tmp.Write("page.htm", LargeDosSource());
  form->AppOptions.OutputDir = tmp.File("small");
  Open(source);
  dialogs.AnswerMessage(mrYes);  // replace the earlier output
  Convert();
  // The first message is the overwrite question, the second the error.
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Error);
  EXPECT_TRUE(LastMessage().Text.startsWith(QStringLiteral("Disk full")))
      << LastMessage().Text.toStdString();
  EXPECT_EQ(ReadFileBytes(output), "the earlier output");
  // The old file is the only name left, so a partly written replacement has been removed too.
  EXPECT_EQ(Names(tmp.File("small")), std::vector<std::string>{"PAGE.TXT"});
  EXPECT_TRUE(form->ConvFilelbl->text().isEmpty());
  EXPECT_FALSE(form->SaveBtn->isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The conversion goes to the normal disk and succeeds; only the save meets the full one. The edit
// must stay marked as unsaved after both attempts.
TEST_F(MainFormTest, SaveOnAFullDiskKeepsTheFileAndTheModifiedFlag) {
  const SmallDisk disk(tmp.File("small"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string kept = tmp.File("small/kept.TXT");
  WriteFileBytes(kept, "kept");
  form->AppOptions.OutputDir = "";
  Open(tmp.Write("page.htm", LargeDosSource()));
  Convert();
  Edit();
  dialogs.AnswerSave(kept);
  form->SaveAs1->trigger();
  // The single message is the error. Replacing an existing file is asked about by the save dialog,
  // which is scripted here, not by the form.
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_TRUE(LastMessage().Text.startsWith(QStringLiteral("Disk full")))
      << LastMessage().Text.toStdString();
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  EXPECT_EQ(Names(tmp.File("small")), std::vector<std::string>{"kept.TXT"});
  EXPECT_TRUE(Editor().Modified());
  // The same for Save, which now names the picked file.
  form->SaveItem->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Error);
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  EXPECT_TRUE(Editor().Modified());
}

TEST_F(MainFormTest, ReadOnlyDiskRefusesConvertAndSave) {
  SmallDisk disk(tmp.File("ro"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string output = tmp.File("ro/PAGE.TXT");
  WriteFileBytes(output, "kept");
  // The file has to be written first, since nothing can be put on the disk afterwards.
  ASSERT_TRUE(disk.MakeReadOnly());
  const std::string source = tmp.Write("page.htm", kDosSource);

  form->AppOptions.OutputDir = tmp.File("ro");
  Open(source);
  dialogs.AnswerMessage(mrYes);
  Convert();
  // The overwrite question still comes before the write is tried, so the refusal is the second
  // message.
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Error);
  EXPECT_TRUE(LastMessage().Text.startsWith(QStringLiteral("File access denied")))
      << LastMessage().Text.toStdString();
  EXPECT_EQ(ReadFileBytes(output), "kept");

  // The new directory takes effect at the next Convert() without opening the source again. That
  // run gives no message, so the count rises from 2 to 3 through the failed save alone.
  form->AppOptions.OutputDir = tmp.Path();
  Convert();
  Edit();
  dialogs.AnswerSave(output);
  form->SaveAs1->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 3u);
  EXPECT_TRUE(LastMessage().Text.startsWith(QStringLiteral("File access denied")))
      << LastMessage().Text.toStdString();
  EXPECT_EQ(ReadFileBytes(output), "kept");
  EXPECT_TRUE(Editor().Modified());
}

// The parent of the wanted directory is a regular file, so creating it fails after the user has
// agreed. The conversion must then stop with an error and leave nothing to save.
TEST_F(MainFormTest, OutputDirectoryThatCannotBeMadeIsReported) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  WriteFileBytes(tmp.File("plain"), "x");
  form->AppOptions.OutputDir = tmp.File("plain/out");
  Open(source);
  dialogs.AnswerMessage(mrOk);
  Convert();
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(LastMessage().Type, MsgDlgType::Error);
  EXPECT_TRUE(form->ConvFilelbl->text().isEmpty());
  EXPECT_FALSE(form->SaveBtn->isEnabled());
}

// A Unix source is used because it makes the form write a work file, which closing has to delete
// together with its directory.
TEST_F(MainFormTest, ClosingDeletesWorkFilesStoresOptionsAndClosesHelp) {
  const std::string unix = tmp.Write("unix.htm", kUnixSource);
  form->AppOptions.OutputDir = "";
  Open(unix);
  Convert();
  // Copied while the window is open, so that the path can still be checked after closing.
  const std::string temp1 = form->ConversionFiles.TempFile1;
  ASSERT_TRUE(FileExists(temp1));
  form->ExitItem->trigger();
  EXPECT_FALSE(FileExists(temp1));
  EXPECT_FALSE(std::filesystem::exists(DirectoryPart(temp1)));
  ASSERT_FALSE(app.HelpRequests().empty());
  EXPECT_EQ(app.HelpRequests().back().Command, HelpCommand::Quit);
  const IniFile ini(IniFileName());
  EXPECT_EQ(ini.ReadString("Program", "Version", ""), "VESKOR 1.1");
  EXPECT_EQ(ini.ReadString("Options", "WorkDir", ""), tmp.Path());
  // The default "unset" tells a stored empty value from a missing key: an empty output directory
  // must be written too.
  EXPECT_EQ(ini.ReadString("Options", "OutputDir", "unset"), "");
}

// Both ways out must pass the same question. Cancel keeps the window and the edit, so the second
// way meets the same state as the first.
TEST_F(MainFormTest, ExitButtonAndAltF4TakeTheCloseQuery) {
  form->AppOptions.OutputDir = "";
  Open(tmp.Write("page.htm", kDosSource));
  Convert();
  Edit();
  form->show();
  form->activateWindow();
  // Alt+F4 is a menu shortcut, and Qt acts on shortcuts in the active window only, so the test
  // waits for that.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const std::function<void()> ways[] = {
      [&] { form->ExitBtn->click(); },
      [&] { QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier); },
  };
  for (const auto& way : ways) {
    dialogs.AnswerMessage(mrCancel);
    way();
    EXPECT_TRUE(form->isVisible());
  }
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  for (const MessageRequest& asked : dialogs.Messages()) {
    EXPECT_EQ(asked.Text, QString::fromStdString(tmp.File("page.TXT")) +
                              QStringLiteral("\r\n has been modified, Save?"));
  }
  // No lets the window close without saving, which shows that the key really closes it and was not
  // merely ignored above.
  dialogs.AnswerMessage(mrNo);
  QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(form->isVisible());
}

// Closing must not depend on a source or on work files having been made.
TEST_F(MainFormTest, ClosingBeforeAnyOpenStillStoresOptions) {
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(FileExists(IniFileName()));
  EXPECT_TRUE(dialogs.Messages().empty());
}

// The placement is written when the window is destroyed, so resetting the pointer is the step
// under test.
TEST_F(MainFormTest, PlacementIsSavedOnlyWithSavePos) {
  const IniFile ini(IniFileName());
  form->AppOptions.SavePos = false;
  form.reset();
  // The default -1 cannot be a real width, so getting it back means that the key is missing.
  EXPECT_EQ(ini.ReadInteger("WindowsRestorer", "TMainForm_Width", -1), -1);
  // A new window on the same settings file repeats the run with the option on. The key was absent
  // before, so it must come from this second window.
  Create();
  form->AppOptions.SavePos = true;
  form.reset();
  EXPECT_NE(ini.ReadInteger("WindowsRestorer", "TMainForm_Width", -1), -1);
}

}  // namespace
}  // namespace veskor
