#include "textmodel/undohistory.h"

#include <algorithm>
#include <utility>

namespace veskor {

TextPos EndOfInsert(TextPos pos, std::string_view text) {
  const std::size_t breaks =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), TextBuffer::kBreak));
  if (breaks == 0) {
    return {pos.para, pos.offset + text.size()};
  }
  return {pos.para + breaks, text.size() - text.rfind(TextBuffer::kBreak) - 1};
}

void UndoHistory::SetLimit(std::size_t bytes) {
  limit_ = bytes;
  Trim();
}

void UndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
  current_.reset();
  bytes_ = 0;
  typing_ = false;
}

void UndoHistory::Begin(TextPos caret, TextPos anchor) {
  // Assigned whole: emplace() of a struct with default member initialisers is refused by clang.
  current_ = UndoStep{{}, caret, anchor, {}, {}, kUndoStepHeader};
}

void UndoHistory::Reopen() {
  current_ = std::move(undo_.back());
  undo_.pop_back();
  bytes_ -= current_->Bytes;
}

void UndoHistory::Add(TextEdit edit) {
  std::vector<TextEdit>& edits = current_->Edits;
  current_->Bytes += edit.Text.size();
  if (edit.Insert && !edits.empty() && edits.back().Insert &&
      edit.Text.find(TextBuffer::kBreak) == std::string::npos &&
      EndOfInsert(edits.back().Pos, edits.back().Text) == edit.Pos) {
    edits.back().Text.append(edit.Text);
  } else {
    edits.push_back(std::move(edit));
  }
}

bool UndoHistory::End(TextPos caret, TextPos anchor) {
  UndoStep step = std::move(*current_);
  current_.reset();
  if (step.Edits.empty()) {
    return false;
  }
  step.CaretAfter = caret;
  step.AnchorAfter = anchor;
  for (const UndoStep& s : redo_) {
    bytes_ -= s.Bytes;
  }
  redo_.clear();
  bytes_ += step.Bytes;
  undo_.push_back(std::move(step));
  Trim();
  return true;
}

const UndoStep& UndoHistory::Undo() {
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return redo_.back();
}

const UndoStep& UndoHistory::Redo() {
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return undo_.back();
}

void UndoHistory::Trim() {
  while (bytes_ > limit_ && !undo_.empty()) {
    bytes_ -= undo_.front().Bytes;
    undo_.pop_front();
  }
  while (bytes_ > limit_ && !redo_.empty()) {
    bytes_ -= redo_.front().Bytes;
    redo_.pop_front();
  }
  if (undo_.empty()) {
    typing_ = false;
  }
}

}  // namespace veskor
