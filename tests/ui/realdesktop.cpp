/*
 * Brings up a private X server and a window manager in the constructor, then drives windows there
 * through command-line tools run as child processes. The server's number becomes display_, which
 * Environment() hands to the window manager and to each tool. A start that fails at any stage
 * leaves its reason in missing_, and an empty missing_ is what Ready() reports as success. The two
 * servers live as long as the object, and the destructor stops them.
 */
#include "tests/ui/realdesktop.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace veskor::test {

namespace {

// xdotool's pattern for exactly name: a POSIX extended expression.
QString ExactName(const QString& name) {
  // Unanchored, the search would also match longer titles that contain name. Special characters
  // are escaped: "a.b (1)" gives "^a\.b \(1\)$".
  QString pattern = QStringLiteral("^");
  for (const QChar c : name) {
    if (QStringLiteral(".[]()*+?{}|^$\\").contains(c)) {
      pattern += u'\\';
    }
    pattern += c;
  }
  return pattern + u'$';
}

// Asks the process to end and kills it if it is still running after 5 seconds. A null pointer or a
// process that has already ended is just reset.
void Stop(std::unique_ptr<QProcess>& process) {
  if (process && process->state() != QProcess::NotRunning) {
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
  process.reset();
}

}  // namespace

RealDesktop::RealDesktop() {
  QStringList missing;
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "xwd"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      missing << QString::fromLatin1(tool);
    }
  }
  if (!missing.isEmpty()) {
    missing_ = missing.join(QStringLiteral(", ")) + QStringLiteral(" not installed");
    return;
  }
  // Xvfb picks a free display itself and names it on the descriptor given.
  xvfb_ = std::make_unique<QProcess>();
  // Descriptor 1 carries the display number, so error output must not mix into it.
  xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
  xvfb_->start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
  // One limit covers both waits: if Xvfb takes 15 seconds, openbox has 5 left.
  const QDeadlineTimer deadline(20000);
  QByteArray number;
  // The number may arrive in pieces, and only the line break shows that it is whole. An Xvfb that
  // exits ends the loop early.
  while (!number.contains('\n') && !deadline.hasExpired() &&
         xvfb_->state() != QProcess::NotRunning) {
    xvfb_->waitForReadyRead(200);
    number += xvfb_->readAllStandardOutput();
  }
  if (!number.contains('\n')) {
    missing_ = QStringLiteral("Xvfb did not start");
    return;
  }
  // "99" and a line break become ":99". This must come before the first call of Environment(),
  // which reads display_.
  display_ = u':' + QString::fromLatin1(number.trimmed());
  windowManager_ = std::make_unique<QProcess>();
  windowManager_->setProcessEnvironment(Environment());
  windowManager_->setStandardOutputFile(QProcess::nullDevice());
  windowManager_->setStandardErrorFile(QProcess::nullDevice());
  windowManager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  // wmctrl -m answers once a window manager runs.
  while (!deadline.hasExpired()) {
    QProcess probe;
    probe.setProcessEnvironment(Environment());
    probe.start(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
    probe.waitForFinished(5000);
    // Returning here leaves missing_ empty. A probe that crashed or found no manager is tried
    // again until the shared deadline.
    if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
      return;
    }
    QThread::msleep(100);
  }
  missing_ = QStringLiteral("openbox did not start on ") + display_;
}

RealDesktop::~RealDesktop() {
  // The window manager is a client of Xvfb, so it goes first, while its display still exists.
  Stop(windowManager_);
  Stop(xvfb_);
}

QProcessEnvironment RealDesktop::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Replaces any DISPLAY of the test process, which keeps programs and tools off the user's own
  // screen.
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}

QString RealDesktop::Run(const QString& tool, const QStringList& args) const {
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(tool, args);
  // A tool still running after 20 seconds is waited for no longer; the text printed up to then is
  // returned.
  process.waitForFinished(20000);
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString RealDesktop::WaitForWindow(const QString& name, int timeoutMs) const {
  const QDeadlineTimer deadline(timeoutMs);
  const QString pattern = ExactName(name);
  while (!deadline.hasExpired()) {
    const QStringList ids =
        Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), pattern})
            .split(u'\n', Qt::SkipEmptyParts);
    // The first id wins when several windows match. The deadline is checked between searches, so a
    // slow search can outlast timeoutMs.
    if (!ids.isEmpty()) {
      return ids.constFirst();
    }
    QThread::msleep(100);
  }
  return {};
}

bool RealDesktop::WaitUntilGone(const QString& name, int timeoutMs) const {
  const QDeadlineTimer deadline(timeoutMs);
  const QString pattern = ExactName(name);
  while (!deadline.hasExpired()) {
    // No output means no match among visible windows, so a hidden window passes as gone.
    if (Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), pattern})
            .trimmed()
            .isEmpty()) {
      return true;
    }
    QThread::msleep(100);
  }
  return false;
}

void RealDesktop::Type(const QStringList& keys) const {
  for (const QString& key : keys) {
    // --clearmodifiers lifts modifiers that are held down, so they do not change the key sent.
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
    QThread::msleep(300);
  }
}

void RealDesktop::Keys(const QString& window, const QStringList& keys) const {
  // --sync waits for the activation; without it the first keys could reach the window that had the
  // focus before.
  Run(QStringLiteral("xdotool"),
      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  Type(keys);
}

void RealDesktop::Close(const QString& window) const {
  // The window manager passes the request on, and the program may still show a question first.
  // Nothing here waits for the window to go.
  Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
}

QByteArray RealDesktop::Grab(const QString& window) const {
  // Reads the raw bytes itself, since Run would decode them as text.
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), window});
  process.waitForFinished(20000);
  return process.readAllStandardOutput();
}

}  // namespace veskor::test
