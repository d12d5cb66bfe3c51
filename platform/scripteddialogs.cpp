/*
 * Each dialog call records its request, then takes the oldest queued answer of its own kind, so no
 * call waits for a user.
 */
#include "platform/scripteddialogs.h"

namespace veskor {

namespace {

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

}  // namespace

int ScriptedDialogs::MessageDlg(const MessageRequest& request) {
  messages_.push_back(request);
  return Pop(messageAnswers_, mrCancel, unanswered_);
}

std::optional<std::string> ScriptedDialogs::OpenFile(const OpenFileRequest& request) {
  opens_.push_back(request);
  // The empty optional is spelled out because T is deduced from both the queue and this argument;
  // std::nullopt would not compile.
  return Pop(openAnswers_, std::optional<std::string>(), unanswered_);
}

std::optional<std::string> ScriptedDialogs::SaveFile(const SaveFileRequest& request) {
  saves_.push_back(request);
  return Pop(saveAnswers_, std::optional<std::string>(), unanswered_);
}

void ScriptedDialogs::ClearRecords() {
  messages_.clear();
  opens_.clear();
  saves_.clear();
  unanswered_ = 0;
}

}  // namespace veskor
