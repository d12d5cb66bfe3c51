// The main window's Options menu and the Options dialog made at start-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "settingsfile/appoptions.h"
#include "settingsfile/inifile.h"
#include "tests/support/controls.h"
#include "tests/support/unprivileged.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/dialogs/optionsdialog.h"

namespace veskor {
namespace {

using test::Control;
using test::ReadFileBytes;

// The window as start-up makes it: the Options dialog right after the window.
class MainFormOptionsTest : public test::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    form->CreateOptionsDlg();
  }

  // Opens the dialog through the menu; whileOpen runs inside its modal loop.
  void WithOptionsDialog(const std::function<void(OptionsDialog&)>& whileOpen) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
      ASSERT_EQ(dlg, form->OptionsDlg);
      ran = true;
      whileOpen(*dlg);
      if (dlg->isVisible()) {
        dlg->reject();
      }
    });
    form->More1->trigger();
    EXPECT_TRUE(ran);
  }
};

TEST_F(MainFormOptionsTest, TheOptionsMenuHoldsWordWrapShowLightsAndMore) {
  QStringList items;
  for (QAction* action : form->Options1->actions()) {
    items << action->text();
  }
  EXPECT_EQ(items, (QStringList{"Word Wrap", "&Show Lights", "&More..."}));
  EXPECT_EQ(form->MainMenu->actions().indexOf(form->Options1->menuAction()),
            form->MainMenu->actions().indexOf(form->Help1->menuAction()) - 1);
  EXPECT_EQ(form->WordWrap1->isChecked(), form->ConvMemo->WordWrap());
}

TEST_F(MainFormOptionsTest, TheMenusMarksFollowTheEditorAndTheLightBarWhenItOpens) {
  form->show();
  for (int flip = 0; flip < 2; ++flip) {
    form->WordWrap1Click();
    form->ShowLights1Click();
    form->Options1->aboutToShow();
    EXPECT_EQ(form->WordWrap1->isChecked(), form->ConvMemo->WordWrap());
    EXPECT_EQ(form->ShowLights1->isChecked(), form->InfoPanel->isVisible());
  }
}

TEST_F(MainFormOptionsTest, WordWrapIsStoredOnlyAtClose) {
  const bool before = form->ConvMemo->WordWrap();
  form->WordWrap1->trigger();
  EXPECT_NE(form->ConvMemo->WordWrap(), before);
  EXPECT_FALSE(test::FileExists(IniFileName()));
  form->close();
  EXPECT_EQ(IniFile(IniFileName()).ReadBool("Options", "WordWrap", before), !before);
}

TEST_F(MainFormOptionsTest, HidingTheLightBarGivesTheEditorItsRoomAndChangesNoOption) {
  form->show();
  const AppOptions before = form->AppOptions;
  form->ShowLights1->trigger();
  EXPECT_FALSE(form->InfoPanel->isVisible());
  EXPECT_EQ(form->Panel7->height(), 23);
  form->ShowLights1->trigger();
  EXPECT_TRUE(form->InfoPanel->isVisible());
  EXPECT_EQ(form->Panel7->height(), 47);
  EXPECT_EQ(form->AppOptions.ShowHints, before.ShowHints);
  EXPECT_EQ(form->AppOptions.SameDir, before.SameDir);
  EXPECT_EQ(form->AppOptions.OutputDir, before.OutputDir);
  EXPECT_FALSE(test::FileExists(IniFileName()));

  // The choice is not stored: the bar is back at the next start.
  form->ShowLights1->trigger();
  form->close();
  Create();
  form->show();
  EXPECT_TRUE(form->InfoPanel->isVisible());
  EXPECT_EQ(form->Panel7->height(), 47);
}

