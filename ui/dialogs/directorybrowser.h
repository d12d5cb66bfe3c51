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
  // A browser over options, whose output directory's field it reads and writes; the list starts
  // at the process's current directory.
  explicit DirectoryBrowser(OptionsDialog& options);

 protected:
  // Centres the browser over the Options dialog and gives the field the focus.
  void OnShow() override;
  // Takes over the Options field's text, asking to create a missing directory.
  void OnActivate() override;

 private:
  // OnActivate's step, under the command guard there.
  void TakeOptionsDirectory();
  // The field shows the list's current directory.
  void ShowListDirectory();
  // The close check: on OK puts an existing, newly created or refused directory's name into
  // the Options field or keeps the browser open.
  void CommitDirectory(bool& canClose);
  // The field's text as the platform's bytes, and back.
  std::string FieldText() const;
  void SetFieldText(const std::string& text);
  // Moves the list, reporting a directory it cannot read.
  void MoveList(const std::string& dir);

  OptionsDialog& options_;

  QLabel* directoryLabel_;
  QLineEdit* directoryField_;
  QFrame* bevel_;
  DriveBox* driveBox_;
  DirectoryList* directoryList_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* helpButton_;
};

}  // namespace veskor
