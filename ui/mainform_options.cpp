// The Options menu and the Options dialog it opens.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "platform/commandguard.h"
#include "ui/mainform.h"

namespace veskor {

namespace {

// The main window as the Options dialog sees it.
class MainFormOptions : public OptionsOwner {
 public:
  explicit MainFormOptions(TMainForm& form) : form_(form) {}

  veskor::AppOptions& Options() override { return form_.AppOptions; }

  // IniFile is dereferenced unchecked, so this must not run once FormDestroy has freed it. The
  // wrap adapter lives only for this call.
  void StoreAllOptions() override {
    // Word wrap is the editor's own; the settings read and write it there.
    struct EditorWrap : WordWrapAccess {
      explicit EditorWrap(TOvcTextFileEditor& editor) : editor(editor) {}
      bool WordWrap() const override { return editor.WordWrap(); }
      void SetWordWrap(bool on) override { editor.SetWordWrap(on); }
      TOvcTextFileEditor& editor;
    } wrap(*form_.ConvMemo);
    StoreOptions(*form_.IniFile, form_.AppOptions, wrap);
  }

  void SetStatus(const QString& text) override { form_.StatusBar->setText(text); }

  std::optional<std::string> OpenSourceFile() const override {
    if (!form_.OrigMemo->IsOpen()) {
      return std::nullopt;
    }
    // The path is read back from the label, so the label must hold the full name, unshortened,
    // while the viewer is open. encodeName gives the bytes the file system uses.
    return QFile::encodeName(form_.OrigFilelbl->text()).toStdString();
  }

  QWidget& Window() override { return form_; }

 private:
  TMainForm& form_;
};

}  // namespace

void TMainForm::CreateOptionsMenu() {
  Options1 = MainMenu->addMenu(QStringLiteral("&Options"));
  Options1->setObjectName(QStringLiteral("Options1"));
  More1 = Options1->addAction(QStringLiteral("&More..."));
  More1->setObjectName(QStringLiteral("More1"));
  connect(More1, &QAction::triggered, this, Guarded(dialogs_, [this] { More1Click(); }));
}

void TMainForm::CreateOptionsDlg() {
  // Made before the dialog, which takes a reference to it. A second call would destroy the adapter
  // that an earlier dialog still uses.
  optionsOwner_ = std::make_unique<MainFormOptions>(*this);
  OptionsDlg = new TOptionsDlg(*optionsOwner_, app_, dialogs_, kNativePathStyle, this);
}

// exec blocks until the dialog closes, and its result is dropped. The same dialog object serves
// each opening; with none, the command does nothing.
void TMainForm::More1Click() {
  if (OptionsDlg) {
    OptionsDlg->exec();
  }
}

}  // namespace veskor
