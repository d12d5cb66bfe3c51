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
class MainWindowOptionsTest : public test::MainWindowTest {
 protected:
  // The order matters: the base class makes the window, and the dialog is then created from it, so
  // tests can find it under the form.
  void SetUp() override {
    MainWindowTest::SetUp();
    form->CreateOptionsDialog();
  }

  // Opens the dialog through the menu; whileOpen runs inside its modal loop.
  void WithOptionsDialog(const std::function<void(OptionsDialog&)>& whileOpen) {
    bool ran = false;
    // The menu action below blocks in the dialog's modal loop, so the work has to be scheduled
    // before it. The timer fires once that loop runs, and the captured references stay valid
    // because this function has not returned yet.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
      ASSERT_EQ(dlg, test::Child<OptionsDialog>(*form, "optionsDialog"));
      ran = true;
      whileOpen(*dlg);
      // A whileOpen that presses OK has already closed the dialog. In other cases it is closed
      // here, since trigger() would not return while it stays open.
      if (dlg->isVisible()) {
        dlg->reject();
      }
    });
    Child<QAction>("moreOptionsItem")->trigger();
    // Without this check a menu item that opened nothing would pass, as the checks inside
    // whileOpen would simply not run.
    EXPECT_TRUE(ran);
  }
};

TEST_F(MainWindowOptionsTest, TheOptionsMenuHoldsWordWrapShowLightsTodaysPagesAndMore) {
  QStringList items;
  for (QAction* action : Child<QMenu>("optionsMenu")->actions()) {
    items << action->text();
  }
  EXPECT_EQ(items, (QStringList{"Word Wrap", "&Show Lights", "&Today's pages", "&More..."}));
  // The positions differ by one, so Options stands directly before Help.
  EXPECT_EQ(
      Child<QMenuBar>("menuBar")->actions().indexOf(Child<QMenu>("optionsMenu")->menuAction()),
      Child<QMenuBar>("menuBar")->actions().indexOf(Child<QMenu>("helpMenu")->menuAction()) - 1);
  EXPECT_EQ(Child<QAction>("wordWrapItem")->isChecked(), form->ResultEditor()->WordWrap());
}

TEST_F(MainWindowOptionsTest, TheMenusMarksFollowTheEditorAndTheLightBarWhenItOpens) {
  // Qt reports a child as not visible while its window is hidden, so the light bar's state means
  // something only after show().
  form->show();
  // Two rounds take each setting through both of its values, so a mark stuck on or off is caught.
  for (int flip = 0; flip < 2; ++flip) {
    form->ToggleWordWrap();
    form->ToggleLights();
    // The signal stands for the user opening the menu. The settings were changed through the form,
    // not the items, so the marks are compared after it.
    Child<QMenu>("optionsMenu")->aboutToShow();
    EXPECT_EQ(Child<QAction>("wordWrapItem")->isChecked(), form->ResultEditor()->WordWrap());
    EXPECT_EQ(Child<QAction>("showLightsItem")->isChecked(),
              Child<QFrame>("lightBar")->isVisible());
  }
}

TEST_F(MainWindowOptionsTest, WordWrapIsStoredOnlyAtClose) {
  const bool before = form->ResultEditor()->WordWrap();
  Child<QAction>("wordWrapItem")->trigger();
  EXPECT_NE(form->ResultEditor()->WordWrap(), before);
  EXPECT_FALSE(test::FileExists(IniFileName()));
  form->close();
  // The default is the old value, so a key that was not written reads as `before` and the check
  // fails instead of passing by chance.
  EXPECT_EQ(IniFile(IniFileName()).ReadBool("Options", "WordWrap", before), !before);
}

TEST_F(MainWindowOptionsTest, HidingTheLightBarGivesTheEditorItsRoomAndChangesNoOption) {
  form->show();
  // This is a copy, not a reference, so the options can be compared after the clicks.
  const AppOptions before = form->Options();
  Child<QAction>("showLightsItem")->trigger();
  EXPECT_FALSE(Child<QFrame>("lightBar")->isVisible());
  // The panel is 23 high without the light bar and 47 with it, which gives the editor 24 pixels
  // when the bar is hidden.
  EXPECT_EQ(Child<QFrame>("statusPanel")->height(), 23);
  Child<QAction>("showLightsItem")->trigger();
  EXPECT_TRUE(Child<QFrame>("lightBar")->isVisible());
  EXPECT_EQ(Child<QFrame>("statusPanel")->height(), 47);
  EXPECT_EQ(form->Options().ShowHints, before.ShowHints);
  EXPECT_EQ(form->Options().SameDir, before.SameDir);
  EXPECT_EQ(form->Options().OutputDir, before.OutputDir);
  EXPECT_FALSE(test::FileExists(IniFileName()));

  // The choice is not stored: the bar is back at the next start.
  Child<QAction>("showLightsItem")->trigger();
  form->close();
  Create();
  form->show();
  EXPECT_TRUE(Child<QFrame>("lightBar")->isVisible());
  EXPECT_EQ(Child<QFrame>("statusPanel")->height(), 47);
}

