// The text viewer and editor control: a scroll area that paints a TextModel in a fixed font
// and turns keys (through the controller's key table), typing and the mouse into edits.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QRawFont>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "textmodel/charactercounts.h"
#include "textmodel/editorcommands.h"
#include "textmodel/keytable.h"
#include "textmodel/textmodel.h"

class QMenu;

namespace veskor {

class KeyController;

// Bytes as Unicode text by the Windows-1252 table (undefined bytes as U+0081 and so on).
QString BytesToUnicode(std::string_view bytes);
// Unicode text as bytes; characters Windows-1252 lacks become '?'.
std::string UnicodeToBytes(const QString& text);
// The same in either encoding: in UTF-8 a byte that is not part of valid UTF-8 becomes U+FFFD.
QString BytesToUnicode(std::string_view bytes, TextEncoding encoding);
std::string UnicodeToBytes(const QString& text, TextEncoding encoding);

class TextView : public QAbstractScrollArea, private EditorServices {
  Q_OBJECT

 public:
  static constexpr int kLeftMargin = 15;  // holds the marker digits
  static constexpr int kRightMargin = 7;

  // An empty, editable control in "Courier New" 9 point, without a controller.
  explicit TextView(QWidget* parent = nullptr);
  ~TextView() override;

  // The document the control shows; changes made to it directly show at once.
  TextModel& Model() { return model_; }
  const TextModel& Model() const { return model_; }

  // --- properties: as the model's of the same name unless said otherwise ---
  const std::string& FileName() const { return model_.FileName(); }
  void SetFileName(std::string name) { model_.SetFileName(std::move(name)); }
  bool IsOpen() const { return model_.IsOpen(); }
  // True loads FileName with the hourglass showing; throws FileError when it cannot.
  void SetIsOpen(bool open);
  bool ReadOnly() const { return model_.ReadOnly(); }
  void SetReadOnly(bool on) { model_.SetReadOnly(on); }
  bool Modified() const { return model_.Modified(); }
  // How the bytes become characters; Windows-1252 unless the owner sets UTF-8 (see TextModel).
  TextEncoding Encoding() const { return model_.Encoding(); }
  void SetEncoding(TextEncoding encoding) { model_.SetEncoding(encoding); }
  bool WordWrap() const { return model_.WordWrap(); }
  void SetWordWrap(bool on);
  int WrapColumn() const { return model_.WrapColumn(); }
  // A value below 1 is ignored.
  void SetWrapColumn(int column) { model_.SetWrapColumn(column); }
  void SetUndoBufferSize(std::size_t bytes) { model_.SetUndoBufferSize(bytes); }
  bool InsertMode() const { return model_.InsertMode(); }
  // Whole character columns that fit between the margins, at least 1. A column is the font's
  // average character width; every character is drawn in its column's cell.
  int VisibleColumns() const;
  // Whole display lines that fit, at least 1.
  int VisibleLines() const;
  // The controller whose key table the keys go through (not owned).
  KeyController* Controller() const { return controller_; }
  // The key table comes from controller; without one, keys only type.
  void SetController(KeyController* controller) { controller_ = controller; }
  // The context menu (not owned).
  QMenu* PopupMenu() const { return popupMenu_; }
  // The menu shown on a right click (its aboutToShow is the place to update its items).
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
  // Off by default.
  bool HideSelection() const { return hideSelection_; }
  // Off keeps the selection highlighted while another control has the focus.
  void SetHideSelection(bool on);
  // The caret's height in pixels as set; 0 is the font's line height.
  int CaretHeight() const { return caretHeight_; }
  // Pixels; 0 means the font's line height. A caret taller than a line is drawn a line high,
  // so that it never covers the next line.
  void SetCaretHeight(int pixels);