TEST_F(MainFormOptionsTest, TheLightBarHoldsFivePanelsWithGreyLampsAndNoTooltips) {
  const struct {
    LightPanel* panel;
    Lamp* light;
    int left, width, lightLeft;
    const char* caption;
    const char* hint;
  } panels[] = {
      {form->Panel3, form->HintsLight, 1, 50, 30, " Hints", "Show Hints Y/N|"},
      {form->Panel4, form->PosLight, 51, 43, 23, " Pos", "Save Window Size And Position Y/N|"},
      {form->Panel6, form->OEMLight, 94, 48, 28, " OEM", "Output Format OEM(DOS) Y/N|"},
      {form->Panel5, form->LinksLight, 142, 50, 30, " Links", "Include All <A HREF...> Y/N|"},
      {form->Panel8, form->SameDirLight, 192, 40, 19, " SD", ""},
  };
  for (const auto& p : panels) {
    SCOPED_TRACE(p.caption);
    EXPECT_EQ(p.panel->parentWidget(), form->InfoPanel);
    EXPECT_EQ(p.panel->geometry(), QRect(p.left, 1, p.width, 21));
    EXPECT_EQ(p.panel->Caption->text(), QString::fromLatin1(p.caption));
    EXPECT_EQ(p.panel->Hint, QString::fromLatin1(p.hint));
    EXPECT_TRUE(p.panel->toolTip().isEmpty());
    EXPECT_TRUE(p.panel->statusTip().isEmpty());
    EXPECT_EQ(p.light->parentWidget(), p.panel);
    EXPECT_EQ(p.light->geometry(), QRect(p.lightLeft, 1, 17, 17));
    EXPECT_EQ(p.light->ActiveLight(), LampColour::alGray);
    EXPECT_FALSE(p.light->DarkLite());
    EXPECT_FALSE(p.light->HeavyLite());
  }
}

TEST_F(MainFormOptionsTest, TheLightsMirrorTheOptionsAtTheIdlePass) {
  bool* options[] = {&form->AppOptions.ShowHints, &form->AppOptions.SavePos, &form->AppOptions.Oem,
                     &form->AppOptions.ShowHref, &form->AppOptions.SameDir};
  Lamp* lights[] = {form->HintsLight, form->PosLight, form->OEMLight, form->LinksLight,
                    form->SameDirLight};
  for (int on = 0; on < 5; ++on) {
    for (int i = 0; i < 5; ++i) {
      *options[i] = i == on;
    }
    form->ApplicationIdle();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(lights[i]->ActiveLight(), i == on ? LampColour::alGreen : LampColour::alGray)
          << on << " " << i;
    }
  }
}

// Clicks a light panel on its lamp or on its caption, as a user does.
void ClickLight(LightPanel& panel, bool onLamp) {
  QWidget* target = onLamp ? static_cast<QWidget*>(panel.Light) : panel.Caption;
  QTest::mouseClick(target, Qt::LeftButton, {}, onLamp ? QPoint(8, 8) : QPoint(3, 10));
}

TEST_F(MainFormOptionsTest, ALightClickFlipsItsOptionOnceAndWritesItsKeyAtOnce) {
  form->show();
  const struct {
    LightPanel* panel;
    bool AppOptions::*option;
    const char* key;
  } lights[] = {
      {form->Panel3, &AppOptions::ShowHints, "ShowHints"},
      {form->Panel4, &AppOptions::SavePos, "SavePos"},
      {form->Panel6, &AppOptions::Oem, "OEM"},
      {form->Panel5, &AppOptions::ShowHref, "ShowHref"},
      {form->Panel8, &AppOptions::SameDir, "SameDir"},
  };
  for (const auto& l : lights) {
    SCOPED_TRACE(l.key);
    for (const bool onLamp : {true, false}) {
      const bool before = form->AppOptions.*l.option;
      ClickLight(*l.panel, onLamp);
      EXPECT_EQ(form->AppOptions.*l.option, !before) << onLamp;
      EXPECT_EQ(form->OptionsDlg->OptionShown(l.option), !before);
      EXPECT_EQ(IniFile(IniFileName()).ReadString("Options", l.key, ""), before ? "0" : "1");
      form->ApplicationIdle();
      EXPECT_EQ(l.panel->Light->ActiveLight(), LightColour(!before));
    }
  }
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainFormOptionsTest, TheHintsLightSwitchesTheTooltipsAtOnce) {
  const bool before = app.ShowHints();
  form->HintsLightClick();
  EXPECT_EQ(app.ShowHints(), !before);
  EXPECT_EQ(form->AppOptions.ShowHints, !before);
}

