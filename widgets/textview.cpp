/*
 * Shows and edits a model's text on a grid of equal cells, in Windows-1252 or UTF-8. Keys, mouse
 * and input methods act on the model; its change listener then brings the left column, scroll bars
 * and caret blink into step and asks for a repaint, which reads the text back from the model. The
 * model holds the top line, the view the left column. UpdateMetrics must run before anything is
 * measured or painted, as cell size and glyph tables come from it. A second listener reports text
 * edits to assistive technology.
 */
#include "widgets/textview.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "textmodel/cp1252.h"
#include "widgets/keycontroller.h"
#include "widgets/textviewaccessible.h"

namespace veskor {
namespace {

constexpr int kMarkerBox = 11;
// The pause between steps while a drag is held outside the text: 40 ms gives about 25 steps a
// second.
constexpr int kDragScrollMs = 40;
// The face for lone characters the fixed font lacks: one package covers CJK, Arabic, Hebrew,
// Greek, Cyrillic and Devanagari, and its glyphs are drawn for a grid of one or two cells.
// Clusters of several code points go to Qt's font fallback, which shapes them.
const QString kFallbackFamily = QStringLiteral("Unifont");

QString CodePointText(char32_t cp) {
  return QString::fromUcs4(&cp, 1);
}

// The bytes of a code point in UTF-8.
std::size_t Utf8Length(char32_t cp) {
  // The bounds are exclusive: U+007F takes 1 byte, U+07FF 2 and U+FFFF 3, so the euro sign,
  // U+20AC, gives 3.
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Shows the wait cursor for as long as the object lives. Qt stacks override cursors, so each set
// needs exactly one restore: the destructor gives it even when the work throws, and copying is
// deleted because a copy would restore twice.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Gives one UTF-16 unit per byte, so a byte offset in the input is also the offset in the result.
QString BytesToUnicode(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) {
    out.append(QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(c))));
  }
  return out;
}

std::string UnicodeToBytes(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // one character beyond the basic plane: one '?'
    }
    // After a surrogate pair ch is still the high half, which has no byte in Windows-1252, so the
    // whole pair adds a single '?'.
    const auto byte = UnicodeToCp1252(ch.unicode());
    out.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return out;
}

QString BytesToUnicode(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Windows1252) {
    return BytesToUnicode(bytes);
  }
  // Qt may replace or drop ill-formed UTF-8, so converting back need not give the same bytes.
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string UnicodeToBytes(const QString& text, TextEncoding encoding) {
  if (encoding == TextEncoding::Windows1252) {
    return UnicodeToBytes(text);
  }
  return text.toStdString();
}

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
  QFont fixed(QStringLiteral("Courier New"), 9);
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setFixedPitch(true);
  setFont(fixed);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
  // Both listeners capture this, so the destructor has to take them out again.
  model_.SetChangeListener([this] { ModelChanged(); });
  model_.SetTextChangeListener([this](const TextChange& change) { TextChanged(change); });
  // Sets the cell size, by which VisibleColumns and VisibleLines divide.
  UpdateMetrics();
  // The accessibility factory serves the whole process; the static initialiser installs it once,
  // with the first view made.
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(CreateTextViewAccessible);
    return true;
  }();
  (void)accessibleInstalled;
}

TextView::~TextView() {
  // Cleared first, so that no change reported from here on can call into a view that is being
  // destroyed.
  model_.SetChangeListener(nullptr);
  model_.SetTextChangeListener(nullptr);
}

// --- properties ---

void TextView::SetIsOpen(bool open) {
  if (!open) {
    model_.SetIsOpen(false);
    return;
  }
  // Closing has returned above, so the wait cursor shows for opening alone.
  WaitCursor wait;
  model_.SetIsOpen(true);
}

void TextView::SetWordWrap(bool on) {
  setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // Wrapped text never scrolls sideways. The column is reset before the model is told, so that
  // whatever the new wrapping sets off already sees the unscrolled state.
  if (on) {
    leftColumn_ = 0;
  }
  model_.SetWordWrap(on);
}

int TextView::VisibleColumns() const {
  // Whole columns between the margins: 100 pixels of text width and 7-pixel cells give 14. The
  // minimum of 1 keeps a view narrower than its margins from handing zero or a negative count to
  // the scroll arithmetic.
  return std::max(1, (viewport()->width() - kLeftMargin - kRightMargin) / charWidth_);
}

int TextView::VisibleLines() const {
  // Counts full rows; a row cut off at the bottom is still painted but not counted here.
  return std::max(1, viewport()->height() / lineHeight_);
}

void TextView::SetHideSelection(bool on) {
  hideSelection_ = on;
  viewport()->update();
}

void TextView::SetCaretHeight(int pixels) {
  // 0, which negative values become too, stands for the full line height in CaretRect.
  caretHeight_ = std::max(0, pixels);
  viewport()->update();
}

// --- operations ---

void TextView::SaveToFile(const std::string& path) {
  WaitCursor wait;
  model_.SaveToFile(path);
}

bool TextView::Search(std::string_view text, unsigned options) {
  WaitCursor wait;
  return model_.Search(text, options);
}

