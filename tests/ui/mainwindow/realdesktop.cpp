/*
 * Drives windows on an X display by running xdotool, wmctrl and xwd as child processes. The
 * constructor only looks for these tools and starts no display, so every tool talks to the DISPLAY
 * already set for the test process. Control goes from an id found by WaitForWindow to Keys, Wheel,
 * Close or Grab, which take that id. The one state kept is missing_, written in the constructor
 * alone.
 */
#include "tests/ui/mainwindow/realdesktop.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace veskor::test {

namespace {

// xdotool's pattern for exactly name: a POSIX extended expression.
QString ExactName(const QString& name) {
  // The anchors keep a longer title that merely contains name from matching, and each special
  // character gets a backslash: "a.b (1)" gives "^a\.b \(1\)$".
  QString pattern = QStringLiteral("^");
  for (const QChar c : name) {
    if (QStringLiteral(".[]()*+?{}|^$\\").contains(c)) {
      pattern += u'\\';
    }
    pattern += c;
  }
  return pattern + u'$';
}

}  // namespace

RealDesktop::RealDesktop() {
  QStringList missing;
  for (const char* tool : {"xdotool", "wmctrl", "xwd"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      missing << QString::fromLatin1(tool);
    }
  }
  if (!missing.isEmpty()) {
    missing_ = missing.join(QStringLiteral(", ")) + QStringLiteral(" not installed");
  }
}

QProcessEnvironment RealDesktop::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A QT_QPA_PLATFORM such as offscreen would leave a Qt program without an X window for the tools
  // to find, and WAYLAND_DISPLAY could send it to another display.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}

QString RealDesktop::Run(const QString& tool, const QStringList& args) const {
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(tool, args);
  // After 20 seconds the wait ends and whatever has been printed so far is returned. The exit code
  // is not passed on, so callers see only the text.
  process.waitForFinished(20000);
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString RealDesktop::WaitForWindow(const QString& name, int timeoutMs) const {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    // xdotool prints one id a line; skipping empty parts keeps the last line break from counting
    // as an id. With several matches the first is taken. A timeoutMs of 0 has expired before the
    // first search.
    const QStringList ids =
        Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), ExactName(name)})
            .split(u'\n', Qt::SkipEmptyParts);
    if (!ids.isEmpty()) {
      return ids.constFirst();
    }
    QThread::msleep(100);
  }
  return {};
}

bool RealDesktop::WaitUntilGone(const QString& name, int timeoutMs) const {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    // The search sees visible windows only, so a hidden window counts as gone too.
    if (Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), ExactName(name)})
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
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
    // Gives the program time to act on one key, such as opening a menu, before the next arrives.
    QThread::msleep(300);
  }
}

void RealDesktop::Keys(const QString& window, const QStringList& keys) const {
  // Type names no window, so --sync has to wait here until window is the active one.
  Run(QStringLiteral("xdotool"),
      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  Type(keys);
}

void RealDesktop::Wheel(const QString& window, int x, int y, int clicks) const {
  Run(QStringLiteral("xdotool"),
      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  QThread::msleep(500);
  // With --window the point counts from the window's top left corner, and the click follows in the
  // same command. Button 5 is wheel down in X: clicks of 3 sends three steps, 50 ms apart.
  Run(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
       QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
       QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("50"),
       QStringLiteral("5")});
  QThread::msleep(500);
}

void RealDesktop::Close(const QString& window) const {
  // -i makes wmctrl read window as an id, not a title. This only asks for the close and returns;
  // WaitUntilGone tells when it has happened.
  Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
}

QByteArray RealDesktop::Grab(const QString& window) const {
  // Run is not used because its conversion to QString would damage the binary dump.
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), window});
  process.waitForFinished(20000);
  return process.readAllStandardOutput();
}

}  // namespace veskor::test
