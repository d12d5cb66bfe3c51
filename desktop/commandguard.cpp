/*
 * Runs commands under a catch for std::exception; other exception types pass through. A BusyCursor
 * inside the command is unwound before the error box opens.
 */
#include "desktop/commandguard.h"

#include <QCursor>
#include <QGuiApplication>
#include <exception>

#include "desktop/dialogs.h"
#include "desktop/filenames.h"

namespace veskor {

BusyCursor::BusyCursor() {
  // Qt stacks override cursors, so nested objects each undo their own.
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
  QGuiApplication::restoreOverrideCursor();
}

bool RunCommand(Dialogs& dialogs, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::exception& error) {
    // A file error's text holds the file's name in the platform's bytes.
    MessageDlg(dialogs, DecodeFileName(error.what()), MsgDlgType::Error, mbOK);
    return false;
  }
}

std::function<void()> Guarded(Dialogs& dialogs, std::function<void()> command) {
  // dialogs is held by reference and must outlive every copy of the returned function.
  return [&dialogs, command = std::move(command)] { RunCommand(dialogs, command); };
}

}  // namespace veskor