TEST_F(MainWindowOptionsTest, TheLightBarHoldsSixPanelsWithGreyLampsAndNoTooltips) {
  // Each panel starts where the one before it ends: 1 + 50 = 51, 51 + 43 = 94, 94 + 48 = 142, and
  // so on to 232. A changed width therefore moves the panels to its right.
  const struct {
    LightPanel* panel;
    Lamp* light;
    int left, width, lightLeft;
    const char* caption;
    const char* hint;
  } panels[] = {
      {Child<LightPanel>("hintsPanel"), Child<Lamp>("hintsLamp"), 1, 50, 30, " Hints",
       "Show Hints Y/N|"},
      {Child<LightPanel>("savePosPanel"), Child<Lamp>("savePosLamp"), 51, 43, 23, " Pos",
       "Save Window Size And Position Y/N|"},
      {Child<LightPanel>("oemPanel"), Child<Lamp>("oemLamp"), 94, 48, 28, " OEM",
       "Output Format OEM(DOS) Y/N|"},
      {Child<LightPanel>("linksPanel"), Child<Lamp>("linksLamp"), 142, 50, 30, " Links",
       "Include All <A HREF...> Y/N|"},
      {Child<LightPanel>("sameDirPanel"), Child<Lamp>("sameDirLamp"), 192, 40, 19, " SD", ""},
      {Child<LightPanel>("html5Panel"), Child<Lamp>("html5Lamp"), 232, 40, 19, " H5",
       "Today's Pages Y/N|"},
  };
  for (const auto& p : panels) {
    SCOPED_TRACE(p.caption);
    EXPECT_EQ(p.panel->parentWidget(), Child<QFrame>("lightBar"));
    EXPECT_EQ(p.panel->geometry(), QRect(p.left, 1, p.width, 21));
    EXPECT_EQ(p.panel->Caption()->text(), QString::fromLatin1(p.caption));
    // The hint text is kept in the panel's own property, while Qt's tooltip and status tip stay
    // empty. The "SD" panel has no hint.
    EXPECT_EQ(p.panel->Hint(), QString::fromLatin1(p.hint));
    EXPECT_TRUE(p.panel->toolTip().isEmpty());
    EXPECT_TRUE(p.panel->statusTip().isEmpty());
    EXPECT_EQ(p.light->parentWidget(), p.panel);
    EXPECT_EQ(p.light->geometry(), QRect(p.lightLeft, 1, 17, 17));
    EXPECT_EQ(p.light->ActiveLight(), LampColour::Gray);
    EXPECT_FALSE(p.light->DarkLite());
    EXPECT_FALSE(p.light->HeavyLite());
  }
}

TEST_F(MainWindowOptionsTest, TheLightsMirrorTheOptionsAtTheIdlePass) {
  // The two arrays are matched by index, so an option and its lamp must keep the same place in
  // both.
  bool* options[] = {&form->Options().ShowHints, &form->Options().SavePos, &form->Options().Oem,
                     &form->Options().ShowHref,  &form->Options().SameDir, &form->Options().Html5};
  Lamp* lights[] = {Child<Lamp>("hintsLamp"), Child<Lamp>("savePosLamp"), Child<Lamp>("oemLamp"),
                    Child<Lamp>("linksLamp"), Child<Lamp>("sameDirLamp"), Child<Lamp>("html5Lamp")};
  // One option at a time is on, and all six lamps are checked each time. A lamp wired to the wrong
  // option shows up as two wrong colours in the same round.
  for (int on = 0; on < 6; ++on) {
    for (int i = 0; i < 6; ++i) {
      *options[i] = i == on;
    }
    // The options are written directly, so the lamps learn of the change only in this pass.
    form->UpdateOnIdle();
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(lights[i]->ActiveLight(), i == on ? LampColour::Green : LampColour::Gray)
          << on << " " << i;
    }
  }
}

// Clicks a light panel on its lamp or on its caption, as a user does.
void ClickLight(LightPanel& panel, bool onLamp) {
  // The cast gives both branches of the conditional a common pointer type.
  QWidget* target = onLamp ? static_cast<QWidget*>(panel.Light()) : panel.Caption();
  // (8, 8) is the middle of the 17 by 17 lamp; the caption is clicked near its left edge.
  QTest::mouseClick(target, Qt::LeftButton, {}, onLamp ? QPoint(8, 8) : QPoint(3, 10));
}

