/*
 * Presents a TextView to screen readers through Qt's accessibility interfaces. Clients speak in
 * character offsets over the whole text, with each paragraph break counting as one character,
 * while the model works in paragraphs and byte offsets, so requests pass through the view's
 * CharacterCounts in one direction or the other. The adapter keeps no text or selection of its own
 * and reads the view's current state on each call. Edits first set the model's caret or selection
 * and then delete or paste there, so they move the user's caret as well.
 */
#include "widgets/textviewaccessible.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "textmodel/charactercounts.h"
#include "widgets/textview.h"

namespace veskor {

// The break byte is swapped one for one before decoding, so the result has as many characters as
// the offsets count.
QString AccessibleText(std::string_view bytes, TextEncoding encoding) {
  std::string text(bytes);
  std::replace(text.begin(), text.end(), TextBuffer::kBreak, '\n');
  return BytesToUnicode(text, encoding);
}

// A null result for another kind of object lets Qt go on to its other accessibility factories.
QAccessibleInterface* CreateTextViewAccessible(const QString& /*key*/, QObject* object) {
  auto* view = qobject_cast<TextView*>(object);
  return view != nullptr ? new TextViewAccessible(view) : nullptr;
}

namespace {

// Qt's offsets are int; a larger count stops at INT_MAX instead of wrapping to a negative number.
int ToInt(std::size_t n) {
  return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

std::size_t ToSize(int n) {
  return static_cast<std::size_t>(std::max(0, n));
}

}  // namespace

TextViewAccessible::TextViewAccessible(TextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

// The unchecked cast holds because the constructor accepts nothing but a TextView.
TextView* TextViewAccessible::View() const {
  return static_cast<TextView*>(widget());
}

QAccessible::State TextViewAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.multiLine = true;
  s.selectableText = true;
  s.readOnly = View()->ReadOnly();
  s.editable = !View()->ReadOnly();
  return s;
}

QString TextViewAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) {
    return text(0, characterCount());
  }
  return QAccessibleWidget::text(t);
}

void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) {
    return static_cast<QAccessibleTextInterface*>(this);
  }
  // Editing is offered only while the view is writable. A client may keep the pointer after the
  // view turns read-only, so the editing methods test ReadOnly again.
  if (type == QAccessible::EditableTextInterface && !View()->ReadOnly()) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

// --- caret and selection ---

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const TextModel& model = View()->Model();
  if (selectionIndex != 0 || !model.HasSelection()) {
    return;
  }
  // The caret may stand before the anchor, after a backward drag for instance, so the two are put
  // in order first.
  const CharacterCounts& chars = View()->Characters();
  *startOffset = ToInt(chars.OffsetOf(std::min(model.Caret(), model.Anchor())));
  *endOffset = ToInt(chars.OffsetOf(std::max(model.Caret(), model.Anchor())));
}

int TextViewAccessible::selectionCount() const {
  return View()->Model().HasSelection() ? 1 : 0;
}

// The first call drops the old selection and sets the anchor, the second extends from there. The
// order matters: the caret ends at endOffset, even when that lies before startOffset.
void TextViewAccessible::Select(int startOffset, int endOffset) {
  const CharacterCounts& chars = View()->Characters();
  TextModel& model = View()->Model();
  model.SetCaret(chars.PosOf(ToSize(startOffset)));
  model.SetCaret(chars.PosOf(ToSize(endOffset)), true);
}

void TextViewAccessible::addSelection(int startOffset, int endOffset) {
  Select(startOffset, endOffset);  // the control holds one selection
}

void TextViewAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) {
    // Setting the caret where it already is, without extending, drops the selection and leaves the
    // caret in place.
    View()->Model().SetCaret(View()->Model().Caret());
  }
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex == 0) {
    Select(startOffset, endOffset);
  }
}

int TextViewAccessible::cursorPosition() const {
  return ToInt(View()->Characters().OffsetOf(View()->Model().Caret()));
}

void TextViewAccessible::setCursorPosition(int position) {
  View()->Model().SetCaret(View()->Characters().PosOf(ToSize(position)));
}

// --- text ---

QString TextViewAccessible::text(int startOffset, int endOffset) const {
  const CharacterCounts& chars = View()->Characters();
  const TextPos from = chars.PosOf(ToSize(startOffset));
  const TextPos to = chars.PosOf(ToSize(endOffset));
  if (to <= from) {
    return {};
  }
  const TextModel& model = View()->Model();
  return AccessibleText(model.Buffer().Text(from, to), model.Encoding());
}

int TextViewAccessible::characterCount() const {
  return ToInt(View()->Characters().Count());
}

// Returns the run around offset as a half-open range. In a paragraph "ab, cd" starting at 0,
// offset 3 gives {2, 4}, the comma and the blank: the run begins at 2, and the "c" at 4 starts a
// new one beyond the index.
std::pair<int, int> TextViewAccessible::WordAt(int offset) const {
  // Runs of word characters and runs of other characters take turns; a break is one alone.
  const CharacterCounts& chars = View()->Characters();
  const TextModel& model = View()->Model();
  const TextPos pos = chars.PosOf(ToSize(offset));
  const std::string_view text = model.Buffer().Paragraph(pos.para);
  const int start = ToInt(chars.ParagraphStart(pos.para));
  // On the break, or at the end of the text, there is no character to classify.
  if (pos.offset >= text.size()) {
    return {offset, offset + 1};
  }
  // Counted in characters, unlike pos.offset, which is in bytes; the two differ in UTF-8.
  const auto index = static_cast<std::size_t>(offset - start);
  CharacterWalker walker(model.Encoding(), text);
  Character c;
  std::size_t i = 0;
  std::size_t runStart = 0;
  bool runWord = false;
  while (walker.Next(c)) {
    const bool word = IsWordCharacter(model.Encoding(), c);
    if (i == 0 || word != runWord) {
      // Must be greater, not equal: a run that starts exactly at index is the one wanted.
      if (i > index) {
        break;
      }
      runStart = i;
      runWord = word;
    }
    ++i;
  }
  return {start + ToInt(runStart), start + ToInt(i)};
}

