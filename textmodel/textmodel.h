// The document of the text viewer and editor, without any Qt: the bytes, the file they came
// from, caret and selection, undo history, markers and search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textmodel/textbuffer.h"
#include "textmodel/textencoding.h"
#include "textmodel/undohistory.h"

namespace veskor {

// Search option flags.
inline constexpr unsigned kSearchBackward = 2;
inline constexpr unsigned kSearchMatchCase = 4;
inline constexpr unsigned kSearchGlobal = 8;

inline constexpr int kMarkerCount = 10;
inline constexpr int kDefaultWrapColumn = 80;

// A position as the callers see it: display line and column, both counted from 1.
struct LineColumn {
  long line = 1;
  long column = 1;
  friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

struct SelectionInfo {
  bool exists = false;
  LineColumn start;  // the first selected character
  LineColumn end;    // just behind the last selected character
};

// A change of the text itself, as listeners that track character offsets see it: Bytes (with
// TextBuffer::kBreak between paragraphs) were inserted at Pos, or erased from there; or the text
// is about to be replaced as a whole (loaded, set, cleared, read in another encoding), or was.
enum class TextChangeKind { Inserted, Erased, Replacing, Replaced };
struct TextChange {
  TextChangeKind Kind = TextChangeKind::Replaced;
  TextPos Pos;
  std::string_view Bytes;
};

// Caret movements; with extend the selection follows the caret, otherwise it is dropped.
enum class Move {
  Left,
  Right,
  WordLeft,
  WordRight,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  TopOfPage,
  BottomOfPage,
  TextStart,
  TextEnd,
};

class TextModel {
 public:
  // An empty, closed, editable text with word wrap off, in insert mode.
  TextModel();

  // Called after every change of text, caret, selection, markers, layout or scroll position.
  void SetChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }
  // Called at each change of the text itself, undo and redo too, as it happens (before the
  // caret and the selection are updated, and before the change listener).
  void SetTextChangeListener(std::function<void(const TextChange&)> listener) {
    textListener_ = std::move(listener);
  }

  // --- file ---
  // The file SetIsOpen(true) loads; setting it loads nothing yet.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string name) { fileName_ = std::move(name); }
  // Whether a file was loaded and is shown.
  bool IsOpen() const { return isOpen_; }
  // False empties the text; true loads FileName (throws FileError, leaving it empty and
  // closed, when the file cannot be read).
  void SetIsOpen(bool open);
  // Empties the text: one empty paragraph, no markers, no history, not modified, closed.
  void Clear();
  // Replaces the text by the file's: CR LF and a lone CR end a paragraph, a lone LF is a
  // byte of it, the text ends at the first 0x1A. Throws FileError and changes nothing on error.
  void LoadFromFile(const std::string& path);
  // Writes each paragraph followed by CR LF, leaving out an empty last paragraph, and clears
  // the modified flag. Nothing for an empty path. Throws FileError and keeps the flag on error.
  void SaveToFile(const std::string& path);
  // Replaces the text by bytes as a file would (for tests and tools).
  void SetText(std::string_view bytes);
  // Replaces the text by bytes as LoadFromFile does with a file's, named name, and counts as
  // open: for text that was read or made in memory.
  void OpenText(std::string_view bytes, std::string name);
  // How the bytes become characters: Windows-1252 (the default) or UTF-8. The owner sets it
  // when it loads the text; the bytes stay as they are, the caret goes to the start.
  TextEncoding Encoding() const { return encoding_; }
  void SetEncoding(TextEncoding encoding);

  // Changed since it was last loaded or saved.
  bool Modified() const { return modified_; }
  // While read-only every change of the text is refused.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);
  // Insert mode, or else overwrite mode for typed characters.
  bool InsertMode() const { return insertMode_; }
  void SetInsertMode(bool on);

  // --- layout ---
  // Word wrap at WrapColumn, or one display line per paragraph.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  // The column at which word wrap breaks lines.
  int WrapColumn() const { return wrapColumn_; }
  // A value below 1 is ignored.
  void SetWrapColumn(int column);
  // Characters held, each line break counting two.
  std::size_t TextSize() const;
  // Display lines, at least 1.
  long LineCount() const { return static_cast<long>(buffer_.LineCount()); }
  // The display line's characters, tabs expanded to kTabSize columns, cut to capacity
  // characters. Throws std::out_of_range for a line outside 1 to LineCount().
  std::string LineText(long line, std::size_t capacity) const;
  // The paragraphs and display lines.
  const TextBuffer& Buffer() const { return buffer_; }

