// The application object: title, help file, hint and idle events, the tooltip switch, pending
// messages and the one help call every help request goes through.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/helpsystem.h"

class QAction;
class QApplication;
class QEvent;
class QWidget;

namespace veskor {

class Application : public QObject {
  Q_OBJECT
 public:
  // Hooks into app's event filter and its event dispatcher; app must outlive this object.
  explicit Application(QApplication& app);
  ~Application() override;

  // The program's name as the windowing system shows it.
  void SetTitle(const QString& title);
  const QString& Title() const { return title_; }
  // The help file every help request names.
  void SetHelpFile(const QString& helpFile) { helpFile_ = helpFile; }
  const QString& HelpFile() const { return helpFile_; }

  // The text after the bar of the hint under the mouse; empty when there is none.
  const QString& Hint() const { return hint_; }
  // Called whenever Hint() changes.
  void SetOnHint(std::function<void()> handler) { onHint_ = std::move(handler); }
  // Called each time the event loop is about to wait for new events; a handler that posts
  // events on every call would keep the program busy.
  void SetOnIdle(std::function<void()> handler) { onIdle_ = std::move(handler); }

  // Tooltips show only while this is on (it is at start).
  void SetShowHints(bool on) { showHints_ = on; }
  bool ShowHints() const { return showHints_; }

  // Handles the events already queued, then returns.
  void ProcessMessages();

  // Every help request goes through here: it is recorded, then served by the help system.
  // Without one (tests that look only at the requests) nothing is shown.
  void Help(HelpCommand command, int data = 0);
  // The help requests made so far, oldest first.
  const std::vector<HelpRequest>& HelpRequests() const { return helpRequests_; }
  // The help system that serves every later request; nullptr for none.
  void SetHelpSystem(std::unique_ptr<HelpSystem> helpSystem);
  // Context help from widget: the first non-zero help context from it outwards to its window is
  // shown; false when there is none.
  bool ContextHelp(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Idle();

  QApplication& app_;
  QString title_;
  QString helpFile_;
  QString hint_;
  bool showHints_ = true;
  bool inIdle_ = false;
  std::function<void()> onHint_;
  std::function<void()> onIdle_;
  std::vector<HelpRequest> helpRequests_;
  std::unique_ptr<HelpSystem> helpSystem_;
};

// Gives widget the hint "tooltip|status text": the text before the bar becomes its tooltip, the
// text after it (may be empty) its status tip.
void SetHint(QWidget& widget, const QString& hint);
// The same for a menu or tool action.
void SetHint(QAction& action, const QString& hint);

}  // namespace veskor
