// The Options dialog on real directories with scripted message boxes.
#include "ui/dialogs/optionsdialog.h"
#include "desktop/helptopics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QEvent>
#include <QFocusEvent>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/io/paths.h"
#include "tests/support/unprivileged.h"
#include "tests/ui/dialogs/optionsdialog_fixture.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;
using test::Control;
using test::OptionsDialogTest;
using test::ReadFileBytes;
using test::RunUnprivileged;
using test::SharedDir;

// The lowest lightness of any pixel of image.
int Darkest(const QImage& image) {
  // Starts at the highest lightness there is, so the first pixel can only lower it. An image
  // without pixels gives 255.
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // QColor made from a pixel value ignores its alpha, so a transparent pixel counts with the
      // colour stored in it. Lightness runs from 0 for black to 255 for white.
      darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
    }
  }
  return darkest;
}

// The tests compare the whole text, so the path has to be passed as the dialog stores it, with its
// closing separator: "/x/new/" and not "/x/new".
QString Question(const std::string& path) {
  return QStringLiteral("Path ") + DecodeFileName(path) + QStringLiteral(" doesn't exist, create?");
}

// The dialog is only made, not shown, so sizes, captions and tab order must be right from its
// construction on.
TEST_F(OptionsDialogTest, HasTheDesignedControlsInTabOrder) {
  OptionsDialog& dlg = Dialog();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Options"));
  EXPECT_EQ(dlg.size(), QSize(330, 282));
  // Equal minimum and maximum sizes are what fixes the size of the dialog.
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
  EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
  EXPECT_TRUE(dlg.font().bold());
  EXPECT_EQ(dlg.font().pixelSize(), 11);

  // The order of the rows is itself tested: it is the order in which Tab walks the controls. A new
  // control has to be entered at its place in that order, or the rows on both sides of it fail.
  const struct {
    QWidget* widget;
    QRect place;
    const char* caption;
    const char* tip;
  } controls[] = {
      {&Control<EntryField>(dlg, "outputDirField"), {16, 24, 219, 20}, "", ""},
      {&Control<QPushButton>(dlg, "browseButton"), {241, 22, 63, 23}, "Browse...", ""},
      {&Control<QCheckBox>(dlg, "hintsCheck"),
       {40, 76, 97, 17},
       "Show Hints",
       "Shows these popup tooltips"},
      {&Control<QCheckBox>(dlg, "savePosCheck"),
       {40, 100, 153, 17},
       "Save Window Position",
       "Saves Window Size and Position"},
      {&Control<QCheckBox>(dlg, "oemCheck"),
       {40, 124, 157, 17},
       "Output OEM (DOS)",
       "Converts to OEM Format (*.ASC)"},
      {&Control<QCheckBox>(dlg, "linksCheck"),
       {40, 147, 97, 17},
       "Show Links",
       "Shows all HREF=\"xxx ....\" in the converted file"},
      {&Control<QCheckBox>(dlg, "sameDirCheck"),
       {40, 171, 139, 17},
       "Same Directory",
       "Input Directory = Output Directory"},
      {&Control<QCheckBox>(dlg, "html5Check"),
       {40, 195, 139, 17},
       "Today's pages",
       "Opens and converts UTF-8 pages, scripts and style sheets as veskor-convert --html5 does"},
      {&Control<QPushButton>(dlg, "okButton"), {34, 242, 77, 27}, "OK", ""},
      {&Control<QPushButton>(dlg, "cancelButton"), {127, 242, 77, 27}, "Cancel", ""},
      {&Control<QPushButton>(dlg, "helpButton"), {220, 242, 77, 27}, "&Help", ""},
  };
  QWidget* previous = nullptr;
  for (const auto& c : controls) {
    const QString name = c.widget->objectName();
    // Left, top and height as designed; a caption wider in this face widens its control.
    EXPECT_EQ(c.widget->pos(), c.place.topLeft()) << name.toStdString();
    EXPECT_EQ(c.widget->height(), c.place.height()) << name.toStdString();
    EXPECT_GE(c.widget->width(), c.place.width()) << name.toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) {
      EXPECT_EQ(button->text(), QString::fromLatin1(c.caption));
    }
    EXPECT_EQ(c.widget->toolTip(), QString::fromLatin1(c.tip)) << name.toStdString();
    EXPECT_TRUE(c.widget->statusTip().isEmpty());
    // Each row is checked against the one before it, so the first has nothing to check.
    // NextTabStop passes over labels, frames and whatever else Tab does not stop at, so those need
    // no row.
    if (previous) {
      EXPECT_EQ(test::NextTabStop(previous), c.widget) << name.toStdString();
    }
    previous = c.widget;
  }
  EXPECT_TRUE(Control<QPushButton>(dlg, "okButton").isDefault());
  EXPECT_EQ(Control<QLabel>(dlg, "outputDirLabel").text(), QStringLiteral("Output directory"));
  EXPECT_EQ(Control<QLabel>(dlg, "outputDirLabel").pos(), QPoint(15, 5));
  EXPECT_EQ(Control<QFrame>(dlg, "bevel").geometry(), QRect(15, 63, 298, 163));
  // The limit for the native path style; the Dos style has 255, which its own test checks.
  EXPECT_EQ(Control<EntryField>(dlg, "outputDirField").MaxLength(), 4095u);
}

