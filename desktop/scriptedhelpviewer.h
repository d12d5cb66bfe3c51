// A help viewer for tests: records what reaches it and can be told to fail to start.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "desktop/helpviewer.h"

namespace veskor {

class ScriptedHelpViewer : public HelpViewer {
 public:
  struct Delivery {
    QString Collection;
    QStringList Commands;
  };

  // From now on the viewer cannot start: Send fails with error.
  void FailToStart(QString error) { startError_ = std::move(error); }
  // As if the user had closed the viewer's window.
  void CloseByUser() { running_ = false; }

  bool Send(const QString& collection, const QStringList& commands, QString& error) override;
  void Quit() override;
  bool Running() const override { return running_; }

  // What reached the viewer, oldest first.
  const std::vector<Delivery>& Deliveries() const { return deliveries_; }
  // Each command of every delivery, in order.
  QStringList AllCommands() const;
  // How often a start was needed; how often a running viewer was ended.
  int Starts() const { return starts_; }
  int Quits() const { return quits_; }

 private:
  QString startError_;
  bool running_ = false;
  int starts_ = 0;
  int quits_ = 0;
  std::vector<Delivery> deliveries_;
};

}  // namespace veskor
