// A dialog seam for tests: answers each kind of question from its own queue, in order, and
// records every question asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace veskor {

class ScriptedDialogs : public Dialogs {
 public:
  // Queues the result of the next message box.
  void AnswerMessage(int result) { messageAnswers_.push_back(result); }
  // Queues the path the next open dialog returns; nothing: the user cancels.
  void AnswerOpen(std::optional<std::string> path) { openAnswers_.push_back(std::move(path)); }
  // Queues the path the next save dialog returns; nothing: the user cancels.
  void AnswerSave(std::optional<std::string> path) { saveAnswers_.push_back(std::move(path)); }

  // A message box with no queued answer gives mrCancel; an open or save dialog, a cancel.
  int MessageDlg(const MessageRequest& request) override;
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override;
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override;

  // Every question asked so far, oldest first.
  const std::vector<MessageRequest>& Messages() const { return messages_; }
  const std::vector<OpenFileRequest>& Opens() const { return opens_; }
  const std::vector<SaveFileRequest>& Saves() const { return saves_; }
  // Questions asked that found no queued answer.
  int Unanswered() const { return unanswered_; }
  // Answers queued but never asked for.
  std::size_t Unused() const {
    return messageAnswers_.size() + openAnswers_.size() + saveAnswers_.size();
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
  int unanswered_ = 0;
};

}  // namespace veskor
