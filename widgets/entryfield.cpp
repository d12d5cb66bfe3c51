/*
 * Edits one line of text whose limit counts bytes of the file-name encoding, not characters. The
 * validator checks typed and pasted input, while SetText cuts its text beforehand. A key is first
 * looked up in the controller, then tried by RunCommand, and otherwise reaches QLineEdit.
 * insertMode_ steers both typing and the caret, whose width ApplyCaretWidth hands to the field's
 * own style. The focus handlers decide when saved_, the text Restore puts back, is taken again.
 */
#include "widgets/entryfield.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QProxyStyle>

#include "desktop/filenames.h"
#include "textmodel/keytable.h"
#include "widgets/keycontroller.h"

namespace veskor {

namespace {

constexpr std::size_t kDefaultMaxLength = 255;

std::size_t EncodedSize(const QString& text) {
  return EncodeFileName(text).size();
}

// The field's caret: Qt's line edit takes its width from the style, so a style of its own gives
// the field a block caret as wide as a character in overwrite mode.
class CaretStyle : public QProxyStyle {
 public:
  int CaretWidth = 1;
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) {
      return CaretWidth;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

ByteLengthValidator::ByteLengthValidator(std::size_t max, QObject* parent)
    : QValidator(parent), max_(max) {}

QValidator::State ByteLengthValidator::validate(QString& input, int&) const {
  // Invalid rather than Intermediate makes the line edit refuse the change outright.
  return EncodedSize(input) <= max_ ? Acceptable : Invalid;
}

QString CutToBytes(const QString& text, std::size_t max) {
  if (EncodedSize(text) <= max) {
    return text;
  }
  // Whole characters only: a surrogate pair stays together.
  QString cut;
  std::size_t size = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    size += EncodedSize(character);
    // The character is counted before it is added, so one that does not fit is left out whole:
    // with max 2, an "a" of one byte and a next character of two make 3, and the result is "a".
    if (size > max) {
      break;
    }
    cut += character;
    i += length;
  }
  return cut;
}

EntryField::EntryField(QWidget* parent)
    : QLineEdit(parent), validator_(new ByteLengthValidator(kDefaultMaxLength, this)) {
  setValidator(validator_);
  setCursor(Qt::IBeamCursor);
  auto* caret = new CaretStyle;
  // setStyle does not take ownership; as parent, the field deletes the style.
  caret->setParent(this);
  setStyle(caret);
}

std::string EntryField::Text() const {
  return EncodeFileName(text());
}

void EntryField::SetText(const std::string& bytes) {
  setText(CutToBytes(DecodeFileName(bytes), MaxLength()));
}

void EntryField::SetMaxLength(std::size_t bytes) {
  // deleteLater keeps the old validator alive until setValidator has replaced it.
  validator_->deleteLater();
  validator_ = new ByteLengthValidator(bytes, this);
  setValidator(validator_);
  // Text that fits is left untouched, since setText clears the undo history and moves the caret to
  // the end.
  if (EncodedSize(text()) > bytes) {
    setText(CutToBytes(text(), bytes));
  }
}

void EntryField::Restore() {
  setText(saved_);
}

void EntryField::SetInsertMode(bool on) {
  insertMode_ = on;
  ApplyCaretWidth();
}

void EntryField::ApplyCaretWidth() {
  // The cast holds only while the style set in the constructor stays in place.
  auto* caret = static_cast<CaretStyle*>(style());
  caret->CaretWidth = insertMode_ ? 1 : std::max(1, fontMetrics().averageCharWidth());
  update();
}

void EntryField::focusInEvent(QFocusEvent* event) {
  // The old copy stays only if focusOutEvent set keepCopy_ and the window's activation brings the
  // focus back; entering by Tab or mouse takes a new one.
  if (!(keepCopy_ && event->reason() == Qt::ActiveWindowFocusReason)) {
    saved_ = text();
  }
  keepCopy_ = false;
  QLineEdit::focusInEvent(event);
}

void EntryField::focusOutEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  keepCopy_ =
      isVisible() && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason);
  QLineEdit::focusOutEvent(event);
}

void EntryField::hideEvent(QHideEvent* event) {
  // The next showing is a new use of the field: it takes a new copy.
  keepCopy_ = false;
  QLineEdit::hideEvent(event);
}

bool EntryField::RunCommand(int command) {
  switch (command) {
    case ccLeft:
      // The argument tells whether the move extends the selection.
      cursorBackward(false);
      return true;
    case ccRight:
      cursorForward(false);
      return true;
    case ccExtendLeft:
      cursorBackward(true);
      return true;
    case ccExtendRight:
      cursorForward(true);
      return true;
    case ccWordLeft:
      cursorWordBackward(false);
      return true;
    case ccWordRight:
      cursorWordForward(false);
      return true;
    case ccExtWordLeft:
      cursorWordBackward(true);
      return true;
    case ccExtWordRight:
      cursorWordForward(true);
      return true;
    case ccHome:
    case ccFirstPage:
      home(false);
      return true;
    case ccEnd:
    case ccLastPage:
      end(false);
      return true;
    case ccExtendHome:
    case ccExtFirstPage:
      home(true);
      return true;
    case ccExtendEnd:
    case ccExtLastPage:
      end(true);
      return true;
    case ccDel:
      del();
      return true;
    case ccBack:
      backspace();
      return true;
    case ccIns:
      SetInsertMode(!insertMode_);
      return true;
    case ccUndo:
      undo();
      return true;
    case ccRedo:
      redo();
      return true;
    case ccCut:
      cut();
      return true;
    case ccCopy:
      copy();
      return true;
    case ccPaste:
      paste();
      return true;
    default:
      // False lets keyPressEvent pass the key on to QLineEdit.
      return false;
  }
}

void EntryField::keyPressEvent(QKeyEvent* event) {
  int command = controller_ ? controller_->Translate(*event) : ccNone;
  // Ins switches the mode even without a controller, or with one that leaves the key unbound.
  if (command == ccNone && event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
    command = ccIns;
  }
  if (command != ccNone && RunCommand(command)) {
    event->accept();
    return;
  }
  const QString typed = event->text();
  const bool typing = !typed.isEmpty() && typed.at(0).isPrint() &&
                      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  // A selection is replaced by typing anyway, and at the end of the text there is nothing to
  // overwrite.
  if (typing && !insertMode_ && !hasSelectedText() && cursorPosition() < text().size()) {
    // Overwriting: the character after the caret is selected, so typing replaces it.
    const int at = cursorPosition();
    const int length = text().at(at).isHighSurrogate() ? 2 : 1;
    // In "abc" with the caret after "a", this selects "b", and typing "x" gives "axc".
    setSelection(at, length);
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace veskor
