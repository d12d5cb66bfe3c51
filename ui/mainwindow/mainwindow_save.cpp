// Save, Save As and the questions that guard unsaved or existing files.
#include <QCloseEvent>
#include <QLabel>

#include "desktop/commandguard.h"
#include "desktop/filenames.h"
#include "engine/io/paths.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The save dialog's file name box holds 79 characters.
constexpr int kSaveNameMax = 79;

const QString kModified = QStringLiteral(" has been modified, Save?");
const QString kExists = QStringLiteral(" Exists, Overwrite?");

}  // namespace

void MainWindow::Save() {
  BusyCursor busy;
  resultEditor_->SaveToFile(files_.OutputFile);
}

std::optional<std::string> MainWindow::RunSaveDialog() {
  const QString shown = resultLabel_->text();
  const std::string path = EncodeFileName(shown);
  // The directory without its separator, unless it is the root.
  std::string dir = DirectoryPart(path);
  if (dir.size() > 1) {
    dir = RemoveTrailingBackslash(dir);
  }
  saveRequest_.InitialDir = dir;
  saveRequest_.FileName = EncodeFileName(shown.left(kSaveNameMax));
  return dialogs_.SaveFile(saveRequest_);
}

void MainWindow::SaveAs() {
  const std::optional<std::string> chosen = RunSaveDialog();
  if (!chosen) {
    return;
  }
  files_.OutputFile = *chosen;
  Save();
  editorFile_ = files_.OutputFile;
  SetResultLabel(files_.OutputFile);
}

void MainWindow::QueryClose(bool& canClose) {
  // A failed save raises, and the window stays open.
  canClose = false;
  canClose = AskToSaveModified();
}

bool MainWindow::AskToSaveModified() {
  if (!resultEditor_->Modified()) {
    return true;
  }
  switch (MessageDlg(dialogs_, resultLabel_->text() + QStringLiteral("\r\n") + kModified,
                     MsgDlgType::Confirmation, mbYesNoCancel)) {
    case mrYes:
      Save();
      return true;
    case mrNo:
      return true;
    default:
      return false;
  }
}

bool MainWindow::AskToOverwrite() {
  const QString text = DecodeFileName(files_.OutputFile) + QStringLiteral("\r\n") + kExists;
  switch (MessageDlg(dialogs_, text, MsgDlgType::Confirmation, mbYesNoCancel)) {
    case mrYes:
      return true;
    case mrNo: {
      const std::optional<std::string> chosen = RunSaveDialog();
      if (!chosen) {
        return false;
      }
      files_.OutputFile = *chosen;
      SetResultLabel(files_.OutputFile);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace veskor