// Turns a viewport point into a line and column. The line may lie above or below the rows in view,
// which is what lets a drag scroll the text.
std::pair<long, std::size_t> TextView::GridAt(QPoint point) const {
  // Rounds downwards on both sides of zero. With 15-pixel lines y = 31 is row 2, y = -1 to -15 is
  // row -1 and y = -16 is row -2; plain division would put y = -1 into row 0.
  const int row = point.y() < 0 ? -1 - (-point.y() - 1) / lineHeight_ : point.y() / lineHeight_;
  // Points beyond the text fall on its first or last line. The clamp needs a LineCount of at least
  // 1, or its bounds would be reversed.
  const long line = std::clamp(model_.TopLine() + row, 0L, model_.LineCount() - 1);
  // Half a cell is added so that the nearer cell edge wins: with 8-pixel cells, 3 pixels into the
  // text gives column 0 and 4 pixels gives column 1.
  const int x = std::max(0, point.x() - kLeftMargin + charWidth_ / 2) / charWidth_;
  return {line, static_cast<std::size_t>(x + leftColumn_)};
}

TextPos TextView::PosAt(QPoint point) const {
  const auto [line, column] = GridAt(point);
  return model_.PosAtColumn(line, column);
}

void TextView::CaretToPoint(QPoint point, bool extend) {
  const auto [line, column] = GridAt(point);
  model_.SetCaretAt(line, column, extend);
}

// Extends the selection to the last drag point. Both mouse moves and the drag timer call it, so a
// pointer held still outside the text keeps scrolling.
void TextView::DragCaret() {
  auto [line, column] = GridAt(dragPoint_);
  // GridAt gives no column left of leftColumn_, so a drag into the left margin would stand still.
  // With leftColumn_ at 5 this asks for column 4, and ShowCaretColumn then scrolls to the caret.
  if (!model_.WordWrap() && dragPoint_.x() < kLeftMargin && leftColumn_ > 0) {
    column = static_cast<std::size_t>(leftColumn_ - 1);  // left of the text: one column back
  }
  model_.SetCaretAt(line, column, true);
}

// The width of the character at pos in cells, at least 1 so that a caret on a character without
// width stays visible. A tab counts as 1 here, although painting advances over its full width.
int TextView::CellsAt(TextPos pos) const {
  if (model_.Encoding() == TextEncoding::Windows1252) {
    return 1;
  }
  const Character c =
      CharacterAt(model_.Encoding(), model_.Buffer().Paragraph(pos.para), pos.offset);
  return c.Look == CharacterLook::Text ? std::max(1, static_cast<int>(c.Cells)) : 1;
}

// The character's cell in viewport coordinates. A position scrolled out of view gives a rectangle
// outside the viewport rather than an empty one.
QRect TextView::CellRect(TextPos pos) const {
  const long row = static_cast<long>(model_.Buffer().LineOf(pos)) - model_.TopLine();
  const long col = static_cast<long>(model_.ColumnOf(pos)) - leftColumn_;
  return QRect(ColumnX(col), static_cast<int>(row) * lineHeight_, CellsAt(pos) * charWidth_,
               lineHeight_);
}

QRect TextView::CaretRect() const {
  // Takes the model's own caret line and column, where CellRect works them out from a text
  // position.
  const long row = model_.CaretLine() - model_.TopLine();
  const long col = static_cast<long>(model_.CaretColumn()) - leftColumn_;
  // A caret lower than the line hangs from the line's top edge; a taller one is cut to the line
  // height.
  const int height = caretHeight_ > 0 ? std::min(caretHeight_, lineHeight_) : lineHeight_;
  return QRect(ColumnX(col), static_cast<int>(row) * lineHeight_,
               CellsAt(model_.Caret()) * charWidth_, height);
}

// --- services for the commands ---

void TextView::Beep() {
  QApplication::beep();
  emit Beeped();
}

void TextView::SetClipboardText(const std::string& bytes) {
  QGuiApplication::clipboard()->setText(BytesToUnicode(bytes, model_.Encoding()));
}

// Gives nullopt when the clipboard holds no text, which differs from a text that is empty. With a
// Windows-1252 model, characters outside the code page arrive as '?', whereas TypeText beeps and
// drops them.
std::optional<std::string> TextView::ClipboardText() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (mime == nullptr || !mime->hasText()) {
    return std::nullopt;
  }
  return UnicodeToBytes(mime->text(), model_.Encoding());
}

// --- keeping the view in step with the model ---

void TextView::ModelChanged() {
  // The listener carries no details, so the change is found by comparing the model with the caret
  // and anchor remembered from last time. Both comparisons must come before the remembered values
  // are overwritten.
  const bool caretMoved = model_.Caret() != lastCaret_;
  // Looks at the old selection as well as the new, so that dropping one counts: caret 5 and anchor
  // 2 becoming 7 and 7 is a change, while a caret moving with no selection before or after is not.
  const bool selectionChanged = (lastCaret_ != lastAnchor_ || model_.HasSelection()) &&
                                (caretMoved || model_.Anchor() != lastAnchor_);
  lastAnchor_ = model_.Anchor();
  if (caretMoved) {
    lastCaret_ = model_.Caret();
    // Must come before SyncScrollBars, which writes leftColumn_ into the horizontal bar.
    ShowCaretColumn();
    RestartBlink();
  }
  SyncScrollBars();
  viewport()->update();
  AnnounceCaret(caretMoved, selectionChanged);
}

