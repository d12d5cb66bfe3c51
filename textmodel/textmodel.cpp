/*
 * Keeps a text buffer together with its caret, selection, markers, scroll position and undo
 * history, and runs moves, edits and searches on them. An edit goes through BeginStep, then
 * DoErase and DoInsert, then EndStep; both primitives change the buffer through ApplyEdit, which
 * undo and redo use too, so markers and the text listener follow by one path. Positions are a
 * paragraph and a byte offset, while display lines come from the buffer's wrapping and count from
 * 0 inside, from 1 in LineColumn values. An offset at a soft wrap belongs to two display lines,
 * and caretAtLineEnd_ tells which one shows the caret.
 */
#include "textmodel/textmodel.h"

#include <algorithm>
#include <stdexcept>

#include "textmodel/tabs.h"
#include "textmodel/textfile.h"
#include "textmodel/textsearch.h"

namespace veskor {
namespace {

// The classes by which word moves and double-click style selection split text into runs;
// punctuation falls into Other, so neighbouring marks form a run of their own.
enum class CharacterClass { Word, Blank, Other };

CharacterClass ClassOf(TextEncoding encoding, const Character& c) {
  // First is a byte in Windows-1252 and a code point in UTF-8, but space and tab have the same
  // value in both, so one test serves.
  if (c.First == ' ' || c.First == '\t') {
    return CharacterClass::Blank;
  }
  return IsWordCharacter(encoding, c) ? CharacterClass::Word : CharacterClass::Other;
}

// Needs the offset of a character's start that is before the end of text; callers get it from
// PrevCharacterStart or check the size.
CharacterClass ClassAt(TextEncoding encoding, std::string_view text, std::size_t offset) {
  return ClassOf(encoding, CharacterAt(encoding, text, offset));
}

// The marker's slot; callers have checked that n is within 0..kMarkerCount-1.
std::size_t MarkerSlot(int n) {
  return static_cast<std::size_t>(n);
}

}  // namespace

TextModel::TextModel() {
  // The buffer has wrap settings of its own, so they are brought into line with the model's before
  // text arrives.
  buffer_.SetWrap(wordWrap_, wrapColumn_);
}

// Rereads the same bytes in another encoding. Markers and undo steps stay: their byte offsets
// still fit the unchanged bytes, and GotoMarker, ToLineColumn, Undo and Redo clamp what may now
// lie inside a character.
void TextModel::SetEncoding(TextEncoding encoding) {
  if (encoding == encoding_) {
    return;
  }
  // Positions inside a character of the new encoding go back to its start.
  caret_ = anchor_ = TextPos{};
  caretAtLineEnd_ = false;
  goalColumn_.reset();
  EndTyping();
  TextChanged(TextChangeKind::Replacing);
  encoding_ = encoding;
  buffer_.SetEncoding(encoding_);
  TextChanged(TextChangeKind::Replaced);
  // The new encoding can change the number of display lines, so the old top line is clamped again.
  SetTopLine(topLine_);
  Changed();
}

// An empty buffer with the model's encoding and wrapping already set, because ReadTextFile takes
// both from the buffer it is given and counts lines with them while reading.
TextBuffer TextModel::FreshBuffer() const {
  TextBuffer fresh;
  fresh.SetEncoding(encoding_);
  fresh.SetWrap(wordWrap_, wrapColumn_);
  return fresh;
}

void TextModel::Changed() {
  if (listener_) {
    listener_();
  }
}

// A replacement is reported twice, as Replacing while the old text is still in place and as
// Replaced once the new one is; Inserted and Erased come after the buffer has changed.
void TextModel::TextChanged(TextChangeKind kind, TextPos pos, std::string_view bytes) {
  if (textListener_) {
    textListener_(TextChange{kind, pos, bytes});
  }
}

// --- file ---

void TextModel::Reload(TextBuffer&& fresh) {
  TextChanged(TextChangeKind::Replacing);
  buffer_ = std::move(fresh);
  buffer_.SetEncoding(encoding_);
  buffer_.SetWrap(wordWrap_, wrapColumn_);
  caret_ = anchor_ = TextPos{};
  caretAtLineEnd_ = false;
  goalColumn_.reset();
  topLine_ = 0;
  history_.Clear();
  markers_.fill(std::nullopt);
  modified_ = false;
  TextChanged(TextChangeKind::Replaced);
  Changed();
}

// Opening reads the file named by fileName_, and does nothing when already open. If the read
// throws, the model is left closed and empty and the exception goes on to the caller.
void TextModel::SetIsOpen(bool open) {
  if (!open) {
    Clear();
    return;
  }
  if (isOpen_) {
    return;
  }
  try {
    LoadFromFile(fileName_);
  } catch (...) {
    Clear();
    throw;
  }
}

void TextModel::Clear() {
  isOpen_ = false;
  Reload(FreshBuffer());
}

// The file is read into a separate buffer first, so a read that throws leaves text, name and open
// state as they were.
void TextModel::LoadFromFile(const std::string& path) {
  TextBuffer fresh = FreshBuffer();
  ReadTextFile(path, fresh);
  fileName_ = path;
  isOpen_ = true;
  Reload(std::move(fresh));
}

// Neither the file name nor the open state changes, so this also serves for writing a copy. When
// the write throws, modified_ keeps its value.
void TextModel::SaveToFile(const std::string& path) {
  if (path.empty()) {
    return;
  }
  WriteTextFile(buffer_, path);
  modified_ = false;
  Changed();
}

// Unlike OpenText, leaves the file name and the open state alone.
void TextModel::SetText(std::string_view bytes) {
  TextBuffer fresh = FreshBuffer();
  SplitParagraphs(bytes, fresh);
  Reload(std::move(fresh));
}

void TextModel::OpenText(std::string_view bytes, std::string name) {
  TextBuffer fresh = FreshBuffer();
  SplitParagraphs(bytes, fresh);
  fileName_ = std::move(name);
  isOpen_ = true;
  Reload(std::move(fresh));
}

void TextModel::SetReadOnly(bool on) {
  readOnly_ = on;
  EndTyping();
  Changed();
}

void TextModel::SetInsertMode(bool on) {
  insertMode_ = on;
  EndTyping();
  Changed();
}

// --- layout ---

void TextModel::SetWordWrap(bool on) {
  wordWrap_ = on;
  // The flag refers to a wrap point of the old layout, which may not exist in the new one.
  caretAtLineEnd_ = false;
  buffer_.SetWrap(wordWrap_, wrapColumn_);
  SetTopLine(topLine_);
  Changed();
}

void TextModel::SetWrapColumn(int column) {
  if (column < 1) {
    return;
  }
  wrapColumn_ = column;
  caretAtLineEnd_ = false;
  buffer_.SetWrap(wordWrap_, wrapColumn_);
  SetTopLine(topLine_);
  Changed();
}

std::size_t TextModel::TextSize() const {
  // Counts a break between paragraphs as the two bytes CR LF: paragraphs "ab" and "c" give 3 + 2 =
  // 5. The last paragraph has no break after it, hence the minus one.
  return buffer_.ByteCount() + 2 * (buffer_.ParagraphCount() - 1);
}

// line counts from 1 and is a display line, so a wrapped paragraph gives its text piece by piece.
// Throws std::out_of_range outside 1..LineCount().
std::string TextModel::LineText(long line, std::size_t capacity) const {
  if (line < 1 || line > LineCount()) {
    throw std::out_of_range("line number out of range");
  }
  const TextBuffer::Line l = buffer_.LineAt(static_cast<std::size_t>(line - 1));
  return ExpandTabs(buffer_.Paragraph(l.para).substr(l.begin, l.end - l.begin), capacity);
}

// --- scroll state ---

long TextModel::MaxTopLine() const {
  return std::max(0L, LineCount() - visibleLines_);
}

// Clamps any value, so callers may pass sums that run past either end. The listener is called only
// when the top line really moves.
void TextModel::SetTopLine(long line) {
  const long top = std::clamp(line, 0L, MaxTopLine());
  if (top != topLine_) {
    topLine_ = top;
    Changed();
  }
}

void TextModel::SetVisibleLines(long lines) {
  visibleLines_ = std::max(1L, lines);
  SetTopLine(topLine_);
}

void TextModel::ScrollToCaret() {
  const long line = CaretLine();
  long top = topLine_;
  if (line < top) {
    top = line;
  } else if (line >= top + visibleLines_) {
    top = line - visibleLines_ + 1;
  }
  SetTopLine(top);
}

// --- positions ---

TextPos TextModel::Clamp(TextPos pos) const {
  pos.para = std::min(pos.para, buffer_.ParagraphCount() - 1);
  const std::string_view text = buffer_.Paragraph(pos.para);
  pos.offset = std::min(pos.offset, text.size());
  if (encoding_ == TextEncoding::Utf8 && pos.offset > 0) {
    // Never inside a character: back to the start of the one that holds the offset.
    const std::size_t start = PrevCharacterStart(encoding_, text, pos.offset);
    if (NextCharacterStart(encoding_, text, start) != pos.offset) {
      pos.offset = start;
    }
  }
  return pos;
}

TextPos TextModel::EndOfText() const {
  const std::size_t last = buffer_.ParagraphCount() - 1;
  return {last, buffer_.Paragraph(last).size()};
}

// The step from a paragraph's end to the start of the next counts as one character. At the end of
// the text pos comes back unchanged, which DeleteChar uses to see that nothing is left to delete.
TextPos TextModel::Next(TextPos pos) const {
  const std::string_view text = buffer_.Paragraph(pos.para);
  if (pos.offset < text.size()) {
    return {pos.para, NextCharacterStart(encoding_, text, pos.offset)};
  }
  if (pos.para + 1 < buffer_.ParagraphCount()) {
    return {pos.para + 1, 0};
  }
  return pos;
}

TextPos TextModel::Prev(TextPos pos) const {
  if (pos.offset > 0) {
    return {pos.para, PrevCharacterStart(encoding_, buffer_.Paragraph(pos.para), pos.offset)};
  }
  if (pos.para > 0) {
    return {pos.para - 1, buffer_.Paragraph(pos.para - 1).size()};
  }
  return pos;
}

// Passes the run of characters of the same class, then the blanks behind it: in "foo  bar" offset
// 0 leads to 5. From a blank only the blanks are passed. A move starting inside a paragraph stops
// at its end; one starting at the end goes on to the next paragraph.
TextPos TextModel::WordRightOf(TextPos pos) const {
  const std::string_view text = buffer_.Paragraph(pos.para);
  if (pos.offset >= text.size()) {
    return Next(pos);
  }
  CharacterWalker walker(encoding_, text, pos.offset);
  Character c;
  bool more = walker.Next(c);
  const CharacterClass cls = ClassOf(encoding_, c);
  if (cls != CharacterClass::Blank) {
    while ((more = walker.Next(c)) && ClassOf(encoding_, c) == cls) {
    }
  }
  while (more && ClassOf(encoding_, c) == CharacterClass::Blank) {
    more = walker.Next(c);
  }
  // When the walker has run out, c no longer marks a place to stop, so the paragraph's end is
  // taken.
  return {pos.para, more ? c.Begin : text.size()};
}

// The mirror of WordRightOf, blanks first and then one run: in "foo  bar" offset 5 goes back over
// the blanks to 3 and over the word to 0. At offset 0 it goes to the end of the previous
// paragraph.
TextPos TextModel::WordLeftOf(TextPos pos) const {
  if (pos.offset == 0) {
    return Prev(pos);
  }
  const std::string_view text = buffer_.Paragraph(pos.para);
  std::size_t o = pos.offset;
  auto before = [&](std::size_t at) { return PrevCharacterStart(encoding_, text, at); };
  while (o > 0 && ClassAt(encoding_, text, before(o)) == CharacterClass::Blank) {
    o = before(o);
  }
  if (o > 0) {
    const CharacterClass cls = ClassAt(encoding_, text, before(o));
    while (o > 0 && ClassAt(encoding_, text, before(o)) == cls) {
      o = before(o);
    }
  }
  return {pos.para, o};
}

TextPos TextModel::LineHome(long line) const {
  const TextBuffer::Line l = buffer_.LineAt(static_cast<std::size_t>(line));
  return {l.para, l.begin};
}

TextPos TextModel::LineEnd(long line) const {
  const TextBuffer::Line l = buffer_.LineAt(static_cast<std::size_t>(line));
  // The end of a wrapped line is the start of the next one; stop before its last character.
  if (l.last || l.end == l.begin) {
    return {l.para, l.end};
  }
  return {l.para, PrevCharacterStart(encoding_, buffer_.Paragraph(l.para), l.end)};
}

// True for a soft-wrapped line whose last character is not blank. There the caret can stand behind
// that character and still be shown on this line, with caretAtLineEnd_ set; after a blank it stops
// before the blank, as LineEnd does.
bool TextModel::EndsAtWrapPoint(const TextBuffer::Line& l) const {
  if (l.last || l.end == l.begin) {
    return false;
  }
  const std::string_view text = buffer_.Paragraph(l.para);
  return ClassAt(encoding_, text, PrevCharacterStart(encoding_, text, l.end)) !=
         CharacterClass::Blank;
}

// Whether pos starts a display line that continues its paragraph. Offset 0 is ruled out because
// the line before it belongs to another paragraph.
bool TextModel::IsWrapPoint(TextPos pos) const {
  if (pos.offset == 0) {
    return false;
  }
  return buffer_.LineAt(buffer_.LineOf(pos)).begin == pos.offset;
}

// LineOf gives the later line for an offset at a wrap. If a paragraph breaks at offset 80, that
// offset is on its second line, or on its first when atLineEnd is set.
std::size_t TextModel::DisplayLineOf(TextPos pos, bool atLineEnd) const {
  const std::size_t line = buffer_.LineOf(pos);
  return atLineEnd && IsWrapPoint(pos) ? line - 1 : line;
}

// Cells between the start of the line and pos. They are added from left to right because a tab's
// width depends on the column where it starts. The line is passed in rather than looked up, so an
// offset at a wrap can be measured as the end of the earlier line.
std::size_t TextModel::ColumnIn(std::size_t line, TextPos pos) const {
  const TextBuffer::Line l = buffer_.LineAt(line);
  const std::string_view text = buffer_.Paragraph(l.para);
  std::size_t col = 0;
  if (encoding_ == TextEncoding::Windows1252) {
    for (std::size_t i = l.begin; i < pos.offset && i < text.size(); ++i) {
      col = AdvanceColumn(col, text[i]);
    }
    return col;
  }
  CharacterWalker walker(encoding_, text, l.begin);
  Character c;
  while (walker.Offset() < pos.offset && walker.Next(c)) {
    col = c.Look == CharacterLook::Tab ? AdvanceColumn(col, '\t') : col + c.Cells;
  }
  return col;
}

std::size_t TextModel::ColumnOf(TextPos pos) const {
  return ColumnIn(buffer_.LineOf(pos), pos);
}

std::size_t TextModel::LineColumns(long line) const {
  const TextBuffer::Line l = buffer_.LineAt(static_cast<std::size_t>(line));
  return ColumnIn(static_cast<std::size_t>(line), {l.para, l.end});
}

long TextModel::CaretLine() const {
  return static_cast<long>(DisplayLineOf(caret_, caretAtLineEnd_));
}

std::size_t TextModel::CaretColumn() const {
  return ColumnIn(static_cast<std::size_t>(CaretLine()), caret_);
}

// The column here is a count of characters from 1, so a tab or a two-cell character adds one;
// CaretColumn counts cells.
LineColumn TextModel::CaretPosition() const {
  const std::size_t line = static_cast<std::size_t>(CaretLine());
  return {static_cast<long>(line) + 1, ColumnNumber(buffer_.LineAt(line), caret_.offset)};
}

long TextModel::ColumnNumber(const TextBuffer::Line& l, std::size_t offset) const {
  const std::size_t index = CharacterIndex(encoding_, buffer_.Paragraph(l.para), l.begin, offset);
  return static_cast<long>(index) + 1;
}

TextPos TextModel::PosAtColumn(long line, std::size_t x) const {
  line = std::clamp(line, 0L, LineCount() - 1);
  const TextBuffer::Line l = buffer_.LineAt(static_cast<std::size_t>(line));
  const std::string_view text = buffer_.Paragraph(l.para);
  // On a wrapped line this lies before the last character, since the offset behind it would be
  // shown on the next line. TargetAt handles the lines where the caret may stand behind it.
  const std::size_t limit = LineEnd(line).offset;
  CharacterWalker walker(encoding_, text, l.begin);
  Character c;
  std::size_t col = 0;
  while (walker.Offset() < limit && walker.Next(c)) {
    const std::size_t next =
        c.Look == CharacterLook::Tab ? AdvanceColumn(col, '\t') : col + c.Cells;
    // col is never beyond x here, so x lies within this character. For a tab that covers columns 2
    // to 8, x = 6 is 2 from the right edge and 4 from the left and gives End; x = 5 is 3 from both
    // and gives Begin. Characters of no cells are passed over, as they do not move col.
    if (next > x) {
      // nearer to the character's right edge than to its left one
      return {l.para, next - x < x - col ? c.End : c.Begin};
    }
    col = next;
  }
  return {l.para, walker.Offset()};
}

TextModel::Target TextModel::TargetAt(long line, std::size_t x) const {
  line = std::clamp(line, 0L, LineCount() - 1);
  const TextBuffer::Line l = buffer_.LineAt(static_cast<std::size_t>(line));
  if (EndsAtWrapPoint(l) && x >= ColumnIn(static_cast<std::size_t>(line), {l.para, l.end})) {
    return {{l.para, l.end}, true};  // behind the last character of a word broken here
  }
  return {PosAtColumn(line, x), false};
}

// Keeps the column that a series of vertical moves aims at. Going from column 40 through a line of
// 10 cells to a long one ends at 40 again, because the goal is taken from the caret only when none
// is stored.
TextModel::Target TextModel::VerticalTarget(long line) {
  const std::size_t goal = goalColumn_.value_or(CaretColumn());
  const Target target = TargetAt(line, goal);
  goalColumn_ = goal;
  return target;
}

void TextModel::SetCaretAt(long line, std::size_t x, bool extend) {
  const Target target = TargetAt(line, x);
  PlaceCaret(target.pos, extend, target.atLineEnd);
}

LineColumn TextModel::ToLineColumn(TextPos pos) const {
  pos = Clamp(pos);
  const std::size_t line = buffer_.LineOf(pos);
  return {static_cast<long>(line) + 1, ColumnNumber(buffer_.LineAt(line), pos.offset)};
}

// Takes numbers from 1 and pulls them into range: a line outside the text becomes the first or
// last, a column below 1 becomes 1, and one past the line's characters gives l.end. Column 5 is
// the character with index 4 from the line's start.
TextPos TextModel::ToTextPos(long line, long column) const {
  line = std::clamp(line, 1L, LineCount());
  const TextBuffer::Line l = buffer_.LineAt(static_cast<std::size_t>(line - 1));
  const auto col = static_cast<std::size_t>(std::max(1L, column) - 1);
  return {l.para, CharacterOffset(encoding_, buffer_.Paragraph(l.para), l.begin, col, l.end)};
}

// --- caret and selection ---

SelectionInfo TextModel::Selection() const {
  SelectionInfo info;
  info.exists = HasSelection();
  const TextPos from = std::min(caret_, anchor_);
  const TextPos to = std::max(caret_, anchor_);
  info.start = ToLineColumn(from);
  // An end at a soft wrap belongs to the line of the last selected character.
  const std::size_t line = DisplayLineOf(to, from < to);
  info.end = {static_cast<long>(line) + 1, ColumnNumber(buffer_.LineAt(line), to.offset)};
  return info;
}

void TextModel::SetCaret(TextPos pos, bool extend) {
  PlaceCaret(pos, extend, false);
}

// The common end of caret moves. It clears the goal column, so a caller that wants to keep one
// must store it again afterwards, as MoveCaret does. With extend the anchor stays and the
// selection grows or shrinks.
void TextModel::PlaceCaret(TextPos pos, bool extend, bool atLineEnd) {
  caret_ = Clamp(pos);
  caretAtLineEnd_ = atLineEnd;
  if (!extend) {
    anchor_ = caret_;
  }
  goalColumn_.reset();
  EndTyping();
  ScrollToCaret();
  Changed();
}

// For use between BeginStep and EndStep: it neither clamps, scrolls nor notifies, since EndStep
// does so for the whole step.
void TextModel::CollapseCaret(TextPos pos) {
  caret_ = anchor_ = pos;
  caretAtLineEnd_ = false;
}

void TextModel::MoveCaret(Move move, bool extend) {
  const long line = CaretLine();
  const long last = LineCount() - 1;
  // Stays empty for horizontal moves, so the next vertical move starts from the column the caret
  // has then.
  std::optional<std::size_t> goal;
  TextPos target = caret_;
  bool atLineEnd = false;
  auto vertical = [&](long to) {
    const Target t = VerticalTarget(to);
    atLineEnd = t.atLineEnd;
    goal = goalColumn_;
    return t.pos;
  };
  switch (move) {
    case Move::Left:
      target = Prev(caret_);
      break;
    case Move::Right:
      target = Next(caret_);
      break;
    case Move::WordLeft:
      target = WordLeftOf(caret_);
      break;
    case Move::WordRight:
      target = WordRightOf(caret_);
      break;
    case Move::Up:
      target = line > 0 ? vertical(line - 1) : caret_;
      // On the first line the caret stays put, and must also keep the side of a wrap it was shown
      // on and its goal column. The call to vertical above has set atLineEnd in the other case.
      atLineEnd = line > 0 ? atLineEnd : caretAtLineEnd_;
      goal = goalColumn_;
      break;
    case Move::Down:
      target = line < last ? vertical(line + 1) : caret_;
      atLineEnd = line < last ? atLineEnd : caretAtLineEnd_;
      goal = goalColumn_;
      break;
    case Move::Home:
      target = LineHome(line);
      break;
    case Move::End: {
      const TextBuffer::Line l = buffer_.LineAt(static_cast<std::size_t>(line));
      atLineEnd = EndsAtWrapPoint(l);
      target = atLineEnd ? TextPos{l.para, l.end} : LineEnd(line);
      break;
    }
    case Move::PageUp:
    case Move::PageDown: {
      const long step = move == Move::PageUp ? -PageLines() : PageLines();
      target = vertical(std::clamp(line + step, 0L, last));
      // The view moves by the same step as the caret, so the caret keeps its row unless an end of
      // the text stops one of them. PlaceCaret then scrolls only if the caret is out of view.
      SetTopLine(topLine_ + step);
      break;
    }
    case Move::TopOfPage:
      target = vertical(std::min(topLine_, last));
      break;
    case Move::BottomOfPage:
      target = vertical(std::min(topLine_ + visibleLines_ - 1, last));
      break;
    case Move::TextStart:
      target = TextPos{};
      break;
    case Move::TextEnd:
      target = EndOfText();
      break;
  }
  PlaceCaret(target, extend, atLineEnd);
  // Comes after PlaceCaret, which has just cleared the goal.
  goalColumn_ = goal;
}

void TextModel::SelectRange(long firstLine, long firstColumn, long lastLine, long lastColumn,
                            bool caretAtEnd) {
  if (TextSize() == 0) {
    return;
  }
  const TextPos first = ToTextPos(firstLine, firstColumn);
  const TextPos last = ToTextPos(lastLine, lastColumn);
  anchor_ = caretAtEnd ? first : last;
  caret_ = caretAtEnd ? last : first;
  // A caret put behind the last character of a line broken inside a word stays on that line.
  const long caretLine = std::clamp(caretAtEnd ? lastLine : firstLine, 1L, LineCount());
  caretAtLineEnd_ = static_cast<long>(buffer_.LineOf(caret_)) + 1 != caretLine;
  goalColumn_.reset();
  EndTyping();
  ScrollToCaret();
  Changed();
}

void TextModel::SelectAll() {
  if (TextSize() == 0) {
    return;
  }
  // The caret goes to the start and the anchor to the end, so that scrolling to the caret shows
  // the top of the text.
  anchor_ = EndOfText();
  caret_ = TextPos{};
  caretAtLineEnd_ = false;
  goalColumn_.reset();
  EndTyping();
  ScrollToCaret();
  Changed();
}

// Selects the run of one class around pos, blanks and punctuation included: in "foo bar" offset 5
// selects 4 to 7 and offset 3 the space alone. At the paragraph's end the last character decides.
void TextModel::SelectWordAt(TextPos pos) {
  pos = Clamp(pos);
  const std::string_view text = buffer_.Paragraph(pos.para);
  if (text.empty()) {
    SetCaret(pos);
    return;
  }
  const std::size_t at =
      pos.offset < text.size() ? pos.offset : PrevCharacterStart(encoding_, text, text.size());
  const CharacterClass cls = ClassAt(encoding_, text, at);
  std::size_t begin = at;
  while (begin > 0 && ClassAt(encoding_, text, PrevCharacterStart(encoding_, text, begin)) == cls) {
    begin = PrevCharacterStart(encoding_, text, begin);
  }
  CharacterWalker walker(encoding_, text, at);
  Character c;
  while (walker.Next(c) && ClassOf(encoding_, c) == cls) {
  }
  // The loop stops either at a character of another class, whose start ends the run, or because
  // the text has run out, and then the walker stands at the end.
  const std::size_t end = ClassOf(encoding_, c) == cls ? walker.Offset() : c.Begin;
  anchor_ = {pos.para, begin};
  caret_ = {pos.para, end};
  caretAtLineEnd_ = false;
  goalColumn_.reset();
  EndTyping();
  ScrollToCaret();
  Changed();
}

// Paragraph breaks, one character inside the model, leave it as CR LF; Paste turns them back.
std::string TextModel::SelectedText() const {
  const std::string raw = buffer_.Text(std::min(caret_, anchor_), std::max(caret_, anchor_));
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    if (c == TextBuffer::kBreak) {
      out.append("\r\n");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// --- edit primitives and history ---

void TextModel::BeginStep(EditKind kind) {
  history_.Begin(caret_, anchor_, kind);
}

// Applies an edit, or with inverse its opposite: an insertion undone is an erasure of the same
// range. It does not touch the history, so Undo and Redo can run it while they hold a step from
// there.
void TextModel::ApplyEdit(const TextEdit& e, bool inverse) {
  const bool insert = e.Insert != inverse;
  const TextPos end = EndOfInsert(e.Pos, e.Text);
  if (insert) {
    buffer_.Insert(e.Pos, e.Text);
    for (auto& m : markers_) {
      // A marker at the insertion point itself moves behind the new text. In the same paragraph it
      // keeps its distance: after "ab" is inserted at offset 3, a marker at 5 stands at 7. In
      // later paragraphs only the paragraph number changes, by the number of breaks inserted.
      if (m && *m >= e.Pos) {
        if (m->para == e.Pos.para) {
          *m = {end.para, end.offset + (m->offset - e.Pos.offset)};
        } else {
          m->para += end.para - e.Pos.para;
        }
      }
    }
  } else {
    buffer_.Erase(e.Pos, end);
    for (auto& m : markers_) {
      if (!m || *m < e.Pos) {
        continue;
      }
      // Erasing from paragraph 1, offset 4, to paragraph 3, offset 2, drops the markers in
      // between. One at paragraph 3, offset 5, moves to paragraph 1, offset 7, and one in
      // paragraph 6 to paragraph 4. Undoing the erasure does not bring a dropped marker back.
      if (*m < end) {
        m.reset();  // its character is gone
      } else if (m->para == end.para) {
        *m = {e.Pos.para, e.Pos.offset + (m->offset - end.offset)};
      } else {
        m->para -= end.para - e.Pos.para;
      }
    }
  }
  // Undo and redo set this too, even when they lead back to the text last saved.
  modified_ = true;
  TextChanged(insert ? TextChangeKind::Inserted : TextChangeKind::Erased, e.Pos, e.Text);
}

// Returns the position behind the inserted text, where callers put the caret. Empty text adds
// nothing to the history.
TextPos TextModel::DoInsert(TextPos pos, std::string_view text) {
  if (text.empty()) {
    return pos;
  }
  TextEdit e{true, pos, std::string(text)};
  ApplyEdit(e, false);
  history_.Add(std::move(e));
  return EndOfInsert(pos, text);
}

void TextModel::DoErase(TextPos from, TextPos to) {
  if (to <= from) {
    return;
  }
  // The bytes are copied out before they are erased, as undo needs them to put the text back.
  TextEdit e{false, from, buffer_.Text(from, to)};
  ApplyEdit(e, false);
  history_.Add(std::move(e));
}

void TextModel::EndStep() {
  // In UTF-8 an edit can join invalid bytes on either side into one character: never inside it.
  caret_ = Clamp(caret_);
  anchor_ = Clamp(anchor_);
  if (!history_.End(caret_, anchor_)) {
    return;
  }
  goalColumn_.reset();
  ScrollToCaret();
  Changed();
}

void TextModel::SetUndoBufferSize(std::size_t bytes) {
  history_.SetLimit(bytes);
}

bool TextModel::Undo() {
  if (!CanUndo()) {
    return false;
  }
  EndTyping();
  const UndoStep& step = history_.Undo();
  // Backwards, because each edit's position holds for the text its predecessors left. For a
  // character typed over a selection the insertion is taken out first, then the erased text
  // returns to the same place.
  for (auto it = step.Edits.rbegin(); it != step.Edits.rend(); ++it) {
    ApplyEdit(*it, true);
  }
  caret_ = Clamp(step.CaretBefore);
  anchor_ = Clamp(step.AnchorBefore);
  caretAtLineEnd_ = false;
  goalColumn_.reset();
  ScrollToCaret();
  Changed();
  return true;
}

bool TextModel::Redo() {
  if (!CanRedo()) {
    return false;
  }
  EndTyping();
  const UndoStep& step = history_.Redo();
  for (const TextEdit& e : step.Edits) {
    ApplyEdit(e, false);
  }
  caret_ = Clamp(step.CaretAfter);
  anchor_ = Clamp(step.AnchorAfter);
  caretAtLineEnd_ = false;
  goalColumn_.reset();
  ScrollToCaret();
  Changed();
  return true;
}

// --- editing ---

bool TextModel::TypeChar(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  return TypeCharacter(std::string_view(&c, 1));
}

// bytes is one typed character, of several bytes where UTF-8 needs them. EndTyping is not called
// here, unlike in Paste, so a run of typing is not cut at each character.
bool TextModel::TypeCharacter(std::string_view bytes) {
  if (readOnly_ || bytes.empty()) {
    return false;
  }
  const bool lineBreak = bytes == "\r";
  // A typed CR breaks the line and the run, as Enter does.
  BeginStep(lineBreak ? EditKind::Other : EditKind::Typing);
  if (HasSelection()) {
    const TextPos from = std::min(caret_, anchor_);
    DoErase(from, std::max(caret_, anchor_));
    CollapseCaret(from);
  } else if (!insertMode_ && !lineBreak && caret_.offset < buffer_.Paragraph(caret_.para).size()) {
    DoErase(caret_, Next(caret_));
  }
  CollapseCaret(DoInsert(caret_, bytes));
  EndStep();
  return true;
}

bool TextModel::Paste(std::string_view bytes) {
  if (readOnly_) {
    return false;
  }
  EndTyping();
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text.push_back(bytes[i]);
    // Drops the LF of a CR LF, as a break is a single CR in the buffer; a lone LF stays as data.
    // "a\r\nb\nc" becomes "a\rb\nc".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
    }
  }
  BeginStep();
  const TextPos from = std::min(caret_, anchor_);
  // Runs even when the pasted text is empty, so pasting nothing over a selection deletes it.
  DoErase(from, std::max(caret_, anchor_));
  CollapseCaret(DoInsert(from, text));
  EndStep();
  return true;
}

// The result tells whether editing is permitted, not whether something was deleted: without a
// selection it is still true.
bool TextModel::DeleteSelection() {
  if (readOnly_) {
    return false;
  }
  EndTyping();
  if (!HasSelection()) {
    return true;
  }
  BeginStep();
  const TextPos from = std::min(caret_, anchor_);
  DoErase(from, std::max(caret_, anchor_));
  CollapseCaret(from);
  EndStep();
  return true;
}

bool TextModel::DeleteChar() {
  if (readOnly_) {
    return false;
  }
  if (HasSelection()) {
    return DeleteSelection();
  }
  // At a paragraph's end this is the start of the next one, so the erasure joins the two.
  const TextPos next = Next(caret_);
  if (next == caret_) {
    return true;
  }
  BeginStep(EditKind::Delete);
  DoErase(caret_, next);
  EndStep();
  return true;
}

bool TextModel::Backspace() {
  if (readOnly_) {
    // In a read-only text the key still moves the caret one character left, though the result
    // reports that nothing was edited.
    SetCaret(Prev(caret_));
    return false;
  }
  if (HasSelection()) {
    return DeleteSelection();
  }
  // One code point of a cluster, so that a mark typed by mistake goes alone.
  const TextPos prev =
      caret_.offset > 0
          ? TextPos{caret_.para,
                    PrevCodePointStart(encoding_, buffer_.Paragraph(caret_.para), caret_.offset)}
          : Prev(caret_);
  if (prev == caret_) {
    return true;
  }
  BeginStep(EditKind::Backspace);
  DoErase(prev, caret_);
  CollapseCaret(prev);
  EndStep();
  return true;
}

// Inserts the tab in overwrite mode too, without replacing the character after the caret.
bool TextModel::InsertTab() {
  if (readOnly_) {
    return false;
  }
  EndTyping();
  BeginStep();
  const TextPos from = std::min(caret_, anchor_);
  DoErase(from, std::max(caret_, anchor_));
  CollapseCaret(DoInsert(from, "\t"));
  EndStep();
  return true;
}

// In insert mode replaces the selection by a break. In overwrite mode the selection is still
// erased, but then the caret just moves to the start of the next display line, as it does in a
// read-only text, where nothing is erased.
bool TextModel::NewLine() {
  EndTyping();
  if (!readOnly_) {
    BeginStep();
    const TextPos from = std::min(caret_, anchor_);
    DoErase(from, std::max(caret_, anchor_));
    CollapseCaret(from);
    if (insertMode_) {
      CollapseCaret(DoInsert(caret_, std::string(1, TextBuffer::kBreak)));
      EndStep();
      return true;
    }
    EndStep();
  }
  const long line = CaretLine();
  if (line + 1 < LineCount()) {
    SetCaret(LineHome(line + 1));
  }
  return !readOnly_;
}

// --- markers ---

void TextModel::SetMarker(int n) {
  if (n < 0 || n >= kMarkerCount) {
    return;
  }
  markers_[MarkerSlot(n)] = caret_;
  Changed();
}

void TextModel::GotoMarker(int n) {
  if (n < 0 || n >= kMarkerCount || !markers_[MarkerSlot(n)]) {
    return;
  }
  // SetCaret clamps, which matters for a marker set before the encoding changed.
  SetCaret(*markers_[MarkerSlot(n)]);
}

void TextModel::ClearMarker(int n) {
  if (n < 0 || n >= kMarkerCount) {
    return;
  }
  markers_[MarkerSlot(n)].reset();
  Changed();
}

std::optional<TextPos> TextModel::Marker(int n) const {
  if (n < 0 || n >= kMarkerCount) {
    return std::nullopt;
  }
  return markers_[MarkerSlot(n)];
}

// Tells three cases apart by the result: -1 for a number out of range, 0 for a marker not set, and
// otherwise the display line counted from 1.
long TextModel::MarkerLine(int n) const {
  if (n < 0 || n >= kMarkerCount) {
    return -1;
  }
  return markers_[MarkerSlot(n)] ? ToLineColumn(*markers_[MarkerSlot(n)]).line : 0;
}

std::optional<LineColumn> TextModel::MarkerPosition(int n) const {
  const auto m = Marker(n);
  if (!m) {
    return std::nullopt;
  }
  return ToLineColumn(*m);
}

// --- search ---

std::optional<std::pair<TextPos, TextPos>> TextModel::FindCharacters(std::string_view text,
                                                                     bool matchCase, TextPos start,
                                                                     bool backward) const {
  const CharacterFinder finder(text, matchCase);
  std::optional<std::pair<TextPos, TextPos>> found;
  // The byte search is taken only if the finder offers one and the buffer holds none of the
  // finder's intruders; otherwise the paragraphs are searched one by one below.
  if (const PatternFinder* bytes = finder.ByteFinder();
      bytes != nullptr && !buffer_.ContainsAny(finder.Intruders())) {
    // The whole buffer's bytes at block speed; a hit that cuts a character is passed over.
    for (TextPos at = start;
         const std::optional<TextPos> hit = buffer_.Find(*bytes, at, backward);) {
      if (finder.IsWholeCharacters(buffer_.Paragraph(hit->para), hit->offset)) {
        return std::pair{*hit, TextPos{hit->para, hit->offset + bytes->Size()}};
      }
      // Moves one byte past a rejected hit without skipping those that overlap it. For a hit of 3
      // bytes at offset 10 the search goes on from 11, or backward from 12, so that the same hit
      // no longer fits.
      at = {hit->para, backward ? hit->offset + bytes->Size() - 1 : hit->offset + 1};
    }
    return std::nullopt;
  }
  buffer_.Scan(start.para, backward, [&](std::size_t index, std::string_view para) {
    // The start offset limits the search in its own paragraph only; the others are searched whole.
    // Returning true from the callback ends the scan at the first match.
    const bool first = index == start.para;
    const std::optional<CharacterFinder::Match> match =
        backward ? finder.Last(para, first ? start.offset : para.size())
                 : finder.First(para, first ? start.offset : 0);
    if (match) {
      found = {{index, match->first}, {index, match->second}};
    }
    return match.has_value();
  });
  return found;
}

// An empty text counts as found and changes nothing. A search that fails leaves the caret and
// selection as they were.
bool TextModel::Search(std::string_view text, unsigned options) {
  if (text.empty()) {
    return true;
  }
  const bool backward = (options & kSearchBackward) != 0;
  const bool global = (options & kSearchGlobal) != 0;
  const bool matchCase = (options & kSearchMatchCase) != 0;
  const TextPos start = global ? (backward ? EndOfText() : TextPos{}) : caret_;
  std::optional<std::pair<TextPos, TextPos>> found;
  if (encoding_ == TextEncoding::Utf8) {
    found = FindCharacters(text, matchCase, start, backward);
  } else {
    const PatternFinder finder(text, matchCase);
    if (const std::optional<TextPos> at = buffer_.Find(finder, start, backward)) {
      found = {*at, {at->para, at->offset + finder.Size()}};
    }
  }
  if (!found) {
    return false;
  }
  // The caret goes to the far end in the direction of the search, so that repeating it from the
  // caret continues beyond this match.
  anchor_ = backward ? found->second : found->first;
  caret_ = backward ? found->first : found->second;
  caretAtLineEnd_ = false;
  goalColumn_.reset();
  EndTyping();
  ScrollToCaret();
  Changed();
  return true;
}

}  // namespace veskor