std::pair<int, int> TextViewAccessible::LineAt(int offset) const {
  // A display line, with its paragraph's break when it is the paragraph's last.
  const CharacterCounts& chars = View()->Characters();
  const TextModel& model = View()->Model();
  const TextPos pos = chars.PosOf(ToSize(offset));
  const TextBuffer::Line l = model.Buffer().LineAt(model.Buffer().LineOf(pos));
  const std::string_view text = model.Buffer().Paragraph(l.para);
  const std::size_t start = chars.ParagraphStart(l.para);
  // The line's bounds are bytes within the paragraph and have to become character counts before
  // the paragraph's start is added.
  const std::size_t first = CharacterIndex(model.Encoding(), text, 0, l.begin);
  const std::size_t last = CharacterIndex(model.Encoding(), text, 0, l.end);
  return {ToInt(start + first), ToInt(start + last + (l.last ? 1 : 0))};
}

std::pair<int, int> TextViewAccessible::Segment(int offset,
                                                QAccessible::TextBoundaryType boundaryType) const {
  const int count = characterCount();
  std::pair<int, int> range{offset, offset + 1};
  switch (boundaryType) {
    case QAccessible::CharBoundary:
      break;
    case QAccessible::WordBoundary:
      range = WordAt(offset);
      break;
    case QAccessible::LineBoundary:
      range = LineAt(offset);
      break;
    case QAccessible::SentenceBoundary:  // the control knows no sentences: a paragraph
    case QAccessible::ParagraphBoundary: {
      const CharacterCounts& chars = View()->Characters();
      const std::size_t para = chars.PosOf(ToSize(offset)).para;
      const std::size_t start = chars.ParagraphStart(para);
      range = {ToInt(start), ToInt(start + chars.ParagraphCount(para) + 1)};
      break;
    }
    case QAccessible::NoBoundary:
      range = {0, count};
      break;
  }
  // The last paragraph has no break behind it, yet the cases above count one; the cut keeps the
  // end within the text. At offset == count a character range becomes empty.
  return {range.first, std::min(range.second, count)};
}

QString TextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = -1;
  // An offset equal to the count is valid: it is the caret's place behind the last character.
  if (offset < 0 || offset > characterCount()) {
    return {};
  }
  std::tie(*startOffset, *endOffset) = Segment(offset, boundaryType);
  return text(*startOffset, *endOffset);
}

QString TextViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = -1;
  if (offset < 0 || offset > characterCount()) {
    return {};
  }
  // The character just before this segment belongs to the previous one, so asking for start - 1
  // finds it whole. With nothing before, both offsets stay -1.
  const int start = Segment(offset, boundaryType).first;
  if (start <= 0) {
    return {};
  }
  std::tie(*startOffset, *endOffset) = Segment(start - 1, boundaryType);
  return text(*startOffset, *endOffset);
}

QString TextViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = -1;
  const int count = characterCount();
  if (offset < 0 || offset > count) {
    return {};
  }
  // The end is exclusive, so it is already the first offset of the next segment.
  const int end = Segment(offset, boundaryType).second;
  if (end >= count) {
    return {};
  }
  std::tie(*startOffset, *endOffset) = Segment(end, boundaryType);
  return text(*startOffset, *endOffset);
}

// --- geometry ---

QRect TextViewAccessible::characterRect(int offset) const {
  if (offset < 0 || offset > characterCount()) {
    return {};
  }
  const QRect cell = View()->CellRect(View()->Characters().PosOf(ToSize(offset)));
  // Cells are in viewport coordinates, but accessibility clients expect screen coordinates.
  return QRect(View()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = View()->viewport()->mapFromGlobal(point);
  // Tested first because PosAt yields a text position, with no way to say that the point missed.
  if (!View()->viewport()->rect().contains(local)) {
    return -1;
  }
  return ToInt(View()->Characters().OffsetOf(View()->PosAt(local)));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int /*endIndex*/) {
  TextModel& model = View()->Model();
  const auto line =
      static_cast<long>(model.Buffer().LineOf(View()->Characters().PosOf(ToSize(startIndex))));
  if (line < model.TopLine() || line >= model.TopLine() + View()->VisibleLines()) {
    model.SetTopLine(line);
  }
}

QString TextViewAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
  // One font and colour throughout: no attributes, over the whole text.
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

// --- editing ---

void TextViewAccessible::PasteText(const QString& text) {
  QString lines = text;
  // The pair goes first; otherwise "\r\n" would turn into two breaks. "a\r\nb\nc" becomes
  // "a\rb\rc".
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
  TextModel& model = View()->Model();
  model.Paste(UnicodeToBytes(lines, model.Encoding()));
}

void TextViewAccessible::deleteText(int startOffset, int endOffset) {
  if (View()->ReadOnly()) {
    return;
  }
  Select(startOffset, endOffset);
  View()->Model().DeleteSelection();
}

void TextViewAccessible::insertText(int offset, const QString& text) {
  if (View()->ReadOnly()) {
    return;
  }
  // This also drops any selection, so the paste inserts without replacing text the user had
  // selected.
  setCursorPosition(offset);
  PasteText(text);
}

void TextViewAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  if (View()->ReadOnly()) {
    return;
  }
  // Relies on the paste taking the place of the selection, which makes the replacement a single
  // model edit.
  Select(startOffset, endOffset);
  PasteText(text);
}

}  // namespace veskor