void TextView::TextChanged(const TextChange& change) {
  // The character table is kept current even when no assistive technology listens, so its offsets
  // hold if one connects later. What is saved is the building of event texts.
  if (!QAccessible::isActive()) {
    characters_.Update(change);
    return;
  }
  switch (change.Kind) {
    case TextChangeKind::Inserted: {
      // Updated before OffsetOf is asked, so that the offset is counted in the table as it stands
      // after the edit.
      characters_.Update(change);
      QAccessibleTextInsertEvent event(this, static_cast<int>(characters_.OffsetOf(change.Pos)),
                                       AccessibleText(change.Bytes, model_.Encoding()));
      QAccessible::updateAccessibility(&event);
      break;
    }
    case TextChangeKind::Erased: {
      characters_.Update(change);
      QAccessibleTextRemoveEvent event(this, static_cast<int>(characters_.OffsetOf(change.Pos)),
                                       AccessibleText(change.Bytes, model_.Encoding()));
      QAccessible::updateAccessibility(&event);
      break;
    }
    case TextChangeKind::Replacing:
    case TextChangeKind::Replaced: {
      // The whole text goes, or comes: what was there before is gone after.
      const bool going = change.Kind == TextChangeKind::Replacing;
      // Reading the buffer for both kinds relies on Replacing arriving while it still holds the
      // old text and Replaced once it holds the new.
      characters_.Update(change);
      const TextBuffer& buffer = model_.Buffer();
      const TextPos end{buffer.ParagraphCount() - 1,
                        buffer.Paragraph(buffer.ParagraphCount() - 1).size()};
      const QString text = AccessibleText(buffer.Text({}, end), model_.Encoding());
      // Nothing was there or nothing came, so there is no event to send.
      if (text.isEmpty()) {
        break;
      }
      if (going) {
        QAccessibleTextRemoveEvent event(this, 0, text);
        QAccessible::updateAccessibility(&event);
      } else {
        QAccessibleTextInsertEvent event(this, 0, text);
        QAccessible::updateAccessibility(&event);
      }
      break;
    }
  }
}

// Reports caret and selection with offsets from characters_, the same table TextChanged uses, so
// that the events agree on positions.
void TextView::AnnounceCaret(bool caretMoved, bool selectionChanged) {
  if (!QAccessible::isActive() || !(caretMoved || selectionChanged)) {
    return;
  }
  const auto caret = static_cast<int>(characters_.OffsetOf(model_.Caret()));
  if (selectionChanged) {
    const auto anchor = static_cast<int>(characters_.OffsetOf(model_.Anchor()));
    // The range goes out in ascending order whichever way the selection was made: caret 3 and
    // anchor 8 give 3 to 8, with the cursor at 3.
    QAccessibleTextSelectionEvent event(this, std::min(caret, anchor), std::max(caret, anchor));
    event.setCursorPosition(caret);
    QAccessible::updateAccessibility(&event);
  }
  if (caretMoved) {
    QAccessibleTextCursorEvent event(this, caret);
    QAccessible::updateAccessibility(&event);
  }
}

// Rebuilds all that depends on the font: cell size, glyph table, small fonts and fallback.
// Painting combines these values, so a font change must renew them together.
void TextView::UpdateMetrics() {
  const QFontMetrics fm(font());
  // Width and height are divisors elsewhere, hence the minimum of 1.
  charWidth_ = std::max(1, fm.averageCharWidth());
  lineHeight_ = std::max(1, fm.lineSpacing());
  ascent_ = fm.ascent();
  rawFont_ = QRawFont::fromFont(font());
  for (std::size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    // 0 marks a byte that cannot go into a glyph run: a control or undefined byte, or a character
    // the font lacks. PaintLine hands those to PaintSpecialCell.
    glyphs_[b] = 0;
    if (Cp1252Look(byte) == ByteLook::Character && rawFont_.isValid()) {
      const QList<quint32> glyph =
          rawFont_.glyphIndexesForString(QString(QChar(Cp1252ToUnicode(byte))));
      glyphs_[b] = glyph.isEmpty() ? 0 : glyph.front();
    }
  }
  smallFont_ = font();
  smallFont_.setPixelSize(std::max(6, lineHeight_ * 3 / 5));
  smallFont_.setBold(true);
  hexFont_ = font();
  // Two digits are stacked in a block 2 pixels lower than the line, so each gets half of that: a
  // 15-pixel line gives 6 pixels.
  hexFont_.setPixelSize(std::max(5, (lineHeight_ - 2) / 2));
  QFont fallback(kFallbackFamily);
  // Bounded by the line height and by two cells: 7-pixel cells in a 15-pixel line give 14.
  fallback.setPixelSize(std::max(1, std::min(lineHeight_, 2 * charWidth_)));
  // The stored glyph indexes belong to the fonts being replaced and would draw wrong characters
  // with the new ones.
  loneGlyphs_.clear();
  fallbackRaw_ = QRawFont::fromFont(fallback);
  // For a missing family Qt returns some other font, so the name has to be compared. The invalid
  // font set here makes GlyphOf answer 0.
  if (fallbackRaw_.familyName() != kFallbackFamily) {
    fallbackRaw_ = QRawFont();  // not installed: Qt's own fallback draws those characters
  }
  // A new line height changes how many rows fit, just as a resize does.
  model_.SetVisibleLines(VisibleLines());
  SyncScrollBars();
  viewport()->update();
}