  // --- operations: as the model's of the same name; clipboard ones convert through the
  // document's encoding (the Windows-1252 table, or UTF-8), Undo and Redo beep when they
  // cannot ---
  // Writes the text to path with the hourglass showing; throws FileError when it fails.
  void SaveToFile(const std::string& path);
  std::size_t TextSize() const { return model_.TextSize(); }
  long LineCount() const { return model_.LineCount(); }
  SelectionInfo Selection() const { return model_.Selection(); }
  bool CanUndo() const { return model_.CanUndo(); }
  bool CanRedo() const { return model_.CanRedo(); }
  void Undo() { UndoOrBeep(model_, *this); }
  void Redo() { RedoOrBeep(model_, *this); }
  void CopyToClipboard() { CopySelection(model_, *this); }
  void CutToClipboard() { CutSelection(model_, *this); }
  void PasteFromClipboard() { PasteClipboard(model_, *this); }
  void DeleteSelection() { model_.DeleteSelection(); }
  void SelectAll() { model_.SelectAll(); }
  void SelectRange(long firstLine, long firstColumn, long lastLine, long lastColumn,
                   bool caretAtEnd = true) {
    model_.SelectRange(firstLine, firstColumn, lastLine, lastColumn, caretAtEnd);
  }
  std::string LineText(long line, std::size_t capacity) const {
    return model_.LineText(line, capacity);
  }
  // Searches with the hourglass showing; returns whether text was found.
  bool Search(std::string_view text, unsigned options);
  void SetMarker(int n) { model_.SetMarker(n); }
  void GotoMarker(int n) { model_.GotoMarker(n); }
  void ClearMarker(int n) { model_.ClearMarker(n); }
  long MarkerLine(int n) const { return model_.MarkerLine(n); }
  // Carries out one editor command as its key would.
  void ExecuteCommand(EditorCommand command) { RunEditorCommand(model_, command, *this); }
  // The text position under a point of the viewport.
  TextPos PosAt(QPoint point) const;
  // The viewport rectangle of a position's character cells: its cells (at least one) wide, a
  // line high.
  QRect CellRect(TextPos pos) const;
  // The viewport rectangle the caret is drawn in (insert mode draws its left 2 pixels).
  QRect CaretRect() const;
  // The text an input method is composing, shown at the caret until it commits.
  const QString& PreeditText() const { return preedit_; }
  // The text as one run of characters, for screen readers.
  const CharacterCounts& Characters() const { return characters_; }

 signals:
  // The control sounded the system beep (nothing to undo, a character it cannot hold).
  void Beeped();

 protected:
  // For a view that is never edited: the keys of commands that would change its text go on to
  // the window's shortcuts.
  void LeaveEditingKeysToWindow() { neverEdited_ = true; }
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Beep() override;
  void SetClipboardText(const std::string& bytes) override;
  std::optional<std::string> ClipboardText() override;

