/*
 * Send starts the viewer on demand and logs the delivery; Quit ends it but keeps the log.
 */
#include "desktop/scriptedhelpviewer.h"

namespace veskor {

bool ScriptedHelpViewer::Send(const QString& collection, const QStringList& commands,
                              QString& error) {
  if (!running_) {
    // Checked only when a start is needed, so a running viewer still accepts deliveries after
    // FailToStart.
    if (!startError_.isEmpty()) {
      error = startError_;
      return false;
    }
    running_ = true;
    ++starts_;
  }
  deliveries_.push_back({collection, commands});
  return true;
}

void ScriptedHelpViewer::Quit() {
  if (running_) {
    running_ = false;
    ++quits_;
  }
}

QStringList ScriptedHelpViewer::AllCommands() const {
  QStringList all;
  for (const Delivery& delivery : deliveries_) {
    all << delivery.Commands;
  }
  return all;
}

}  // namespace veskor