void TextView::SyncScrollBars() {
  // Setting ranges and values can call scrollContentsBy, which would send half-updated bar
  // positions back to the model; the flag makes it return at once.
  syncing_ = true;
  const long visible = VisibleLines();
  QScrollBar* v = verticalScrollBar();
  // Ends where the last line reaches the bottom row: 100 lines with 30 visible give a range of 0
  // to 70.
  v->setRange(0, static_cast<int>(std::max(0L, model_.LineCount() - visible)));
  v->setPageStep(static_cast<int>(visible));
  v->setValue(static_cast<int>(model_.TopLine()));
  QScrollBar* h = horizontalScrollBar();
  if (model_.WordWrap()) {
    h->setRange(0, 0);
  } else {
    // The widest visible line, tabs expanded, and room for the caret behind its character.
    // Visible as without this bar: were the lines under the bar left out, a wide one there
    // would show the bar, be covered by it, hide it again, and so on for ever.
    const int covered = h->isVisible() ? h->height() : 0;
    // Rounded up so that a partly shown line counts: 100 pixels, a 15-pixel bar and 15-pixel lines
    // give 8.
    const long shown = (viewport()->height() + covered + lineHeight_ - 1) / lineHeight_;
    // The caret's column counts too, so the bar can reach a caret that stands beyond the visible
    // lines' text.
    std::size_t widest = model_.CaretColumn() + 1;
    const long last = std::min(model_.LineCount(), model_.TopLine() + shown);
    for (long line = model_.TopLine(); line < last; ++line) {
      widest = std::max(widest, model_.LineColumns(line));
    }
    const int columns = VisibleColumns();
    h->setRange(0, std::max(0, static_cast<int>(widest) - columns));
    h->setPageStep(columns);
    h->setValue(leftColumn_);
  }
  // The bar has clamped the value to its range, so it is read back: when the range shrinks to 10,
  // a left column of 25 becomes 10, and with word wrap it becomes 0.
  leftColumn_ = h->value();
  syncing_ = false;
}

// Moves the left column by as little as brings the caret into view. The bar itself follows in
// SyncScrollBars.
void TextView::ShowCaretColumn() {
  if (model_.WordWrap()) {
    leftColumn_ = 0;
    return;
  }
  const int col = static_cast<int>(model_.CaretColumn());
  const int columns = VisibleColumns();
  if (col < leftColumn_) {
    leftColumn_ = col;
  } else if (col >= leftColumn_ + columns) {
    // The caret becomes the last visible column: with 80 columns shown from 0, a caret at column
    // 80 makes column 1 the leftmost.
    leftColumn_ = col - columns + 1;
  }
}

void TextView::RestartBlink() {
  // The caret shows at once after a move, whatever phase the blinking was in.
  caretOn_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    // The flash time covers one full on-and-off cycle, so each phase gets half: 1000 ms toggles
    // every 500. A time of 0 or less starts no timer.
    blink_.start(flash / 2, this);
  }
}

// --- events ---

void TextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The model learns the new row count before the bars are set from its top line.
  model_.SetVisibleLines(VisibleLines());
  SyncScrollBars();
}

void TextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateMetrics();
  }
}

// The pixel distances go unused: the view takes its place from the bars and repaints whole.
void TextView::scrollContentsBy(int, int) {
  if (syncing_) {
    return;
  }
  // Must precede SetTopLine: a change reported from there reaches SyncScrollBars, which would put
  // the old column back into the horizontal bar and undo a sideways scroll.
  leftColumn_ = horizontalScrollBar()->value();
  model_.SetTopLine(verticalScrollBar()->value());
  viewport()->update();
}

void TextView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // RestartBlink starts the timer only when the view has the focus, which it has by now.
  RestartBlink();
  viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  // The whole viewport, not just the caret: with hideSelection_ on, the selection colours have to
  // go as well.
  viewport()->update();
}

void TextView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == dragScroll_.timerId()) {
    // The caret goes to the point beyond the edge again, which scrolls one step further.
    if (dragging_) {
      DragCaret();
    } else {
      // The drag ended without its timer being stopped, so the timer stops itself here.
      dragScroll_.stop();
    }
    return;
  }
  if (event->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caretOn_ = !caretOn_;
  // The caret's rectangle is enough, as nothing else changes with the blink.
  viewport()->update(CaretRect());
}

bool TextView::focusNextPrevChild(bool next) {
  // In an editable control Tab is a command of the key table, not a move to the next control.
  if (!model_.ReadOnly() && controller_ != nullptr &&
      controller_->EntryTable().Lookup(kVkTab) != ccNone) {
    return false;
  }
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void TextView::keyPressEvent(QKeyEvent* event) {
  // The key table goes first, so a command wins over the handling of modifiers, Enter and text
  // below.
  const EditorCommand command = controller_ ? controller_->Translate(*event) : ccNone;
  if (command != ccNone) {
    ExecuteCommand(command);
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    // Left to the parent widgets, which may know the combination; its text must not be typed.
    event->ignore();
    return;
  }
  // Has to come before the test for printable text, which would refuse the carriage return that
  // Enter carries.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    model_.NewLine();  // Enter is typed input: a new line, as Ctrl+Enter's command gives
    event->accept();
    return;
  }
  const QString text = event->text();
  // One control character refuses the whole key press: Escape, for instance, brings 0x1B.
  const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() >= 0x20 && c.unicode() != 0x7F;
  });
  if (!printable) {
    event->ignore();
    return;
  }
  TypeText(text);
  event->accept();
}

