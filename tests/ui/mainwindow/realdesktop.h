// The real windows of the private display that the window-manager test main starts, driven with
// xdotool, wmctrl and xwd the way a user would: for tests that watch another program's windows.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace veskor::test {

class RealDesktop {
 public:
  // Looks for the tools; Ready() says whether all are there, Missing() which are not.
  RealDesktop();

  bool Ready() const { return missing_.isEmpty(); }
  const QString& Missing() const { return missing_; }
  // The environment of a program started on the display.
  QProcessEnvironment Environment() const;

  // Runs a tool (xdotool, wmctrl, xwd) to its end; its standard output.
  QString Run(const QString& tool, const QStringList& args) const;
  // The id of the visible window named exactly name, once there is one; empty after timeoutMs.
  QString WaitForWindow(const QString& name, int timeoutMs = 20000) const;
  // Whether no visible window named name is left after at most timeoutMs.
  bool WaitUntilGone(const QString& name, int timeoutMs = 20000) const;
  // Types keys (xdotool key syntax, such as "alt+h") into the window that has the focus.
  void Type(const QStringList& keys) const;
  // Activates window, then types keys.
  void Keys(const QString& window, const QStringList& keys) const;
  // Turns the mouse wheel down over the point (x, y) of window.
  void Wheel(const QString& window, int x, int y, int clicks) const;
  // Closes window as its close box does.
  void Close(const QString& window) const;
  // The window's pixels as xwd dumps them.
  QByteArray Grab(const QString& window) const;

 private:
  QString missing_;
};

}  // namespace veskor::test
