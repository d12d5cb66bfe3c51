/*
 * Checks how a window's size, position and state go into an INI file and come back from it. The
 * fixture turns the configuration directory into a temporary one, so that Store writes the file
 * Restore reads, and Stored returns what Save wrote. Keys join the window's name to a suffix, as
 * in TMainForm_Width, and the stored bounds are the outer ones, frame included. Before a window is
 * shown its outer and inner bounds are equal; the tests of the frame show the window and process
 * events first.
 */
#include "desktop/windowplacement.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "settingsfile/inifile.h"
#include "tests/support/tempdir.h"

namespace veskor::test {

// A top-level window of its own class, as the main window is.
class MainWindow : public QWidget {
  Q_OBJECT
};

namespace {

const PlacementItems kAll{PlacementItem::Size, PlacementItem::Location, PlacementItem::State};
// Stands for the items given to the constructor: with kAll there, Restore(kDefault) restores size,
// location and state.
const PlacementItems kDefault{PlacementItem::Default};
constexpr const char* kProgram = "/opt/veskor/bin/veskor";
constexpr const char* kWindow = "TMainForm";

// A configuration directory of its own for each test, and a form at its designed bounds.
class WindowPlacementTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before any Restore or Save: with beside false the INI name has no directory, and
    // this variable decides where the file lies.
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1), 0);
    form_.setGeometry(kDesigned);
  }
  // The name follows from kProgram: "veskor" with the extension INI. A change of kProgram has to
  // be made here too.
  std::string SettingsPath() const { return config_.File("veskor.INI"); }
  void Store(const std::string& text) { WriteFileBytes(SettingsPath(), text); }
  std::string Stored() const { return ReadFileBytes(SettingsPath()); }
  // The available area of the only screen the tests run on.
  static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  void Restore(PlacementItems items = kAll) {
    // Each call makes a new WindowPlacement, so only the file and the form carry anything from one
    // call to the next.
    WindowPlacement(kWindow, kProgram, false, kAll).Restore(items, form_);
  }
  void Save(PlacementItems items = kAll) {
    WindowPlacement(kWindow, kProgram, false, kAll).Save(items, form_);
  }

  static constexpr QRect kDesigned{30, 40, 500, 300};
  TempDir config_;
  MainWindow form_;
};

// Each item is one bit, so a set is the sum of its items: 2 + 4 + 8 makes 14 for kAll. Default has
// a bit of its own and is not part of kAll.
TEST(PlacementItems, IsOneByteOfBits) {
  EXPECT_EQ(sizeof(PlacementItems), 1u);
  EXPECT_EQ(kDefault.Bits(), 1);
  EXPECT_EQ(PlacementItems{PlacementItem::Size}.Bits(), 2);
  EXPECT_EQ(PlacementItems{PlacementItem::Location}.Bits(), 4);
  EXPECT_EQ(PlacementItems{PlacementItem::State}.Bits(), 8);
  EXPECT_EQ(kAll.Bits(), 14);
  EXPECT_TRUE(kAll.Contains(PlacementItem::Location));
  EXPECT_FALSE(kAll.Contains(PlacementItem::Default));
  EXPECT_EQ(PlacementItems{}.Bits(), 0);
}

TEST(WindowPlacement, DefaultItemsWithDefaultAreRefused) {
  // Default refers to the very set being given here, so it is refused alone as well as beside a
  // valid item.
  for (const PlacementItems items :
       {kDefault, PlacementItems{PlacementItem::Default, PlacementItem::Size}}) {
    try {
      WindowPlacement restorer(kWindow, kProgram, false, items);
      ADD_FAILURE() << "created with default items " << int(items.Bits());
    } catch (const InvalidPlacementItems& e) {
      EXPECT_STREQ(e.what(),
                   "Attempt to initialize default window position paramaters with set  "
                   "containing [default] item.  Default params may contain only members of "
                   "[size, location, state].  ");
    }
  }
}

struct NameCase {
  const char* program;
  // True keeps the program's directory in front of the INI name; false leaves the bare name.
  bool beside;
  PathStyle style;
  std::string iniName;
};

