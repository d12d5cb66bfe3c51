// Print and Print Setup: the editor's text printed to PDF and read back with pdftotext.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPrinter>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/application.h"
#include "desktop/scripteddialogs.h"
#include "tests/support/pdftext.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {
namespace {

using test::Child;

using test::PrintedPages;
using test::SmallDisk;
using test::TempDir;
using test::WordTops;

// The cast is unchecked: the test program must have made a QApplication, not a plain
// QCoreApplication, before any fixture is built.
QApplication& App() {
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Each test gets its own window, temporary directory and scripted dialogs. A test sets the text
// through Editor(), queues an answer, triggers the menu item and then reads the PDF or the
// recorded messages.
class MainWindowPrintTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tmp.File("home/config"));
    // Set before the window is made, so that settings it looks up there come from the empty
    // directory and not from the user's.
    setenv("XDG_CONFIG_HOME", tmp.File("home/config").c_str(), 1);
    form = std::make_unique<MainWindow>(app, dialogs, std::make_unique<std::vector<std::string>>());
    // Without margins a printed column is the PDF's column: the indent reads back as it is.
    form->Printer().setPageMargins(QMarginsF(0, 0, 0, 0));
    // Lines then break only at their line ends or the page's width; a test that wants word wrap
    // turns it on itself.
    Editor().SetWordWrap(false);
  }
  void TearDown() override {
    // The window goes while the variable still points into the temporary directory, so nothing it
    // does at its end can reach the user's settings.
    form.reset();
    unsetenv("XDG_CONFIG_HOME");
  }

  // The reference lies inside the window and is valid only until form is reset.
  TextModel& Editor() { return form->ResultEditor()->Model(); }
  // Prints through the File menu's item, the dialog answered with range and a PDF file.
  std::string Print(std::optional<PrintRangeKind> range, const std::string& name = "out.pdf") {
    // The path comes back whether or not the job succeeded, so a test that expects a failure has
    // to look at the messages. An empty range accepts the dialog with the range it already has.
    std::string pdf = tmp.File(name);
    // Queued before the trigger, because the dialog is asked for and answered inside that call.
    dialogs.AnswerPrint(PrintAnswer{range, pdf, {}});
    Child<QAction>(*form, "printItem")->trigger();
    return pdf;
  }

  TempDir tmp;
  Application app{App()};
  ScriptedDialogs dialogs;
  // Declared last and so destroyed first: the window is built on app and dialogs, which must
  // outlive it.
  std::unique_ptr<MainWindow> form;
};

struct PrintCase {
  const char* what;
  std::string text;
  int wrapColumn;  // 0: word wrap off
  PrintRangeKind range;
  // Lines and columns count from 1, and the character at to is no longer selected: {1, 7} to {1,
  // 12} covers columns 7 to 11.
  LineColumn from;  // the selection; none when equal to to
  LineColumn to;
  std::vector<std::string> printed;                  // one page
  // When this is filled the test compares all pages with it and ignores printed.
  std::vector<std::vector<std::string>> pages = {};  // for more than one page
};

// text in pieces of width characters, as a line wider than the page prints.
std::vector<std::string> Pieces(const std::string& text, std::size_t width) {
  // The last piece holds what is left: "abcde" by 2 gives "ab", "cd" and "e". An empty text gives
  // no pieces, and width must not be 0 or the loop would not end.
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size(); at += width) {
    pieces.push_back(text.substr(at, width));
  }
  return pieces;
}

// lines on pages of perPage lines.
std::vector<std::vector<std::string>> Paged(const std::vector<std::string>& lines,
                                            std::size_t perPage) {
  // The end of each slice is held at the end of lines: 5 lines by 2 give pages of 2, 2 and 1.
  // perPage must be above 0.
  std::vector<std::vector<std::string>> pages;
  for (std::size_t at = 0; at < lines.size(); at += perPage) {
    pages.emplace_back(
        lines.begin() + static_cast<std::ptrdiff_t>(at),
        lines.begin() + static_cast<std::ptrdiff_t>(std::min(at + perPage, lines.size())));
  }
  return pages;
}

// The indent takes part in the page's width, so expected lines are indented first and cut into
// pieces afterwards.
std::string Indented(const std::string& text) {
  return "     " + text;
}

