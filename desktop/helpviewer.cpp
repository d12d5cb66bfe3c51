#include "desktop/helpviewer.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTimer>

namespace veskor {

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kWriteTimeoutMs = 3000;
constexpr int kQuitTimeoutMs = 3000;

// Room for the side panel beside the widest preformatted line of the pages (80 characters).
constexpr QSize kViewerSize(1100, 760);

// bounds as X11 writes a window's geometry: WIDTHxHEIGHT+X+Y.
QString GeometryArgument(const QRect& bounds) {
  return QStringLiteral("%1x%2+%3+%4")
      .arg(bounds.width())
      .arg(bounds.height())
      .arg(bounds.x())
      .arg(bounds.y());
}

}  // namespace

QRect AssistantViewer::StartBounds() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return {QPoint(0, 0), kViewerSize};
  }
  const QRect room = screen->availableGeometry();
  const QSize size = kViewerSize.boundedTo(room.size());
  return {room.topLeft() +
              QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2),
          size};
}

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
  const bool starting = !Running();
  if (starting && !Start(collection, error)) {
    return false;
  }
  // One line for the whole request: Assistant takes one line each time its input becomes readable
  // and keeps the rest in its buffer, where later lines would wait for the next request. It
  // splits a line at ';'.
  const QByteArray line = (commands.join(u';') + u'\n').toUtf8();
  if (!Write(line)) {
    error = QStringLiteral("The help viewer %1 does not answer.").arg(program_);
    return false;
  }
  const int request = ++requests_;
  if (starting) {
    // A viewer just started builds its contents after it has taken the first request, and
    // cannot mark the page in them until then: that request comes once more, unless another
    // has come in between.
    QTimer::singleShot(kRepeatFirstRequestMs, process_.get(), [this, line, request] {
      if (request == requests_ && Running()) {
        Write(line);
      }
    });
  }
  return true;
}

bool AssistantViewer::Start(const QString& collection, QString& error) {
  // The user may have closed the last one: each request finds a viewer, starting one anew.
  process_ = std::make_unique<QProcess>();
  // Assistant talks on its channels at every start; the program says what went wrong itself.
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardErrorFile(QProcess::nullDevice());
  process_->start(program_, {QStringLiteral("-collectionFile"), collection,
                             QStringLiteral("-enableRemoteControl"),
                             QStringLiteral("-qwindowgeometry"), GeometryArgument(StartBounds())});
  if (!process_->waitForStarted(kStartTimeoutMs)) {
    error = QStringLiteral(
                "The help viewer %1 could not be started: %2. It is Qt Assistant, from the "
                "package assistant-qt6.")
                .arg(program_, process_->errorString());
    process_.reset();
    return false;
  }
  return true;
}

bool AssistantViewer::Write(const QByteArray& line) {
  process_->write(line);
  process_->waitForBytesWritten(kWriteTimeoutMs);
  return process_->bytesToWrite() == 0;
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
