#include "desktop/helpviewer.h"

#include <QLibraryInfo>
#include <QProcess>

namespace veskor {

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kWriteTimeoutMs = 3000;
constexpr int kQuitTimeoutMs = 3000;

}  // namespace

AssistantViewer::AssistantViewer(QString program) : program_(std::move(program)) {}

AssistantViewer::~AssistantViewer() {
  Quit();
}

QString AssistantViewer::DefaultProgram() {
  return QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/assistant");
}

bool AssistantViewer::Running() const {
  return process_ && process_->state() != QProcess::NotRunning;
}

bool AssistantViewer::Send(const QString& collection, const QStringList& commands, QString& error) {
  if (!Running()) {
    // The user may have closed the last one: each request finds a viewer, starting one anew.
    process_ = std::make_unique<QProcess>();
    // Assistant talks on its channels at every start; the program says what went wrong itself.
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(program_, {QStringLiteral("-collectionFile"), collection,
                               QStringLiteral("-enableRemoteControl")});
    if (!process_->waitForStarted(kStartTimeoutMs)) {
      error = QStringLiteral(
                  "The help viewer %1 could not be started: %2. It is Qt Assistant, from the "
                  "package assistant-qt6.")
                  .arg(program_, process_->errorString());
      process_.reset();
      return false;
    }
  }
  // Assistant reads one command a line.
  process_->write((commands.join(u'\n') + u'\n').toUtf8());
  process_->waitForBytesWritten(kWriteTimeoutMs);
  if (process_->bytesToWrite() > 0) {
    error = QStringLiteral("The help viewer %1 does not answer.").arg(program_);
    return false;
  }
  return true;
}

void AssistantViewer::Quit() {
  if (!Running()) {
    process_.reset();
    return;
  }
  // Assistant has no remote command to quit and stays when its input closes.
  process_->terminate();
  if (!process_->waitForFinished(kQuitTimeoutMs)) {
    process_->kill();
    process_->waitForFinished(kQuitTimeoutMs);
  }
  process_.reset();
}

}  // namespace veskor
