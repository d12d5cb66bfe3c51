// Open and Convert: from a chosen source file to the result in the editor.
#include <QLabel>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "desktop/filenames.h"
#include "desktop/helptopics.h"
#include "engine/io/fileerror.h"
#include "engine/io/paths.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "textmodel/textfile.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

const QString kUnknownFileType = QStringLiteral(
    "Unknown Filetype, Sorry!\r\n\r\nIf you still want to open the file click <OK>\r\n\r\n"
    "WARNING! The file may not display/convert correctly!");

void CreateDirectories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    ThrowFileError(dir, ec.value());
  }
}

// What a failed conversion leaves in the work directory: a Unix source's copy stays, since every
// later Convert starts from it.
void RemovePassFiles(const ConversionFiles& files) {
  std::error_code ec;
  if (files.FileKind != FileKind::Unix) {
    std::filesystem::remove(files.TempFile1, ec);
  }
  for (const std::string* file : {&files.TempFile2, &files.TempFile3, &files.OutputFile}) {
    std::filesystem::remove(*file, ec);
  }
}

}  // namespace

void MainWindow::LoadViewer(const std::string& path) {
  sourceViewer_->SetIsOpen(false);
  sourceViewer_->SetFileName(path);
  sourceViewer_->SetIsOpen(true);
}

void MainWindow::DropSource() {
  resultEditor_->SetReadOnly(true);
  sourceViewer_->SetIsOpen(false);
  sourceLabel_->clear();
  convertButton_->setEnabled(sourceViewer_->IsOpen());
}

void MainWindow::DropResult() {
  resultEditor_->SetIsOpen(false);
  resultEditor_->SetReadOnly(true);
  editorFile_.clear();
  resultLabel_->clear();
  saveButton_->setEnabled(false);
  saveAsButton_->setEnabled(false);
  copyButton_->setEnabled(false);
}

void MainWindow::SetResultEncoding(TextEncoding encoding) {
  resultEditor_->SetEncoding(encoding);
  if (findDialog_ != nullptr) {
    findDialog_->SetEncoding(encoding);
  }
}

void MainWindow::Open() {
  if (!AskToSaveModified()) {
    return;
  }
  openRequest_.InitialDir = options_.WorkDir;
  openRequest_.History = *openHistory_;
  const std::optional<std::string> chosen = dialogs_.OpenFile(openRequest_);
  if (!chosen) {
    return;
  }
  OpenSource(*chosen);
}

void MainWindow::OpenSource(const std::string& chosen) {
  options_.WorkDir = DirectoryPart(chosen);
  if (options_.SameDir) {
    options_.OutputDir = options_.WorkDir;
  }
  // The work files live in a private directory of this run.
  if (!workDir_) {
    workDir_ = std::make_unique<WorkDirectory>();
  }
  files_.InputFile = chosen;
  files_.SetWorkFiles(workDir_->Path());
  files_.OutputFile = options_.OutputDir.empty()
                          ? ReplaceExtension(files_.InputFile, ".TXT")
                          : BuildOutputName(options_.OutputDir, files_.InputFile);
  DropResult();
  // Kept as chosen: lower-casing would name another file on a case-sensitive system.
  openHistory_->push_back(files_.InputFile);
  openRequest_.History = *openHistory_;

  try {
    const bool shown = options_.Html5 ? ShowTodaysSource() : ShowWrittenSource(true);
    if (!shown) {
      DropSource();
      return;
    }
  } catch (...) {
    // Convert must not run on the previous file's kind or a half-written copy.
    files_.FileKind = FileKind::None;
    DropSource();
    throw;
  }
  ShowOpenedStatus();
  convertButton_->setEnabled(sourceViewer_->IsOpen());
  resultEditor_->SetReadOnly(true);
}

