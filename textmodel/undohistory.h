// The undo and redo history of the text model: steps of edits, kept within a limit in bytes.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textmodel/textbuffer.h"

namespace veskor {

inline constexpr std::size_t kDefaultUndoBufferSize = 8192;
// What the undo history counts for a step besides the text it stores.
inline constexpr std::size_t kUndoStepHeader = 16;

// The position behind text inserted at pos.
TextPos EndOfInsert(TextPos pos, std::string_view text);

// One change of the text: Text inserted at Pos, or erased from there.
struct TextEdit {
  bool Insert = false;
  TextPos Pos;
  std::string Text;  // TextBuffer::kBreak between paragraphs
};

// What one command changed, and where the caret and the anchor stood before and after it.
struct UndoStep {
  std::vector<TextEdit> Edits;
  TextPos CaretBefore, AnchorBefore, CaretAfter, AnchorAfter;
  // The texts of the edits and kUndoStepHeader.
  std::size_t Bytes = 0;
};

// The steps to undo and to redo, and the step a command is making. Beyond the limit the oldest
// steps are dropped, those to undo first.
class UndoHistory {
 public:
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  std::size_t Limit() const { return limit_; }
  void SetLimit(std::size_t bytes);
  // Bytes the history holds now: the texts its steps store, and kUndoStepHeader per step.
  std::size_t Bytes() const { return bytes_; }
  // Everything goes, the step being made too.
  void Clear();

  // A new step, from the caret and the anchor before it.
  void Begin(TextPos caret, TextPos anchor);
  // The last step to undo becomes the step being made again, for the typing that extends it.
  // CanUndo first.
  void Reopen();
  // An edit of the step being made; an insertion that continues the one before, within a
  // paragraph, adds to it rather than being recorded apart.
  void Add(TextEdit edit);
  // Ends the step being made, with the caret and the anchor after it. A step that changed
  // something becomes the one to undo next, and the steps to redo go; false for one that
  // changed nothing, which is dropped.
  bool End(TextPos caret, TextPos anchor);

  // The last step to undo, moved to those to redo. CanUndo first.
  const UndoStep& Undo();
  // The last step to redo, moved to those to undo. CanRedo first.
  const UndoStep& Redo();

  // Whether the last step to undo is typing that the next typed byte extends.
  bool Typing() const { return typing_; }
  void SetTyping(bool typing) { typing_ = typing; }

 private:
  void Trim();

  std::deque<UndoStep> undo_;
  std::deque<UndoStep> redo_;
  std::optional<UndoStep> current_;
  std::size_t limit_ = kDefaultUndoBufferSize;
  std::size_t bytes_ = 0;
  bool typing_ = false;
};

}  // namespace veskor
