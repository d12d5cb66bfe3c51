// The Help menu and the main window's help context.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "desktop/application.h"
#include "desktop/helpcontext.h"
#include "desktop/helptopics.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The help file on using help, named for the moment of How To Use Help.
constexpr const char* kHowToUseHelpFile = "winhelp.hlp";

}  // namespace

// Needs menuBar_ to exist already. Qt makes the menu bar own the menu and the menu own its items,
// so the stored pointers stay valid only as long as the window's menus do.
void MainWindow::CreateHelpMenu() {
  SetHelpContext(*this, kHelpMainWindow);
  helpMenu_ = menuBar_->addMenu(QStringLiteral("&Help"));
  helpMenu_->setObjectName(QStringLiteral("helpMenu"));
  helpContentsItem_ = helpMenu_->addAction(QStringLiteral("&Contents"));
  helpContentsItem_->setObjectName(QStringLiteral("helpContentsItem"));
  topicSearchItem_ = helpMenu_->addAction(QStringLiteral("&Topic Search"));
  topicSearchItem_->setObjectName(QStringLiteral("topicSearchItem"));
  howToUseHelpItem_ = helpMenu_->addAction(QStringLiteral("&How To Use Help"));
  howToUseHelpItem_->setObjectName(QStringLiteral("howToUseHelpItem"));
  helpMenu_->addSeparator();
  aboutItem_ = helpMenu_->addAction(QStringLiteral("&About..."));
  aboutItem_->setObjectName(QStringLiteral("aboutItem"));
}

void MainWindow::ShowHelpContents() {
  app_.Help(HelpCommand::Contents);
}

void MainWindow::SearchHelpTopics() {
  // No search text goes with the command, unlike a lookup of one given topic.
  app_.Help(HelpCommand::PartialKey);
}

void MainWindow::ShowHowToUseHelp() {
  // Saved before the switch, because the name is application-wide: Contents below then opens the
  // other file while Help itself needs no file argument.
  const QString helpFile = app_.HelpFile();
  app_.SetHelpFile(QString::fromLatin1(kHowToUseHelpFile));
  app_.Help(HelpCommand::Contents);
  // Without this, later Contents and Topic Search commands would go on using winhelp.hlp.
  app_.SetHelpFile(helpFile);
}

}  // namespace veskor