TEST(WindowPlacement, NamesItsFileAfterTheProgram) {
  const std::string longDir = "C:\\" + std::string(120, 'D') + "\\";
  const std::string longPosix = "/" + std::string(300, 'p') + "/";
  const NameCase cases[] = {
      {"/opt/veskor/bin/veskor", false, PathStyle::Posix, "veskor.INI"},
      {"/opt/veskor/bin/veskor", true, PathStyle::Posix, "/opt/veskor/bin/veskor.INI"},
      {"/opt/v.1/prog.bin", true, PathStyle::Posix, "/opt/v.1/prog.INI"},
      {"C:\\VESKOR\\VESKOR11.EXE", false, PathStyle::Dos, "VESKOR11.INI"},
      {"C:\\VESKOR\\VESKOR11.EXE", true, PathStyle::Dos, "C:\\VESKOR\\VESKOR11.INI"},
      {"C:VESKOR11.EXE", true, PathStyle::Dos, "C:\\VESKOR11.INI"},
  };
  for (const NameCase& c : cases) {
    // Only an extension in the last part of the path is replaced, so the dot in "/opt/v.1" stays.
    // In Dos style a bare drive gains a backslash: "C:VESKOR11.EXE" gives "C:\VESKOR11.INI".
    const WindowPlacement restorer(kWindow, c.program, c.beside, kAll, c.style);
    EXPECT_EQ(restorer.IniName(), c.iniName) << c.program;
    EXPECT_EQ(restorer.Section(), "WindowsRestorer");
    EXPECT_EQ(restorer.DefaultItems(), kAll);
  }
  // The Dos style keeps 100 characters; a path of this platform is kept whole.
  const std::string dosProgram = longDir + "VESKOR11.EXE";
  // longDir has 3 + 120 + 1 = 124 characters, so the cut at 100 falls among the D's, and neither
  // the program's name nor ".INI" is left.
  EXPECT_EQ(WindowPlacement(kWindow, dosProgram, true, kAll, PathStyle::Dos).IniName(),
            longDir.substr(0, 100));
  EXPECT_EQ(WindowPlacement(kWindow, longPosix + "veskor", true, kAll).IniName(),
            longPosix + "veskor.INI");
}

TEST_F(WindowPlacementTest, FirstStartKeepsTheFormAsItIs) {
  // A plain widget that was never moved, as form_ already has a position from SetUp and could not
  // show whether Restore sets one.
  QWidget fresh;
  fresh.resize(420, 260);
  WindowPlacement(kWindow, kProgram, false, kAll).Restore(kDefault, fresh);
  EXPECT_EQ(fresh.size(), QSize(420, 260));
  // Not pinned: the window system still chooses where a new window goes.
  EXPECT_FALSE(fresh.testAttribute(Qt::WA_Moved));
  EXPECT_EQ(fresh.windowState(), Qt::WindowNoState);
  Restore();
  EXPECT_EQ(form_.frameGeometry(), kDesigned);
}

TEST_F(WindowPlacementTest, RestoresBoundsAndNormalState) {
  Store(
      "[WindowsRestorer]\nTMainForm_Width=640\nTMainForm_Height=480\nTMainForm_Top=70\n"
      "TMainForm_Left=$20\nTMainForm_WindowState=2\n");
  // Starts maximised, so that the stored state 2, normal, has something to undo. In the bounds,
  // $20 is hexadecimal for 32.
  form_.setWindowState(Qt::WindowMaximized);
  Restore(kDefault);
  EXPECT_EQ(form_.windowState(), Qt::WindowNoState);
  EXPECT_EQ(form_.frameGeometry(), QRect(32, 70, 640, 480));
}

TEST_F(WindowPlacementTest, MaximisedStateIgnoresTheStoredBounds) {
  Store(
      "[WindowsRestorer]\nTMainForm_Width=640\nTMainForm_Height=480\nTMainForm_Top=70\n"
      "TMainForm_Left=80\nTMainForm_WindowState=3\n");
  Restore();
  EXPECT_TRUE(form_.isMaximized());
  // Once the form is shown maximised, its normal geometry is what it would return to: still the
  // designed bounds, not 640 by 480.
  form_.show();
  EXPECT_EQ(form_.normalGeometry(), kDesigned);
}

TEST_F(WindowPlacementTest, MinimisedStateStartsMinimised) {
  Store("[WindowsRestorer]\nTMainForm_WindowState=1\nTMainForm_Width=640\n");
  Restore();
  EXPECT_TRUE(form_.isMinimized());
  // Unlike the maximised state, the minimised one still lets the stored width through, and it
  // needs no other bounds beside it.
  EXPECT_EQ(form_.frameGeometry().width(), 640);
}

