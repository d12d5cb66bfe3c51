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

void MainWindow::CreateHelpMenu() {
  SetHelpContext(*this, kHelpMainWindow);
  Help1 = MainMenu->addMenu(QStringLiteral("&Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  Contents1 = Help1->addAction(QStringLiteral("&Contents"));
  Contents1->setObjectName(QStringLiteral("Contents1"));
  TopicSearch1 = Help1->addAction(QStringLiteral("&Topic Search"));
  TopicSearch1->setObjectName(QStringLiteral("TopicSearch1"));
  HowToUseHelp1 = Help1->addAction(QStringLiteral("&How To Use Help"));
  HowToUseHelp1->setObjectName(QStringLiteral("HowToUseHelp1"));
  Help1->addSeparator();
  About1 = Help1->addAction(QStringLiteral("&About..."));
  About1->setObjectName(QStringLiteral("About1"));
}

void MainWindow::Contents1Click() {
  app_.Help(HelpCommand::Contents);
}

void MainWindow::TopicSearch1Click() {
  app_.Help(HelpCommand::PartialKey);
}

void MainWindow::HowToUseHelp1Click() {
  const QString helpFile = app_.HelpFile();
  app_.SetHelpFile(QString::fromLatin1(kHowToUseHelpFile));
  app_.Help(HelpCommand::Contents);
  app_.SetHelpFile(helpFile);
}

}  // namespace veskor