TEST_F(MainFormOptionsTest, SameDirOnAndOffRestoresTheOutputDirectoryAcrossOpens) {
  const std::string chosen = tmp.File("chosen/");
  form->AppOptions.OutputDir = chosen;
  form->SameDirLightClick();
  EXPECT_EQ(form->AppOptions.SavedOutputDir, chosen);
  EXPECT_TRUE(form->OptionsDlg->OptionShown(&AppOptions::SameDir));
  EXPECT_FALSE(Control<EntryField>(*form->OptionsDlg, "outputDirField").isEnabled());
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + form->AppOptions.WorkDir));
  for (const char* dir : {"a", "b"}) {
    std::filesystem::create_directories(tmp.File(dir));
    Open(tmp.Write(std::string(dir) + "/page.htm", test::kDosSource));
    form->ApplicationIdle();
    EXPECT_EQ(form->AppOptions.OutputDir, tmp.File(std::string(dir) + "/"));
    EXPECT_EQ(form->ConversionFiles.OutputFile, tmp.File(std::string(dir) + "/PAGE.TXT"));
  }
  form->SameDirLightClick();  // the open source's directory
  form->SameDirLightClick();
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + tmp.File("b/")));
  form->SameDirLightClick();
  EXPECT_FALSE(form->AppOptions.SameDir);
  EXPECT_EQ(form->AppOptions.OutputDir, chosen);
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + chosen));
  EXPECT_TRUE(Control<EntryField>(*form->OptionsDlg, "outputDirField").isEnabled());
}

TEST_F(MainFormOptionsTest, SameDirOffWithNothingSetAsideKeepsTheWorkDirectory) {
  form->AppOptions.SameDir = true;  // as loaded at start
  form->AppOptions.WorkDir = tmp.File("work/");
  form->ApplicationIdle();
  form->SameDirLightClick();
  EXPECT_FALSE(form->AppOptions.SameDir);
  EXPECT_EQ(form->AppOptions.OutputDir, tmp.File("work/"));
}

TEST_F(MainFormOptionsTest, ARefusedWriteInALightClickIsReportedAndTheOptionStaysChanged) {
  const QString status = Status();
  const std::string output = form->AppOptions.OutputDir;
  // The settings file lies in the test's private directory, which user nobody cannot reach.
  const int result = test::RunUnprivileged([&] {
    form->OEMLight->OnClick()(form->OEMLight);
    form->Panel8->OnClick()(form->Panel8);
    if (!ErrorBoxShown(2)) {
      return 1;
    }
    if (!form->AppOptions.Oem || !form->AppOptions.SameDir ||
        !form->OptionsDlg->OptionShown(&AppOptions::SameDir)) {
      return 2;
    }
    // The SD light's status line and output directory stay as they were.
    return Status() == status && form->AppOptions.OutputDir == output ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: no error boxes, 2: option lost, 3: status changed, 100: no nobody";
}

TEST_F(MainFormOptionsTest, TheDialogLivesHiddenForTheRunAndMoreShowsItModally) {
  OptionsDialog* dlg = form->OptionsDlg;
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->OutputDirText(), form->AppOptions.OutputDir);
  for (int opening = 0; opening < 2; ++opening) {
    WithOptionsDialog([](OptionsDialog& open) {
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
  WithOptionsDialog([&](OptionsDialog& dlg) {
    Control<QCheckBox>(dlg, "oemCheck").setChecked(true);
    dlg.SetOutputDirText(out);
    Control<QPushButton>(dlg, "okButton").click();
    EXPECT_FALSE(dlg.isVisible());
  });
  EXPECT_TRUE(form->AppOptions.Oem);
  EXPECT_EQ(form->AppOptions.OutputDir, out + "/");
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + out + "/"));
  const IniFile ini(IniFileName());
  EXPECT_EQ(ini.ReadString("Options", "OutputDir", ""), out + "/");
  EXPECT_TRUE(ini.ReadBool("Options", "OEM", false));

  Open(source);
  Convert();
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_NE(ReadFileBytes(out + "/PAGE.ASC").find("Hello & welcome"), std::string::npos);
  EXPECT_FALSE(test::FileExists(out + "/PAGE.TXT"));
}

TEST_F(MainFormOptionsTest, SameDirNamesTheOpenSourcesDirectoryInTheStatusLine) {
  std::filesystem::create_directory(tmp.File("web"));
  Open(tmp.Write("web/page.htm", test::kDosSource));
  const std::string other = tmp.File("other/");
  std::filesystem::create_directory(other);
  WithOptionsDialog([&](OptionsDialog& dlg) {
    dlg.SetOutputDirText(other);
    Control<QCheckBox>(dlg, "sameDirCheck").setChecked(true);
    Control<QPushButton>(dlg, "okButton").click();
  });
  EXPECT_TRUE(form->AppOptions.SameDir);
  EXPECT_EQ(form->AppOptions.SavedOutputDir, other);
  EXPECT_EQ(form->StatusBar->text(),
            QString::fromStdString("Output Directory: " + tmp.File("web/")));
}

}  // namespace
}  // namespace veskor
