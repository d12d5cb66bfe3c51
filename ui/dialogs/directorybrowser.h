// The directory browser: picks the output directory from the drives and directories of the
// machine and writes it into the Options dialog's field. Made for one use.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "widgets/dialogbase.h"
#include "widgets/directorycontrols.h"

namespace veskor {

class OptionsDialog;

class DirectoryBrowser : public DialogBase {
  Q_OBJECT
 public:
  // A browser over options, whose field EditOutDir it reads and writes; the list starts at the
  // process's current directory.
  explicit DirectoryBrowser(OptionsDialog& options);

  // Centres the browser over the Options dialog and gives Edit1 the focus.
  void FormShow();
  // Once per opening, after FormShow: takes over the Options field's text, asking to create a
  // missing directory.
  void FormActivate();
  // Edit1 shows the list's current directory.
  void DirectoryListBox1Change();
  // The close check: on OK puts an existing, newly created or refused directory's name into
  // the Options field or keeps the browser open.
  void FormCloseQuery(bool& canClose);

  QLabel* Label1;
  QLineEdit* Edit1;
  QFrame* Bevel1;
  DriveBox* DriveComboBox1;
  DirectoryList* DirectoryListBox1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* BitBtn1;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Edit1's text as the platform's bytes, and back.
  std::string EditText() const;
  void SetEditText(const std::string& text);
  // Moves the list, reporting a directory it cannot read.
  void MoveList(const std::string& dir);

  OptionsDialog& options_;
  bool activatePending_ = false;
};

}  // namespace veskor
