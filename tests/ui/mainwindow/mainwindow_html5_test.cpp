// Today's pages in the window: Open and Convert in both modes over a table of pages, the option
// in its three places, switching with a page open, the status-line hint, and the setting across
// a restart.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/html5/encoding.h"
#include "engine/io/paths.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/pipeline.h"
#include "settingsfile/appoptions.h"
#include "settingsfile/inifile.h"
#include "tests/support/controls.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "tests/ui/mainwindow/todayspages.h"
#include "ui/dialogs/finddialog.h"
#include "ui/dialogs/optionsdialog.h"

namespace veskor {
namespace {

using test::Html5Result;
using test::kPages;
using test::Page;
using test::ReadFileBytes;

class MainWindowHtml5Test : public test::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    form->CreateOptionsDialog();
    // Results beside their sources.
    form->Options().OutputDir.clear();
  }

  QString SourceCaption() const { return Child<QLabel>("sourceLabel")->text(); }
  QString ResultCaption() const { return Child<QLabel>("resultLabel")->text(); }
  bool MenuMark() {
    Child<QMenu>("optionsMenu")->aboutToShow();
    return Child<QAction>("html5Item")->isChecked();
  }
  bool BoxMark() const {
    return test::Child<OptionsDialog>(*form, "optionsDialog")->OptionShown(&AppOptions::Html5);
  }
  void ClickH5() { QTest::mouseClick(Child<Lamp>("html5Lamp"), Qt::LeftButton, {}, QPoint(8, 8)); }
  // The option, its menu mark, its box and its lamp agree.
  void ExpectInStep(bool on) {
    form->UpdateOnIdle();
    EXPECT_EQ(form->Options().Html5, on);
    EXPECT_EQ(MenuMark(), on);
    EXPECT_EQ(BoxMark(), on);
    EXPECT_EQ(Child<Lamp>("html5Lamp")->ActiveLight(), LightColour(on));
  }
};

TEST_F(MainWindowHtml5Test, TodaysModeOpensAndConvertsEachPageAsTheConverterDoes) {
  form->Options().Html5 = true;
  for (const bool oem : {false, true}) {
    form->Options().Oem = oem;
    for (const Page& page : kPages) {
      SCOPED_TRACE(std::string(page.name) + (oem ? " OEM" : ""));
      const std::string path = tmp.Write(page.name, page.bytes);
      const std::size_t messages = dialogs.Messages().size();
      Open(path);
      if (!page.shown) {
        ASSERT_TRUE(ErrorBoxShown(messages + 1, DecodeFileName(path) + " starts with a UTF-16"));
        EXPECT_TRUE(LastMessage().Text.contains("iconv -f UTF-16 -t UTF-8"));
        EXPECT_FALSE(form->SourceViewer()->IsOpen());
        EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled());
        EXPECT_TRUE(SourceCaption().isEmpty());
        continue;
      }
      // Any line ends, no question, no copy.
      EXPECT_EQ(dialogs.Messages().size(), messages);
      EXPECT_FALSE(std::filesystem::exists(form->Files().TempFile1));
      EXPECT_EQ(form->SourceViewer()->Encoding(), *page.shown);
      EXPECT_EQ(SourceCaption(), DecodeFileName(path) + " (" + page.encodingName + ")");
      EXPECT_EQ(Status(), OutputStatus());
      const std::string firstLine = page.bytes.substr(0, page.bytes.find_first_of("\r\n"));
      EXPECT_EQ(Viewer().Buffer().Paragraph(0), firstLine);

      Convert();
      EXPECT_EQ(dialogs.Messages().size(), messages);
      const std::string output = ReplaceExtension(path, oem ? ".ASC" : ".TXT");
      const std::string result = Html5Result(path, oem);
      EXPECT_EQ(EditorText(), result);
      EXPECT_EQ(ReadFileBytes(output), result);
      // UTF-8 whatever the page's encoding; code page 850 shown by the Windows-1252 table.
      EXPECT_EQ(form->ResultEditor()->Encoding(),
                oem ? TextEncoding::Windows1252 : TextEncoding::Utf8);
      if (!oem) {
        EXPECT_NE(result.find(page.word), std::string::npos);
      }
      EXPECT_EQ(result.find(page.leftOut), std::string::npos);
      EXPECT_EQ(ResultCaption(), DecodeFileName(output));
      EXPECT_EQ(Status(), OutputStatus());
      EXPECT_FALSE(form->ResultEditor()->Modified());
    }
  }
}

