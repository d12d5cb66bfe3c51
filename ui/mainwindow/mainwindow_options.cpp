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

// The key under which the settings file holds a Boolean option.
const char* KeyOf(bool AppOptions::*option) {
  // Options are matched by member pointer, not by name, so &AppOptions::Oem finds the entry whose
  // Flag is that same member.
  for (const OptionKey& key : kOptionKeys) {
    if (key.Flag == option) {
      return key.Key;
    }
  }
  // FlipOption and ToggleHints hand the result straight to WriteBool, so a flag they switch must
  // have an entry in kOptionKeys.
  return nullptr;
}

}  // namespace

// The main window as the Options dialog sees it.
class MainWindow::OptionsAccess : public OptionsOwner {
 public:
  // Only a reference is kept, so the window must outlive this object.
  explicit OptionsAccess(MainWindow& window) : window_(window) {}

  // The window's live options, not a copy: what the dialog changes through this reference is at
  // once what the window works with.
  veskor::AppOptions& Options() override { return window_.options_; }

  void StoreAllOptions() override {
    // Word wrap is the editor's own; the settings read and write it there.
    EditorWordWrap wrap(*window_.resultEditor_);
    StoreOptions(*window_.settings_, window_.options_, wrap);
  }

  void SetStatus(const QString& text) override { window_.SetStatus(text); }

  std::optional<std::string> OpenSourceFile() const override {
    // The viewer decides, not the name: DropSourceView closes the viewer but leaves InputFile
    // filled. For a Unix source the viewer may hold the CR LF work copy, yet the name given here
    // is still the chosen file's.
    if (!window_.sourceViewer_->IsOpen()) {
      return std::nullopt;
    }
    return window_.files_.InputFile;
  }

  QWidget& Window() override { return window_; }

 private:
  MainWindow& window_;
};

void MainWindow::CreateOptionsMenu() {
  optionsMenu_ = menuBar_->addMenu(QStringLiteral("&Options"));
  optionsMenu_->setObjectName(QStringLiteral("optionsMenu"));
  // The handler is captured by value, since the connection is used long after this function has
  // returned.
  const auto item = [this](const char* name, const char* caption, void (MainWindow::*handler)()) {
    QAction* action = optionsMenu_->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            Guarded(dialogs_, [this, handler] { (this->*handler)(); }));
    return action;
  };
  wordWrapItem_ = item("wordWrapItem", "Word Wrap", &MainWindow::ToggleWordWrap);
  showLightsItem_ = item("showLightsItem", "&Show Lights", &MainWindow::ToggleLights);
  html5Item_ = item("html5Item", "&Today's pages", &MainWindow::ToggleHtml5);
  moreOptionsItem_ = item("moreOptionsItem", "&More...", &MainWindow::ShowOptionsDialog);
  // Their marks are set again from the editor, the bar and the options each time the menu
  // opens.
  for (QAction* action : {wordWrapItem_, showLightsItem_, html5Item_}) {
    // Qt flips the mark of a checkable item on a click, but the handlers don't read it: they work
    // from the real state. More... only opens a dialog and so carries no mark.
    action->setCheckable(true);
  }
  // The signal comes just before the menu appears, so changes made through the lamps or the dialog
  // show in the marks.
  connect(optionsMenu_, &QMenu::aboutToShow, this,
          Guarded(dialogs_, [this] { UpdateOptionsMenu(); }));
}

void MainWindow::CreateLightBar() {
  // The panels are placed by hand and abut: Hints starts at 1 and is 50 wide, so Pos starts at 51;
  // 51 + 43 puts OEM at 94. A changed width means moving each panel to its right.
  const auto panel = [this](const char* name, const char* caption, int left, int width,
                            int lightLeft, const char* hint, void (MainWindow::*handler)()) {
    auto* p = new LightPanel(QString::fromLatin1(caption), left, width, lightLeft,
                             QString::fromLatin1(hint), lightBar_);
    p->setObjectName(QString::fromLatin1(name));
    p->SetOnClick([this, handler](QObject*) { RunCommand(dialogs_, [&] { (this->*handler)(); }); });
    return p;
  };
  hintsPanel_ =
      panel("hintsPanel", " Hints", 1, 50, 30, "Show Hints Y/N|", &MainWindow::ToggleHints);
  savePosPanel_ = panel("savePosPanel", " Pos", 51, 43, 23, "Save Window Size And Position Y/N|",
                        &MainWindow::ToggleSavePos);
  oemPanel_ =
      panel("oemPanel", " OEM", 94, 48, 28, "Output Format OEM(DOS) Y/N|", &MainWindow::ToggleOem);
  linksPanel_ = panel("linksPanel", " Links", 142, 50, 30, "Include All <A HREF...> Y/N|",
                      &MainWindow::ToggleLinks);
  sameDirPanel_ = panel("sameDirPanel", " SD", 192, 40, 19, "", &MainWindow::ToggleSameDir);
  html5Panel_ =
      panel("html5Panel", " H5", 232, 40, 19, "Today's Pages Y/N|", &MainWindow::ToggleHtml5);
  // Each lamp belongs to its panel, so the panels have to be made first; UpdateLights later works
  // through these pointers.
  hintsLamp_ = hintsPanel_->Light();
  savePosLamp_ = savePosPanel_->Light();
  oemLamp_ = oemPanel_->Light();
  linksLamp_ = linksPanel_->Light();
  sameDirLamp_ = sameDirPanel_->Light();
  html5Lamp_ = html5Panel_->Light();
  hintsLamp_->setObjectName(QStringLiteral("hintsLamp"));
  savePosLamp_->setObjectName(QStringLiteral("savePosLamp"));
  oemLamp_->setObjectName(QStringLiteral("oemLamp"));
  linksLamp_->setObjectName(QStringLiteral("linksLamp"));
  sameDirLamp_->setObjectName(QStringLiteral("sameDirLamp"));
  html5Lamp_->setObjectName(QStringLiteral("html5Lamp"));
  // Screen readers name each lamp by its option, as the Options dialog does.
  const std::pair<Lamp*, const char*> kOptions[] = {
      {hintsLamp_, "Show Hints"},       {savePosLamp_, "Save Window Position"},
      {oemLamp_, "Output OEM (DOS)"},   {linksLamp_, "Show Links"},
      {sameDirLamp_, "Same Directory"}, {html5Lamp_, "Today's pages"},
  };
  for (const auto& [lamp, option] : kOptions) {
    lamp->setAccessibleName(QString::fromLatin1(option));
  }
}

