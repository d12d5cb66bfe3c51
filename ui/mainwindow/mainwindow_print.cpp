// Print and Print Setup: the editor's display lines, each indented by five spaces, through the
// printer text device.
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/commandguard.h"
#include "desktop/filenames.h"
#include "desktop/printertext.h"
#include "engine/io/paths.h"
#include "textmodel/cp1252.h"
#include "textmodel/tabs.h"
#include "textmodel/textbuffer.h"
#include "textmodel/textencoding.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// Each line is fetched into a buffer of this many characters.
constexpr std::size_t kLineBuffer = 1024;
constexpr const char* kIndent = "     ";

// The first count characters of a display line, their tabs then expanded, cut to the buffer.
std::string FirstColumns(const TextModel& model, long line, long count) {
  const TextBuffer& buffer = model.Buffer();
  const TextBuffer::Line l = buffer.LineAt(static_cast<std::size_t>(line - 1));
  const std::size_t length = std::min(l.end - l.begin, static_cast<std::size_t>(count));
  return ExpandTabs(buffer.Paragraph(l.para).substr(l.begin, length), kLineBuffer);
}

// Control bytes in caret notation (^A, DEL as ^?) and the five undefined bytes as the empty box
// the editor shows for them, so that the printout stays plain text; the rest as Windows-1252.
QString Printable(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (Cp1252Look(byte)) {
      case ByteLook::Control:
        text += u'^';
        text += QLatin1Char(Cp1252CaretLetter(byte));
        break;
      case ByteLook::Undefined:
        text += u'\u25A1';
        break;
      case ByteLook::Character:
        text += QChar(Cp1252ToUnicode(byte));
        break;
    }
  }
  return text;
}

// The printed lines of range, taken all at once before printing starts.
std::vector<QString> PrintedLines(const TextModel& model, PrintRangeKind range,
                                  const SelectionInfo& selection) {
  std::vector<QString> lines;
  long first = 1;
  long last = model.LineCount();
  if (range == PrintRangeKind::Selection) {
    lines.emplace_back();
    lines.emplace_back();
    first = selection.start.line;
    last = selection.end.line;
  }
  for (long line = first; line <= last; ++line) {
    const std::string text = range == PrintRangeKind::Selection && line == last
                                 ? FirstColumns(model, line, selection.end.column - 1)
                                 : model.LineText(line, kLineBuffer);
    lines.push_back(QString::fromLatin1(kIndent) + Printable(text));
  }
  return lines;
}

// A character of a UTF-8 line as printed: control characters in caret notation (C1 ones as the
// empty box), a byte that is no UTF-8 as its two hex digits, a tab as the blanks to its stop.
GridCharacter PrintedCharacter(std::string_view text, const Character& c, std::size_t column) {
  switch (c.Look) {
    case CharacterLook::Tab: {
      const auto cells = static_cast<int>(kTabSize - column % kTabSize);
      return {QString(cells, u' '), cells};
    }
    case CharacterLook::Control:
      if (c.First < 0x20 || c.First == 0x7F) {
        const auto byte = static_cast<std::uint8_t>(c.First);
        return {QStringLiteral("^") + QLatin1Char(Cp1252CaretLetter(byte)), 2};
      }
      return {QString(1, u'\u25A1'), 1};
    case CharacterLook::Invalid:
    case CharacterLook::Undefined:
      return {QString::number(c.First, 16).toUpper().rightJustified(2, u'0'), 2};
    case CharacterLook::Text:
      break;
  }
  return {QString::fromUtf8(text.data() + c.Begin, static_cast<qsizetype>(c.End - c.Begin)),
          static_cast<int>(c.Cells)};
}

// The printed lines of a UTF-8 text, each character in its cells, as PrintedLines takes them.
std::vector<std::vector<GridCharacter>> PrintedGridLines(const TextModel& model,
                                                         PrintRangeKind range,
                                                         const SelectionInfo& selection) {
  std::vector<std::vector<GridCharacter>> lines;
  long first = 1;
  long last = model.LineCount();
  if (range == PrintRangeKind::Selection) {
    lines.resize(2);
    first = selection.start.line;
    last = selection.end.line;
  }
  const TextBuffer& buffer = model.Buffer();
  for (long line = first; line <= last; ++line) {
    const TextBuffer::Line l = buffer.LineAt(static_cast<std::size_t>(line - 1));
    const std::string_view text = buffer.Paragraph(l.para);
    const std::size_t end =
        range == PrintRangeKind::Selection && line == last
            ? CharacterOffset(TextEncoding::Utf8, text, l.begin,
                              static_cast<std::size_t>(selection.end.column - 1), l.end)
            : l.end;
    std::vector<GridCharacter> printed{{QString::fromLatin1(kIndent), 5}};
    CharacterWalker walker(TextEncoding::Utf8, text, l.begin);
    std::size_t column = 0;
    // Cut as the Windows-1252 lines are cut, at the line buffer's characters.
    for (Character c; printed.size() <= kLineBuffer && walker.Offset() < end && walker.Next(c);) {
      printed.push_back(PrintedCharacter(text, c, column));
      column += static_cast<std::size_t>(printed.back().Cells);
    }
    lines.push_back(std::move(printed));
  }
  return lines;
}

}  // namespace

QPrinter& MainWindow::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>();
    // With no printer installed the dialog's only printer writes a PDF file; it needs a name.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      printer_->setOutputFileName(
          DecodeFileName(AddTrailingBackslash(options_.OutputDir.empty() ? ProgramDirectory()
                                                                         : options_.OutputDir) +
                         "VESKOR.pdf"));
    }
  }
  return *printer_;
}

void MainWindow::SetUpPrinter() {
  dialogs_.PrinterSetupDialog(Printer());
}

void MainWindow::Print() {
  // The shortcut reaches the command also before the File menu has first set its state.
  if (!EditorHoldsText()) {
    return;
  }
  const TextModel& model = resultEditor_->Model();
  const SelectionInfo selection = model.Selection();
  printRequest_.SelectionEnabled = selection.exists;
  if (!dialogs_.PrintDialog(Printer(), printRequest_)) {
    return;
  }
  // The dialog keeps the range chosen last; without a selection it can only mean all lines.
  const PrintRangeKind range =
      selection.exists ? printRequest_.PrintRange : PrintRangeKind::AllPages;
  const BusyCursor busy;
  if (model.Encoding() == TextEncoding::Utf8) {
    const std::vector<std::vector<GridCharacter>> lines = PrintedGridLines(model, range, selection);
    PrinterText out(Printer(), resultEditor_->font());
    for (const std::vector<GridCharacter>& line : lines) {
      out.WriteGridLine(line);
    }
    out.Close();
    return;
  }
  const std::vector<QString> lines = PrintedLines(model, range, selection);
  PrinterText out(Printer(), resultEditor_->font());
  for (const QString& line : lines) {
    out.WriteLine(line);
  }
  out.Close();
}

}  // namespace veskor