bool MainWindow::ShowWrittenSource(bool ask) {
  // The passes would wait for a FIFO's writer, or read a device without end.
  OpenRegularFile(files_.InputFile);
  files_.FileKind = ClassifyLineEnds(files_.InputFile);
  sourceViewer_->SetIsOpen(false);
  sourceViewer_->SetEncoding(TextEncoding::Windows1252);
  if (files_.FileKind == FileKind::Unix) {
    {
      BusyCursor busy;
      ShowBusyStatus(QStringLiteral(" Converting UNIX --> DOS ..."));
      ConvertUnixToDos(files_.InputFile, files_.TempFile1);
      SetStatus(OutputDirStatus());
    }
    LoadViewer(files_.TempFile1);
  } else if (files_.FileKind == FileKind::Dos) {
    LoadViewer(files_.InputFile);
  } else {
    if (ask && MessageDlg(dialogs_, kUnknownFileType, MsgDlgType::Error, mbOK | mbCancel | mbHelp,
                          kHelpUnknownFileType) != mrOk) {
      return false;
    }
    LoadViewer(files_.InputFile);
  }
  sourceLabel_->setText(DecodeFileName(files_.InputFile));
  return true;
}

void MainWindow::Convert() {
  if (!AskToSaveModified()) {
    return;
  }
  // A refused or failed conversion puts back the names of the text the editor still shows, so that
  // a later Save cannot write that text under the new name.
  const auto restoreShownNames = [&] {
    if (!editorFile_.empty()) {
      files_.OutputFile = editorFile_;
      SetResultLabel(editorFile_);
    }
  };
  if (!options_.OutputDir.empty()) {
    const std::string dir = AddTrailingBackslash(options_.OutputDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
      const QString question =
          QStringLiteral("Path ") + DecodeFileName(dir) + QStringLiteral(" doesn't exist, create?");
      if (MessageDlg(dialogs_, question, MsgDlgType::Confirmation, mbOKCancel) != mrOk) {
        return;
      }
      CreateDirectories(RemoveTrailingBackslash(dir));
    }
    files_.OutputFile = BuildOutputName(options_.OutputDir, files_.InputFile);
  }
  if (options_.Oem) {
    files_.OutputFile = ReplaceExtension(files_.OutputFile, ".ASC");
  }
  if (SameTextIgnoringCase(files_.OutputFile, files_.InputFile)) {
    MessageDlg(dialogs_, QStringLiteral("Can't convert to file with same name!"),
               MsgDlgType::Warning, mbOK);
    restoreShownNames();
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(files_.OutputFile, ec) && !AskToOverwrite()) {
    restoreShownNames();
    return;
  }
  if (files_.FileKind != FileKind::None) {
    bool converted = false;
    try {
      converted = ConvertIntoEditor();
    } catch (...) {
      restoreShownNames();
      throw;
    }
    if (!converted) {
      restoreShownNames();
      return;
    }
  }
  saveButton_->setEnabled(true);
  saveAsButton_->setEnabled(true);
  copyButton_->setEnabled(true);
  resultEditor_->SetReadOnly(false);
  resultEditor_->SetWrapColumn(resultEditor_->VisibleColumns() - 1);
  SetResultLabel(files_.OutputFile);
}

bool MainWindow::ConvertIntoEditor() {
  if (options_.Html5) {
    return RunTodaysConversion();
  }
  RunWrittenConversion();
  return true;
}

// The chain writes into a work file, and the editor's save then puts the result in place
// (a new file renamed over the old one): a conversion that fails half-way, on a full disk for
// instance, leaves the existing output file whole.
void MainWindow::RunWrittenConversion() {
  veskor::ConversionFiles intoWorkFile = files_;
  intoWorkFile.OutputFile = DirectoryPart(files_.TempFile1) + kResultFileName;
  try {
    BusyCursor busy;
    ShowBusyStatus(QStringLiteral(" Converting ..."));
    // The name may have become a FIFO or a device since Open; a Unix source's copy is read.
    if (files_.FileKind != FileKind::Unix) {
      OpenRegularFile(files_.InputFile);
    }
    RunConversion(intoWorkFile, options_.Oem, options_.ShowHref);
    SetStatus(OutputDirStatus());
  } catch (...) {
    RemovePassFiles(intoWorkFile);
    throw;
  }
  // The editor is emptied first: if loading or saving fails it holds no result to save.
  DropResult();
  SetResultEncoding(TextEncoding::Windows1252);
  resultEditor_->SetFileName(intoWorkFile.OutputFile);
  resultEditor_->SetIsOpen(true);
  resultEditor_->SetFileName(files_.OutputFile);
  std::error_code ec;
  std::filesystem::remove(intoWorkFile.OutputFile, ec);
  resultEditor_->SaveToFile(files_.OutputFile);
  editorFile_ = files_.OutputFile;
}

}  // namespace veskor
