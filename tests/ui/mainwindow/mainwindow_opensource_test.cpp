// OpenSource, the way the program's command line opens a file: the window ends in the state
// that Open leaves after its dialog returned the same file, and a conversion gives the same text.
#include "ui/mainwindow/mainwindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/tempdir.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"

namespace veskor {
namespace {

using test::kDosSource;
using test::kOneLineSource;
using test::kUnixSource;
using test::MainWindowTest;
using test::ReadFileBytes;

// What a window shows and holds after opening a source, for comparing two ways of opening.
struct OpenedState {
  std::string inputFile;
  FileKind fileKind;
  std::string outputFile, workDir, outputDir;
  QString sourceLabel, status;
  bool viewerOpen, goEnabled, editorReadOnly;
  std::string firstLine;
  std::size_t messages;
  bool operator==(const OpenedState&) const = default;
};

struct SourceRow {
  const char* name;
  const std::string* text;
  bool sameDir;
  int answer;  // to the unknown-type question; 0 when none is asked
};

const SourceRow kSources[] = {
    {"page.htm", &kDosSource, false, 0},
    {"unix page.html", &kUnixSource, true, 0},
    {"one.htm", &kOneLineSource, false, mrOk},
    {"declined.htm", &kOneLineSource, false, mrCancel},
};

class OpenSourceTest : public MainWindowTest {
 protected:
  OpenedState State() {
    return {form->Files().InputFile,
            form->Files().FileKind,
            form->Files().OutputFile,
            form->Options().WorkDir,
            form->Options().OutputDir,
            Child<QLabel>("sourceLabel")->text(),
            Status(),
            Viewer().IsOpen(),
            Child<QToolButton>("convertButton")->isEnabled(),
            Editor().ReadOnly(),
            Viewer().IsOpen() && Viewer().Buffer().ParagraphCount() > 0
                ? std::string(Viewer().Buffer().Paragraph(0))
                : std::string(),
            dialogs.Messages().size()};
  }

  // Opens the row's source one way or the other in a fresh window; returns the state and the
  // converted text (empty when nothing could be converted).
  std::pair<OpenedState, std::string> OpenOneWay(const SourceRow& row, bool throughDialog) {
    form.reset();
    dialogs.ClearRecords();
    Create();
    std::filesystem::create_directories(tmp.File("src"));
    const std::string source = tmp.Write(std::string("src/") + row.name, *row.text);
    // Each way converts into an empty output directory, so that neither is asked to replace.
    std::filesystem::remove_all(tmp.File("out"));
    std::filesystem::create_directories(tmp.File("out"));
    form->Options().OutputDir = tmp.File("out/");
    form->Options().SameDir = row.sameDir;
    if (row.answer != 0) {
      dialogs.AnswerMessage(row.answer);
    }
    if (throughDialog) {
      Open(source);
    } else {
      form->OpenSource(source);
    }
    const OpenedState state = State();
    std::string text;
    if (Child<QToolButton>("convertButton")->isEnabled()) {
      Convert();
      text = ReadFileBytes(form->Files().OutputFile);
    }
    return {state, text};
  }
};

TEST_F(OpenSourceTest, LeavesTheStateOpenLeavesAfterItsDialog) {
  for (const SourceRow& row : kSources) {
    SCOPED_TRACE(row.name);
    const auto [byDialog, dialogText] = OpenOneWay(row, true);
    EXPECT_EQ(dialogs.Opens().size(), 1u);
    const auto [direct, directText] = OpenOneWay(row, false);
    EXPECT_TRUE(dialogs.Opens().empty()) << "OpenSource showed the open dialog";
    EXPECT_EQ(direct, byDialog);
    EXPECT_EQ(directText, dialogText);
    EXPECT_EQ(dialogs.Unused(), 0u);
    EXPECT_EQ(direct.inputFile, tmp.File(std::string("src/") + row.name));
    EXPECT_EQ(direct.workDir, tmp.File("src/"));
    EXPECT_EQ(direct.goEnabled, row.answer != mrCancel);
    if (row.answer != mrCancel) {
      EXPECT_TRUE(directText.find("Just one line") != std::string::npos ||
                  directText.find("Hello & welcome") != std::string::npos)
          << directText;
    }
  }
}

TEST_F(OpenSourceTest, AMissingSourceRaisesAndLeavesNothingToConvert) {
  EXPECT_THROW(form->OpenSource(tmp.File("missing.htm")), std::exception);
  EXPECT_FALSE(Viewer().IsOpen());
  EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled());
  EXPECT_EQ(form->Files().FileKind, FileKind::None);
  EXPECT_TRUE(Child<QLabel>("sourceLabel")->text().isEmpty());
}

}  // namespace
}  // namespace veskor
