#include "widgets/dialogbase.h"

namespace veskor {

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent) {}

void TDialogForm::done(int r) {
  setResult(r);
  bool canClose = true;
  if (onCloseQuery_) {
    onCloseQuery_(this, canClose);
  }
  if (!canClose) {
    return;
  }
  TCloseAction action = TCloseAction::caHide;
  if (onClose_) {
    onClose_(this, action);
  }
  if (action != TCloseAction::caNone) {
    QDialog::done(r);
  }
}

}  // namespace veskor