  // --- scroll state, kept here so that page movements work without a view ---
  // First visible display line, counted from 0.
  long TopLine() const { return topLine_; }
  // Clamped so that the last page stays full where the text allows.
  void SetTopLine(long line);
  // Whole display lines the view shows, at least 1; a page is one less.
  long VisibleLines() const { return visibleLines_; }
  void SetVisibleLines(long lines);
  // Scrolls as little as needed to show the caret's line.
  void ScrollToCaret();

  // --- caret and selection ---
  // The caret, and the other end of the selection (equal to the caret without one).
  TextPos Caret() const { return caret_; }
  TextPos Anchor() const { return anchor_; }
  // The caret as display line and column. A caret behind the last character of a line broken
  // inside a word (End there) stands at the wrap point but shows on that line, at its end.
  LineColumn CaretPosition() const;
  // The caret's display line (from 0) and visual column (tabs expanded, from 0) as shown.
  long CaretLine() const;
  std::size_t CaretColumn() const;
  // A non-empty range is selected.
  bool HasSelection() const { return caret_ != anchor_; }
  // Whether there is a selection, and its start and end as display lines and columns; an end
  // at a soft wrap is reported on the line of the last selected character, behind it.
  SelectionInfo Selection() const;
  // Caret to pos (clamped to the text), the selection dropped or extended to it.
  void SetCaret(TextPos pos, bool extend = false);
  // Caret to the position in display line (from 0) nearest to visual column x, as a click
  // there puts it: past the end of a line broken inside a word, behind its last character.
  void SetCaretAt(long line, std::size_t x, bool extend = false);
  // One caret movement; Up and Down keep the column of the first of successive moves, a page
  // move scrolls the view by the same number of lines.
  void MoveCaret(Move move, bool extend);
  // Selects from (firstLine, firstColumn) to (lastLine, lastColumn), clamping each to the
  // text; the caret goes to the last position when caretAtEnd, else to the first. Nothing
  // while the text size is 0.
  void SelectRange(long firstLine, long firstColumn, long lastLine, long lastColumn,
                   bool caretAtEnd = true);
  // Everything selected, the caret at the start. Nothing while the text size is 0.
  void SelectAll();
  // Selects the word (or the run of other bytes) at pos.
  void SelectWordAt(TextPos pos);
  // The selected bytes with CR LF at each line break; empty without a selection.
  std::string SelectedText() const;
  // The display position of pos, and the text position of a display position (clamped). The
  // column counts the characters the user sees (clusters in UTF-8, bytes in Windows-1252), so
  // these two map between byte offsets and character offsets of a display line.
  LineColumn ToLineColumn(TextPos pos) const;
  TextPos ToTextPos(long line, long column) const;
  // The position in display line (from 0) nearest to visual column x (tabs expanded); on a
  // wrapped line that is not its paragraph's last, the wrap point itself is not offered.
  TextPos PosAtColumn(long line, std::size_t x) const;
  // The visual column (tabs expanded, from 0) of pos in its display line.
  std::size_t ColumnOf(TextPos pos) const;
  // The visual columns (tabs expanded) that display line (from 0) takes.
  std::size_t LineColumns(long line) const;

  // --- editing: each returns false and changes nothing while read-only ---
  // Types one byte: replaces the selection, or in overwrite mode the byte at the caret.
  // Successive typing at one place forms one undo step, until a caret move, a selection or
  // another kind of edit; so do successive Backspaces and successive Deletes.
  bool TypeChar(std::uint8_t byte);
  // Types the bytes of one character as TypeChar types a byte; in overwrite mode it replaces
  // the character at the caret.
  bool TypeCharacter(std::string_view bytes);
  // Replaces the selection by bytes, CR LF and lone CR becoming line breaks; caret behind.
  bool Paste(std::string_view bytes);
  bool DeleteSelection();
  // The selection, or else the character (or the line break) at the caret.
  bool DeleteChar();
  // The selection, or else the code point before the caret (the last of a cluster's, or one
  // invalid byte); read-only: caret one character left instead.
  bool Backspace();
  bool InsertTab();
  // Deletes the selection, then breaks the line in insert mode; in overwrite mode, or
  // read-only, moves the caret to the start of the next line instead.
  bool NewLine();
  // A step to undo (or to redo) is held and the text is not read-only.
  bool CanUndo() const { return !readOnly_ && history_.CanUndo(); }
  bool CanRedo() const { return !readOnly_ && history_.CanRedo(); }
  // False (the caller beeps) when there is nothing to undo or redo.
  bool Undo();
  bool Redo();
  // The history's limit in bytes; beyond it the oldest steps are dropped, but the newest step
  // is always kept, whatever its size.
  std::size_t UndoBufferSize() const { return history_.Limit(); }
  void SetUndoBufferSize(std::size_t bytes);
  // Bytes the history holds now: the texts its steps store, and kUndoStepHeader per step.
  std::size_t HistoryBytes() const { return history_.Bytes(); }