TEST_F(MainWindowPrintTest, PrintsTheEditorsDisplayLinesIndented) {
  const std::string six =
      "line one\r\nline two\r\nline three\r\nfourth line\r\nfifth line\r\n"
      "sixth line\r\n";
  // At wrap column 20 the first display line is "the quick brown fox" with its blank, exactly 20
  // characters; "jumps over the lazy" with its blank fills the second in the same way.
  const std::string paragraph = "the quick brown fox jumps over the lazy dog again";
  // What a page of the printer holds in the printed font.
  QPrinter& printer = form->Printer();
  // The font is tied to the printer so that its metrics come in the printer's dots, the unit of
  // width() and height(). Screen metrics would give wrong counts.
  const QFont printedFont(form->ResultEditor()->font(), &printer);
  const QFontMetricsF metrics(printedFont, &printer);
  // The cast drops the fraction, since a character that fits only in part goes to the next piece.
  // One letter's advance is enough because the font has a fixed pitch.
  const auto perLine = static_cast<std::size_t>(printer.width() / metrics.horizontalAdvance(u'x'));
  const auto perPage = static_cast<std::size_t>(printer.height() / metrics.lineSpacing());
  std::string alphabet;
  // 1500 characters are well past the cut at 1024, and the running alphabet makes a lost or
  // doubled character at a break visible.
  for (int i = 0; i < 1500; ++i) {
    alphabet += static_cast<char>('a' + i % 26);
  }
  std::string manyLines;
  std::vector<std::string> manyPrinted;
  // Two full pages and five lines more, so three pages are expected. With 60 lines to a page that
  // is 125 lines, printed as 60, 60 and 5.
  for (std::size_t i = 1; i <= perPage * 2 + 5; ++i) {
    manyLines += "Line " + std::to_string(i) + "\r\n";
    manyPrinted.push_back(Indented("Line " + std::to_string(i)));
  }
  // A selection prints its first line whole and cuts only the last: from {4, 5} to {6, 3} gives
  // all of "fourth line" but just "si" of the sixth. An end in column 1 leaves that line out. Tabs
  // run to the next multiple of 8, so "ab" is followed by six blanks. The cut at 1024 counts the
  // text without its indent, which is why the expected line is indented after substr.
  const PrintCase cases[] = {
      {"all of three lines",
       "alpha\r\nbeta\r\ngamma\r\n",
       0,
       PrintRangeKind::AllPages,
       {},
       {},
       {Indented("alpha"), Indented("beta"), Indented("gamma")}},
      {"a selection from line 4, column 5 to line 6, column 3",
       six,
       0,
       PrintRangeKind::Selection,
       {4, 5},
       {6, 3},
       {Indented("fourth line"), Indented("fifth line"), Indented("si")}},
      {"a selection from the start of line 2 to the start of line 5",
       six,
       0,
       PrintRangeKind::Selection,
       {2, 1},
       {5, 1},
       {Indented("line two"), Indented("line three"), Indented("fourth line")}},
      {"a selection inside one line, columns 7 to 12",
       "0123456789abcdefgh\r\n",
       0,
       PrintRangeKind::Selection,
       {1, 7},
       {1, 12},
       {Indented("0123456789a")}},
      {"word wrap on: one paragraph on three display lines",
       paragraph + "\r\n",
       20,
       PrintRangeKind::AllPages,
       {},
       {},
       // pdftotext drops the blank each wrapped line ends in.
       {Indented("the quick brown fox"), Indented("jumps over the lazy"), Indented("dog again")}},
      {"a tab at column 3",
       "ab\tc\r\n",
       0,
       PrintRangeKind::AllPages,
       {},
       {},
       {Indented("ab      c")}},
      {"the selection's last line cut before its tabs are expanded",
       "first\r\nx\ty\tz\r\n",
       0,
       PrintRangeKind::Selection,
       {1, 3},
       {2, 4},
       {Indented("first"), Indented("x       y")}},
      {"control bytes in caret notation, an undefined byte as a box, letters as they are",
       std::string("a\x01"
                   "b\x1f"
                   "c\x7f"
                   "d\xe9"
                   "e\x81"
                   "f\x80\r\n"),
       0,
       PrintRangeKind::AllPages,
       {},
       {},
       {Indented("a^Ab^_c^?d\xc3\xa9"
                 "e\xe2\x96\xa1"
                 "f\xe2\x82\xac")}},
      {"word wrap off: a paragraph longer than the page's width, broken at it",
       alphabet.substr(0, 250) + "\r\n",
       0,
       PrintRangeKind::AllPages,
       {},
       {},
       Pieces(Indented(alphabet.substr(0, 250)), perLine)},
      {"a line of 1500 characters: its first 1024",
       alphabet + "\r\n",
       0,
       PrintRangeKind::AllPages,
       {},
       {},
       Pieces(Indented(alphabet.substr(0, 1024)), perLine)},
      {"a text longer than one page",
       manyLines,
       0,
       PrintRangeKind::AllPages,
       {},
       {},
       {},
       Paged(manyPrinted, perPage)},
  };
  // The printed font's line height, in points.
  const double lineHeight = metrics.lineSpacing() * 72.0 / printer.resolution();
  // Numbers the PDF files, so that a case cannot read the output of the one before it.
  int n = 0;
  for (const PrintCase& c : cases) {
    // Text and wrapping are set before the selection, whose lines and columns refer to them.
    Editor().SetText(c.text);
    Editor().SetWordWrap(c.wrapColumn > 0);
    if (c.wrapColumn > 0) {
      Editor().SetWrapColumn(c.wrapColumn);
    }
    Editor().SelectRange(c.from.line, c.from.column, c.to.line, c.to.column);
    // The records pile up otherwise, and the checks for no message and exactly one print dialog
    // hold for a single case.
    dialogs.ClearRecords();
    const std::string pdf = Print(c.range, "case" + std::to_string(++n) + ".pdf");
    // Messages()[0] is evaluated only when the check fails, that is, when there is a message to
    // show.
    ASSERT_TRUE(dialogs.Messages().empty())
        << c.what << ": " << dialogs.Messages()[0].Text.toStdString();
    ASSERT_EQ(dialogs.Prints().size(), 1u);
    // The dialog may offer the selection only if there is one, whichever range the case then asks
    // for.
    EXPECT_EQ(dialogs.Prints()[0].SelectionEnabled, !(c.from == c.to)) << c.what;
    const auto pages = PrintedPages(pdf);
    if (!c.pages.empty()) {
      EXPECT_EQ(pages, c.pages) << c.what;
      continue;
    }
    // Ends the test before pages[0] is read from an empty result.
    ASSERT_EQ(pages.size(), 1u) << c.what;
    EXPECT_EQ(pages[0], c.printed) << c.what;
    // A selection begins with two empty lines; all of the text at the top of the page.
    const std::vector<double> tops = WordTops(pdf);
    ASSERT_FALSE(tops.empty()) << c.what;
    const double firstTop = tops[0];
    // The text read back does not show the two empty lines, so only the height of the first word
    // proves them. With a line spacing of 165 dots at 1200 dots per inch a line is 9.9 points high
    // and the first word of a selection stands near 19.8.
    if (c.range == PrintRangeKind::Selection) {
      EXPECT_NEAR(firstTop, 2 * lineHeight, 0.5) << c.what;
    } else {
      EXPECT_LT(firstTop, 1.0) << c.what;
    }
  }
}