void TextView::inputMethodEvent(QInputMethodEvent* event) {
  // Composed characters (dead keys, input methods) arrive here rather than as key presses.
  TypeText(event->commitString());
  // The unfinished composition is only painted, never put into the model; its final text comes as
  // a commit string. A read-only view shows none.
  const QString preedit = model_.ReadOnly() ? QString() : event->preeditString();
  if (preedit != preedit_) {
    preedit_ = preedit;
    viewport()->update();
  }
  event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
      return CaretRect();  // in viewport coordinates, which are the widget's here
    case Qt::ImEnabled:
      return !model_.ReadOnly();
    case Qt::ImFont:
      return font();
    case Qt::ImSurroundingText: {
      // The surrounding text is the caret's paragraph alone, and the two positions below count
      // within it.
      const std::string_view para = model_.Buffer().Paragraph(model_.Caret().para);
      return BytesToUnicode(para, model_.Encoding());
    }
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: {
      const TextPos at = query == Qt::ImCursorPosition ? model_.Caret() : model_.Anchor();
      const std::string_view para = model_.Buffer().Paragraph(model_.Caret().para);
      // An anchor in another paragraph has no place in the surrounding text and is given as 0.
      if (at.para != model_.Caret().para) {
        return 0;
      }
      // Input methods count UTF-16 units, not bytes, so the text before the position is converted
      // and measured: behind a single é in UTF-8, byte offset 2 becomes 1.
      return BytesToUnicode(para.substr(0, at.offset), model_.Encoding()).size();
    }
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// The common path for key presses and composed input. In a read-only view the text is dropped
// without a beep.
void TextView::TypeText(const QString& text) {
  if (model_.ReadOnly()) {
    return;
  }
  if (model_.Encoding() == TextEncoding::Utf8) {
    // A code point at a time: marks typed after their base join its cluster in the text.
    for (const char32_t cp : text.toUcs4()) {
      model_.TypeCharacter(CodePointText(cp).toStdString());
    }
    return;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    // A pair is one character to the user, so it beeps once; stepping over its low half prevents a
    // second beep.
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
      Beep();
      continue;
    }
    if (const auto byte = UnicodeToCp1252(ch.unicode())) {
      model_.TypeChar(*byte);
    } else {
      Beep();  // Windows-1252 has no byte for it
    }
  }
}

void TextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  CaretToPoint(event->position().toPoint(), (event->modifiers() & Qt::ShiftModifier) != 0);
  // dragPoint_ is not set yet; the first move sets it before DragCaret or the timer can use it.
  dragging_ = true;
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    return;
  }
  dragPoint_ = event->position().toPoint();
  DragCaret();
  // The left margin counts as outside only without word wrap, since wrapped text cannot scroll
  // sideways.
  const QRect text = viewport()->rect().adjusted(model_.WordWrap() ? 0 : kLeftMargin, 0, 0, 0);
  const bool outside =
      dragPoint_.y() < text.top() || dragPoint_.y() > text.bottom() ||
      (!model_.WordWrap() && (dragPoint_.x() < text.left() || dragPoint_.x() > text.right()));
  if (!outside) {
    dragScroll_.stop();
  } else if (!dragScroll_.isActive()) {
    dragScroll_.start(kDragScrollMs, this);
  }
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    dragScroll_.stop();
  }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  model_.SelectWordAt(PosAt(event->position().toPoint()));
  // With dragging off, a slight move before the button is released leaves the selected word as it
  // is.
  dragging_ = false;
  dragScroll_.stop();
}

bool TextView::event(QEvent* event) {
  // A key of the table is the control's own: it reaches the control before any shortcut of the
  // window, so that Ctrl+C in the viewer copies the viewer's text. In a view that is never
  // edited, a key that would change the text could do nothing: the window's shortcut takes it.
  if (event->type() == QEvent::ShortcutOverride && controller_ != nullptr) {
    // Qt delivers this event as a QKeyEvent, so the cast holds. Accepting it runs nothing yet: the
    // key then comes as an ordinary press, and keyPressEvent carries out the command.
    const EditorCommand command = controller_->Translate(static_cast<const QKeyEvent&>(*event));
    const bool changesText =
        command == ccUndo || command == ccRedo || command == ccCut || command == ccPaste;
    if (command != ccNone && !(neverEdited_ && changesText)) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
  if (popupMenu_ == nullptr) {
    event->ignore();
    return;
  }
  // Returns at once, without waiting for the menu to close.
  popupMenu_->popup(event->globalPos());
  event->accept();
}

// --- painting ---

void TextView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  p.setFont(font());
  // With hideSelection_ on, the selection is painted only while the view has the focus.
  const bool showSel = model_.HasSelection() && (hasFocus() || !hideSelection_);
  // The selection may run either way; from here on it goes from the earlier position to the later.
  const TextPos from = std::min(model_.Caret(), model_.Anchor());
  const TextPos to = std::max(model_.Caret(), model_.Anchor());
  const long count = model_.LineCount();
  int y = 0;
  const bool utf8 = model_.Encoding() == TextEncoding::Utf8;
  for (long line = model_.TopLine(); line < count && y < viewport()->height(); ++line) {
    if (utf8) {
      PaintCharacterLine(p, line, y, from, to, showSel);
    } else {
      PaintLine(p, line, y, from, to, showSel);
    }
    y += lineHeight_;
  }
  // Painted after the lines, because a wide character or highlight cut by the left column reaches
  // into the margin and has to be covered.
  PaintMargin(p);
  PaintPreedit(p);
  if (hasFocus() && caretOn_) {
    QRect caret = CaretRect();
    // A caret scrolled off to the left would otherwise be drawn over the margin.
    if (caret.right() >= kLeftMargin) {
      if (model_.InsertMode()) {
        caret.setWidth(2);
        p.fillRect(caret, palette().color(QPalette::Text));
      } else {
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(caret, Qt::white);  // a block that shows the character under it inverted
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      }
    }
  }
}

