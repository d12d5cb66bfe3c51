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

// The kind of a step. Successive edits of a run kind at one place make one step, as users of
// common editors expect: a run of typed characters, of Backspaces or of Deletes.
enum class EditKind { Other, Typing, Backspace, Delete };

// What one command (or one run of them) changed, and where the caret and the anchor stood
// before and after it.
struct UndoStep {
  std::vector<TextEdit> Edits;
  TextPos CaretBefore, AnchorBefore, CaretAfter, AnchorAfter;
  // The texts of the edits and kUndoStepHeader.
  std::size_t Bytes = 0;
  EditKind Kind = EditKind::Other;
};

// The steps to undo and to redo, and the step a command is making. Beyond the limit the oldest
// steps are dropped, those to undo first; the newest step is always kept, whatever its size, so
// that no single edit is beyond undoing and none wipes out the steps before it on its own.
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

  // A step of kind, from the caret and the anchor before it. A run kind continues the last step
  // to undo instead when that is a run of the same kind, not broken since, that left the caret
  // at caret, and nothing is selected.
  void Begin(TextPos caret, TextPos anchor, EditKind kind = EditKind::Other);
  // The next edit starts a step of its own (after a caret move, a selection, an undo).
  void BreakRun() { runOpen_ = false; }
  // An edit of the step being made. One that continues the edit before it (an insertion behind
  // an insertion within a paragraph, an erasure beside an erasure, an overwrite behind an
  // overwrite) joins it, so that a step of any length holds at most three edits.
  void Add(TextEdit edit);
  // Ends the step being made, with the caret and the anchor after it. A step that changed
  // something becomes the one to undo next, and the steps to redo go; false for one that
  // changed nothing, which is dropped. A step of a run kind stays open for the next edit.
  bool End(TextPos caret, TextPos anchor);

  // The last step to undo, moved to those to redo; the run ends. CanUndo first.
  const UndoStep& Undo();
  // The last step to redo, moved to those to undo; the run ends. CanRedo first.
  const UndoStep& Redo();

 private:
  bool Continues(TextPos caret, TextPos anchor, EditKind kind) const;
  void Trim();

  std::deque<UndoStep> undo_;
  std::deque<UndoStep> redo_;
  std::optional<UndoStep> current_;
  std::size_t limit_ = kDefaultUndoBufferSize;
  std::size_t bytes_ = 0;
  bool runOpen_ = false;  // the last step to undo takes the next edit of its kind
};

}  // namespace veskor
