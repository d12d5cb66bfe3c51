// A dialog form with the close-query and close events of the platform's forms: every way of
// closing it (a button that ends it, Enter, Escape, the window's Close) first runs its
// close-query handler, which may keep it open, then its close handler. Each opening runs the
// OnShow and then the OnActivate step of the dialog, once each.
#pragma once

#include <QDialog>

#include "widgets/events.h"

namespace veskor {

class DialogBase : public QDialog {
  Q_OBJECT
 public:
  // A dialog window of its own, or over parent when one is given.
  explicit DialogBase(QWidget* parent = nullptr);

  // The handler run each time the form is about to close.
  const CloseEvent& OnClose() const { return onClose_; }
  void SetOnClose(CloseEvent handler) { onClose_ = std::move(handler); }

  // The handler that decides whether the form may close; result() holds the closing result.
  const CloseQueryEvent& OnCloseQuery() const { return onCloseQuery_; }
  void SetOnCloseQuery(CloseQueryEvent handler) { onCloseQuery_ = std::move(handler); }

  // Sets the result to r and runs OnCloseQuery; when that allows, runs OnClose with the action
  // Hide, then closes with result r unless it set None.
  void done(int r) override;

 protected:
  // Each opening, as the dialog is shown; not when the window system shows it again.
  virtual void OnShow() {}
  // Once per opening, after OnShow, as soon as the event loop runs while the dialog is still
  // shown. Not on activation: Qt activates a window again after every message box over it.
  virtual void OnActivate() {}

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  CloseQueryEvent onCloseQuery_;
  CloseEvent onClose_;
  // OnActivate is due for the current opening.
  bool activatePending_ = false;
};

}  // namespace veskor
