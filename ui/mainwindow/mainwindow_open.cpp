// Open and Convert: from a chosen source file to the result in the editor.
#include <sys/stat.h>

#include <QApplication>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QTimer>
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
#include "textmodel/textbuffer.h"
#include "textmodel/textfile.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// How long the source must have been left alone before it is shown again: a burst of writes is
// one change.
constexpr int kSourceCheckDelayMs = 200;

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
  WatchSource();
}

void MainWindow::DropSource() {
  resultEditor_->SetReadOnly(true);
  DropSourceView();
}

void MainWindow::DropSourceView() {
  sourceViewer_->SetIsOpen(false);
  sourceLabel_->clear();
  convertButton_->setEnabled(sourceViewer_->IsOpen());
  WatchSource();
}

MainWindow::FileStamp MainWindow::FileStamp::Of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return {};
  }
  const auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  return {true,
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          ns(st.st_mtim),
          ns(st.st_ctim)};
}

void MainWindow::CreateSourceWatch() {
  sourceWatcher_ = new QFileSystemWatcher(this);
  sourceCheck_ = new QTimer(this);
  sourceCheck_->setSingleShot(true);
  sourceCheck_->setInterval(kSourceCheckDelayMs);
  connect(sourceWatcher_, &QFileSystemWatcher::fileChanged, sourceCheck_,
          qOverload<>(&QTimer::start));
  connect(sourceCheck_, &QTimer::timeout, this, Guarded(dialogs_, [this] { CheckSource(); }));
}

void MainWindow::WatchSource() {
  const QStringList watched = sourceWatcher_->files();
  if (!watched.isEmpty()) {
    sourceWatcher_->removePaths(watched);
  }
  if (sourceViewer_->IsOpen() && !files_.InputFile.empty()) {
    sourceWatcher_->addPath(DecodeFileName(files_.InputFile));
  }
}

bool MainWindow::SourceChanged() const {
  return sourceViewer_->IsOpen() && FileStamp::Of(files_.InputFile) != sourceStamp_;
}

void MainWindow::CheckSource() {
  // A source shown again inside another command, or under its question, would change what that
  // command works on.
  if (processingMessages_ || QApplication::activeModalWidget() != nullptr) {
    sourceCheck_->start();
    return;
  }
  if (SourceChanged()) {
    // A source that is gone raises here as it does in Open, and the viewer is emptied.
    ShowSource(true);
  } else {
    WatchSource();
  }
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

  ShowSource(false);
}

void MainWindow::ShowSource(bool again) {
  // Shown again, the source leaves the editor's result alone: only the viewer follows the file.
  const auto drop = [&] {
    if (again) {
      DropSourceView();
    } else {
      DropSource();
    }
  };
  // Taken before the source is read: a change made while it is read is seen as a change.
  sourceStamp_ = FileStamp::Of(files_.InputFile);
  try {
    const bool shown = options_.Html5 ? ShowTodaysSource() : ShowWrittenSource(true);
    if (!shown) {
      drop();
      return;
    }
  } catch (...) {
    // Convert must not run on the previous file's kind or a half-written copy.
    files_.FileKind = FileKind::None;
    drop();
    throw;
  }
  if (again) {
    SetStatus(OutputDirStatus());
  } else {
    ShowOpenedStatus();
  }
  convertButton_->setEnabled(sourceViewer_->IsOpen());
  if (!again) {
    resultEditor_->SetReadOnly(true);
  }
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

void MainWindow::RestoreShownNames() {
  if (!editorFile_.empty()) {
    files_.OutputFile = editorFile_;
    SetResultLabel(editorFile_);
  }
}

bool MainWindow::ConvertIntoEditor() {
  if (options_.Html5) {
    return RunTodaysConversion();
  }
  RunWrittenConversion();
  return true;
}

void MainWindow::RunWrittenConversion() {
  // The chain writes into a work file, which is then written to the output as a new file renamed
  // over the old one: a conversion that fails half-way, on a full disk for instance, leaves the
  // existing output file whole. The output is written before the editor is touched: one that
  // cannot be written leaves the editor, its names and the buttons as they were.
  veskor::ConversionFiles intoWorkFile = files_;
  intoWorkFile.OutputFile = DirectoryPart(files_.TempFile1) + kResultFileName;
  std::error_code ec;
  try {
    BusyCursor busy;
    ShowBusyStatus(QStringLiteral(" Converting ..."));
    // The name may have become a FIFO or a device since Open; a Unix source's copy is read.
    if (files_.FileKind != FileKind::Unix) {
      OpenRegularFile(files_.InputFile);
    }
    RunConversion(intoWorkFile, options_.Oem, options_.ShowHref);
    // The output holds the lines the editor will show.
    TextBuffer lines;
    ReadTextFile(intoWorkFile.OutputFile, lines);
    WriteTextFile(lines, files_.OutputFile);
    SetStatus(OutputDirStatus());
  } catch (...) {
    RemovePassFiles(intoWorkFile);
    RestoreShownNames();
    throw;
  }
  // The editor is emptied first: if loading fails it holds no result to save.
  DropResult();
  SetResultEncoding(TextEncoding::Windows1252);
  resultEditor_->SetFileName(intoWorkFile.OutputFile);
  try {
    resultEditor_->SetIsOpen(true);
  } catch (...) {
    std::filesystem::remove(intoWorkFile.OutputFile, ec);
    throw;
  }
  resultEditor_->SetFileName(files_.OutputFile);
  std::filesystem::remove(intoWorkFile.OutputFile, ec);
  editorFile_ = files_.OutputFile;
}

void MainWindow::Convert() {
  if (!AskToSaveModified()) {
    return;
  }
  // The viewer shows what is converted: a source changed since it was shown is shown again
  // first (a watcher's news may still be on its way).
  if (SourceChanged()) {
    ShowSource(true);
    if (!sourceViewer_->IsOpen()) {
      return;
    }
  }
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
    RestoreShownNames();
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(files_.OutputFile, ec) && !AskToOverwrite()) {
    RestoreShownNames();
    return;
  }
  if (files_.FileKind != FileKind::None) {
    bool converted = false;
    try {
      converted = ConvertIntoEditor();
    } catch (...) {
      RestoreShownNames();
      throw;
    }
    if (!converted) {
      RestoreShownNames();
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

}  // namespace veskor
