// The dialog seam over Qt: our own message box, QFileDialog for opening and saving,
// QPrintDialog and QPageSetupDialog for printing.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "desktop/dialogs.h"

class QFont;
class QWidget;

namespace veskor {

class Application;

// A message box with the captions, buttons and result codes of the program. Help calls onHelp
// with the box's help context and leaves the box open; Escape and closing give mrCancel.
class MessageBox : public QDialog {
  Q_OBJECT
 public:
  MessageBox(const MessageRequest& request, const std::function<void(int)>& onHelp,
             QWidget* parent = nullptr);

  void reject() override;
};

// text with a line break wherever a line would be wider than width in font: at a space where
// one is, inside a word where none is. Removing the added breaks gives text back.
QString WrapToWidth(const QString& text, const QFont& font, int width);

// The file filter as QFileDialog reads it: "Description (pattern pattern)".
QString QtNameFilter(const FileFilter& filter);

class QtDialogs : public Dialogs {
 public:
  // Help in a message box goes to app.Help; app must outlive this object.
  explicit QtDialogs(Application& app) : app_(app) {}

  // The window over which the dialogs are shown; none: the active window.
  void SetParent(QWidget* parent) { parent_ = parent; }

  int MessageDlg(const MessageRequest& request) override;
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override;
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
  bool PrintDialog(QPrinter& printer, PrintRequest& request) override;
  void PrinterSetupDialog(QPrinter& printer) override;

 private:
  QWidget* Parent() const;

  Application& app_;
  QWidget* parent_ = nullptr;
};

}  // namespace veskor