TEST_F(OptionsDialogTest, CreationShowsTheOutputDirectoryAndEachOpeningPrefersTheSavedOne) {
  OptionsDialog& dlg = Dialog();
  EXPECT_EQ(dlg.OutputDirText(), tmp.File("out/"));
  // Text left in the field does not outlive an opening. The options are changed only after the
  // dialog was made, so Open has to read them afresh: it finds a saved directory, and that wins
  // over OutputDir, which still names out/.
  dlg.SetOutputDirText("/typed/but/cancelled");
  owner.options.SavedOutputDir = tmp.File("saved/");
  owner.options.Oem = true;
  Open();
  EXPECT_EQ(dlg.OutputDirText(), tmp.File("saved/"));
  EXPECT_TRUE(Control<QCheckBox>(dlg, "hintsCheck").isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dlg, "savePosCheck").isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dlg, "oemCheck").isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dlg, "linksCheck").isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dlg, "sameDirCheck").isChecked());
  EXPECT_TRUE(Control<EntryField>(dlg, "outputDirField").isEnabled());
  EXPECT_TRUE(Control<QPushButton>(dlg, "browseButton").isEnabled());
  // This asks the dialog for its own focus widget, which is known even when the window is not the
  // active one.
  EXPECT_EQ(dlg.focusWidget(), &Control<EntryField>(dlg, "outputDirField"));
}

TEST_F(OptionsDialogTest, SameDirDisablesTheFieldAndBrowseAlsoWhenSetFromCodeWhileHidden) {
  OptionsDialog& dlg = Dialog();
  ASSERT_FALSE(dlg.isVisible());
  // No activation has run yet, so the field and the button must follow the box's change of state
  // itself, not a click or an opening.
  Control<QCheckBox>(dlg, "sameDirCheck").setChecked(true);
  EXPECT_FALSE(Control<EntryField>(dlg, "outputDirField").isEnabled());
  EXPECT_FALSE(Control<QPushButton>(dlg, "browseButton").isEnabled());
  Control<QCheckBox>(dlg, "sameDirCheck").setChecked(false);
  EXPECT_TRUE(Control<EntryField>(dlg, "outputDirField").isEnabled());
  EXPECT_TRUE(Control<QPushButton>(dlg, "browseButton").isEnabled());

  // The lines above left everything enabled, so the disabled state seen now must come from the
  // option being read at the opening.
  owner.options.SameDir = true;
  Open();
  EXPECT_TRUE(Control<QCheckBox>(dlg, "sameDirCheck").isChecked());
  EXPECT_FALSE(Control<EntryField>(dlg, "outputDirField").isEnabled());
  EXPECT_FALSE(Control<QPushButton>(dlg, "browseButton").isEnabled());
}

