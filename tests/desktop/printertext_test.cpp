// The printer text device, printing to PDF files read back with pdftotext.
#include "desktop/printertext.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPrinter>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/filenames.h"
#include "engine/io/fileerror.h"
#include "tests/support/pdftext.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using test::PrintedPages;
using test::TempDir;
using test::WordTops;
using Pages = std::vector<std::vector<std::string>>;

// The editor's font: 9-point Courier New, which is Liberation Mono here.
QFont FixedFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(9);
  return font;
}

class PrinterTextTest : public testing::Test {
 protected:
  // The output file and page layout have to be set before a PrinterText starts printing. Zero
  // margins put the first line at the very top of the page, where the first test looks for it.
  void SetUp() override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(DecodeFileName(pdf));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  // Characters in a line and lines on a page, in the font at the printer's resolution.
  std::size_t PerLine() {
    // Made for the printer, the font gets its pixel size from the printer's resolution, so an
    // advance is in the same unit as printer.width(). The cast drops a part of a character: 85.7
    // gives 85.
    const QFontMetricsF metrics(QFont(FixedFont(), &printer), &printer);
    return static_cast<std::size_t>(printer.width() / metrics.horizontalAdvance(u'x'));
  }
  std::size_t PerPage() {
    const QFontMetricsF metrics(QFont(FixedFont(), &printer), &printer);
    return static_cast<std::size_t>(printer.height() / metrics.lineSpacing());
  }

  // The order matters: pdf is built from tmp, and as members are destroyed in reverse, the printer
  // goes before the directory that holds its file.
  TempDir tmp;
  std::string pdf = tmp.File("out.pdf");
  QPrinter printer;
};

TEST_F(PrinterTextTest, LinesGoDownFromTheTopLeftCorner) {
  PrinterText out(printer, FixedFont());
  out.WriteLine(QStringLiteral("abc"));
  out.WriteLine(QString());
  out.WriteLine(QStringLiteral("  def"));
  out.Close();
  EXPECT_EQ(PrintedPages(pdf), (Pages{{"abc", "", "  def"}}));
  const std::vector<double> tops = WordTops(pdf);
  // There is one top for each word, and the empty line has none.
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_LT(tops[0], 1.0);
  // The empty line takes its height.
  const double line = QFontMetricsF(QFont(FixedFont(), &printer), &printer).lineSpacing() * 72.0 /
                      printer.resolution();
  // Times 72 over the resolution turns printer pixels into points. The third line starts two line
  // spacings below the first.
  EXPECT_NEAR(tops[1] - tops[0], 2 * line, 0.5);
}

TEST_F(PrinterTextTest, ALineWiderThanThePageContinuesOnTheNext) {
  const std::size_t width = PerLine();
  ASSERT_GT(width, 10u);
  // Two full lines and three characters more; a change of letter at each expected break shows a
  // break that falls one character off.
  const std::string text = std::string(width, 'a') + std::string(width, 'b') + "ccc";
  PrinterText out(printer, FixedFont());
  out.WriteLine(QString::fromStdString(text));
  out.WriteLine(QStringLiteral("next"));
  out.Close();
  EXPECT_EQ(PrintedPages(pdf),
            (Pages{{std::string(width, 'a'), std::string(width, 'b'), "ccc", "next"}}));
}

TEST_F(PrinterTextTest, ANewPageBeginsWhenTheNextLineWouldNotFit) {
  const std::size_t perPage = PerPage();
  ASSERT_GT(perPage, 10u);
  std::vector<std::string> first;
  PrinterText out(printer, FixedFont());
  for (std::size_t i = 1; i <= perPage; ++i) {
    first.push_back("line " + std::to_string(i));
    out.WriteLine(QString::fromStdString(first.back()));
  }
  out.WriteLine(QStringLiteral("overflow"));
  out.Close();
  EXPECT_EQ(PrintedPages(pdf), (Pages{first, {"overflow"}}));
}

TEST_F(PrinterTextTest, WithoutCloseTheDocumentIsStillEnded) {
  {
    // The inner scope destroys the device before the file is read, so its destructor has to end
    // the document.
    PrinterText out(printer, FixedFont());
    out.WriteLine(QStringLiteral("left open"));
  }
  EXPECT_EQ(PrintedPages(pdf), (Pages{{"left open"}}));
}

TEST_F(PrinterTextTest, APrinterThatCannotStartRaisesAFileError) {
  // Nothing creates the directory "missing", so the constructor has to throw, and the error has to
  // carry the name in its undecoded form.
  const std::string missing = tmp.File("missing/out.pdf");
  printer.setOutputFileName(DecodeFileName(missing));
  try {
    PrinterText out(printer, FixedFont());
    ADD_FAILURE() << "printing into a missing directory started";
  } catch (const FileError& error) {
    EXPECT_EQ(error.FileName(), missing);
    EXPECT_EQ(error.ErrorText(), "Path not found");
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace veskor
