/*
 * Stands in for the user: each call records its request, then takes the oldest queued answer of
 * its kind without showing anything. An empty queue acts as a cancel and is counted, except for
 * printer setup.
 */
#include "desktop/scripteddialogs.h"

#include <QPrinter>

#include "desktop/filenames.h"

namespace veskor {

namespace {

// Returns none and counts the miss when the queue is empty; otherwise the front answer is moved
// out and removed, so each serves once.
template <typename T>
T Pop(std::deque<T>& queue, T none, int& unanswered) {
  if (queue.empty()) {
    ++unanswered;
    return none;
  }
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

// The output file wins when both names are set; with neither, the printer is untouched.
void ApplyPrinter(QPrinter& printer, const PrintAnswer& answer) {
  if (!answer.OutputFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(DecodeFileName(answer.OutputFile));
  } else if (!answer.PrinterName.empty()) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(QString::fromStdString(answer.PrinterName));
  }
}

}  // namespace

int ScriptedDialogs::MessageDlg(const MessageRequest& request) {
  messages_.push_back(request);
  return Pop(messageAnswers_, mrCancel, unanswered_);
}

std::optional<std::string> ScriptedDialogs::OpenFile(const OpenFileRequest& request) {
  opens_.push_back(request);
  return Pop(openAnswers_, std::optional<std::string>(), unanswered_);
}

std::optional<std::string> ScriptedDialogs::SaveFile(const SaveFileRequest& request) {
  saves_.push_back(request);
  return Pop(saveAnswers_, std::optional<std::string>(), unanswered_);
}

bool ScriptedDialogs::PrintDialog(QPrinter& printer, PrintRequest& request) {
  // Recorded before the answer changes the range, so the record shows what was offered.
  prints_.push_back(request);
  const std::optional<PrintAnswer> answer =
      Pop(printAnswers_, std::optional<PrintAnswer>(), unanswered_);
  if (!answer) {
    return false;
  }
  ApplyPrinter(printer, *answer);
  if (answer->Range) {
    request.PrintRange = *answer->Range;
  }
  return true;
}

void ScriptedDialogs::PrinterSetupDialog(QPrinter& printer) {
  ++printerSetups_;
  // An empty queue is not counted as unanswered here.
  if (!setupAnswers_.empty()) {
    ApplyPrinter(printer, setupAnswers_.front());
    setupAnswers_.pop_front();
  }
}

void ScriptedDialogs::ClearRecords() {
  messages_.clear();
  opens_.clear();
  saves_.clear();
  prints_.clear();
  printerSetups_ = 0;
  unanswered_ = 0;
}

}  // namespace veskor