TEST_F(WindowPlacementTest, OtherStatesLeaveTheStateButApplyTheBounds) {
  // Only 1, 2 and 3 name a state. 65540 is 0x10004, which leaves 4 in 16 bits, so it counts as
  // unknown like 7.
  for (const char* state : {"0", "7", "-1", "abc", "65540"}) {
    // The form is shared by all passes; without this reset, the bounds of the pass before would
    // already match.
    form_.setWindowState(Qt::WindowNoState);
    form_.setGeometry(kDesigned);
    Store(std::string("[WindowsRestorer]\nTMainForm_Width=600\nTMainForm_Height=400\n"
                      "TMainForm_Top=11\nTMainForm_Left=12\nTMainForm_WindowState=") +
          state + "\n");
    Restore();
    EXPECT_EQ(form_.windowState(), Qt::WindowNoState) << state;
    EXPECT_EQ(form_.frameGeometry(), QRect(12, 11, 600, 400)) << state;
  }
  // 65537 is 1 in 16 bits: minimised.
  Store("[WindowsRestorer]\nTMainForm_WindowState=65537\n");
  Restore();
  EXPECT_TRUE(form_.isMinimized());
}

TEST_F(WindowPlacementTest, InvalidWidthKeepsTheCurrentWidthOnly) {
  // Keys match in any case, and 0x10 is read as 16. "abc" is no number, so the width stays at 500
  // while the other three values apply.
  Store(
      "[WindowsRestorer]\ntmainform_width=abc\nTMAINFORM_HEIGHT=410\nTMainForm_Top=0x10\n"
      "TMainForm_Left=5\n");
  Restore();
  EXPECT_EQ(form_.frameGeometry(), QRect(5, 16, kDesigned.width(), 410));
}

TEST_F(WindowPlacementTest, ValuesAreCutTo16Bits) {
  // 66136 is 0x10258: 600 in the low 16 bits; $FFFF0190 is 400; 65535 is -1, one pixel above
  // the screen, so the window comes back onto the screen's top edge (read as 65535 it would
  // come back at the bottom edge).
  ASSERT_TRUE(Screen().contains(QRect(0, 0, 610, 400))) << "a screen too small for the test";
  Store(
      "[WindowsRestorer]\nTMainForm_Width=66136\nTMainForm_Height=$FFFF0190\n"
      "TMainForm_Top=65535\nTMainForm_Left=-65526\n");
  // The left edge wraps the other way: -65526 + 65536 = 10. Top is read as -1 and then moved to 0,
  // as the bounds must lie on the screen.
  Restore();
  EXPECT_EQ(form_.frameGeometry(), QRect(10, 0, 600, 400));
}

struct OffScreenCase {
  const char* what;
  // The test adds the area's top left corner before storing, as the file holds absolute positions.
  QRect stored;  // relative to the screen's available area
  QRect restored;
};

TEST_F(WindowPlacementTest, BoundsOffTheScreenComeBackOntoIt) {
  // A window that fits is moved, not shrunk: in an area 1000 wide, 300 stored at 950 comes back at
  // 700. Only a side longer than the area is cut, and it then starts at the area's edge.
  const QRect area = Screen();
  const int w = area.width();
  const int h = area.height();
  const OffScreenCase cases[] = {
      {"wholly on the screen", {10, 20, 300, 200}, {10, 20, 300, 200}},
      {"on its edges", {0, 0, w, h}, {0, 0, w, h}},
      {"only the title on the screen", {40, h - 17, 300, 200}, {40, h - 200, 300, 200}},
      {"past the right edge", {w - 50, 30, 300, 200}, {w - 300, 30, 300, 200}},
      {"far above and left", {-5000, -3000, 300, 200}, {0, 0, 300, 200}},
      {"far below and right", {w + 4000, h + 900, 300, 200}, {w - 300, h - 200, 300, 200}},
      {"larger than the screen", {-20, 10, w + 100, h + 50}, {0, 0, w, h}},
  };
  for (const OffScreenCase& c : cases) {
    const QRect stored = c.stored.translated(area.topLeft());
    Store("[WindowsRestorer]\nTMainForm_Width=" + std::to_string(stored.width()) +
          "\nTMainForm_Height=" + std::to_string(stored.height()) + "\nTMainForm_Top=" +
          std::to_string(stored.y()) + "\nTMainForm_Left=" + std::to_string(stored.x()) + "\n");
    Restore();
    EXPECT_EQ(form_.frameGeometry(), c.restored.translated(area.topLeft())) << c.what;
  }
  // Only a size too large for the screen: cut to it, and the window system still places it.
  Store("[WindowsRestorer]\nTMainForm_Width=30000\nTMainForm_Height=20000\n");
  MainWindow sized;
  WindowPlacement(kWindow, kProgram, false, kAll).Restore(kDefault, sized);
  EXPECT_EQ(sized.frameGeometry().size(), area.size());
  EXPECT_FALSE(sized.testAttribute(Qt::WA_Moved));
}

