/*
 * Lets the close handler decide first: QDialog::done, and with it the result, waits on its action.
 */
#include "controls/dialogform.h"

namespace veskor {

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent) {}

void TDialogForm::done(int r) {
  TCloseAction action = TCloseAction::caHide;
  if (onClose_) {
    onClose_(this, action);
  }
  if (action != TCloseAction::caNone) {
    QDialog::done(r);
  }
}

}  // namespace veskor
