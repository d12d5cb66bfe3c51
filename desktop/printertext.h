// The printer text device: the printer written like a text file, line by line.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <string>
#include <vector>

class QPrinter;

namespace veskor {

// One character of a line printed on the grid: its glyphs and the character cells it takes.
struct GridCharacter {
  QString Text;
  int Cells = 1;
};

// Lines go down from the top left corner of the printable area, in one font, with no margin of
// their own; a line wider than the page continues on the next printed line; a new page begins
// when the next line would not fit. Every failure of the printer is raised as a FileError that
// names the printer (or the file it writes) with a plain text.
class PrinterText {
 public:
  // Starts the document and its first page on printer, in font (its point size measured at the
  // printer's resolution). Throws FileError when the printer cannot start.
  PrinterText(QPrinter& printer, const QFont& font);
  // Ends the document when Close has not; a failure there is not raised.
  ~PrinterText();
  PrinterText(const PrinterText&) = delete;
  PrinterText& operator=(const PrinterText&) = delete;

  // Writes text and ends the line. Throws FileError when a new page cannot start.
  void WriteLine(const QString& text);
  // Writes line on the grid of the font's character cell and ends the line: each character
  // starts at its column whatever its glyphs' width, as the text control draws it; a character
  // that would cross the page's right edge begins the next printed line.
  void WriteGridLine(const std::vector<GridCharacter>& line);
  // Ends the last page and the document, which hands the job to the printer. Throws FileError
  // when the printer reports a failure.
  void Close();

 private:
  void NewPage();
  [[noreturn]] void Fail() const;

  QPrinter& printer_;
  QPainter painter_;
  double lineHeight_ = 0;
  double ascent_ = 0;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  double y_ = 0;
  bool open_ = false;
};

// The name a printer error names: the PDF file it writes, else the printer's name.
std::string PrinterDisplayName(const QPrinter& printer);

}  // namespace veskor