TEST_F(MainWindowHtml5Test, TheWrittenRulesOpenEachPageAsBeforeAndHintOncePerPage) {
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.name);
    const std::string path = tmp.Write(page.name, page.bytes);
    for (const bool again : {false, true}) {
      const std::size_t messages = dialogs.Messages().size();
      if (page.offAsks) {
        dialogs.AnswerMessage(mrOk);
      }
      Open(path);
      EXPECT_EQ(dialogs.Messages().size(), messages + (page.offAsks ? 1 : 0));
      EXPECT_EQ(form->SourceViewer()->Encoding(), TextEncoding::Windows1252);
      EXPECT_EQ(SourceCaption(), DecodeFileName(path));
      EXPECT_EQ(Status(), again || page.offHint.isEmpty() ? OutputStatus() : page.offHint);
    }
    Convert();
    EXPECT_EQ(form->ResultEditor()->Encoding(), TextEncoding::Windows1252);
    EXPECT_EQ(ResultCaption(), DecodeFileName(ReplaceExtension(path, ".TXT")));
    EXPECT_EQ(Status(), OutputStatus());
  }
  EXPECT_FALSE(form->Options().Html5);
  EXPECT_EQ(dialogs.Unused(), 0u);
}

// The source is read in pieces of a MiB for the hint: a script anywhere counts, also one whose tag
// is cut between two pieces; a tag that only starts like one does not.
TEST_F(MainWindowHtml5Test, TheHintFindsAScriptOrStyleAnywhereInALongPage) {
  constexpr std::size_t kPiece = 1024 * 1024;
  const struct {
    std::size_t at;  // where the tag's '<' stands
    const char* tag;
    bool hint;
  } cases[] = {
      {kPiece - 3, "<script>", true},    {kPiece - 7, "<STYLE>", true},
      {kPiece - 1, "<style\r\n>", true}, {3 * kPiece + 5, "<script src=a.js>", true},
      {kPiece - 4, "<scripts>", false},  {kPiece - 2, "<styles>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.at));
    std::string page = "<html><body>\r\n";
    while (page.size() + 13 <= c.at) {
      page += "<p>text</p>\r\n";
    }
    page.append(c.at - page.size(), 'x');
    page += std::string(c.tag) + "var x;</script></style>\r\n</body></html>\r\n";
    ASSERT_EQ(page.find('<', c.at - 1), c.at);
    const std::string path = tmp.Write("long" + std::to_string(c.at) + ".html", page);
    Open(path);
    EXPECT_EQ(Status(), c.hint ? test::kScriptHint : OutputStatus());
  }
}

TEST_F(MainWindowHtml5Test, FlippingWithAPageOpenShowsItAgainAndTheNextConvertUsesTheNewMode) {
  const Page& page = kPages[0];
  const std::string path = tmp.Write(page.name, page.bytes);
  Open(path);
  EXPECT_EQ(Status(), page.offHint);
  Convert();
  const std::string written = EditorText();
  EXPECT_NE(written.find("var shown"), std::string::npos);

  // The hint's own way: a click on H5.
  ClickH5();
  ExpectInStep(true);
  EXPECT_EQ(Status(), OutputStatus());
  EXPECT_EQ(IniFile(IniFileName()).ReadString("Options", "Html5", ""), "1");
  EXPECT_EQ(form->SourceViewer()->Encoding(), TextEncoding::Utf8);
  EXPECT_EQ(SourceCaption(), DecodeFileName(path) + " (UTF-8)");
  EXPECT_EQ(EditorText(), written);
  EXPECT_EQ(form->ResultEditor()->Encoding(), TextEncoding::Windows1252);
  dialogs.AnswerMessage(mrYes);  // replace the first result
  Convert();
  EXPECT_EQ(EditorText(), Html5Result(path, false));
  EXPECT_EQ(form->ResultEditor()->Encoding(), TextEncoding::Utf8);
  // The Find dialog searches the UTF-8 text for what it shows.
  Child<SearchField>("searchTextField")->setText(QString::fromUtf8("R\xC3\x89SUM\xC3\x89"));
  form->FindNext();
  EXPECT_EQ(Editor().SelectedText(), "r\xC3\xA9sum\xC3\xA9");
  // The clipboard gets the characters shown.
  form->Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("r\xC3\xA9sum\xC3\xA9"));

  // The menu item.
  Child<QAction>("html5Item")->trigger();
  ExpectInStep(false);
  EXPECT_EQ(IniFile(IniFileName()).ReadString("Options", "Html5", ""), "0");
  EXPECT_EQ(form->SourceViewer()->Encoding(), TextEncoding::Windows1252);
  EXPECT_EQ(SourceCaption(), DecodeFileName(path));
  EXPECT_EQ(form->ResultEditor()->Encoding(), TextEncoding::Utf8);
  dialogs.AnswerMessage(mrYes);
  Convert();
  EXPECT_EQ(EditorText(), written);
  EXPECT_EQ(form->ResultEditor()->Encoding(), TextEncoding::Windows1252);
  EXPECT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(dialogs.Unused(), 0u);
}