// Paints one Windows-1252 line, where each byte is a character. It sorts the bytes into glyph runs
// and special cells first, then draws highlight, runs and specials in that order.
void TextView::PaintLine(QPainter& p, long line, int y, TextPos from, TextPos to, bool showSel) {
  const TextBuffer::Line l = model_.Buffer().LineAt(static_cast<std::size_t>(line));
  const std::string_view text = model_.Buffer().Paragraph(l.para);
  // The selection keeps its colours without the focus: HideSelection off shows it as it was.
  const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
  const QColor highlightText = palette().color(QPalette::Active, QPalette::HighlightedText);
  const QColor textColor = palette().color(QPalette::Text);
  const TextPos lineStart{l.para, l.begin};
  const TextPos lineEnd{l.para, l.end};
  // The selection cut to this line; when it does not touch the line, the begin is not below the
  // end and anySel is false.
  const TextPos selBegin = std::max(from, lineStart);
  const TextPos selEnd = std::min(to, lineEnd);
  const bool anySel = showSel && selBegin < selEnd;
  // The paragraph's break is selected when the selection goes on past its last line. One more cell
  // is then highlighted, which makes a selected empty paragraph visible.
  const bool breakSel = showSel && l.last && from <= lineEnd && to > lineEnd;
  const auto firstCol = static_cast<std::size_t>(leftColumn_);
  // Two columns more than fit whole, so that a cell cut by the right edge is drawn too.
  const std::size_t lastCol = firstCol + static_cast<std::size_t>(VisibleColumns()) + 2;
  auto cellX = [&](std::size_t col) { return ColumnX(static_cast<long>(col) - leftColumn_); };

  // Each glyph stands at its own cell's left edge, whatever the font's own advance.
  QList<quint32> glyphs[2];
  QList<QPointF> places[2];
  struct Special {
    std::size_t col;
    std::uint8_t byte;
    bool sel;
  };
  std::vector<Special> specials;
  std::size_t selFromCol = SIZE_MAX;
  std::size_t selToCol = 0;
  std::size_t col = 0;
  // Starts at the line's beginning even when scrolled sideways, because a tab's width depends on
  // the column reached before it.
  for (std::size_t i = l.begin; i < l.end && col < lastCol; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const std::size_t next = AdvanceColumn(col, text[i]);
    const bool sel = anySel && i >= selBegin.offset && i < selEnd.offset;
    if (sel) {
      selFromCol = std::min(selFromCol, col);
      selToCol = next;
    }
    // Cells left of the view, tabs and spaces need no glyph, but their columns and selection have
    // been counted by now.
    if (next <= firstCol || byte == '\t' || byte == ' ') {
      col = next;
      continue;
    }
    if (glyphs_[byte] == 0) {
      specials.push_back({col, byte, sel});
    } else {
      glyphs[sel].push_back(glyphs_[byte]);
      places[sel].push_back(QPointF(cellX(col), y + ascent_));
    }
    col = next;
  }
  if (breakSel && col < lastCol) {
    selFromCol = std::min(selFromCol, col);
    selToCol = col + 1;
  }
  if (selFromCol < selToCol) {
    // A line's selection is one unbroken stretch, so a single rectangle does, and it must lie
    // under the glyphs.
    p.fillRect(cellX(selFromCol), y, static_cast<int>(selToCol - selFromCol) * charWidth_,
               lineHeight_, highlight);
  }
  // One run for plain and one for selected text, since a glyph run is drawn in a single pen
  // colour.
  for (int sel = 0; sel < 2; ++sel) {
    if (glyphs[sel].isEmpty()) {
      continue;
    }
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(glyphs[sel]);
    run.setPositions(places[sel]);
    p.setPen(sel ? highlightText : textColor);
    p.drawGlyphRun(QPointF(0, 0), run);
  }
  for (const Special& s : specials) {
    PaintSpecialCell(p, QRect(cellX(s.col), y, charWidth_, lineHeight_), s.byte, s.sel);
  }
}

void TextView::PaintSpecialCell(QPainter& p, QRect cell, std::uint8_t byte, bool selected) {
  // Ink and paper change places with the selection, so a control or hex block stands out from its
  // surroundings either way.
  const QColor ink =
      palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
  const QColor paper = selected ? palette().color(QPalette::Active, QPalette::Highlight)
                                : palette().color(QPalette::Base);
  switch (Cp1252Look(byte)) {
    case ByteLook::Control: {
      // The caret-notation letter cut out of a block, so that each control byte shows which
      // one it is and none looks like a character.
      const QRect block = cell.adjusted(0, 1, -1, -1);
      p.fillRect(block, ink);
      p.setFont(smallFont_);
      p.setPen(paper);
      p.drawText(block, Qt::AlignCenter, QString(QLatin1Char(Cp1252CaretLetter(byte))));
      p.setFont(font());
      break;
    }
    case ByteLook::Undefined:
      // The byte has no character of its own: its hex digits tell the five apart.
      PaintHexCell(p, cell, byte, selected);
      break;
    case ByteLook::Character:
      // A character the fixed font lacks comes from another font, kept inside its cell.
      p.save();
      p.setClipRect(cell);
      p.setPen(ink);
      p.drawText(cell.left(), cell.top() + ascent_, QString(QChar(Cp1252ToUnicode(byte))));
      p.restore();
      break;
  }
}

void TextView::PaintHexCell(QPainter& p, QRect cell, std::uint8_t byte, bool selected) {
  const QColor ink =
      palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
  const QColor paper = selected ? palette().color(QPalette::Active, QPalette::Highlight)
                                : palette().color(QPalette::Base);
  const QRect block = cell.adjusted(0, 1, -1, -1);
  p.fillRect(block, ink);
  p.setFont(hexFont_);
  p.setPen(paper);
  // Padded to two digits, so that left and right each take a different one: byte 0x0A shows 0
  // above A.
  const QString digits = QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
  const int half = block.height() / 2;
  p.drawText(QRect(block.left(), block.top(), block.width(), half), Qt::AlignCenter,
             digits.left(1));
  // The lower half takes the odd pixel: a block 13 pixels high is split into 6 and 7.
  p.drawText(QRect(block.left(), block.top() + half, block.width(), block.height() - half),
             Qt::AlignCenter, digits.right(1));
  p.setFont(font());
}

