// Save, Save As and the questions that guard unsaved or existing files.
#include <QCloseEvent>
#include <QLabel>
#include <cstdio>
#include <exception>

#include "desktop/commandguard.h"
#include "desktop/filenames.h"
#include "engine/io/paths.h"
#include "textmodel/recoveryfile.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The save dialog's file name box holds 79 characters.
constexpr int kSaveNameMax = 79;

const QString kModified = QStringLiteral(" has been modified, Save?");
const QString kExists = QStringLiteral(" Exists, Overwrite?");
const QString kRecovered = QStringLiteral("Unsaved text of an earlier session is kept in");
const QString kRecoveredHint = QStringLiteral("Move or delete it to stop this message.");

}  // namespace

// Writes to the name in files_.OutputFile without asking anything, so a caller that wants another
// target sets that name first.
void MainWindow::Save() {
  BusyCursor busy;
  resultEditor_->SaveToFile(files_.OutputFile);
}

// Starts from the name in the result label, not from files_.OutputFile, and changes neither. An
// empty result means that no name was chosen.
std::optional<std::string> MainWindow::RunSaveDialog() {
  const QString shown = resultLabel_->text();
  const std::string path = EncodeFileName(shown);
  // The directory without its separator, unless it is the root.
  std::string dir = DirectoryPart(path);
  if (dir.size() > 1) {
    dir = RemoveTrailingBackslash(dir);
  }
  saveRequest_.InitialDir = dir;
  // The cut is made on the QString, before encoding, so the limit counts UTF-16 units and not
  // bytes.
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
  // Set only after Save returns, as is the label, so a save that raises leaves both at the
  // previous name.
  editorFile_ = files_.OutputFile;
  SetResultLabel(files_.OutputFile);
}

void MainWindow::QueryClose(bool& canClose) {
  // A failed save raises, and the window stays open.
  canClose = false;
  canClose = AskToSaveModified();
}

// True means the caller may go on: nothing was modified, the text was saved, or the user gave it
// up with No. Cancel and every other result give false.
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

// No does not refuse here but asks for another name. If that dialog is cancelled too,
// files_.OutputFile and the label stay as they were.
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

// Opens no dialog: the outcome goes to stderr. The exception is caught here so that
// RemoveWorkFiles still runs when the recovery file cannot be written.
void MainWindow::EndWithoutQuestions() {
  if (resultEditor_->Modified()) {
    const std::string& shown = editorFile_.empty() ? files_.OutputFile : editorFile_;
    try {
      const std::string kept = WriteRecoveryFile(resultEditor_->Model().Buffer(), shown);
      std::fprintf(stderr, "veskor: the unsaved text is kept in %s\n", kept.c_str());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "veskor: the unsaved text is lost: %s\n", error.what());
    }
  }
  RemoveWorkFiles();
}

// Only tells of the files, one path per line, and removes none, so the message comes again while
// they exist.
void MainWindow::TellOfRecoveredText() {
  const std::vector<std::string> kept = RecoveryFiles();
  if (kept.empty()) {
    return;
  }
  QString text = kRecovered;
  for (const std::string& path : kept) {
    text += QStringLiteral("\r\n") + DecodeFileName(path);
  }
  MessageDlg(dialogs_, text + QStringLiteral("\r\n\r\n") + kRecoveredHint, MsgDlgType::Information,
             mbOK);
}

}  // namespace veskor
