// What the Options dialog and directory browser tests share: a stand-in for the main window
// with a real settings file, scripted dialogs, and a shared directory an ordinary user can reach.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "desktop/application.h"
#include "desktop/filenames.h"
#include "desktop/scripteddialogs.h"
#include "settingsfile/appoptions.h"
#include "settingsfile/inifile.h"
#include "tests/support/controls.h"
#include "tests/support/tempdir.h"
#include "ui/dialogs/optionsdialog.h"

namespace veskor::test {

inline QApplication& App() {
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

// The main window as the dialog sees it: options, a settings file, the status line, a source.
class FakeOwner : public OptionsOwner {
 public:
  explicit FakeOwner(const std::string& iniPath) : ini(iniPath) {}

  veskor::AppOptions& Options() override { return options; }
  void StoreAllOptions() override {
    struct Wrap : WordWrapAccess {
      bool WordWrap() const override { return true; }
      void SetWordWrap(bool) override {}
    } wrap;
    ++stores;
    StoreOptions(ini, options, wrap);
  }
  void SetStatus(const QString& text) override { status = text; }
  std::optional<std::string> OpenSourceFile() const override { return source; }
  QWidget& Window() override { return window; }

  veskor::AppOptions options;
  IniFile ini;
  QString status;
  int stores = 0;
  std::optional<std::string> source;
  QWidget window;
};

// The next widget after widget that Tab stops at.
inline QWidget* NextTabStop(QWidget* widget) {
  do {
    widget = widget->nextInFocusChain();
  } while (!(widget->focusPolicy() & Qt::TabFocus));
  return widget;
}

// A dialog test: the options as LoadOptions leaves them without a settings file, over a temporary
// directory that is also the process's current one.
class OptionsDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    savedCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(tmp.Path());
    owner.options.ShowHints = true;
    owner.options.SavePos = true;
    owner.options.WorkDir = tmp.File("work/");
    owner.options.OutputDir = tmp.File("out/");
    std::filesystem::create_directories(tmp.File("work"));
    std::filesystem::create_directories(tmp.File("out"));
  }
  void TearDown() override {
    dialog.reset();
    std::filesystem::current_path(savedCwd_);
  }

  // The dialog, made as start-up makes it.
  OptionsDialog& Dialog(PathStyle style = kNativePathStyle) {
    if (!dialog) {
      dialog = std::make_unique<OptionsDialog>(owner, app, dialogs, style);
    }
    return *dialog;
  }
  // Opens the dialog without a modal loop and lets the posted activation run.
  OptionsDialog& Open(PathStyle style = kNativePathStyle) {
    OptionsDialog& dlg = Dialog(style);
    dlg.show();
    QCoreApplication::processEvents();
    return dlg;
  }
  // Types text into the field as a user replaces its text.
  void Type(const std::string& text) {
    Control<EntryField>(*dialog, "outputDirField").setText(DecodeFileName(text));
  }
  // OK; true when the dialog closed.
  bool Ok() {
    Control<QPushButton>(*dialog, "okButton").click();
    return !dialog->isVisible();
  }
  std::string Setting(const char* key) { return owner.ini.ReadString("Options", key, "<absent>"); }

  TempDir tmp;
  FakeOwner owner{tmp.File("veskor.INI")};
  Application app{App()};
  ScriptedDialogs dialogs;
  std::unique_ptr<OptionsDialog> dialog;

 private:
  std::filesystem::path savedCwd_;
};

}  // namespace veskor::test
