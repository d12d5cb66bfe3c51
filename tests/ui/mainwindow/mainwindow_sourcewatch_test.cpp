// The source on disk after Open: the viewer follows its changes, Convert converts what the viewer
// shows, and a source that is gone is reported as Open reports it.
#include "ui/mainwindow/mainwindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>
#include <filesystem>
#include <string>

#include "tests/support/tempdir.h"
#include "tests/support/waituntil.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"

namespace veskor {
namespace {

using test::kDosSource;
using test::kUnixSource;
using test::MainWindowTest;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kNewDosSource = "<html><body>\r\n<p>Changed &amp; new</p>\r\n</body></html>\r\n";
const std::string kNewUnixSource = "<html><body>\n<p>Changed &amp; new</p>\n</body></html>\n";

using test::WaitUntil;

// The ways a program changes a file: written over in place, or a new file renamed over it.
enum class Change { InPlace, Renamed };

void Rewrite(const std::string& path, const std::string& bytes, Change how) {
  if (how == Change::InPlace) {
    WriteFileBytes(path, bytes);
    return;
  }
  WriteFileBytes(path + ".new", bytes);
  std::filesystem::rename(path + ".new", path);
}

class SourceWatchTest : public MainWindowTest {
 protected:
  // The viewer's second line; empty when it has none.
  std::string ViewerLine() {
    const TextBuffer& text = Viewer().Buffer();
    return text.ParagraphCount() > 1 ? std::string(text.Paragraph(1)) : std::string();
  }
};

TEST_F(SourceWatchTest, TheViewerFollowsEveryChangeOfTheSourceAndTheEditorStays) {
  const struct {
    const char* what;
    const std::string* before;
    const std::string* after;
    Change how;
  } cases[] = {
      {"dos, in place", &kDosSource, &kNewDosSource, Change::InPlace},
      {"dos, renamed over", &kDosSource, &kNewDosSource, Change::Renamed},
      {"unix, in place", &kUnixSource, &kNewUnixSource, Change::InPlace},
      {"unix, renamed over", &kUnixSource, &kNewUnixSource, Change::Renamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = tmp.Write("page.htm", *c.before);
    std::filesystem::remove(tmp.File("page.TXT"));
    OpenAndConvert(source);
    dialogs.ClearRecords();
    Edit();
    const std::string edited = EditorText();
    ASSERT_EQ(ViewerLine(), "<p>Hello &amp; welcome</p>");

    Rewrite(source, *c.after, c.how);
    EXPECT_TRUE(WaitUntil([&] { return ViewerLine() == "<p>Changed &amp; new</p>"; }))
        << ViewerLine();
    EXPECT_EQ(Viewer().Buffer().ParagraphCount(), 4u) << "lines end in CR LF in the viewer";
    // And again: the watch holds after the first change, a rename included.
    Rewrite(source, *c.before, c.how);
    EXPECT_TRUE(WaitUntil([&] { return ViewerLine() == "<p>Hello &amp; welcome</p>"; }))
        << ViewerLine();
    EXPECT_EQ(Child<QLabel>("sourceLabel")->text(), QString::fromStdString(source));
    EXPECT_TRUE(Child<QToolButton>("convertButton")->isEnabled());
    EXPECT_EQ(EditorText(), edited);
    EXPECT_FALSE(Editor().ReadOnly());
    EXPECT_TRUE(Editor().Modified());
    EXPECT_TRUE(dialogs.Messages().empty());
    dialogs.AnswerMessage(mrNo);  // the next Open: do not save the edit
  }
}

// Convert right after a change, before the watcher's news has come.
TEST_F(SourceWatchTest, ConvertShowsAndConvertsTheSourceAsItIsNow) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  OpenAndConvert(source);
  WriteFileBytes(source, kNewDosSource);
  dialogs.AnswerMessage(mrYes);  // replace the first result
  Convert();
  EXPECT_EQ(ViewerLine(), "<p>Changed &amp; new</p>");
  EXPECT_NE(EditorText().find("Changed & new"), std::string::npos) << EditorText();
  EXPECT_EQ(ReadFileBytes(tmp.File("page.TXT")), EditorText());
  EXPECT_EQ(dialogs.Messages().size(), 1u);
}

TEST_F(SourceWatchTest, ASourceThatIsGoneIsReportedAsOpenReportsIt) {
  const std::string missing = tmp.File("missing.htm");
  Open(missing);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  const MessageRequest fromOpen = dialogs.Messages()[0];

  for (const bool byConvert : {false, true}) {
    SCOPED_TRACE(byConvert ? "found by Convert" : "found by the watcher");
    dialogs.ClearRecords();
    OpenAndConvert(tmp.Write("missing.htm", kDosSource));
    const std::string shown = EditorText();
    std::filesystem::remove(missing);
    if (byConvert) {
      Convert();
    }
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.Messages().empty(); }));
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(LastMessage().Type, fromOpen.Type);
    EXPECT_EQ(LastMessage().Text, fromOpen.Text);
    EXPECT_FALSE(Viewer().IsOpen());
    EXPECT_TRUE(Child<QLabel>("sourceLabel")->text().isEmpty());
    EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled());
    EXPECT_EQ(form->Files().FileKind, FileKind::None);
    // The result already converted stays, and can still be saved.
    EXPECT_EQ(EditorText(), shown);
    EXPECT_FALSE(Editor().ReadOnly());
    EXPECT_TRUE(Child<QToolButton>("saveButton")->isEnabled());
    std::filesystem::remove(tmp.File("missing.TXT"));
  }
}

}  // namespace
}  // namespace veskor
