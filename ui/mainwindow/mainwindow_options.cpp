// The Options menu, the Options dialog it opens, and the option lights.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "desktop/filenames.h"
#include "engine/io/paths.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The main window as the Options dialog sees it.
class MainFormOptions : public OptionsOwner {
 public:
  explicit MainFormOptions(MainWindow& form) : form_(form) {}

  veskor::AppOptions& Options() override { return form_.AppOptions; }

  void StoreAllOptions() override {
    // Word wrap is the editor's own; the settings read and write it there.
    struct EditorWrap : WordWrapAccess {
      explicit EditorWrap(TextEditor& shown) : editor(shown) {}
      bool WordWrap() const override { return editor.WordWrap(); }
      void SetWordWrap(bool on) override { editor.SetWordWrap(on); }
      TextEditor& editor;
    } wrap(*form_.ConvMemo);
    StoreOptions(*form_.IniFile, form_.AppOptions, wrap);
  }

  void SetStatus(const QString& text) override { form_.StatusBar->setText(text); }

  std::optional<std::string> OpenSourceFile() const override {
    if (!form_.OrigMemo->IsOpen()) {
      return std::nullopt;
    }
    return EncodeFileName(form_.OrigFilelbl->text());
  }

  QWidget& Window() override { return form_; }

 private:
  MainWindow& form_;
};

// The key under which the settings file holds a Boolean option.
const char* KeyOf(bool AppOptions::*option) {
  for (const OptionKey& key : kOptionKeys) {
    if (key.Flag == option) {
      return key.Key;
    }
  }
  return nullptr;
}

}  // namespace

void MainWindow::CreateOptionsMenu() {
  Options1 = MainMenu->addMenu(QStringLiteral("&Options"));
  Options1->setObjectName(QStringLiteral("Options1"));
  const auto item = [this](const char* name, const char* caption, void (MainWindow::*handler)()) {
    QAction* action = Options1->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            Guarded(dialogs_, [this, handler] { (this->*handler)(); }));
    return action;
  };
  WordWrap1 = item("WordWrap1", "Word Wrap", &MainWindow::WordWrap1Click);
  ShowLights1 = item("ShowLights1", "&Show Lights", &MainWindow::ShowLights1Click);
  More1 = item("More1", "&More...", &MainWindow::More1Click);
  // Their marks are set again from the editor and the bar each time the menu opens.
  for (QAction* action : {WordWrap1, ShowLights1}) {
    action->setCheckable(true);
  }
  connect(Options1, &QMenu::aboutToShow, this, Guarded(dialogs_, [this] { Options1Click(); }));
}

void MainWindow::CreateLights() {
  const auto panel = [this](const char* name, const char* caption, int left, int width,
                            int lightLeft, const char* hint, void (MainWindow::*handler)()) {
    auto* p = new LightPanel(QString::fromLatin1(caption), left, width, lightLeft,
                             QString::fromLatin1(hint), InfoPanel);
    p->setObjectName(QString::fromLatin1(name));
    p->SetOnClick([this, handler](QObject*) { RunCommand(dialogs_, [&] { (this->*handler)(); }); });
    return p;
  };
  Panel3 = panel("Panel3", " Hints", 1, 50, 30, "Show Hints Y/N|", &MainWindow::HintsLightClick);
  Panel4 = panel("Panel4", " Pos", 51, 43, 23, "Save Window Size And Position Y/N|",
                 &MainWindow::PosLightClick);
  Panel6 = panel("Panel6", " OEM", 94, 48, 28, "Output Format OEM(DOS) Y/N|",
                 &MainWindow::OEMLightClick);
  Panel5 = panel("Panel5", " Links", 142, 50, 30, "Include All <A HREF...> Y/N|",
                 &MainWindow::LinksLightClick);
  Panel8 = panel("Panel8", " SD", 192, 40, 19, "", &MainWindow::SameDirLightClick);
  HintsLight = Panel3->Light;
  PosLight = Panel4->Light;
  OEMLight = Panel6->Light;
  LinksLight = Panel5->Light;
  SameDirLight = Panel8->Light;
  HintsLight->setObjectName(QStringLiteral("HintsLight"));
  PosLight->setObjectName(QStringLiteral("PosLight"));
  OEMLight->setObjectName(QStringLiteral("OEMLight"));
  LinksLight->setObjectName(QStringLiteral("LinksLight"));
  SameDirLight->setObjectName(QStringLiteral("SameDirLight"));
}

