/*
 * Turns a help request into text commands for the viewer. Serve has Commands check the collection
 * and look up the topic, then sends the result; whichever step fails leaves its reason in error,
 * which ends up in a message box. The help engine is built anew for each request, so no lookup
 * state is carried from one to the next.
 */
#include "desktop/helpsystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>

#include "desktop/dialogs.h"
#include "desktop/helpviewer.h"

namespace veskor {

namespace {

QString Unavailable(const QString& why) {
  return QStringLiteral("Help is not available. ") + why;
}

}  // namespace

HelpSystem::HelpSystem(QString collection, std::unique_ptr<HelpViewer> viewer, Dialogs& dialogs)
    : collection_(std::move(collection)), viewer_(std::move(viewer)), dialogs_(dialogs) {}

HelpSystem::~HelpSystem() = default;

void HelpSystem::Serve(const HelpRequest& request) {
  // Quit is answered before the collection is checked, so a missing help file cannot stop it or
  // raise an error box.
  if (request.Command == HelpCommand::Quit) {
    viewer_->Quit();
    return;
  }
  QStringList commands;
  QString error;
  // Send runs only when Commands succeeded, so the viewer gets no half-made list.
  if (!Commands(request, commands, error) || !viewer_->Send(collection_, commands, error)) {
    MessageDlg(dialogs_, Unavailable(error), MsgDlgType::Error, mbOK);
  }
}

bool HelpSystem::Commands(const HelpRequest& request, QStringList& commands, QString& error) const {
  if (!QFileInfo(collection_).isFile()) {
    error = QStringLiteral("The help file %1 is missing.").arg(collection_);
    return false;
  }
  QHelpEngineCore engine(collection_);
  engine.setReadOnly(true);
  if (!engine.setupData() || engine.registeredDocumentations().isEmpty()) {
    error = QStringLiteral("The help file %1 cannot be read.").arg(collection_);
    return false;
  }
  // The collection names the pages' file; without it every topic is empty.
  for (const QString& name : engine.registeredDocumentations()) {
    const QString pages = engine.documentationFileName(name);
    if (!QFileInfo(pages).isFile()) {
      error = QStringLiteral("The help file %1 is missing.").arg(pages);
      return false;
    }
  }
  QString id;
  switch (request.Command) {
    case HelpCommand::PartialKey:
      // The keyword list with the cursor in its search field, no keyword given.
      commands = {QStringLiteral("show index")};
      return true;
    case HelpCommand::Contents:
      // The contents page is registered under the help file's name, a context topic under its
      // decimal number: 42 is looked up as "42".
      id = request.HelpFile;
      break;
    case HelpCommand::Context:
      id = QString::number(request.Data);
      break;
    case HelpCommand::Quit:
      return true;
  }
  const QList<QHelpLink> topics = engine.documentsForIdentifier(id);
  // A topic whose page is missing from the collection is as good as none.
  if (topics.isEmpty() || engine.fileData(topics.constFirst().url).isEmpty()) {
    error =
        request.Command == HelpCommand::Contents
            ? QStringLiteral("The help file %1 has no contents for %2.").arg(collection_, id)
            : QStringLiteral("The help file %1 has no topic for context %2.").arg(collection_, id);
    return false;
  }
  // The first match wins when several topics share the identifier.
  commands = {QStringLiteral("setSource ") + topics.constFirst().url.toString()};
  if (request.Command == HelpCommand::Contents) {
    commands << QStringLiteral("show contents") << QStringLiteral("expandToc 1");
  }
  // The contents, shown, mark the page shown, not one of an earlier request.
  commands << QStringLiteral("syncContents");
  return true;
}

QString DefaultHelpCollection() {
  // A program in /usr/bin gets /usr/share/veskor/veskor.qhc; cleanPath folds the ".." in the text
  // alone, without looking whether the file exists.
  return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/../share/veskor/veskor.qhc"));
}

}  // namespace veskor
