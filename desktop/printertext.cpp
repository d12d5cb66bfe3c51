#include "desktop/printertext.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>

#include "desktop/filenames.h"
#include "engine/io/fileerror.h"

namespace veskor {

namespace {

// Why the system refuses to write the file, as an errno value; 0 when it would not. A file
// that did not exist is not left behind.
int WriteRefusal(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return 0;
  }
  if (errno != ENOENT) {
    return errno;
  }
  fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    return errno;
  }
  ::close(fd);
  ::unlink(name.c_str());
  return 0;
}

}  // namespace

std::string PrinterDisplayName(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
    return EncodeFileName(printer.outputFileName());
  }
  return printer.printerName().toStdString();
}

PrinterText::PrinterText(QPrinter& printer, const QFont& font) : printer_(printer) {
  printer_.setDocName(QString());
  // Qt hands a job for a queue that has gone to CUPS without a word: ask first.
  if (printer_.outputFormat() == QPrinter::NativeFormat &&
      QPrinterInfo::printerInfo(printer_.printerName()).isNull()) {
    const std::string name = PrinterDisplayName(printer_);
    throw FileError(name.empty() ? std::string("printer") : name, "Printer not found");
  }
  if (!painter_.begin(&printer_)) {
    Fail();
  }
  open_ = true;
  const QFont printed(font, &printer_);
  painter_.setFont(printed);
  const QFontMetricsF metrics(printed, &printer_);
  lineHeight_ = metrics.lineSpacing();
  ascent_ = metrics.ascent();
  pageWidth_ = printer_.width();
  pageHeight_ = printer_.height();
}

PrinterText::~PrinterText() {
  if (open_) {
    painter_.end();
  }
}

void PrinterText::WriteLine(const QString& text) {
  const QFontMetricsF metrics(painter_.font(), &printer_);
  qsizetype from = 0;
  do {
    // As many characters as fit in the page width, at least one.
    qsizetype to = from;
    double width = 0;
    while (to < text.size()) {
      const double advance = metrics.horizontalAdvance(text[to]);
      if (to > from && width + advance > pageWidth_) {
        break;
      }
      width += advance;
      ++to;
    }
    if (y_ + lineHeight_ > pageHeight_ && y_ > 0) {
      NewPage();
    }
    painter_.drawText(QPointF(0, y_ + ascent_), text.mid(from, to - from));
    y_ += lineHeight_;
    from = to;
  } while (from < text.size());
}

void PrinterText::WriteGridLine(const std::vector<GridCharacter>& line) {
  const double cell = QFontMetricsF(painter_.font(), &printer_).horizontalAdvance(QLatin1Char('x'));
  std::size_t from = 0;
  do {
    if (y_ + lineHeight_ > pageHeight_ && y_ > 0) {
      NewPage();
    }
    double x = 0;
    std::size_t to = from;
    for (; to < line.size(); ++to) {
      const double width = cell * line[to].Cells;
      if (to > from && x + width > pageWidth_) {
        break;
      }
      painter_.drawText(QPointF(x, y_ + ascent_), line[to].Text);
      x += width;
    }
    y_ += lineHeight_;
    from = to;
  } while (from < line.size());
}

void PrinterText::NewPage() {
  if (!printer_.newPage()) {
    Fail();
  }
  y_ = 0;
  // The window repaints while the job runs; the user's input waits for its end.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PrinterText::Close() {
  open_ = false;
  if (!painter_.end() || printer_.printerState() == QPrinter::Error) {
    Fail();
  }
}

void PrinterText::Fail() const {
  const std::string name = PrinterDisplayName(printer_);
  // Qt says only that it failed; for a file the system can say why.
  if (printer_.outputFormat() == QPrinter::PdfFormat && !name.empty()) {
    if (const int refusal = WriteRefusal(name)) {
      // A file that cannot be made because its directory is missing: the path is wrong.
      ThrowFileError(name, refusal == ENOENT ? ENOTDIR : refusal);
    }
    // A file that could be opened but not written whole: most likely its disk ran full.
    struct statvfs disk {};
    if (::statvfs(name.c_str(), &disk) == 0 && disk.f_bavail == 0) {
      ThrowFileError(name, ENOSPC);
    }
  }
  throw FileError(name.empty() ? std::string("printer") : name, "Printer error");
}

}  // namespace veskor
