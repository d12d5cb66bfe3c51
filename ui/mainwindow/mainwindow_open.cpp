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

}  // namespace

void MainWindow::LoadViewer(const std::string& path) {
  OrigMemo->SetIsOpen(false);
  OrigMemo->SetFileName(path);
  OrigMemo->SetIsOpen(true);
}

void MainWindow::DropSource() {
  ConvMemo->SetReadOnly(true);
  OrigMemo->SetIsOpen(false);
  OrigFilelbl->clear();
  GoBtn->setEnabled(OrigMemo->IsOpen());
}

void MainWindow::DropResult() {
  ConvMemo->SetIsOpen(false);
  ConvMemo->SetReadOnly(true);
  editorFile_.clear();
  ConvFilelbl->clear();
  SaveBtn->setEnabled(false);
  SaveAsBtn->setEnabled(false);
  CopyBtn->setEnabled(false);
}

void MainWindow::FileOpenClick() {
  if (!ModifiedPrompt()) {
    return;
  }
  OpenFileDialog.InitialDir = AppOptions.WorkDir;
  OpenFileDialog.History = *OpenHistory;
  const std::optional<std::string> chosen = dialogs_.OpenFile(OpenFileDialog);
  if (!chosen) {
    return;
  }
  OpenSource(*chosen);
}

void MainWindow::OpenSource(const std::string& chosen) {
  AppOptions.WorkDir = DirectoryPart(chosen);
  if (AppOptions.SameDir) {
    AppOptions.OutputDir = AppOptions.WorkDir;
  }
  // The work files live in a private directory of this run.
  if (!workDir_) {
    workDir_ = std::make_unique<WorkDirectory>();
  }
  ConversionFiles.InputFile = chosen;
  ConversionFiles.SetWorkFiles(workDir_->Path());
  ConversionFiles.OutputFile =
      AppOptions.OutputDir.empty()
          ? ReplaceExtension(ConversionFiles.InputFile, ".TXT")
          : BuildOutputName(AppOptions.OutputDir, ConversionFiles.InputFile);
  DropResult();
  // Kept as chosen: lower-casing would name another file on a case-sensitive system.
  OpenHistory->push_back(ConversionFiles.InputFile);
  OpenFileDialog.History = *OpenHistory;

  try {
    ConversionFiles.FileKind = ClassifyLineEnds(ConversionFiles.InputFile);
    if (ConversionFiles.FileKind == FileKind::Unix) {
      {
        BusyCursor busy;
        ShowBusyStatus(QStringLiteral(" Converting UNIX --> DOS ..."));
        ConvertUnixToDos(ConversionFiles.InputFile, ConversionFiles.TempFile1);
        SetStatus(OutputDirStatus());
      }
      LoadViewer(ConversionFiles.TempFile1);
    } else if (ConversionFiles.FileKind == FileKind::Dos) {
      LoadViewer(ConversionFiles.InputFile);
    } else {
      const int answer = MessageDlg(dialogs_, kUnknownFileType, MsgDlgType::Error,
                                    mbOK | mbCancel | mbHelp, kHelpUnknownFileType);
      if (answer != mrOk) {
        DropSource();
        return;
      }
      LoadViewer(ConversionFiles.InputFile);
    }
  } catch (...) {
    // Convert must not run on the previous file's kind or a half-written copy.
    ConversionFiles.FileKind = FileKind::None;
    DropSource();
    throw;
  }
  SetStatus(OutputDirStatus());
  OrigFilelbl->setText(DecodeFileName(ConversionFiles.InputFile));
  GoBtn->setEnabled(OrigMemo->IsOpen());
  ConvMemo->SetReadOnly(true);
}

void MainWindow::GoBtnClick() {
  if (!ModifiedPrompt()) {
    return;
  }
  // A refused or failed conversion puts back the names of the text the editor still shows, so that
  // a later Save cannot write that text under the new name.
  const auto restoreShownNames = [&] {
    if (!editorFile_.empty()) {
      ConversionFiles.OutputFile = editorFile_;
      SetConvLabel(editorFile_);
    }
  };
  if (!AppOptions.OutputDir.empty()) {
    const std::string dir = AddTrailingBackslash(AppOptions.OutputDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
      const QString question =
          QStringLiteral("Path ") + DecodeFileName(dir) + QStringLiteral(" doesn't exist, create?");
      if (MessageDlg(dialogs_, question, MsgDlgType::Confirmation, mbOKCancel) != mrOk) {
        return;
      }
      CreateDirectories(RemoveTrailingBackslash(dir));
    }
    ConversionFiles.OutputFile = BuildOutputName(AppOptions.OutputDir, ConversionFiles.InputFile);
  }
  if (AppOptions.Oem) {
    ConversionFiles.OutputFile = ReplaceExtension(ConversionFiles.OutputFile, ".ASC");
  }
  if (SameTextIgnoringCase(ConversionFiles.OutputFile, ConversionFiles.InputFile)) {
    MessageDlg(dialogs_, QStringLiteral("Can't convert to file with same name!"),
               MsgDlgType::Warning, mbOK);
    restoreShownNames();
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(ConversionFiles.OutputFile, ec) && !OverwritePrompt()) {
    restoreShownNames();
    return;
  }
  // The chain writes into a work file, and the editor's save then puts the result in place
  // (a new file renamed over the old one): a conversion that fails half-way, on a full disk for
  // instance, leaves the existing output file whole.
  if (ConversionFiles.FileKind != FileKind::None) {
    veskor::ConversionFiles intoWorkFile = ConversionFiles;
    intoWorkFile.OutputFile = DirectoryPart(ConversionFiles.TempFile1) + kResultFileName;
    try {
      BusyCursor busy;
      ShowBusyStatus(QStringLiteral(" Converting ..."));
      RunConversion(intoWorkFile, AppOptions.Oem, AppOptions.ShowHref);
      SetStatus(OutputDirStatus());
    } catch (...) {
      restoreShownNames();
      throw;
    }
    // The editor is emptied first: if loading or saving fails it holds no result to save.
    DropResult();
    ConvMemo->SetFileName(intoWorkFile.OutputFile);
    ConvMemo->SetIsOpen(true);
    ConvMemo->SetFileName(ConversionFiles.OutputFile);
    std::filesystem::remove(intoWorkFile.OutputFile, ec);
    ConvMemo->SaveToFile(ConversionFiles.OutputFile);
    editorFile_ = ConversionFiles.OutputFile;
  }
  SaveBtn->setEnabled(true);
  SaveAsBtn->setEnabled(true);
  CopyBtn->setEnabled(true);
  ConvMemo->SetReadOnly(false);
  ConvMemo->SetWrapColumn(ConvMemo->VisibleColumns() - 1);
  SetConvLabel(ConversionFiles.OutputFile);
}

}  // namespace veskor
