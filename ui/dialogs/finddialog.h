// The Find dialog: the search text and the search options, kept for the whole run.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "engine/io/paths.h"

namespace veskor {

class Application;

// The search text is a ShortText.
inline constexpr int kSearchTextMax = static_cast<int>(kShortTextMax);

// The search text's field: at most kSearchTextMax characters, each one Windows-1252 can hold,
// so that it always shows exactly what will be searched for. A typed character that breaks
// either rule is refused with a beep, and so is a paste, whole, that the field cannot hold
// entirely: searching for a cut prefix of it would report the wrong text as found.
class SearchField : public QLineEdit {
  Q_OBJECT
 public:
  explicit SearchField(QWidget* parent = nullptr);

  // The text as Windows-1252 bytes.
  std::string Bytes() const;

 signals:
  // The field sounded the system beep.
  void Beeped();
};

class FindDialog : public QDialog {
  Q_OBJECT
 public:
  // Forward, no Match Case, no Global, empty text. app must outlive the dialog.
  explicit FindDialog(Application& app, QWidget* parent = nullptr);

  // The focus into Edit1 with its whole text selected, so that typing replaces it.
  void FormActivate();

  QGroupBox* GroupBox1;
  SearchField* Edit1;
  QGroupBox* GroupBox2;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QCheckBox* CheckBox1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QCheckBox* CheckBox2;
  QFrame* Bevel1;
  QPushButton* BitBtn3;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CenterOnScreen();

  Application& app_;
};

}  // namespace veskor