TEST_F(OptionsDialogTest, TheFieldAndBrowseLookDisabledUnderSameDir) {
  Open();
  for (const char* name : {"outputDirField", "browseButton"}) {
    SCOPED_TRACE(name);
    // Looked up by the common base class, so one loop can serve both the entry field and the
    // button.
    auto& control = Control<QWidget>(*dialog, name);
    // The round before ended with the box checked; without this the second control would be
    // pictured disabled both times.
    Control<QCheckBox>(*dialog, "sameDirCheck").setChecked(false);
    const QImage enabled = control.grab().toImage();
    Control<QCheckBox>(*dialog, "sameDirCheck").setChecked(true);
    // Stops the test if the state did not change, since two pictures of the same state would say
    // nothing about the look.
    ASSERT_FALSE(control.isEnabled());
    const QImage disabled = control.grab().toImage();
    // The text is the darkest thing drawn: black while enabled, a clear grey while not.
    EXPECT_EQ(Darkest(enabled), 0);
    EXPECT_GT(Darkest(disabled), 60);
  }
}

TEST_F(OptionsDialogTest, ActivationRunsOncePerOpeningNotAfterEveryMessageBox) {
  OptionsDialog& dlg = Dialog();
  dlg.show();
  // Changed between the showing and the posted activation: the activation takes it.
  owner.options.OutputDir = tmp.File("later/");
  // Showing only posts the activation; it runs here. That is why the directory changed after
  // show() is the one the field takes.
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.OutputDirText(), tmp.File("later/"));

  dlg.SetOutputDirText("/chosen/in/the/browser/");
  // A window also gets this event when a message box over it closes. Were the activation to run
  // again then, it would overwrite the text just chosen with the one from the options.
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&dlg, &activate);
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.OutputDirText(), "/chosen/in/the/browser/");

  // Closing arms the activation again: the next opening drops the chosen text and shows the
  // option's directory once more.
  dlg.reject();
  Open();
  EXPECT_EQ(dlg.OutputDirText(), tmp.File("later/"));
}

TEST_F(OptionsDialogTest, OkWithAnExistingDirectoryKeepsItsCaseStoresAllAndCloses) {
  // The name has capitals and a space, so any change of case would name another directory, which
  // does not exist, and a question would come up.
  fs::create_directories(tmp.File("Mixed Case/Out"));
  Open();
  Control<QCheckBox>(*dialog, "oemCheck").setChecked(true);
  Control<QCheckBox>(*dialog, "hintsCheck").setChecked(false);
  // Typed without a closing slash on purpose; the options, the field, the settings file and the
  // status line must all get it with one.
  Type(tmp.File("Mixed Case/Out"));
  EXPECT_TRUE(Ok());
  EXPECT_EQ(owner.options.OutputDir, tmp.File("Mixed Case/Out/"));
  EXPECT_EQ(dialog->OutputDirText(), tmp.File("Mixed Case/Out/"));
  EXPECT_TRUE(owner.options.Oem);
  EXPECT_FALSE(owner.options.ShowHints);
  EXPECT_EQ(owner.stores, 1);
  EXPECT_EQ(Setting("OutputDir"), tmp.File("Mixed Case/Out/"));
  EXPECT_EQ(Setting("OEM"), "1");
  EXPECT_EQ(Setting("ShowHints"), "0");
  EXPECT_EQ(owner.status, DecodeFileName("Output Directory: " + tmp.File("Mixed Case/Out/")));
  EXPECT_TRUE(dialogs.Messages().empty());
  // The saved directory is taken over only while Same Directory is on, which it is not here.
  EXPECT_TRUE(owner.options.SavedOutputDir.empty());
}

