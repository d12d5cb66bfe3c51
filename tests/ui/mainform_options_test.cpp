// The main window's Options menu and the Options dialog made at start-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "platform/inifile.h"
#include "settings/appoptions.h"
#include "settings/options.h"
#include "tests/ui/mainform_fixture.h"

namespace veskor {
namespace {

using test::ReadFileBytes;

// The window as start-up makes it: the Options dialog right after the window.
class MainFormOptionsTest : public test::MainFormTest {
 protected:
  // The base set-up makes form, so it has to run first; the dialog is then built on that window.
  void SetUp() override {
    MainFormTest::SetUp();
    form->CreateOptionsDlg();
  }

  // Opens the dialog through the menu; whileOpen runs inside its modal loop.
  void WithOptionsDialog(const std::function<void(TOptionsDlg&)>& whileOpen) {
    bool ran = false;
    // trigger() below blocks until the dialog closes, so the checks are queued beforehand. A zero
    // timer fires as soon as the modal loop handles events.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<TOptionsDlg*>(QApplication::activeModalWidget());
      ASSERT_EQ(dlg, form->OptionsDlg);
      // Set only after the right dialog is found, so the check after trigger() also fails when the
      // menu opened nothing.
      ran = true;
      whileOpen(*dlg);
      // whileOpen may already have closed the dialog through its own button. If it did not,
      // reject() ends the modal loop, without which trigger() would not return.
      if (dlg->isVisible()) {
        dlg->reject();
      }
    });
    form->More1->trigger();
    EXPECT_TRUE(ran);
  }
};

TEST_F(MainFormOptionsTest, TheOptionsMenuHoldsMoreBetweenFileAndHelp) {
  QStringList menus;
  for (QAction* action : form->MainMenu->actions()) {
    menus << action->text();
  }
  EXPECT_EQ(menus, (QStringList{"&File", "&Options", "&Help"}));
  ASSERT_EQ(form->Options1->actions().size(), 1);
  EXPECT_EQ(form->Options1->actions()[0], form->More1);
  EXPECT_EQ(form->More1->text(), QStringLiteral("&More..."));
}

TEST_F(MainFormOptionsTest, TheDialogLivesHiddenForTheRunAndMoreShowsItModally) {
  TOptionsDlg* dlg = form->OptionsDlg;
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->EditOutDir->Text(), form->AppOptions.OutputDir);
  // Two rounds show that closing hides the dialog instead of destroying it: the pointer taken at
  // the start is still the one the form holds.
  for (int opening = 0; opening < 2; ++opening) {
    WithOptionsDialog([](TOptionsDlg& open) {
      EXPECT_TRUE(open.isModal());
      EXPECT_TRUE(open.isVisible());
    });
    EXPECT_EQ(form->OptionsDlg, dlg);
    EXPECT_FALSE(dlg->isVisible());
  }
}

TEST_F(MainFormOptionsTest, OptionsAndDirectorySetInTheDialogServeTheNextConvert) {
  const std::string source = tmp.Write("page.htm", test::kDosSource);
  const std::string out = tmp.File("Converted");
  std::filesystem::create_directory(out);
  WithOptionsDialog([&](TOptionsDlg& dlg) {
    dlg.CheckBox3->setChecked(true);
    dlg.EditOutDir->SetText(out);
    dlg.BitBtn1->click();
    EXPECT_FALSE(dlg.isVisible());
  });
  EXPECT_TRUE(form->AppOptions.Oem);
  // The directory was typed without a trailing slash and is stored with one.
  EXPECT_EQ(form->AppOptions.OutputDir, out + "/");
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + out + "/"));
  // The window is still open here, so the settings were written when the dialog was accepted, not
  // at closing.
  const IniFile ini(IniFileName());
  EXPECT_EQ(ini.ReadString("Options", "OutputDir", ""), out + "/");
  EXPECT_TRUE(ini.ReadBool("Options", "OEM", false));

  Open(source);
  Convert();
  EXPECT_TRUE(dialogs.Messages().empty());
  // With the OEM option on, page.htm becomes PAGE.ASC in the chosen directory, and no PAGE.TXT
  // appears beside it.
  EXPECT_NE(ReadFileBytes(out + "/PAGE.ASC").find("Hello & welcome"), std::string::npos);
  EXPECT_FALSE(test::FileExists(out + "/PAGE.TXT"));
}

TEST_F(MainFormOptionsTest, SameDirNamesTheOpenSourcesDirectoryInTheStatusLine) {
  std::filesystem::create_directory(tmp.File("web"));
  Open(tmp.Write("web/page.htm", test::kDosSource));
  const std::string other = tmp.File("other/");
  std::filesystem::create_directory(other);
  // Both a directory and the same-directory box are set. The box wins for the output, while the
  // typed directory is kept in SavedOutputDir.
  WithOptionsDialog([&](TOptionsDlg& dlg) {
    dlg.EditOutDir->SetText(other);
    dlg.CheckBoxSameDir->setChecked(true);
    dlg.BitBtn1->click();
  });
  EXPECT_TRUE(form->AppOptions.SameDir);
  EXPECT_EQ(form->AppOptions.SavedOutputDir, other);
  EXPECT_EQ(form->StatusBar->text(),
            QString::fromStdString("Output Directory: " + tmp.File("web/")));
}

}  // namespace
}  // namespace veskor