TEST_F(MainWindowOptionsTest, ALightClickFlipsItsOptionOnceAndWritesItsKeyAtOnce) {
  form->show();
  const struct {
    LightPanel* panel;
    // A pointer to member lets the same row reach the option in the window and name it to the
    // dialog.
    bool AppOptions::*option;
    const char* key;
  } lights[] = {
      {Child<LightPanel>("hintsPanel"), &AppOptions::ShowHints, "ShowHints"},
      {Child<LightPanel>("savePosPanel"), &AppOptions::SavePos, "SavePos"},
      {Child<LightPanel>("oemPanel"), &AppOptions::Oem, "OEM"},
      {Child<LightPanel>("linksPanel"), &AppOptions::ShowHref, "ShowHref"},
      {Child<LightPanel>("sameDirPanel"), &AppOptions::SameDir, "SameDir"},
      {Child<LightPanel>("html5Panel"), &AppOptions::Html5, "Html5"},
  };
  for (const auto& l : lights) {
    SCOPED_TRACE(l.key);
    // Lamp and caption are clicked in turn, so each option ends as it began. If one click were
    // handled by both the lamp and its panel, the option would flip twice and look unchanged.
    for (const bool onLamp : {true, false}) {
      const bool before = form->Options().*l.option;
      ClickLight(*l.panel, onLamp);
      EXPECT_EQ(form->Options().*l.option, !before) << onLamp;
      EXPECT_EQ(test::Child<OptionsDialog>(*form, "optionsDialog")->OptionShown(l.option), !before);
      // A new IniFile reads the stored value while the window is still open, so the click itself
      // must have written it, as "1" for on and "0" for off.
      EXPECT_EQ(IniFile(IniFileName()).ReadString("Options", l.key, ""), before ? "0" : "1");
      form->UpdateOnIdle();
      EXPECT_EQ(l.panel->Light()->ActiveLight(), LightColour(!before));
    }
  }
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainWindowOptionsTest, TheHintsLightSwitchesTheTooltipsAtOnce) {
  const bool before = app.ShowHints();
  form->ToggleHints();
  EXPECT_EQ(app.ShowHints(), !before);
  EXPECT_EQ(form->Options().ShowHints, !before);
}

TEST_F(MainWindowOptionsTest, SameDirOnAndOffRestoresTheOutputDirectoryAcrossOpens) {
  const std::string chosen = tmp.File("chosen/");
  form->Options().OutputDir = chosen;
  form->ToggleSameDir();
  // Switching on sets the chosen directory aside, because OutputDir will now follow each opened
  // source.
  EXPECT_EQ(form->Options().SavedOutputDir, chosen);
  EXPECT_TRUE(
      test::Child<OptionsDialog>(*form, "optionsDialog")->OptionShown(&AppOptions::SameDir));
  // The field is locked while the directory follows the source, and it is open again at the end of
  // the test.
  EXPECT_FALSE(
      Control<EntryField>(*test::Child<OptionsDialog>(*form, "optionsDialog"), "outputDirField")
          .isEnabled());
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + form->Options().WorkDir));
  // Two sources in different directories show that OutputDir moves each time, while the directory
  // set aside must survive both moves.
  for (const char* dir : {"a", "b"}) {
    std::filesystem::create_directories(tmp.File(dir));
    Open(tmp.Write(std::string(dir) + "/page.htm", test::kDosSource));
    form->UpdateOnIdle();
    EXPECT_EQ(form->Options().OutputDir, tmp.File(std::string(dir) + "/"));
    EXPECT_EQ(form->Files().OutputFile, tmp.File(std::string(dir) + "/PAGE.TXT"));
  }
  form->ToggleSameDir();  // the open source's directory
  // Off and on again with a source open: the status line now names b/, and the last switch off
  // still has to bring back the chosen directory.
  form->ToggleSameDir();
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + tmp.File("b/")));
  form->ToggleSameDir();
  EXPECT_FALSE(form->Options().SameDir);
  EXPECT_EQ(form->Options().OutputDir, chosen);
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + chosen));
  EXPECT_TRUE(
      Control<EntryField>(*test::Child<OptionsDialog>(*form, "optionsDialog"), "outputDirField")
          .isEnabled());
}

TEST_F(MainWindowOptionsTest, SameDirOffWithNothingSetAsideKeepsTheWorkDirectory) {
  // Setting the flag directly skips the switch that fills SavedOutputDir, so switching off has
  // nothing to restore. OutputDir must then end at the work directory, not at an empty path.
  form->Options().SameDir = true;  // as loaded at start
  form->Options().WorkDir = tmp.File("work/");
  form->UpdateOnIdle();
  form->ToggleSameDir();
  EXPECT_FALSE(form->Options().SameDir);
  EXPECT_EQ(form->Options().OutputDir, tmp.File("work/"));
}