// Here the break is checked against a fixed bound, apart from the table above, which takes its
// expected widths from the printer's metrics.
TEST_F(MainWindowPrintTest, LongLinesAreCutAt1024AndBrokenAtThePageWidth) {
  std::string line;
  for (int i = 0; i < 1500; ++i) {
    line += static_cast<char>('a' + i % 26);
  }
  // 250 characters stay below the cut, so this line must come back complete, while the long one
  // loses its last 476.
  const std::string half = line.substr(0, 250);
  for (const auto& [text, printed] :
       {std::pair{line, line.substr(0, 1024)}, std::pair{half, half}}) {
    Editor().SetText(text + "\r\n");
    const auto pages = PrintedPages(Print(PrintRangeKind::AllPages));
    ASSERT_EQ(pages.size(), 1u);
    std::string joined;
    for (const std::string& piece : pages[0]) {
      // The cut line has 1029 characters with its indent and so needs at least ten pieces of this
      // width; the short one, with 255, needs three.
      EXPECT_LE(piece.size(), 111u) << "wider than an A4 page in 9-point type";
      joined += piece;
    }
    EXPECT_GT(pages[0].size(), 1u);
    // The pieces are joined with nothing between them, so this also shows that only the first has
    // the indent and that no character is lost at a break.
    EXPECT_EQ(joined, Indented(printed));
  }
}