  // --- markers 0 to 9; other numbers are ignored ---
  // Marker n takes the caret's position.
  void SetMarker(int n);
  // The caret to marker n, nothing selected; nothing when it is unset.
  void GotoMarker(int n);
  void ClearMarker(int n);
  // 0 when unset, -1 for a number outside 0 to 9, else the marker's display line.
  long MarkerLine(int n) const;
  // The marker's display position, nothing when unset or outside 0 to 9.
  std::optional<LineColumn> MarkerPosition(int n) const;
  // The marker's text position, nothing when unset or outside 0 to 9.
  std::optional<TextPos> Marker(int n) const;

  // --- search ---
  // Searches for text with kSearch* options; selects what it finds. Returns found. In UTF-8
  // text is UTF-8 and matched by characters (see CharacterFinder).
  bool Search(std::string_view text, unsigned options);

 private:
  // The first match at or after start (backward: the last that ends at or before it) in UTF-8.
  std::optional<std::pair<TextPos, TextPos>> FindCharacters(std::string_view text, bool matchCase,
                                                            TextPos start, bool backward) const;
  void Changed();
  void TextChanged(TextChangeKind kind, TextPos pos = {}, std::string_view bytes = {});
  void Reload(TextBuffer&& fresh);
  // An empty buffer with the model's encoding and wrap.
  TextBuffer FreshBuffer() const;
  // The 1-based column number (in characters) of offset in display line l.
  long ColumnNumber(const TextBuffer::Line& l, std::size_t offset) const;
  void BeginStep(EditKind kind = EditKind::Other);
  void EndStep();
  TextPos DoInsert(TextPos pos, std::string_view text);
  void DoErase(TextPos from, TextPos to);
  void ApplyEdit(const TextEdit& e, bool inverse);
  // The next typed character, Backspace or Delete starts an undo step of its own.
  void EndTyping() { history_.BreakRun(); }
  struct Target {
    TextPos pos;
    bool atLineEnd;
  };
  void PlaceCaret(TextPos pos, bool extend, bool atLineEnd);
  void CollapseCaret(TextPos pos);
  // Whether display line l is broken inside a word, so that its end is the next one's start.
  bool EndsAtWrapPoint(const TextBuffer::Line& l) const;
  // Whether pos starts a display line that is not its paragraph's first.
  bool IsWrapPoint(TextPos pos) const;
  std::size_t DisplayLineOf(TextPos pos, bool atLineEnd) const;
  std::size_t ColumnIn(std::size_t line, TextPos pos) const;
  Target TargetAt(long line, std::size_t x) const;
  TextPos Clamp(TextPos pos) const;
  TextPos Next(TextPos pos) const;
  TextPos Prev(TextPos pos) const;
  TextPos WordLeftOf(TextPos pos) const;
  TextPos WordRightOf(TextPos pos) const;
  TextPos LineHome(long line) const;
  TextPos LineEnd(long line) const;
  Target VerticalTarget(long line);
  TextPos EndOfText() const;
  long PageLines() const { return visibleLines_ > 1 ? visibleLines_ - 1 : 1; }
  long MaxTopLine() const;

  TextBuffer buffer_;
  std::string fileName_;
  bool isOpen_ = false;
  bool modified_ = false;
  bool readOnly_ = false;
  bool insertMode_ = true;
  bool wordWrap_ = false;
  int wrapColumn_ = kDefaultWrapColumn;
  TextEncoding encoding_ = TextEncoding::Windows1252;

  TextPos caret_;
  TextPos anchor_;
  bool caretAtLineEnd_ = false;  // shown at the end of the line before (see CaretPosition)
  std::optional<std::size_t> goalColumn_;  // kept over successive vertical moves
  long topLine_ = 0;
  long visibleLines_ = 1;

  UndoHistory history_;

  std::array<std::optional<TextPos>, kMarkerCount> markers_;
  std::function<void()> listener_;
  std::function<void(const TextChange&)> textListener_;
};

}  // namespace veskor