  void ModelChanged();
  // Keeps the character counts in step and tells screen readers what was inserted or removed.
  void TextChanged(const TextChange& change);
  // Tells screen readers where the caret went and what is selected now.
  void AnnounceCaret(bool caretMoved, bool selectionChanged);
  void UpdateMetrics();
  void SyncScrollBars();
  void ShowCaretColumn();
  void RestartBlink();
  void TypeText(const QString& text);
  void PaintLine(QPainter& p, long line, int y, TextPos selFrom, TextPos selTo, bool showSel);
  void PaintSpecialCell(QPainter& p, QRect cell, std::uint8_t byte, bool selected);
  // A line of a UTF-8 document: glyphs of the fixed font, of the fallback face or, for what
  // neither draws alone (clusters, characters beyond both), Qt's font fallback, each kept
  // inside its own cells.
  void PaintCharacterLine(QPainter& p, long line, int y, TextPos from, TextPos to, bool showSel);
  // A character that neither raw font draws alone, in its cells.
  struct CharacterCell {
    QRect cells;
    Character c;
    bool sel;
  };
  // A UTF-8 line on the grid: glyphs of the fixed font [0] and of the fallback face [1],
  // unselected [0] and selected [1]; what those cannot draw; the selected columns; the column
  // behind the last character laid out.
  struct CharacterLineLayout {
    std::array<std::array<QList<quint32>, 2>, 2> glyphs;
    std::array<std::array<QList<QPointF>, 2>, 2> places;
    std::vector<CharacterCell> others;
    std::size_t selFromCol = SIZE_MAX;
    std::size_t selToCol = 0;
    std::size_t endCol = 0;
  };
  CharacterLineLayout LayOutCharacterLine(const TextBuffer::Line& l, TextPos selBegin,
                                          TextPos selEnd, bool anySel, int y) const;
  void PaintOtherCharacter(QPainter& p, std::string_view text, const CharacterCell& o);
  void PaintCluster(QPainter& p, QRect cells, const QString& text, bool selected);
  // A byte as its two hex digits, one above the other, cut out of a block.
  void PaintHexCell(QPainter& p, QRect cell, std::uint8_t byte, bool selected);
  void PaintPreedit(QPainter& p);
  // The cells of the character at pos, at least one.
  int CellsAt(TextPos pos) const;
  // The glyph of a lone code point in a raw font, 0 when it has none or none that fits in
  // width pixels.
  static quint32 GlyphOf(const QRawFont& font, char32_t cp, int width);
  // A lone code point's glyphs in cells of width pixels: the font's own and else the fallback
  // face's, each 0 when there is none; asked of the fonts once per code point and width.
  struct LoneGlyphs {
    quint32 own = 0;
    quint32 fallback = 0;
  };
  LoneGlyphs LoneGlyphsOf(char32_t cp, int width) const;
  void PaintMargin(QPainter& p);
  // The left edge of a visual column's cell in the viewport.
  int ColumnX(long column) const { return kLeftMargin + static_cast<int>(column) * charWidth_; }
  // The display line (from 0) and visual column nearest to a viewport point.
  std::pair<long, std::size_t> GridAt(QPoint point) const;
  void CaretToPoint(QPoint point, bool extend);
  // Extends the selection to the drag's point; beyond an edge of the text the caret goes one
  // line or column past it, so that each call scrolls one step further.
  void DragCaret();

  TextModel model_;
  CharacterCounts characters_{model_};
  KeyController* controller_ = nullptr;
  QMenu* popupMenu_ = nullptr;
  bool hideSelection_ = false;
  bool neverEdited_ = false;
  int caretHeight_ = 0;
  int charWidth_ = 7;
  int lineHeight_ = 14;
  int ascent_ = 11;
  int leftColumn_ = 0;  // first visible column with word wrap off
  bool syncing_ = false;
  bool dragging_ = false;
  bool caretOn_ = true;
  QBasicTimer blink_;
  QBasicTimer dragScroll_;  // runs while a drag holds the mouse outside the text
  QPoint dragPoint_;
  TextPos lastCaret_;
  TextPos lastAnchor_;
  QRawFont rawFont_;
  QFont smallFont_;       // the letters of control bytes
  QFont hexFont_;         // the digits of undefined and invalid bytes
  QRawFont fallbackRaw_;  // the fallback face, sized so that a wide glyph fills two cells
  QString preedit_;
  std::array<quint32, 256> glyphs_{};  // glyph of each byte's character; 0 when the font has none
  mutable std::unordered_map<std::uint64_t, LoneGlyphs> loneGlyphs_;  // by code point and width
};

// The source viewer: the control, always read-only, with the vertical scroll bar as needed.
class TextViewer : public TextView {
 public:
  // Read-only from the start.
  explicit TextViewer(QWidget* parent = nullptr);
};

// The result editor: editable unless made read-only, the vertical scroll bar always shown.
class TextEditor : public TextView {
 public:
  // Editable, with the platform's undo history of kDefaultUndoBufferSize bytes.
  explicit TextEditor(QWidget* parent = nullptr);
};

}  // namespace veskor