// Returns the glyph for a lone character, or 0 when the font cannot draw it as exactly one glyph
// that fits the given width.
quint32 TextView::GlyphOf(const QRawFont& font, char32_t cp, int width) {
  if (!font.isValid() || !font.supportsCharacter(static_cast<uint>(cp))) {
    return 0;
  }
  const QList<quint32> glyph = font.glyphIndexesForString(CodePointText(cp));
  if (glyph.size() != 1 || glyph.front() == 0) {
    return 0;
  }
  const QList<QPointF> advance = font.advancesForGlyphIndexes(glyph);
  // Half a pixel is allowed for fractional advances: 14.4 passes for a 14-pixel cell, 15 does not.
  return advance.front().x() <= width + 0.5 ? glyph.front() : 0;
}

TextView::LoneGlyphs TextView::LoneGlyphsOf(char32_t cp, int width) const {
  // Text draws the same few thousand characters over and over; the fonts' answers cost far more
  // than a look-up. A text of very many distinct characters starts the table afresh.
  constexpr std::size_t kMostGlyphs = 1 << 16;
  // The code point fills the upper 32 bits and the width the lower, so one character asked for at
  // two widths has two entries.
  const std::uint64_t key = (std::uint64_t{cp} << 32) | static_cast<std::uint32_t>(width);
  if (const auto known = loneGlyphs_.find(key); known != loneGlyphs_.end()) {
    return known->second;
  }
  if (loneGlyphs_.size() >= kMostGlyphs) {
    loneGlyphs_.clear();
  }
  LoneGlyphs g;
  g.own = GlyphOf(rawFont_, cp, width);
  g.fallback = g.own == 0 ? GlyphOf(fallbackRaw_, cp, width) : 0;
  // A character found in neither font is stored as well, so the fonts are not asked about it
  // again.
  loneGlyphs_.emplace(key, g);
  return g;
}

