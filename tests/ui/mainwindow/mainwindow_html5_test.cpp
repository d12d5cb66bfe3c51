// Today's pages in the window: Open and Convert in both modes over a table of pages, the option
// in its three places, switching with a page open, the status-line hint, and the setting across
// a restart.
#include <gtest/gtest.h>

#include <QAction>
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
#include "ui/dialogs/finddialog.h"
#include "ui/dialogs/optionsdialog.h"

namespace veskor {
namespace {

using test::ReadFileBytes;

const QString kUtf8Hint =
    QStringLiteral("This page is UTF-8: Options/Today's pages shows and converts it as such");
const QString kUtf8ScriptHint = QStringLiteral(
    "This page is UTF-8 and has a script or style sheet: Options/Today's pages shows and "
    "converts it as such");
const QString kScriptHint = QStringLiteral(
    "This page has a script or style sheet: Options/Today's pages leaves them out of the result");

struct Page {
  const char* name;
  std::string bytes;
  // The encoding today's mode shows it in; empty for a page it refuses.
  std::optional<TextEncoding> shown;
  // The caption's encoding in today's mode.
  const char* encodingName;
  // The status line after an Open by the written rules; empty for the output directory.
  QString offHint;
  // Whether the written rules ask about the page's line ends.
  bool offAsks;
  // Words today's result holds, in its encoding, and a text it leaves out.
  std::string word;
  std::string leftOut;
};

const Page kPages[] = {
    {"declared.html",
     "<html><head><meta charset=\"utf-8\"><style>p { color: red }</style>\r\n"
     "<script>var shown = 1;</script></head>\r\n"
     "<body><p>Les \xC3\xA9l\xC3\xA8ves \xE2\x80\x94 r\xC3\xA9sum\xC3\xA9</p></body></html>\r\n",
     TextEncoding::Utf8, "UTF-8", kUtf8ScriptHint, false,
     "Les \xC3\xA9l\xC3\xA8ves \xE2\x80\x94 r\xC3\xA9sum\xC3\xA9", "var shown"},
    {"undeclared.html",
     "<html><body>\r\n<p>Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln</p>\r\n</body></html>\r\n",
     TextEncoding::Utf8, "UTF-8", kUtf8Hint, false,
     "Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln",
     "<p>"},
    {"cp1252declared.html",
     "<html><head><meta charset=\"windows-1252\"></head>\r\n<body><p>caf\xE9 cr\xE8me</p>\r\n"
     "<style>b { }</style></body></html>\r\n",
     TextEncoding::Windows1252, "Windows-1252", kScriptHint, false, "caf\xE9 cr\xE8me", "b { }"},
    {"cp1252.html",
     "<html><body>\r\n<p>na\xEFve fa\xE7"
     "ade</p>\r\n</body></html>\r\n",
     TextEncoding::Windows1252,
     "Windows-1252",
     {},
     false,
     "na\xEFve fa\xE7"
     "ade",
     "<body>"},
    {"oneline.html",
     "<p>\xC3\x9Cn\xC3\xAF"
     "c\xC3\xB6"
     "d\xC3\xA9 on one line</p>",
     TextEncoding::Utf8, "UTF-8", kUtf8Hint, true,
     "\xC3\x9Cn\xC3\xAF"
     "c\xC3\xB6"
     "d\xC3\xA9 on one line",
     "<p>"},
    {"utf16.html",
     std::string("\xFF\xFE<\0p\0>\0h\0i\0<\0/\0p\0>\0\r\0\n\0", 22),
     std::nullopt,
     "",
     {},
     true,
     "",
     ""},
    {"japanese.html",
     "<html><head><meta charset=\"UTF-8\"><title>\xE6\x97\xA5\xE6\x9C\xAC</title></head>\r\n"
     "<body><p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9A\xE3\x83\xBC"
     "\xE3\x82\xB8</p></body></html>\r\n",
     TextEncoding::Utf8, "UTF-8", kUtf8Hint, false,
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8",
     "<title>"},
    // Unix line ends: no copy in today's mode.
    {"arabic.html",
     "<html dir=\"rtl\"><body>\n<p>\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9"
     "\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85</p>\n</body></html>\n",
     TextEncoding::Utf8, "UTF-8", kUtf8Hint, false,
     "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84"
     "\xD9\x85",
     "dir="},
};

// What veskor-convert --html5 makes of a page: its encoding chosen from the file, a Unix
// page's breaks made CR LF first.
std::string Html5Result(const std::string& path, bool oem) {
  const std::string bytes = ReadFileBytes(path);
  const EncodingChoice choice = ChooseEncoding(path);
  const FileKind kind = ClassifyLineEnds(path) == FileKind::Unix ? FileKind::Unix : FileKind::Dos;
  SpanSource in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  VectorSink out;
  RunPipeline(in, out,
              Html5PassChain(
                  kind, {.encoding = *choice.encoding, .bomLength = choice.bomLength, .oem = oem}));
  return {reinterpret_cast<const char*>(out.Bytes().data()), out.Bytes().size()};
}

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
      EXPECT_EQ(form->ResultEditor()->Encoding(), !oem && *page.shown == TextEncoding::Utf8
                                                      ? TextEncoding::Utf8
                                                      : TextEncoding::Windows1252);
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
