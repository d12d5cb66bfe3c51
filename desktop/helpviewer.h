// The help viewer: a program of its own that shows a help collection and takes remote-control
// commands (Qt Assistant's: "setSource URL", "show contents", "show index", ...). Running apart
// from the program, it stays usable while one of the program's modal dialogs is open.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

namespace veskor {

class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  // Starts the viewer on collection unless it runs, then hands it commands, in order. False,
  // with error naming what went wrong, when the viewer cannot be started or reached.
  virtual bool Send(const QString& collection, const QStringList& commands, QString& error) = 0;
  // Ends the viewer this program started; nothing when none runs.
  virtual void Quit() = 0;
  // Whether a viewer this program started still runs.
  virtual bool Running() const = 0;
};

// Qt Assistant, started with the collection and remote control on its standard input.
class AssistantViewer : public HelpViewer {
 public:
  // program: the viewer to start; it is given "-collectionFile FILE -enableRemoteControl" and the
  // bounds to open at.
  explicit AssistantViewer(QString program = DefaultProgram());
  // Ends the viewer if it still runs.
  ~AssistantViewer() override;

  bool Send(const QString& collection, const QStringList& commands, QString& error) override;
  void Quit() override;
  bool Running() const override;

  // Qt Assistant in Qt's own binaries directory.
  static QString DefaultProgram();
  // Where the viewer opens: room for the pages beside its side panel, centred on the screen and
  // within it. Given as a place too, since a size alone comes after the window manager placed
  // the window.
  static QRect StartBounds();

  // How long after a start the first request is sent once more.
  static constexpr int kRepeatFirstRequestMs = 2500;

 private:
  // Starts the viewer on collection; false with error set when it does not start.
  bool Start(const QString& collection, QString& error);
  // Hands the viewer line; false when it does not take it in time.
  bool Write(const QByteArray& line);

  QString program_;
  std::unique_ptr<QProcess> process_;
  // Requests sent so far.
  int requests_ = 0;
};

}  // namespace veskor
