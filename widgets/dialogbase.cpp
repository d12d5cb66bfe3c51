#include "widgets/dialogbase.h"

namespace veskor {

DialogBase::DialogBase(QWidget* parent) : QDialog(parent) {}

void DialogBase::done(int r) {
  setResult(r);
  bool canClose = true;
  if (onCloseQuery_) {
    onCloseQuery_(this, canClose);
  }
  if (!canClose) {
    return;
  }
  CloseAction action = CloseAction::caHide;
  if (onClose_) {
    onClose_(this, action);
  }
  if (action != CloseAction::caNone) {
    QDialog::done(r);
  }
}

}  // namespace veskor
