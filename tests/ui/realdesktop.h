// A real desktop for tests that must see real windows: its own Xvfb display with the openbox
// window manager, driven with xdotool and wmctrl the way a user would.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

namespace veskor::test {

class RealDesktop {
 public:
  // Starts the display and the window manager; Ready() says whether that worked, and Missing()
  // what was missing when it did not.
  RealDesktop();
  ~RealDesktop();

  bool Ready() const { return missing_.isEmpty(); }
  const QString& Missing() const { return missing_; }
  // ":N", for DISPLAY.
  const QString& Display() const { return display_; }
  // The environment of the test with DISPLAY set and QT_QPA_PLATFORM taken away.
  QProcessEnvironment Environment() const;

  // Runs a tool of the desktop (xdotool, wmctrl, xwd) to its end; its standard output.
  QString Run(const QString& tool, const QStringList& args) const;
  // The id of the visible window named exactly name, once there is one; empty after timeoutMs.
  QString WaitForWindow(const QString& name, int timeoutMs = 20000) const;
  // Whether no visible window named name is left after at most timeoutMs.
  bool WaitUntilGone(const QString& name, int timeoutMs = 20000) const;
  // Types keys (xdotool key syntax, such as "alt+h") into the window that has the focus.
  void Type(const QStringList& keys) const;
  // Activates window, then types keys.
  void Keys(const QString& window, const QStringList& keys) const;
  // Closes window as its close box does.
  void Close(const QString& window) const;
  // The window's pixels as xwd dumps them.
  QByteArray Grab(const QString& window) const;

 private:
  QString missing_;
  QString display_;
  std::unique_ptr<QProcess> xvfb_;
  std::unique_ptr<QProcess> windowManager_;
};

}  // namespace veskor::test
