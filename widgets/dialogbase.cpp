/*
 * Runs the closing handlers in order and times the opening steps, with activatePending_ shared
 * between showEvent and hideEvent.
 */
#include "widgets/dialogbase.h"

#include <QMetaObject>
#include <QShowEvent>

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
  CloseAction action = CloseAction::Hide;
  if (onClose_) {
    onClose_(this, action);
  }
  if (action != CloseAction::None) {
    QDialog::done(r);
  }
}

void DialogBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) {
    return;
  }
  OnShow();
  activatePending_ = true;
  // Hiding the dialog first clears the flag, so the queued call does nothing. After a quick hide
  // and reopening, the first queued call takes the flag and the second finds it false.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (activatePending_ && isVisible()) {
          activatePending_ = false;
          OnActivate();
        }
      },
      Qt::QueuedConnection);
}

void DialogBase::hideEvent(QHideEvent* event) {
  activatePending_ = false;
  QDialog::hideEvent(event);
}

}  // namespace veskor