TEST_F(MainWindowOptionsTest, ARefusedWriteInALightClickIsReportedAndTheOptionStaysChanged) {
  const QString status = Status();
  const std::string output = form->Options().OutputDir;
  // The settings file lies in the test's private directory, which user nobody cannot reach.
  const int result = test::RunUnprivileged([&] {
    // The handlers are called directly with their sender, so no mouse event or shown window is
    // needed. Each of the two writes is refused and brings its own error box.
    Child<Lamp>("oemLamp")->OnClick()(Child<Lamp>("oemLamp"));
    Child<LightPanel>("sameDirPanel")->OnClick()(Child<LightPanel>("sameDirPanel"));
    if (!ErrorBoxShown(2)) {
      return 1;
    }
    // The change stays in the options and in the dialog although it could not be stored, so all
    // parts of the window still agree for this run.
    if (!form->Options().Oem || !form->Options().SameDir ||
        !test::Child<OptionsDialog>(*form, "optionsDialog")->OptionShown(&AppOptions::SameDir)) {
      return 2;
    }
    // The SD light's status line and output directory stay as they were.
    return Status() == status && form->Options().OutputDir == output ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: no error boxes, 2: option lost, 3: status changed, 100: no nobody";
}

TEST_F(MainWindowOptionsTest, TheDialogLivesHiddenForTheRunAndMoreShowsItModally) {
  OptionsDialog* dlg = test::Child<OptionsDialog>(*form, "optionsDialog");
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->OutputDirText(), form->Options().OutputDir);
  // Two openings with the same pointer afterwards show that closing only hides the dialog; one
  // deleted on close would leave `dlg` dangling.
  for (int opening = 0; opening < 2; ++opening) {
    WithOptionsDialog([](OptionsDialog& open) {
      EXPECT_TRUE(open.isModal());
      EXPECT_TRUE(open.isVisible());
    });
    EXPECT_EQ(test::Child<OptionsDialog>(*form, "optionsDialog"), dlg);
    EXPECT_FALSE(dlg->isVisible());
  }
}

TEST_F(MainWindowOptionsTest, OptionsAndDirectorySetInTheDialogServeTheNextConvert) {
  const std::string source = tmp.Write("page.htm", test::kDosSource);
  const std::string out = tmp.File("Converted");
  // The directory exists already and is empty, so the conversion below has neither a creation nor
  // an overwrite question to ask.
  std::filesystem::create_directory(out);
  WithOptionsDialog([&](OptionsDialog& dlg) {
    Control<QCheckBox>(dlg, "oemCheck").setChecked(true);
    dlg.SetOutputDirText(out);
    Control<QPushButton>(dlg, "okButton").click();
    EXPECT_FALSE(dlg.isVisible());
  });
  EXPECT_TRUE(form->Options().Oem);
  // The text was entered without a trailing slash; OK adds it, so file names can be appended
  // directly.
  EXPECT_EQ(form->Options().OutputDir, out + "/");
  EXPECT_EQ(Status(), QString::fromStdString("Output Directory: " + out + "/"));
  // The file is read while the window is still open, so these values were stored by OK and not at
  // close.
  const IniFile ini(IniFileName());
  EXPECT_EQ(ini.ReadString("Options", "OutputDir", ""), out + "/");
  EXPECT_TRUE(ini.ReadBool("Options", "OEM", false));

  Open(source);
  Convert();
  EXPECT_TRUE(dialogs.Messages().empty());
  // The name shows both settings at work: the directory chosen in the dialog and the .ASC ending
  // that the OEM option gives.
  EXPECT_NE(ReadFileBytes(out + "/PAGE.ASC").find("Hello & welcome"), std::string::npos);
  EXPECT_FALSE(test::FileExists(out + "/PAGE.TXT"));
}

TEST_F(MainWindowOptionsTest, SameDirNamesTheOpenSourcesDirectoryInTheStatusLine) {
  std::filesystem::create_directory(tmp.File("web"));
  // The source is opened before the dialog, so that SameDir has a directory to name as soon as OK
  // is pressed.
  Open(tmp.Write("web/page.htm", test::kDosSource));
  const std::string other = tmp.File("other/");
  std::filesystem::create_directory(other);
  WithOptionsDialog([&](OptionsDialog& dlg) {
    dlg.SetOutputDirText(other);
    Control<QCheckBox>(dlg, "sameDirCheck").setChecked(true);
    Control<QPushButton>(dlg, "okButton").click();
  });
  EXPECT_TRUE(form->Options().SameDir);
  // The directory typed in the same visit to the dialog is the one set aside, so switching SameDir
  // off later can bring it back.
  EXPECT_EQ(form->Options().SavedOutputDir, other);
  EXPECT_EQ(Child<QLabel>("statusBar")->text(),
            QString::fromStdString("Output Directory: " + tmp.File("web/")));
}

}  // namespace
}  // namespace veskor