TEST_F(WindowPlacementTest, RestoresOnlyTheRequestedItems) {
  Store(
      "[WindowsRestorer]\nTMainForm_Width=640\nTMainForm_Height=480\nTMainForm_Top=70\n"
      "TMainForm_Left=80\nTMainForm_WindowState=3\n");
  // The stored state 3 was not asked for, so it neither maximises the form nor holds back the
  // stored size.
  Restore({PlacementItem::Size});
  EXPECT_EQ(form_.frameGeometry(), QRect(kDesigned.topLeft(), QSize(640, 480)));
  EXPECT_FALSE(form_.isMaximized());
  Restore({PlacementItem::Location});
  // The size of 640 by 480 remains from the restore before; this one moves only the corner.
  EXPECT_EQ(form_.frameGeometry(), QRect(80, 70, 640, 480));
}

TEST_F(WindowPlacementTest, SavesOuterBoundsAndStateInOrder) {
  // The form is not shown, so it has no frame yet and the outer bounds written are these same
  // numbers.
  form_.setGeometry(15, 25, 610, 390);
  Save(kDefault);
  EXPECT_EQ(Stored(),
            "[WindowsRestorer]\nTMainForm_Width=610\nTMainForm_Height=390\nTMainForm_Top=25\n"
            "TMainForm_Left=15\nTMainForm_WindowState=2\n");
  form_.setWindowState(Qt::WindowMinimized);
  Save({PlacementItem::State});
  // Looks for the one line only, as the bounds saved before are not at issue here.
  EXPECT_NE(Stored().find("TMainForm_WindowState=1\n"), std::string::npos);
}

TEST_F(WindowPlacementTest, SavesMaximisedStateWithTheMaximisedBounds) {
  form_.show();
  form_.setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(form_.isMaximized());
  // Save writes the bounds the window has while maximised, not those it would return to. A later
  // restore of state 3 ignores them.
  const QRect maximised = form_.frameGeometry();
  Save();
  const IniFile ini(SettingsPath());
  EXPECT_EQ(ini.ReadInteger("WindowsRestorer", "TMainForm_WindowState", 0), 3);
  EXPECT_EQ(ini.ReadInteger("WindowsRestorer", "TMainForm_Width", 0), maximised.width());
  // The fallback is -1 because a maximised window may well start at 0, and a missing key must not
  // pass for that.
  EXPECT_EQ(ini.ReadInteger("WindowsRestorer", "TMainForm_Left", -1), maximised.x());
}

TEST_F(WindowPlacementTest, SaveWithOnlyLocationWritesTopAndLeft) {
  // Another section is there first, to show that a save keeps it. The new section goes to the end,
  // without keys for the items not asked for.
  Store("[Options]\nOEM=1\n");
  form_.move(44, 55);
  Save({PlacementItem::Location});
  EXPECT_EQ(Stored(),
            "[Options]\nOEM=1\n\n\n[WindowsRestorer]\nTMainForm_Top=55\nTMainForm_Left=44\n");
}

