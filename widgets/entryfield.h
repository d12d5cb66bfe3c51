// The single-line entry field: a line edit that keeps a copy of its text taken when it receives
// the focus and can revert to it, with an overwrite mode and the controller's editing keys.
#pragma once

#include <QLineEdit>
#include <QValidator>
#include <cstddef>
#include <string>

class QFocusEvent;
class QKeyEvent;

namespace veskor {

class KeyController;

// Accepts a text only while its bytes, as file names are encoded, number at most max.
class ByteLengthValidator : public QValidator {
  Q_OBJECT
 public:
  ByteLengthValidator(std::size_t max, QObject* parent = nullptr);
  std::size_t Max() const { return max_; }
  State validate(QString& input, int& pos) const override;

 private:
  std::size_t max_;
};

// text cut to at most max bytes of its file-name encoding, never inside a character.
QString CutToBytes(const QString& text, std::size_t max);

class EntryField : public QLineEdit {
  Q_OBJECT
 public:
  // An empty field in insert mode that holds at most 255 bytes.
  explicit EntryField(QWidget* parent = nullptr);

  // The text as the platform's bytes.
  std::string Text() const;
  // Sets the text from the platform's bytes, cut to MaxLength(); the copy is left alone.
  void SetText(const std::string& bytes);

  // The most bytes the field holds; typing or pasting past it is refused.
  std::size_t MaxLength() const { return validator_->Max(); }
  void SetMaxLength(std::size_t bytes);

  // The text as it was when the field last received the focus (empty before that).
  const QString& SavedText() const { return saved_; }
  // Puts the copy back.
  void Restore();

  // Typing replaces the character after the caret while insert mode is off; Ins switches.
  bool InsertMode() const { return insertMode_; }
  void SetInsertMode(bool on);

  // Keys bound in the controller's table run their command on the field; none: Qt's own keys.
  void SetController(const KeyController* controller) { controller_ = controller; }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Carries out a command of the key table; false for one a single line has no use for.
  bool RunCommand(int command);
  void ApplyCaretWidth();

  ByteLengthValidator* validator_;
  const KeyController* controller_ = nullptr;
  QString saved_;
  bool insertMode_ = true;
  // The focus left for a message box or a menu and comes back to where it was: no new copy.
  bool keepCopy_ = false;
};

}  // namespace veskor
