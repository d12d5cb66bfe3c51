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
  runOpen_ = false;
}

bool UndoHistory::Continues(TextPos caret, TextPos anchor, EditKind kind) const {
  return runOpen_ && kind != EditKind::Other && caret == anchor && !undo_.empty() &&
         undo_.back().Kind == kind && undo_.back().CaretAfter == caret;
}

void UndoHistory::Begin(TextPos caret, TextPos anchor, EditKind kind) {
  if (Continues(caret, anchor, kind)) {
    current_ = std::move(undo_.back());
    undo_.pop_back();
    bytes_ -= current_->Bytes;
    return;
  }
  runOpen_ = false;
  // Assigned whole: emplace() of a struct with default member initialisers is refused by clang.
  current_ = UndoStep{{}, caret, anchor, {}, {}, kUndoStepHeader, kind};
}

namespace {

// Joins edit to the edits before it where the two together are one edit: an insertion right
// behind an insertion within a paragraph; an erasure ending where the one before began
// (Backspace) or starting where it began (Delete); an erasure right behind an insertion that
// replaced an erasure at the same place (overwrite), which extends that erasure.
bool Join(std::vector<TextEdit>& edits, TextEdit& edit) {
  if (edits.empty()) {
    return false;
  }
  TextEdit& last = edits.back();
  if (edit.Insert) {
    if (!last.Insert || edit.Text.find(TextBuffer::kBreak) != std::string::npos ||
        EndOfInsert(last.Pos, last.Text) != edit.Pos) {
      return false;
    }
    last.Text.append(edit.Text);
    return true;
  }
  if (!last.Insert) {
    if (EndOfInsert(edit.Pos, edit.Text) == last.Pos) {
      last.Text.insert(0, edit.Text);
      last.Pos = edit.Pos;
      return true;
    }
    if (edit.Pos == last.Pos) {
      last.Text.append(edit.Text);
      return true;
    }
    return false;
  }
  if (edits.size() < 2) {
    return false;
  }
  TextEdit& replaced = edits[edits.size() - 2];
  if (replaced.Insert || replaced.Pos != last.Pos || EndOfInsert(last.Pos, last.Text) != edit.Pos) {
    return false;
  }
  replaced.Text.append(edit.Text);
  return true;
}

}  // namespace

void UndoHistory::Add(TextEdit edit) {
  current_->Bytes += edit.Text.size();
  if (!Join(current_->Edits, edit)) {
    current_->Edits.push_back(std::move(edit));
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
  runOpen_ = step.Kind != EditKind::Other;
  undo_.push_back(std::move(step));
  Trim();
  return true;
}

const UndoStep& UndoHistory::Undo() {
  runOpen_ = false;
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return redo_.back();
}

const UndoStep& UndoHistory::Redo() {
  runOpen_ = false;
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return undo_.back();
}

void UndoHistory::Trim() {
  // The step nearest the present stays: the last to undo, or else the next to redo.
  while (bytes_ > limit_ && undo_.size() > 1) {
    bytes_ -= undo_.front().Bytes;
    undo_.pop_front();
  }
  while (bytes_ > limit_ && redo_.size() > (undo_.empty() ? 1U : 0U)) {
    bytes_ -= redo_.front().Bytes;
    redo_.pop_front();
  }
}

}  // namespace veskor