TEST_F(WindowPlacementTest, ShownWindowStoresAndTakesItsOuterBounds) {
  form_.show();
  // The window system adds the frame through events. Until they are processed both geometries may
  // be equal, and the test could not tell them apart.
  QCoreApplication::processEvents();
  const QRect frame = form_.frameGeometry();
  ASSERT_NE(frame, form_.geometry()) << "the window system draws no frame here";
  Save({PlacementItem::Size, PlacementItem::Location});
  const IniFile ini(SettingsPath());
  EXPECT_EQ(ini.ReadInteger("WindowsRestorer", "TMainForm_Width", 0), frame.width());
  EXPECT_EQ(ini.ReadInteger("WindowsRestorer", "TMainForm_Top", 0), frame.y());

  Store(
      "[WindowsRestorer]\nTMainForm_Width=600\nTMainForm_Height=400\nTMainForm_Top=20\n"
      "TMainForm_Left=10\n");
  Restore();
  QCoreApplication::processEvents();
  EXPECT_EQ(form_.frameGeometry(), QRect(10, 20, 600, 400));
  // The stored size includes the frame, so the inside is smaller by it. The form was shown at its
  // designed size, which makes frame minus kDesigned the frame's share: if it adds 8 to the width,
  // 600 leaves 592.
  EXPECT_EQ(form_.geometry().size(), QSize(600 - (frame.width() - kDesigned.width()),
                                           400 - (frame.height() - kDesigned.height())));
}

TEST_F(WindowPlacementTest, WindowRestoredBeforeItIsShownKeepsItsPlacementOverRestarts) {
  // Each run restores before showing and saves the framed window at its end: the placement
  // must not creep by the frame from one run to the next.
  form_.show();
  QCoreApplication::processEvents();
  ASSERT_NE(form_.frameGeometry(), form_.geometry()) << "the window system draws no frame here";
  const QRect saved = form_.frameGeometry();
  Save();
  for (int run = 0; run < 3; ++run) {
    // A new window has no frame to measure when it is restored, as at a real start. Taking the
    // outer size for the inner one would make it grow by the frame in each run.
    MainWindow next;
    next.resize(kDesigned.size());
    WindowPlacement(kWindow, kProgram, false, kAll).Restore(kDefault, next);
    next.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(next.frameGeometry(), saved) << "run " << run;
    // Saves what this run shows, so that the next pass starts from it and even a small error would
    // add up.
    WindowPlacement(kWindow, kProgram, false, kAll).Save(kDefault, next);
  }
  // Only the size stored: the window system still places the window.
  Store("[WindowsRestorer]\nTMainForm_Width=600\nTMainForm_Height=400\n");
  MainWindow sized;
  WindowPlacement(kWindow, kProgram, false, kAll).Restore(kDefault, sized);
  // Checked before show(), while the attribute can come only from Restore.
  EXPECT_FALSE(sized.testAttribute(Qt::WA_Moved));
  sized.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(sized.frameGeometry().size(), QSize(600, 400));
  // Only the location stored: the designed size stays the window's own.
  Store("[WindowsRestorer]\nTMainForm_Top=60\nTMainForm_Left=50\n");
  MainWindow placed;
  placed.resize(kDesigned.size());
  WindowPlacement(kWindow, kProgram, false, kAll).Restore(kDefault, placed);
  placed.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(placed.frameGeometry().topLeft(), QPoint(50, 60));
  // size() is the inside, without the frame: a location alone sets the frame's corner and leaves
  // the inside as designed.
  EXPECT_EQ(placed.size(), kDesigned.size());
}

TEST_F(WindowPlacementTest, SavedPlacementRestoresOnAnotherForm) {
  form_.setGeometry(101, 102, 503, 304);
  Save();
  // Keys go by the window name given to WindowPlacement, not by the widget, so another form takes
  // over the placement.
  MainWindow other;
  other.setGeometry(kDesigned);
  WindowPlacement(kWindow, kProgram, false, kAll).Restore(kDefault, other);
  EXPECT_EQ(other.frameGeometry(), QRect(101, 102, 503, 304));
  EXPECT_EQ(other.windowState(), Qt::WindowNoState);
}

TEST_F(WindowPlacementTest, RefusedSaveWritesNothingAndRaises) {
  Store("[WindowsRestorer]\nTMainForm_Width=1\n");
  // Read-only for everyone, yet still readable, so that Stored() can show the old text unchanged
  // after the failed save.
  ASSERT_EQ(::chmod(SettingsPath().c_str(), 0444), 0);
  EXPECT_THROW(Save(), FileError);
  EXPECT_EQ(Stored(), "[WindowsRestorer]\nTMainForm_Width=1\n");
}

}  // namespace
}  // namespace veskor::test

#include "windowplacement_test.moc"