// Today's pages is stored once it has been on, and then kept by every later OK.
TEST_F(OptionsDialogTest, TodaysPagesFollowsItsBoxAndIsStoredOnceItHasBeenOn) {
  Open();
  Type(tmp.File("out"));
  EXPECT_TRUE(Ok());
  // The other options are written at every OK, as OEM's 0 shows. This one stays out of the file as
  // long as it has never been on.
  EXPECT_EQ(Setting("Html5"), "<absent>");
  EXPECT_EQ(Setting("OEM"), "0");
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    OptionsDialog& dlg = Open();
    // The box must show what the round before left behind. The first round finds it off and turns
    // it on; the second finds it on and turns it off, after which the file holds 0 and not
    // nothing.
    EXPECT_EQ(Control<QCheckBox>(dlg, "html5Check").isChecked(), !on);
    Control<QCheckBox>(dlg, "html5Check").setChecked(on);
    EXPECT_EQ(dlg.OptionShown(&AppOptions::Html5), on);
    EXPECT_TRUE(Ok());
    EXPECT_EQ(owner.options.Html5, on);
    EXPECT_EQ(Setting("Html5"), on ? "1" : "0");
  }
  // Sets the box straight from code, by the same member pointer that OptionShown reads it with.
  dialog->ShowOption(&AppOptions::Html5, true);
  EXPECT_TRUE(Control<QCheckBox>(*dialog, "html5Check").isChecked());
}

TEST_F(OptionsDialogTest, OkWithAMissingDirectoryAsksCreatesItAsTypedAndStaysOpen) {
  Open();
  const std::string typed = tmp.File("new/Deeper");
  Type(typed);
  // The answer has to be queued before OK, because the question is asked and answered inside the
  // click.
  dialogs.AnswerMessage(mrOk);
  // Creating the directory does not close the dialog: the first OK creates and stores, and only a
  // second one closes.
  EXPECT_FALSE(Ok());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Confirmation);
  EXPECT_EQ(dialogs.Messages()[0].Buttons, mbOKCancel);
  // The written rule asks about and stores the upper-cased name, another directory here.
  EXPECT_EQ(dialogs.Messages()[0].Text, Question(typed + "/"));
  // Neither new nor Deeper existed, so both levels were created, spelt as typed.
  EXPECT_TRUE(fs::is_directory(typed));
  EXPECT_EQ(dialog->OutputDirText(), typed + "/");
  EXPECT_EQ(owner.options.OutputDir, typed + "/");
  EXPECT_EQ(Setting("OutputDir"), typed + "/");
  EXPECT_EQ(owner.status, DecodeFileName("Output Directory: " + typed + "/"));
  EXPECT_TRUE(dialog->isVisible());

  // The directory is there by now, so no second question comes: the message count stays at 1 while
  // the stores go to 2.
  EXPECT_TRUE(Ok());
  EXPECT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(owner.stores, 2);
}

TEST_F(OptionsDialogTest, DecliningTheCreationRevertsTheFieldToItsTextAtFocusIn) {
  OptionsDialog& dlg = Open();
  // The field remembers its text when it gets the focus. The event is sent by hand, so the test
  // does not depend on the window being active.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(&Control<EntryField>(dlg, "outputDirField"), &focusIn);
  ASSERT_EQ(Control<EntryField>(dlg, "outputDirField").SavedText(),
            DecodeFileName(tmp.File("out/")));
  // Setting the text sends no focus event, so the remembered text is still out/. That is what the
  // field goes back to when the question is declined.
  Type(tmp.File("declined"));
  dialogs.AnswerMessage(mrCancel);
  EXPECT_FALSE(Ok());
  EXPECT_EQ(dlg.OutputDirText(), tmp.File("out/"));
  EXPECT_FALSE(fs::exists(tmp.File("declined")));
  EXPECT_EQ(owner.options.OutputDir, tmp.File("out/"));
  EXPECT_EQ(owner.stores, 0);
}

