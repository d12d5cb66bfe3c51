// The Find dialog: the search text and the search options, kept for the whole run.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "engine/html5/encoding.h"
#include "engine/io/paths.h"
#include "widgets/dialogbase.h"

namespace veskor {

class Application;

// The search text is a ShortText.
inline constexpr int kSearchTextMax = static_cast<int>(kShortTextMax);

// Whether text is a search text for a document in encoding: at most kSearchTextMax characters
// (code points in UTF-8), each one the encoding holds.
bool HoldsSearchText(const QString& text, TextEncoding encoding);

// The search text's field: at most kSearchTextMax characters, each one the document's encoding
// (Windows-1252 unless set) can hold, so that it always shows exactly what will be searched for. A
// typed character that breaks either rule is refused with a beep, and so is a paste, whole, that
// the field cannot hold entirely: searching for a cut prefix of it would report the wrong text as
// found.
class SearchField : public QLineEdit {
  Q_OBJECT
 public:
  explicit SearchField(QWidget* parent = nullptr);

  // The text as bytes of the document's encoding.
  std::string Bytes() const;
  // The document's encoding; a text it cannot hold is cleared.
  void SetEncoding(TextEncoding encoding);

 signals:
  // The field sounded the system beep.
  void Beeped();

 private:
  TextEncoding encoding_ = TextEncoding::Windows1252;
};

class FindDialog : public DialogBase {
  Q_OBJECT
 public:
  // Forward, no Match Case, no Global, empty text. app must outlive the dialog.
  explicit FindDialog(Application& app, QWidget* parent = nullptr);

  // The search text as bytes of the document's encoding.
  std::string SearchText() const;
  // The encoding of the document searched (Windows-1252 until set).
  void SetEncoding(TextEncoding encoding) { searchTextField_->SetEncoding(encoding); }
  // Search Backward is chosen.
  bool Backward() const;
  bool MatchCase() const;
  // Global Search: from the text's start or end instead of the caret.
  bool Global() const;

  // The focus into the search text's field with its whole text selected, so that typing
  // replaces it.
  void SelectSearchText();

 protected:
  // Centres the dialog on the screen and selects the search text, before the window is
  // active: the activation may come late or, without a window manager, not at all.
  void OnShow() override;

 private:
  void CenterOnScreen();

  Application& app_;

  QGroupBox* searchTextGroup_;
  SearchField* searchTextField_;
  QGroupBox* searchOptionsGroup_;
  QRadioButton* forwardButton_;
  QRadioButton* backwardButton_;
  QFrame* bevel_;
  QCheckBox* matchCaseCheck_;
  QCheckBox* globalCheck_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* helpButton_;
};

}  // namespace veskor