void MainWindow::CreateOptionsDialog() {
  // Made before the dialog, which is given a reference to it.
  optionsOwner_ = std::make_unique<OptionsAccess>(*this);
  optionsDialog_ = new OptionsDialog(*optionsOwner_, app_, dialogs_, kNativePathStyle, this);
}

void MainWindow::ShowOptionsDialog() {
  if (optionsDialog_) {
    // The dialog edits options_ directly, so the old mode has to be noted before exec, which
    // returns only when the dialog closes. Switching the mode there and back leaves it equal, and
    // the source is not read again.
    const bool html5 = options_.Html5;
    optionsDialog_->exec();
    if (options_.Html5 != html5) {
      ShowSourceAgain();
    }
  }
}

void MainWindow::UpdateOptionsMenu() {
  wordWrapItem_->setChecked(resultEditor_->WordWrap());
  showLightsItem_->setChecked(lightBar_->isVisibleTo(this));
  html5Item_->setChecked(options_.Html5);
}

void MainWindow::ToggleWordWrap() {
  resultEditor_->SetWordWrap(!resultEditor_->WordWrap());
}

void MainWindow::ToggleLights() {
  // Asked relative to the window: isVisible would also be false while the window itself is hidden,
  // and the bar would then be taken for switched off.
  const bool show = !lightBar_->isVisibleTo(this);
  lightBar_->setVisible(show);
  // The panel is 24 pixels lower without the bar, 23 instead of 47.
  statusPanel_->setFixedHeight(show ? 47 : 23);
}

void MainWindow::UpdateLights() {
  hintsLamp_->SetActiveLight(LightColour(options_.ShowHints));
  savePosLamp_->SetActiveLight(LightColour(options_.SavePos));
  oemLamp_->SetActiveLight(LightColour(options_.Oem));
  linksLamp_->SetActiveLight(LightColour(options_.ShowHref));
  sameDirLamp_->SetActiveLight(LightColour(options_.SameDir));
  html5Lamp_->SetActiveLight(LightColour(options_.Html5));
}

// The option is flipped first, then shown in the dialog, then stored. A write that raises
// therefore leaves the new value in options_ and in the dialog, and callers must expect that.
void MainWindow::FlipOption(bool veskor::AppOptions::*option) {
  bool& value = options_.*option;
  value = !value;
  if (optionsDialog_) {
    optionsDialog_->ShowOption(option, value);
  }
  settings_->WriteBool(kOptionsSection, KeyOf(option), value);
}

void MainWindow::ToggleHints() {
  options_.ShowHints = !options_.ShowHints;
  if (optionsDialog_) {
    optionsDialog_->ShowOption(&AppOptions::ShowHints, options_.ShowHints);
  }
  // Done before the write, which is why FlipOption is not used here: if the write raises, the
  // application already follows the flipped option.
  app_.SetShowHints(options_.ShowHints);
  settings_->WriteBool(kOptionsSection, KeyOf(&AppOptions::ShowHints), options_.ShowHints);
}

void MainWindow::ToggleSavePos() {
  FlipOption(&AppOptions::SavePos);
}

void MainWindow::ToggleOem() {
  FlipOption(&AppOptions::Oem);
}

void MainWindow::ToggleLinks() {
  FlipOption(&AppOptions::ShowHref);
}

void MainWindow::ToggleSameDir() {
  // Tested before the flip, so this is the case of switching on. OpenSource overwrites OutputDir
  // while SameDir is set, so the user's directory is put aside here.
  if (!options_.SameDir) {
    options_.SavedOutputDir = options_.OutputDir;
  }
  // A refused write raises here: the status line and OutputDir stay as they were.
  FlipOption(&AppOptions::SameDir);
  // After the flip, a false value means just switched off. With OutputDir /out, switching on saves
  // /out, opening /docs/a.htm makes it /docs, and switching off brings /out back. An empty saved
  // name restores nothing.
  if (!options_.SameDir) {
    if (!options_.SavedOutputDir.empty()) {
      options_.OutputDir = options_.SavedOutputDir;
    }
    SetStatus(OutputDirStatus());
    return;
  }
  // OutputDir itself is not changed here; OpenSource sets it with the next file. Without an open
  // source, the last directory a file was chosen from is shown.
  const std::string source =
      sourceViewer_->IsOpen() ? DirectoryPart(files_.InputFile) : options_.WorkDir;
  SetStatus(OutputDirStatusText(source));
}

void MainWindow::ToggleHtml5() {
  try {
    FlipOption(&AppOptions::Html5);
  } catch (...) {
    // A refused write leaves the option flipped, as the other lamps do: the viewer follows it.
    ShowSourceAgain();
    throw;
  }
  // Must follow the flip, since ShowSourceAgain picks the reader by options_.Html5. It returns at
  // once when no source is open.
  ShowSourceAgain();
}

}  // namespace veskor