TEST_F(OptionsDialogTest, ARefusedNameWarnsRevertsAndCancelKeepsTheCheckBoxesOfThatOk) {
  OptionsDialog& dlg = Open();
  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(&Control<EntryField>(dlg, "outputDirField"), &focusIn);
  Control<QCheckBox>(dlg, "linksCheck").setChecked(true);
  Control<QCheckBox>(dlg, "savePosCheck").setChecked(false);
  // The doubled slash makes the name invalid, so it is refused with a warning before any question
  // about creating it could come up.
  Type(tmp.File("a//b"));
  EXPECT_FALSE(Ok());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Warning);
  EXPECT_EQ(dialogs.Messages()[0].Buttons, mbOK);
  EXPECT_EQ(dialogs.Messages()[0].Text,
            QStringLiteral("Invalid Directory name! Please re-edit and try again."));
  EXPECT_EQ(dlg.OutputDirText(), tmp.File("out/"));
  EXPECT_EQ(dlg.focusWidget(), &Control<EntryField>(dlg, "outputDirField"));

  // OK takes the check boxes into the options before it looks at the directory, and Cancel does
  // not take them back. Both changes therefore stay in memory, while nothing is stored and no
  // settings file appears.
  Control<QPushButton>(dlg, "cancelButton").click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(owner.options.ShowHref);
  EXPECT_FALSE(owner.options.SavePos);
  EXPECT_EQ(owner.stores, 0);
  EXPECT_FALSE(test::FileExists(owner.ini.FileName()));
}

TEST_F(OptionsDialogTest, CancelAndEscapeChangeNothing) {
  for (const bool escape : {false, true}) {
    OptionsDialog& dlg = Open();
    Control<QCheckBox>(dlg, "oemCheck").setChecked(true);
    // The root exists, so OK would have accepted it. That the option keeps out/ is due to the way
    // of closing alone.
    Type("/");
    if (escape) {
      QTest::keyClick(&dlg, Qt::Key_Escape);
    } else {
      Control<QPushButton>(dlg, "cancelButton").click();
    }
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(owner.options.Oem);
    EXPECT_EQ(owner.options.OutputDir, tmp.File("out/"));
  }
  EXPECT_EQ(owner.stores, 0);
}

TEST_F(OptionsDialogTest, SameDirOnTakesAnExistingDirectoryAsTheSavedOneAndNamesTheSource) {
  owner.options.SameDir = true;
  const std::string other = tmp.File("other/");
  fs::create_directories(other);
  for (const bool sourceOpen : {false, true}) {
    // With Same Directory on, the status line names where the output will really go: the directory
    // of the open source, src/ for src/page.htm, or the working directory without one. src/ is
    // never created here, so the name alone is enough.
    owner.source = sourceOpen ? std::optional<std::string>(tmp.File("src/page.htm")) : std::nullopt;
    Open();
    // The directory in the field is still looked at although Same Directory disables it. If it
    // exists, it becomes both the output and the saved directory.
    dialog->SetOutputDirText(other);
    EXPECT_TRUE(Ok());
    EXPECT_EQ(owner.options.OutputDir, other);
    EXPECT_EQ(owner.options.SavedOutputDir, other);
    EXPECT_EQ(Setting("OutputDir"), other);
    EXPECT_EQ(owner.status, DecodeFileName("Output Directory: " +
                                           (sourceOpen ? tmp.File("src/") : tmp.File("work/"))));
  }
}

TEST_F(OptionsDialogTest, SameDirOnWithAMissingDirectoryClosesWithoutWriting) {
  owner.options.SameDir = true;
  // Without Same Directory the first text would bring the question and the second the warning.
  // Here both close the dialog silently, leave the directories as they were and still set the
  // status line.
  for (const std::string& text : {tmp.File("missing"), std::string()}) {
    Open();
    dialog->SetOutputDirText(text);
    EXPECT_TRUE(Ok()) << text;
    EXPECT_EQ(owner.options.OutputDir, tmp.File("out/"));
    EXPECT_TRUE(owner.options.SavedOutputDir.empty());
    EXPECT_EQ(owner.status, DecodeFileName("Output Directory: " + tmp.File("work/")));
  }
  EXPECT_EQ(owner.stores, 0);
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(OptionsDialogTest, TheSavedOutputDirectoryIsNeverEmptied) {
  owner.options.SavedOutputDir = tmp.File("work/");
  Open();
  Type(tmp.File("out"));
  // This OK changes the output directory only. The saved one is kept, and since an opening prefers
  // it, the field shows work/ next time and not the out/ just accepted.
  EXPECT_TRUE(Ok());
  EXPECT_EQ(owner.options.OutputDir, tmp.File("out/"));
  EXPECT_EQ(owner.options.SavedOutputDir, tmp.File("work/"));
  Open();
  EXPECT_EQ(dialog->OutputDirText(), tmp.File("work/"));
}

TEST_F(OptionsDialogTest, TheRootIsAnExistingDirectoryAndAnEmptyFieldNone) {
  Open();
  Type("/");
  EXPECT_TRUE(Ok());
  // The root already ends in a slash, so none is added; "//" would be the sign of an unconditional
  // one.
  EXPECT_EQ(owner.options.OutputDir, "/");
  EXPECT_EQ(Setting("OutputDir"), "/");

  Open();
  // An empty name gets the warning and not the question, and the root accepted above stays the
  // output directory.
  Type("");
  EXPECT_FALSE(Ok());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Warning);
  EXPECT_EQ(owner.options.OutputDir, "/");
}