// A UTF-8 text prints its characters, each in the cells the editor gives it: a wide character
// two, so that the columns after it stand where the editor shows them.
TEST_F(MainWindowPrintTest, Utf8CharactersArePrintedOnTheEditorsGrid) {
  // Set before the text, so that its bytes are taken as UTF-8 and not one character each.
  Editor().SetEncoding(TextEncoding::Utf8);
  // The second cell of a wide character reads back as a blank, hence the blank after each of the
  // two in the expected text. The tab after "a" fills seven cells up to column 8. A control byte
  // prints in caret notation, and 0xFF, which no UTF-8 text can contain, as its two hex digits.
  const struct {
    std::string text;
    std::string printed;
  } cases[] = {
      {"Les \xC3\xA9l\xC3\xA8ves \xE2\x80\x94 r\xC3\xA9sum\xC3\xA9",
       "Les \xC3\xA9l\xC3\xA8ves \xE2\x80\x94 r\xC3\xA9sum\xC3\xA9"},
      {"\xE6\x97\xA5\xE6\x9C\xAC|end", "\xE6\x97\xA5 \xE6\x9C\xAC |end"},
      {"a\tb", "a       b"},
      {"x\x01y\xFFz", "x^AyFFz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    Editor().SetText(c.text + "\r\n");
    EXPECT_EQ(PrintedPages(Print(PrintRangeKind::AllPages)),
              (std::vector<std::vector<std::string>>{{Indented(c.printed)}}));
  }
}

TEST_F(MainWindowPrintTest, TextLongerThanAPageGoesOnNewPages) {
  std::string text;
  for (int i = 1; i <= 200; ++i) {
    text += "Line " + std::to_string(i) + "\r\n";
  }
  Editor().SetText(text);
  // The window keeps painting while the job runs: what is pending runs at each new page.
  bool ran = false;
  // Print returns only when the job is over, so the timer can fire before the check only if the
  // job itself lets events run.
  QTimer::singleShot(0, form.get(), [&] { ran = true; });
  const std::string pdf = Print(PrintRangeKind::AllPages);
  EXPECT_TRUE(ran);
  const auto pages = PrintedPages(pdf);
  ASSERT_GE(pages.size(), 2u);
  // The pages are strung together to show that no line is lost, doubled or moved where one page
  // ends and the next begins.
  std::vector<std::string> all;
  for (const auto& page : pages) {
    EXPECT_FALSE(page.empty());
    EXPECT_FALSE(page.front().empty()) << "a page that does not begin at its top";
    all.insert(all.end(), page.begin(), page.end());
  }
  // Must hold before the loop below, which indexes all up to 199.
  ASSERT_EQ(all.size(), 200u);
  for (std::size_t i = 1; i <= 200; ++i) {
    EXPECT_EQ(all[i - 1], Indented("Line " + std::to_string(i)));
  }
}

TEST_F(MainWindowPrintTest, CancelledDialogPrintsNothing) {
  Editor().SetText("text\r\n");
  // No answer at all stands for Cancel, unlike an answer without a range, which accepts the
  // dialog.
  dialogs.AnswerPrint(std::nullopt);
  Child<QAction>(*form, "printItem")->trigger();
  // The dialog is recorded as shown even though it was cancelled.
  EXPECT_EQ(dialogs.Prints().size(), 1u);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.File("out.pdf")));
}

TEST_F(MainWindowPrintTest, SelectionKeptFromTheLastPrintMeansAllWithoutASelection) {
  Editor().SetText("one\r\ntwo\r\nthree\r\n");
  // Columns 1 to 3 of the second line, which is the whole word "two".
  Editor().SelectRange(2, 1, 2, 4);
  ASSERT_EQ(PrintedPages(Print(PrintRangeKind::Selection, "selection.pdf")),
            (std::vector<std::vector<std::string>>{{Indented("two")}}));
  EXPECT_EQ(form->LastPrintRequest().PrintRange, PrintRangeKind::Selection);
  // Placing the caret drops the selection, while the range of the last print stays on Selection.
  Editor().SetCaret(Editor().ToTextPos(1, 1));
  // The dialog accepted as it stands, its last range kept.
  const auto pages = PrintedPages(Print(std::nullopt, "again.pdf"));
  // The kept range has nothing to apply to now, so all three lines are expected and not an empty
  // page or an error.
  EXPECT_FALSE(dialogs.Prints().back().SelectionEnabled);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(pages, (std::vector<std::vector<std::string>>{
                       {Indented("one"), Indented("two"), Indented("three")}}));
}

