// veskor: the desktop program. One window; no command-line arguments.
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/commandguard.h"
#include "platform/helpsystem.h"
#include "platform/helpviewer.h"
#include "platform/qtdialogs.h"
#include "ui/mainform.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  auto openHistory = std::make_unique<std::vector<std::string>>();
  veskor::Application app(qapp);
  app.SetTitle(QStringLiteral("VESKOR"));
  app.SetHelpFile(QStringLiteral("VESKOR11.HLP"));
  veskor::QtDialogs dialogs(app);
  app.SetHelpSystem(std::make_unique<veskor::HelpSystem>(
      veskor::DefaultHelpCollection(), std::make_unique<veskor::AssistantViewer>(), dialogs));

  std::unique_ptr<veskor::TMainForm> mainForm;
  if (!veskor::RunCommand(dialogs, [&] {
        mainForm = std::make_unique<veskor::TMainForm>(app, dialogs, std::move(openHistory));
        mainForm->CreateOptionsDlg();
      })) {
    return 1;
  }
  dialogs.SetParent(mainForm.get());
  mainForm->show();
  // Without a window manager a window becomes active only when asked to.
  mainForm->activateWindow();
  return qapp.exec();
}