// The dialog's help page says what the field takes: an empty field is refused, a relative name
// kept as the full path it names.
TEST_F(OptionsDialogTest, ItsHelpPageTellsWhatTheFieldTakes) {
  const std::string page = ReadFileBytes(std::string(VESKOR_HELP_SOURCES) + "/options.html");
  Open();
  Type("");
  EXPECT_FALSE(Ok());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(page.find("Leave it empty"), std::string::npos);
  // The phrase is searched with the line break it has in the page, so rewrapping that paragraph
  // makes this fail even though the words are the same.
  EXPECT_NE(page.find("It may not be left\nempty"), std::string::npos);

  fs::create_directories(tmp.File("rel"));
  // The fixture makes the temporary directory the current one, so "rel" names the directory just
  // created there.
  Type("rel");
  EXPECT_TRUE(Ok());
  EXPECT_EQ(owner.options.OutputDir, tmp.File("rel/"));
  EXPECT_EQ(page.find("must be a full path"), std::string::npos);
  EXPECT_NE(page.find("kept as the full path it names"), std::string::npos);
}

TEST_F(OptionsDialogTest, LongPathsAreNeitherCutNorShortenedInTheQuestion) {
  // Over 255 bytes, in components the file system takes.
  std::string deep = tmp.Path();
  // Each round adds 61 bytes, so the path ends between 300 and 360 long. From a start of 20 bytes,
  // five rounds give 325. The components stay at 60, well within what one name may have.
  while (deep.size() < 300) {
    deep += std::string(60, 'd') + "/";
  }
  fs::create_directories(deep);
  Open();
  Type(deep);
  EXPECT_TRUE(Ok());
  EXPECT_EQ(owner.options.OutputDir, deep);
  EXPECT_EQ(Setting("OutputDir"), deep);

  // Two missing levels of 200 characters each bring the question's path above 700 bytes. It must
  // appear there in full, and the directory must be created under the full name too.
  const std::string missing = deep + std::string(200, 'n') + "/" + std::string(200, 'm');
  Open();
  Type(missing);
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(Ok());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text, Question(missing + "/"));
  EXPECT_TRUE(fs::is_directory(missing));
  EXPECT_EQ(owner.options.OutputDir, missing + "/");
}

TEST_F(OptionsDialogTest, RelativeNamesAreStoredAsTheAbsolutePathTheyName) {
  fs::create_directories(tmp.File("rel"));
  // All names are resolved against the temporary directory. "work/../rel/" is stored without its
  // detour and "." as the directory itself, so what is stored no longer depends on the current
  // directory.
  const struct {
    const char* typed;
    std::string stored;
    bool asks;
  } cases[] = {
      {"rel", tmp.File("rel/"), false},
      {".", tmp.Path(), false},
      {"work/../rel/", tmp.File("rel/"), false},
      {"fresh", tmp.File("fresh/"), true},
  };
  for (const auto& c : cases) {
    Open();
    Type(c.typed);
    // Messages pile up over the rows; clearing them makes the first one belong to this row.
    dialogs.ClearRecords();
    if (c.asks) {
      dialogs.AnswerMessage(mrOk);
      EXPECT_FALSE(Ok());
      ASSERT_EQ(dialogs.Messages().size(), 1u);
      EXPECT_EQ(dialogs.Messages()[0].Text, Question(c.stored));
      // A created directory leaves the dialog open. It has to be closed here, or the next Open
      // would not be a new opening.
      dialog->reject();
    } else {
      EXPECT_TRUE(Ok()) << c.typed;
    }
    EXPECT_EQ(owner.options.OutputDir, c.stored) << c.typed;
  }
  EXPECT_TRUE(fs::is_directory(tmp.File("fresh")));
}

