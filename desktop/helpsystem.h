// The help system behind the application's one help call: it finds each request's topic in the
// compiled help collection and has the help viewer show it.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace veskor {

class Dialogs;
class HelpViewer;

// What a help request asks the help system to do.
enum class HelpCommand { Context, Contents, PartialKey, Quit };

struct HelpRequest {
  QString HelpFile;
  HelpCommand Command;
  int Data;  // the context number for Context, else 0
};

class HelpSystem {
 public:
  // collection: the .qhc file. A help file's contents topic is the one whose identifier is the
  // help file's name; a context number's topic is the one whose identifier is the number.
  // A request that cannot be served shows one error box through dialogs, which must stay alive
  // while requests are served.
  HelpSystem(QString collection, std::unique_ptr<HelpViewer> viewer, Dialogs& dialogs);
  ~HelpSystem();

  // Serves one request; a failure shows its box and nothing else happens.
  void Serve(const HelpRequest& request);

 private:
  // The viewer commands for request; false with error set when its topic cannot be found.
  bool Commands(const HelpRequest& request, QStringList& commands, QString& error) const;

  QString collection_;
  std::unique_ptr<HelpViewer> viewer_;
  Dialogs& dialogs_;
};

// The collection of an installed program, ../share/veskor/veskor.qhc beside the running binary;
// the build tree has the same layout.
QString DefaultHelpCollection();

}  // namespace veskor