TEST_F(MainWindowPrintTest, PrinterFailuresAreReportedAsFileErrors) {
  Editor().SetText("text\r\n");
  // The directory is never created, so opening the PDF fails before a page is written.
  const std::string missing = tmp.File("no such dir/out.pdf");
  dialogs.AnswerPrint(PrintAnswer{PrintRangeKind::AllPages, missing, {}});
  Child<QAction>(*form, "printItem")->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Error);
  EXPECT_EQ(dialogs.Messages()[0].Text, QString::fromStdString("Path not found: " + missing));

  SmallDisk disk(tmp.File("disk"), 64);
  // The missing path is checked before this line, since it needs no mount and is covered even
  // where the rest is skipped.
  VESKOR_MOUNT_OR_SKIP(disk);
  // The disk has to be mounted first and is made read-only afterwards; from then on no PDF can be
  // created there.
  ASSERT_TRUE(disk.MakeReadOnly());
  // Forgets the first failure, so that the count of 1 below belongs to the second.
  dialogs.ClearRecords();
  const std::string readOnly = tmp.File("disk/out.pdf");
  dialogs.AnswerPrint(PrintAnswer{PrintRangeKind::AllPages, readOnly, {}});
  Child<QAction>(*form, "printItem")->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  // Only the end is compared, the file's name; the wording before it is left open.
  EXPECT_TRUE(dialogs.Messages()[0].Text.endsWith(QString::fromStdString(": " + readOnly)))
      << dialogs.Messages()[0].Text.toStdString();
  // The job ended: a print after the failure goes through.
  const auto pages = PrintedPages(Print(PrintRangeKind::AllPages, "after.pdf"));
  // A printer left in the middle of the failed job could not start this one.
  EXPECT_EQ(pages, (std::vector<std::vector<std::string>>{{Indented("text")}}));
}

TEST_F(MainWindowPrintTest, APdfThatFillsItsDiskIsReported) {
  std::string text;
  // About 900 KB of text, so the disk fills while the job is under way and not when the file is
  // opened.
  for (int i = 1; i <= 20000; ++i) {
    text += "Line " + std::to_string(i) + " of a text that fills a small disk\r\n";
  }
  Editor().SetText(text);
  SmallDisk disk(tmp.File("disk"), 64);
  VESKOR_MOUNT_OR_SKIP(disk);
  const std::string full = tmp.File("disk/out.pdf");
  dialogs.AnswerPrint(PrintAnswer{PrintRangeKind::AllPages, full, {}});
  Child<QAction>(*form, "printItem")->trigger();
  // One message for the whole job, however many writes failed after the disk was full.
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Error);
  EXPECT_EQ(dialogs.Messages()[0].Text, QString::fromStdString("Disk full: " + full));
}

TEST_F(MainWindowPrintTest, PrintIsOnTheFileMenuWhileTheEditorHoldsText) {
  EXPECT_EQ(Child<QAction>(*form, "printItem")->text(), QStringLiteral("&Print..."));
  EXPECT_EQ(Child<QAction>(*form, "printItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_EQ(Child<QAction>(*form, "printSetupItem")->text(), QStringLiteral("P&rint Setup..."));
  // Ctrl+P before the menu was ever opened: nothing to print, no dialog.
  Child<QAction>(*form, "printItem")->trigger();
  EXPECT_TRUE(dialogs.Prints().empty());
  // The item's enabled state is set here and not by a change of the text, so the call is repeated
  // after SetText below.
  form->UpdateFileMenu();
  EXPECT_FALSE(Child<QAction>(*form, "printItem")->isEnabled());
  // Setting up the printer needs no text, so this item does not depend on the editor.
  EXPECT_TRUE(Child<QAction>(*form, "printSetupItem")->isEnabled());
  Editor().SetText("text\r\n");
  form->UpdateFileMenu();
  EXPECT_TRUE(Child<QAction>(*form, "printItem")->isEnabled());
}

TEST_F(MainWindowPrintTest, PrintSetupSetsThePrinterThatPrintUses) {
  Editor().SetText("set up\r\n");
  const std::string pdf = tmp.File("setup.pdf");
  // The answer names only the file: a range means nothing in the setup dialog.
  dialogs.AnswerPrinterSetup(PrintAnswer{std::nullopt, pdf, {}});
  Child<QAction>(*form, "printSetupItem")->trigger();
  EXPECT_EQ(dialogs.PrinterSetups(), 1);
  // The print dialog accepted with the printer that setup chose.
  dialogs.AnswerPrint(PrintAnswer{PrintRangeKind::AllPages, {}, {}});
  Child<QAction>(*form, "printItem")->trigger();
  // The print answer named no file, so text found in this PDF shows that the printer kept the one
  // chosen in setup.
  EXPECT_EQ(PrintedPages(pdf), (std::vector<std::vector<std::string>>{{Indented("set up")}}));
}

}  // namespace
}  // namespace veskor