TEST_F(OptionsDialogTest, HelpAsksForTopic29) {
  Open();
  Control<QPushButton>(*dialog, "helpButton").click();
  // Guards the indexing below: without a recorded request the test ends here.
  ASSERT_EQ(app.HelpRequests().size(), 1u);
  EXPECT_EQ(app.HelpRequests()[0].Command, HelpCommand::Context);
  EXPECT_EQ(app.HelpRequests()[0].Data, kHelpOptions);
  EXPECT_TRUE(dialog->isVisible());
}

// The Dos style's rules on DOS names such as c:\out, made as directories of those names in the
// current directory.
TEST_F(OptionsDialogTest, DosStyleKeepsTheWrittenRules) {
  // On a POSIX file system the colon and the backslash are ordinary characters, so this makes one
  // directory of that whole name in the temporary directory.
  fs::create_directory("c:\\out");
  // The style counts only when the dialog is first made, so this must be the first use of it in
  // the test. Later calls get the same dialog back, whatever style they pass.
  Open(PathStyle::Dos);
  EXPECT_EQ(Control<EntryField>(*dialog, "outputDirField").MaxLength(), 255u);
  Type("c:\\out");
  EXPECT_TRUE(Ok());
  EXPECT_EQ(owner.options.OutputDir, "c:\\out\\");
  EXPECT_EQ(dialog->OutputDirText(), "c:\\out\\");
  EXPECT_EQ(owner.status, QStringLiteral("Output Directory: c:\\out\\"));

  Open(PathStyle::Dos);
  Type("C:\\NEW");
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(Ok());
  // The last message is taken because nothing was cleared before. The question shows the name with
  // its closing backslash, while the directory is created without it.
  EXPECT_EQ(dialogs.Messages().back().Text,
            QStringLiteral("Path C:\\NEW\\ doesn't exist, create?"));
  EXPECT_TRUE(fs::is_directory("C:\\NEW"));
  EXPECT_EQ(owner.options.OutputDir, "C:\\NEW\\");
  EXPECT_TRUE(Ok());

  // In turn: a space, a name of nine letters where DOS allows eight, a doubled backslash, a drive
  // without its colon, nothing at all and an @. Each must bring exactly one warning and never a
  // question.
  for (const char* refused :
       {"C:\\MY DIR", "C:\\ABCDEFGHI", "C:\\A\\\\B", "C\\DIR", "", "c:\\a@b"}) {
    dialogs.ClearRecords();
    Open(PathStyle::Dos);
    Type(refused);
    EXPECT_FALSE(Ok()) << refused;
    ASSERT_EQ(dialogs.Messages().size(), 1u) << refused;
    EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Warning) << refused;
    // A refused name leaves the dialog open, so it is closed by hand to give the next name a fresh
    // opening.
    dialog->reject();
  }
}

// The position is the owner's corner plus half the difference in size: 100 + (600 - 330) / 2 = 235
// and 50 + (400 - 258) / 2 = 121. Odd differences lose their half, as 501 / 2 gives 250. A form
// larger than its owner goes negative and is not pushed back: 10 + (100 - 330) / 2 = -105.
TEST(CenterOnForm, CentresTheOuterFrameByIntegerHalves) {
  const struct {
    QRect owner;
    QSize form;
    QPoint expected;
  } cases[] = {
      {{100, 50, 600, 400}, {330, 258}, {235, 121}},
      {{0, 0, 601, 401}, {100, 100}, {250, 150}},
      {{10, 10, 100, 100}, {330, 258}, {-105, -69}},
  };
  for (const auto& c : cases) {
    // Neither widget is ever shown, so no window manager adds a frame and pos() is exactly what
    // was set.
    QWidget owner;
    owner.setGeometry(c.owner);
    QWidget form;
    form.resize(c.form);
    CenterOnForm(form, owner);
    EXPECT_EQ(form.pos(), c.expected);
  }
}

