// A dialog seam for tests: answers each kind of question from its own queue, in order, and
// records every question asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "desktop/dialogs.h"

namespace veskor {

// How a scripted print dialog is answered: the range (nothing: as the dialog offered it) and the
// printer, a PDF file or a printer by name (neither: the printer as it was).
struct PrintAnswer {
  std::optional<PrintRangeKind> Range;
  std::string OutputFile;
  std::string PrinterName;
};

class ScriptedDialogs : public Dialogs {
 public:
  // Queues the result of the next message box.
  void AnswerMessage(int result) { messageAnswers_.push_back(result); }
  // Queues the path the next open dialog returns; nothing: the user cancels.
  void AnswerOpen(std::optional<std::string> path) { openAnswers_.push_back(std::move(path)); }
  // Queues the path the next save dialog returns; nothing: the user cancels.
  void AnswerSave(std::optional<std::string> path) { saveAnswers_.push_back(std::move(path)); }
  // Queues the answer of the next print dialog; nothing: the user cancels.
  void AnswerPrint(std::optional<PrintAnswer> answer) {
    printAnswers_.push_back(std::move(answer));
  }
  // Queues the answer of the next printer setup dialog: the printer it leaves (as in
  // PrintAnswer; its range is not used).
  void AnswerPrinterSetup(PrintAnswer answer) { setupAnswers_.push_back(std::move(answer)); }

  // A message box with no queued answer gives mrCancel; an open or save dialog, a cancel.
  int MessageDlg(const MessageRequest& request) override;
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override;
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
  // A print dialog with no queued answer cancels; a setup dialog leaves the printer as it is.
  bool PrintDialog(QPrinter& printer, PrintRequest& request) override;
  void PrinterSetupDialog(QPrinter& printer) override;

  // Every question asked so far, oldest first.
  const std::vector<MessageRequest>& Messages() const { return messages_; }
  const std::vector<OpenFileRequest>& Opens() const { return opens_; }
  const std::vector<SaveFileRequest>& Saves() const { return saves_; }
  // What each print dialog was asked to offer.
  const std::vector<PrintRequest>& Prints() const { return prints_; }
  // How many printer setup dialogs were shown.
  int PrinterSetups() const { return printerSetups_; }
  // Questions asked that found no queued answer.
  int Unanswered() const { return unanswered_; }
  // Answers queued but never asked for.
  std::size_t Unused() const {
    return messageAnswers_.size() + openAnswers_.size() + saveAnswers_.size() +
           printAnswers_.size() + setupAnswers_.size();
  }
  // Forgets what was asked (queued answers stay).
  void ClearRecords();

 private:
  std::deque<int> messageAnswers_;
  std::deque<std::optional<std::string>> openAnswers_;
  std::deque<std::optional<std::string>> saveAnswers_;
  std::vector<MessageRequest> messages_;
  std::vector<OpenFileRequest> opens_;
  std::vector<SaveFileRequest> saves_;
  std::deque<std::optional<PrintAnswer>> printAnswers_;
  std::deque<PrintAnswer> setupAnswers_;
  std::vector<PrintRequest> prints_;
  int printerSetups_ = 0;
  int unanswered_ = 0;
};

}  // namespace veskor