void TextView::PaintCluster(QPainter& p, QRect cells, const QString& text, bool selected) {
  // Qt's font fallback picks a face; a face wider than the cells is squeezed into them, so
  // that it never pushes the next character.
  p.save();
  p.setClipRect(cells);
  p.setFont(font());
  p.setPen(
      palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
  const qreal advance = QFontMetricsF(font()).horizontalAdvance(text);
  // The origin moves to the left end of the baseline before scaling, so that squeezing keeps the
  // left edge in place.
  p.translate(cells.left(), cells.top() + ascent_);
  if (advance > cells.width()) {
    // An advance of 20 in 14 pixels gives a factor of 0.7; narrower text is not stretched.
    p.scale(cells.width() / advance, 1);
  }
  p.drawText(QPointF(0, 0), text);
  p.restore();
}

// Works out a UTF-8 line without painting it: characters with a ready glyph go into runs by face
// and selection, the rest into a list for PaintOtherCharacter.
TextView::CharacterLineLayout TextView::LayOutCharacterLine(const TextBuffer::Line& l,
                                                            TextPos selBegin, TextPos selEnd,
                                                            bool anySel, int y) const {
  const std::string_view text = model_.Buffer().Paragraph(l.para);
  const auto firstCol = static_cast<std::size_t>(leftColumn_);
  const std::size_t lastCol = firstCol + static_cast<std::size_t>(VisibleColumns()) + 2;
  CharacterLineLayout out;
  // An alias for the result's end column, so wherever the loop stops is what the caller sees.
  std::size_t& col = out.endCol;
  CharacterWalker walker(TextEncoding::Utf8, text, l.begin);
  Character c;
  while (walker.Offset() < l.end && col < lastCol && walker.Next(c)) {
    const std::size_t start = col;
    col = c.Look == CharacterLook::Tab ? AdvanceColumn(col, '\t') : col + c.Cells;
    const bool sel = anySel && c.Begin >= selBegin.offset && c.Begin < selEnd.offset;
    if (sel) {
      out.selFromCol = std::min(out.selFromCol, start);
      out.selToCol = col;
    }
    // Also skips characters that take no cells, as they would leave an empty rectangle to paint.
    if (col <= firstCol || col == start || c.Look == CharacterLook::Tab || c.First == ' ') {
      continue;
    }
    const QRect cells(ColumnX(static_cast<long>(start) - leftColumn_), y,
                      static_cast<int>(col - start) * charWidth_, lineHeight_);
    // True for a single code point: an e with a combining acute spans 3 bytes against 1 for the e
    // alone, so it is drawn as a cluster.
    const bool lone = c.Look == CharacterLook::Text && c.End - c.Begin == Utf8Length(c.First);
    const auto [own, fallback] = lone ? LoneGlyphsOf(c.First, cells.width()) : LoneGlyphs{};
    if (own == 0 && fallback == 0) {
      out.others.push_back({cells, c, sel});
      continue;
    }
    const std::size_t face = own != 0 ? 0 : 1;
    out.glyphs[face][sel].push_back(own != 0 ? own : fallback);
    out.places[face][sel].push_back(QPointF(cells.left(), y + ascent_));
  }
  return out;
}

void TextView::PaintOtherCharacter(QPainter& p, std::string_view text, const CharacterCell& o) {
  const auto byte = static_cast<std::uint8_t>(o.c.First);
  switch (o.c.Look) {
    case CharacterLook::Control:
      if (o.c.First < 0x80) {
        PaintSpecialCell(p, o.cells, byte, o.sel);  // C0 and DEL in caret notation, as ever
      } else {
        PaintHexCell(p, o.cells, byte, o.sel);
      }
      break;
    case CharacterLook::Invalid:
    case CharacterLook::Undefined:
      PaintHexCell(p, o.cells, byte, o.sel);
      break;
    case CharacterLook::Text:
    // The layout leaves tabs out, so this case just completes the switch.
    case CharacterLook::Tab:
      PaintCluster(p, o.cells,
                   BytesToUnicode(text.substr(o.c.Begin, o.c.End - o.c.Begin), TextEncoding::Utf8),
                   o.sel);
      break;
  }
}

// The UTF-8 counterpart of PaintLine, with the same order: highlight, glyph runs, then the
// remaining characters.
void TextView::PaintCharacterLine(QPainter& p, long line, int y, TextPos from, TextPos to,
                                  bool showSel) {
  const TextBuffer::Line l = model_.Buffer().LineAt(static_cast<std::size_t>(line));
  const TextPos lineStart{l.para, l.begin};
  const TextPos lineEnd{l.para, l.end};
  const TextPos selBegin = std::max(from, lineStart);
  const TextPos selEnd = std::min(to, lineEnd);
  CharacterLineLayout layout =
      LayOutCharacterLine(l, selBegin, selEnd, showSel && selBegin < selEnd, y);
  // The same limit the layout used: a line cut off there has endCol at or past it, so no line
  // break is highlighted.
  const std::size_t lastCol =
      static_cast<std::size_t>(leftColumn_) + static_cast<std::size_t>(VisibleColumns()) + 2;
  if (showSel && l.last && from <= lineEnd && to > lineEnd && layout.endCol < lastCol) {
    layout.selFromCol = std::min(layout.selFromCol, layout.endCol);  // the selected line break
    layout.selToCol = layout.endCol + 1;
  }
  if (layout.selFromCol < layout.selToCol) {
    p.fillRect(ColumnX(static_cast<long>(layout.selFromCol) - leftColumn_), y,
               static_cast<int>(layout.selToCol - layout.selFromCol) * charWidth_, lineHeight_,
               palette().color(QPalette::Active, QPalette::Highlight));
  }
  // Up to four runs, as font and pen colour are fixed within a run.
  for (std::size_t face = 0; face < 2; ++face) {
    for (std::size_t sel = 0; sel < 2; ++sel) {
      if (layout.glyphs[face][sel].isEmpty()) {
        continue;
      }
      QGlyphRun run;
      run.setRawFont(face == 0 ? rawFont_ : fallbackRaw_);
      run.setGlyphIndexes(layout.glyphs[face][sel]);
      run.setPositions(layout.places[face][sel]);
      p.setPen(palette().color(QPalette::Active, sel ? QPalette::HighlightedText : QPalette::Text));
      p.drawGlyphRun(QPointF(0, 0), run);
    }
  }
  const std::string_view text = model_.Buffer().Paragraph(l.para);
  for (const CharacterCell& o : layout.others) {
    PaintOtherCharacter(p, text, o);
  }
}

void TextView::PaintPreedit(QPainter& p) {
  if (preedit_.isEmpty()) {
    return;
  }
  // Over the cells from the caret on, underlined, as input methods expect.
  const std::string bytes = preedit_.toStdString();
  std::size_t cells = 0;
  // Measured as UTF-8 whatever the model's encoding, because the composition is not part of its
  // text.
  CharacterWalker walker(TextEncoding::Utf8, bytes);
  Character c;
  while (walker.Next(c)) {
    cells += std::max<std::size_t>(1, c.Cells);
  }
  const QRect caret = CaretRect();
  const QRect area(caret.left(), caret.top(), static_cast<int>(cells) * charWidth_, lineHeight_);
  // Blanks the text already painted underneath, which would otherwise show through the
  // composition.
  p.fillRect(area, palette().color(QPalette::Base));
  PaintCluster(p, area, preedit_, false);
  p.fillRect(area.left(), area.bottom() - 1, area.width(), 1, palette().color(QPalette::Text));
}

void TextView::PaintMargin(QPainter& p) {
  p.fillRect(0, 0, kLeftMargin, viewport()->height(), palette().color(QPalette::Base));
  const long top = model_.TopLine();
  // One row more than fits whole, for the line cut off at the bottom.
  const long rows = VisibleLines() + 1;
  std::vector<bool> used(static_cast<std::size_t>(rows), false);
  QFont small = font();
  small.setPointSize(7);
  small.setBold(true);
  p.setFont(small);
  for (int n = 0; n < kMarkerCount; ++n) {  // the lowest number wins a shared line
    // Marker lines count from 1, so a marker at 0 becomes -1 here and is skipped below.
    const long line = model_.MarkerLine(n) - 1;
    const long row = line - top;
    if (line < 0 || row < 0 || row >= rows || used[static_cast<std::size_t>(row)]) {
      continue;
    }
    used[static_cast<std::size_t>(row)] = true;
    // Centred in the row: an 11-pixel box in a 15-pixel line starts 2 pixels down.
    const QRect box(2, static_cast<int>(row) * lineHeight_ + (lineHeight_ - kMarkerBox) / 2,
                    kMarkerBox, kMarkerBox);
    p.fillRect(box, palette().color(QPalette::Text));
    p.setPen(palette().color(QPalette::Base));
    p.drawText(box, Qt::AlignCenter, QString::number(n));
  }
  p.setFont(font());
}

// --- the two controls ---

TextViewer::TextViewer(QWidget* parent) : TextView(parent) {
  SetReadOnly(true);
  LeaveEditingKeysToWindow();
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

TextEditor::TextEditor(QWidget* parent) : TextView(parent) {
  // A bar that is always there keeps the text width steady as lines are added or removed.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

}  // namespace veskor