// Creation under a parent the user may not write in.
TEST_F(OptionsDialogTest, AFailedCreationIsReportedAndChangesNothing) {
  SharedDir shared;
  const std::string parent = shared.File("ro");
  fs::create_directory(parent);
  // Takes the write permission from everybody, the owner included. Root is not bound by it, which
  // is why the click below runs under RunUnprivileged.
  ASSERT_EQ(::chmod(parent.c_str(), 0555), 0);
  const std::string before = "[Options]\nOutputDir=" + tmp.File("out/") + "\n";
  // The settings file gets known contents first, so that the comparison at the end can show it was
  // not touched by a single byte.
  test::WriteFileBytes(owner.ini.FileName(), before);
  Open();
  Type(parent + "/new/deeper");
  // The steps run inside answer with a number for the first thing that went wrong, and the
  // expectation outside turns it into a message. A new check needs a number of its own, and 100 is
  // taken.
  const int result = RunUnprivileged([&] {
    dialogs.AnswerMessage(mrOk);
    const bool closed = Ok();
    if (closed || !dialog->isVisible()) {
      return 1;
    }
    // Two boxes are expected in this order: the question, answered with OK, and then the error,
    // which must name the path that could not be made.
    if (dialogs.Messages().size() != 2 || dialogs.Messages()[1].Type != MsgDlgType::Error ||
        !dialogs.Messages()[1].Text.contains(DecodeFileName(parent + "/new"))) {
      return 2;
    }
    // Unlike a declined question, a failed creation leaves the typed text in the field, without an
    // added slash, so the user can correct it. Options and store count are as before.
    if (owner.options.OutputDir != tmp.File("out/") || owner.stores != 0 ||
        dialog->OutputDirText() != parent + "/new/deeper") {
      return 3;
    }
    return 0;
  });
  EXPECT_EQ(result, 0) << "1: closed, 2: no error box, 3: state changed, 100: no nobody";
  EXPECT_FALSE(fs::exists(parent + "/new"));
  EXPECT_EQ(ReadFileBytes(owner.ini.FileName()), before);
}

// A settings file the user may not write.
TEST(OptionsDialogSettings, ARefusedWriteIsReportedAndKeepsTheNewDirectoryInMemory) {
  // Declared first and so destroyed last, after the dialog and the owner whose settings file lies
  // inside it.
  SharedDir shared;
  const std::string ro = shared.File("ro");
  fs::create_directory(ro);
  const std::string chosen = shared.File("chosen/");
  fs::create_directory(chosen);
  // The fixture keeps its settings file in a writable directory, so this test builds its own owner
  // with the file in ro, and with it the application and the dialogs.
  test::FakeOwner owner(ro + "/veskor.INI");
  owner.options.OutputDir = shared.Path() + "/";
  // Comes after everything that has to be created; from here on no file can be added to ro by an
  // ordinary user.
  ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
  Application app(test::App());
  ScriptedDialogs dialogs;
  OptionsDialog dlg(owner, app, dialogs);
  dlg.show();
  QCoreApplication::processEvents();
  // An existing directory, so no question is asked and the one message counted below can only be
  // the failed write.
  dlg.SetOutputDirText(chosen);
  const int result = RunUnprivileged([&] {
    Control<QPushButton>(dlg, "okButton").click();
    if (!dlg.isVisible()) {
      return 1;
    }
    if (dialogs.Messages().size() != 1 || dialogs.Messages()[0].Type != MsgDlgType::Error) {
      return 2;
    }
    // The new directory is in the options although storing it failed, so the program goes on using
    // it. The dialog stays open with the error reported.
    return owner.options.OutputDir == chosen ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: closed, 2: no error box, 3: directory lost, 100: no nobody";
  EXPECT_FALSE(fs::exists(ro + "/veskor.INI"));
}

}  // namespace
}  // namespace veskor