void MainWindow::CreateOptionsDlg() {
  optionsOwner_ = std::make_unique<MainFormOptions>(*this);
  OptionsDlg = new OptionsDialog(*optionsOwner_, app_, dialogs_, kNativePathStyle, this);
}

void MainWindow::More1Click() {
  if (OptionsDlg) {
    OptionsDlg->exec();
  }
}

void MainWindow::Options1Click() {
  WordWrap1->setChecked(ConvMemo->WordWrap());
  ShowLights1->setChecked(InfoPanel->isVisibleTo(this));
}

void MainWindow::WordWrap1Click() {
  ConvMemo->SetWordWrap(!ConvMemo->WordWrap());
}

void MainWindow::ShowLights1Click() {
  const bool show = !InfoPanel->isVisibleTo(this);
  InfoPanel->setVisible(show);
  Panel7->setFixedHeight(show ? 47 : 23);
}

void MainWindow::UpdateLights() {
  HintsLight->SetActiveLight(LightColour(AppOptions.ShowHints));
  PosLight->SetActiveLight(LightColour(AppOptions.SavePos));
  OEMLight->SetActiveLight(LightColour(AppOptions.Oem));
  LinksLight->SetActiveLight(LightColour(AppOptions.ShowHref));
  SameDirLight->SetActiveLight(LightColour(AppOptions.SameDir));
}

void MainWindow::FlipOption(bool veskor::AppOptions::*option, QCheckBox* OptionsDialog::*box) {
  bool& value = AppOptions.*option;
  value = !value;
  if (OptionsDlg) {
    (OptionsDlg->*box)->setChecked(value);
  }
  IniFile->WriteBool(kOptionsSection, KeyOf(option), value);
}

void MainWindow::HintsLightClick() {
  AppOptions.ShowHints = !AppOptions.ShowHints;
  if (OptionsDlg) {
    OptionsDlg->CheckBox1->setChecked(AppOptions.ShowHints);
  }
  app_.SetShowHints(AppOptions.ShowHints);
  IniFile->WriteBool(kOptionsSection, KeyOf(&AppOptions::ShowHints), AppOptions.ShowHints);
}

void MainWindow::PosLightClick() {
  FlipOption(&AppOptions::SavePos, &OptionsDialog::CheckBox2);
}

void MainWindow::OEMLightClick() {
  FlipOption(&AppOptions::Oem, &OptionsDialog::CheckBox3);
}

void MainWindow::LinksLightClick() {
  FlipOption(&AppOptions::ShowHref, &OptionsDialog::CheckBox4);
}

void MainWindow::SameDirLightClick() {
  if (!AppOptions.SameDir) {
    AppOptions.SavedOutputDir = AppOptions.OutputDir;
  }
  // A refused write raises here: the status line and OutputDir stay as they were.
  FlipOption(&AppOptions::SameDir, &OptionsDialog::CheckBoxSameDir);
  if (!AppOptions.SameDir) {
    if (!AppOptions.SavedOutputDir.empty()) {
      AppOptions.OutputDir = AppOptions.SavedOutputDir;
    }
    SetStatus(OutputDirStatus());
    return;
  }
  const std::string source =
      OrigMemo->IsOpen() ? DirectoryPart(EncodeFileName(OrigFilelbl->text())) : AppOptions.WorkDir;
  SetStatus(OutputDirStatusText(source));
}

}  // namespace veskor
