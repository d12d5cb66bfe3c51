// A dialog form with the close-query and close events of the platform's forms: every way of
// closing it (a button that ends it, Enter, Escape, the window's Close) first runs its
// close-query handler, which may keep it open, then its close handler.
#pragma once

#include <QDialog>

#include "widgets/events.h"

namespace veskor {

class TDialogForm : public QDialog {
  Q_OBJECT
 public:
  // A dialog window of its own, or over parent when one is given.
  explicit TDialogForm(QWidget* parent = nullptr);

  // The handler run each time the form is about to close.
  const TCloseEvent& OnClose() const { return onClose_; }
  void SetOnClose(TCloseEvent handler) { onClose_ = std::move(handler); }

  // The handler that decides whether the form may close; result() holds the closing result.
  const TCloseQueryEvent& OnCloseQuery() const { return onCloseQuery_; }
  void SetOnCloseQuery(TCloseQueryEvent handler) { onCloseQuery_ = std::move(handler); }

  // Sets the result to r and runs OnCloseQuery; when that allows, runs OnClose with the action
  // caHide, then closes with result r unless it set caNone.
  void done(int r) override;

 private:
  TCloseQueryEvent onCloseQuery_;
  TCloseEvent onClose_;
};

}  // namespace veskor