// A settings file that cannot be written: the error box, and the option and the viewer switched
// all the same, as the other lamps leave their options.
TEST_F(MainWindowHtml5Test, ARefusedWriteStillSwitchesTheViewer) {
  const std::string path = tmp.Write(kPages[1].name, kPages[1].bytes);
  Open(path);
  std::filesystem::create_directories(IniFileName());
  ClickH5();
  EXPECT_TRUE(ErrorBoxShown(1));
  ExpectInStep(true);
  EXPECT_EQ(form->SourceViewer()->Encoding(), TextEncoding::Utf8);
  EXPECT_EQ(SourceCaption(), DecodeFileName(path) + " (UTF-8)");
}

TEST_F(MainWindowHtml5Test, SwitchingOnWithARefusedPageOpenDropsIt) {
  const std::string path = tmp.Write("utf16.html", kPages[5].bytes);
  dialogs.AnswerMessage(mrOk);
  Open(path);
  ASSERT_TRUE(form->SourceViewer()->IsOpen());
  ClickH5();
  EXPECT_TRUE(ErrorBoxShown(2, DecodeFileName(path) + " starts with a UTF-16"));
  EXPECT_FALSE(form->SourceViewer()->IsOpen());
  EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled());
}

TEST_F(MainWindowHtml5Test, TheSettingIsKeptAcrossARestartAndByTheOtherKeysWrites) {
  ExpectInStep(false);
  Child<QAction>("html5Item")->trigger();
  ExpectInStep(true);
  // A flip of another lamp and the close's store keep it.
  QTest::mouseClick(Child<Lamp>("oemLamp"), Qt::LeftButton, {}, QPoint(8, 8));
  form->close();
  EXPECT_EQ(IniFile(IniFileName()).ReadString("Options", "Html5", ""), "1");
  form.reset();
  Create();
  form->CreateOptionsDialog();
  auto* dialog = Child<OptionsDialog>("optionsDialog");
  dialog->show();
  QCoreApplication::processEvents();
  ExpectInStep(true);
  dialog->reject();
  EXPECT_TRUE(form->Options().Oem);
}

}  // namespace
}  // namespace veskor
