// What screen readers see of the text viewer and editor: an editable multi-line text (read-only
// in the viewer) named for its pane, with its text, caret and selection counted in characters
// as the user sees them (see CharacterCounts), and for an editable control edits that go
// through the model, so that they can be undone.
#pragma once

#include <QAccessibleWidget>
#include <string_view>
#include <utility>

#include "textmodel/textencoding.h"

namespace veskor {

class TextView;

// Text of the document's bytes for screen readers: a paragraph break is "\n".
QString AccessibleText(std::string_view bytes, TextEncoding encoding);

// Creates the interface for a TextView; installed by the first TextView made.
QAccessibleInterface* CreateTextViewAccessible(const QString& key, QObject* object);

class TextViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit TextViewAccessible(TextView* view);

  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // --- text ---
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // --- editing, refused while read-only ---
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  TextView* View() const;
  // The character range [first, second) of the unit of boundaryType that holds offset.
  std::pair<int, int> Segment(int offset, QAccessible::TextBoundaryType boundaryType) const;
  std::pair<int, int> WordAt(int offset) const;
  std::pair<int, int> LineAt(int offset) const;
  // Selects [startOffset, endOffset), the caret at the end.
  void Select(int startOffset, int endOffset);
  // Replaces the selection by text, a line end in it breaking the paragraph.
  void PasteText(const QString& text);
};

}  // namespace veskor
