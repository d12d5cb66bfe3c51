/*
 * Compares a lamp's painted pixels with pictures composed independently, and checks its picture
 * names, repaints, clicks and accessibility. Scene puts a lamp on a coloured parent and grabs what
 * is seen there, Expected() builds the same area from the picture resource, and kNames supplies
 * the name for each combination of light, rim and darkness. The repaint and click tests show the
 * window first, and the accessibility tests go through the interface Qt hands out for the lamp.
 */
#include "widgets/lamp.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QEvent>
#include <QImage>
#include <QTest>

namespace veskor {
namespace {

using enum LampColour;

// qRgb() gives an opaque value, the same form pixel() returns for an RGB32 image, so the two can
// be compared directly.
constexpr QRgb kParentColour = qRgb(10, 200, 30);

// The picture names by colour: heavy lit, heavy dark, plain lit, plain dark.
struct NameRow {
  LampColour light;
  const char* names[4];
};
// The names also serve as paths under :/bitmaps/ in Expected(), so a spelling such as MANGENTA can
// change only together with the resource. Plain dark White is BLACK, outside the DARK_ pattern.
constexpr NameRow kNames[] = {
    {Red, {"RED_LITE", "DARK_RED_LITE", "RED", "DARK_RED"}},
    {Blue, {"BLUE_LITE", "DARK_BLUE_LITE", "BLUE", "DARK_BLUE"}},
    {Green, {"GREEN_LITE", "DARK_GREEN_LITE", "GREEN", "DARK_GREEN"}},
    {Yellow, {"YELLOW_LITE", "DARK_YELLOW_LITE", "YELLOW", "DARK_YELLOW"}},
    {Magenta, {"MANGENTA_LITE", "DARK_MANGENTA_LITE", "MANGENTA", "DARK_MANGENTA"}},
    {Gray, {"GRAY_LITE", "DARK_GRAY_LITE", "GRAY", "DARK_GRAY"}},
    {Cyan, {"CYAN_LITE", "DARK_CYAN_LITE", "CYAN", "DARK_CYAN"}},
    {White, {"WHITE_LITE", "DARK_WHITE_LITE", "WHITE", "BLACK"}},
};

// A parent in a colour no picture holds, with a lamp at (0, 0).
struct Scene {
  // Declared before the lamp pointer because the lamp is built with this widget as its parent. The
  // parent also owns the lamp and deletes it, so the pointer is never deleted here.
  QWidget parent;
  Lamp* light;
  Scene() : light(new Lamp(&parent)) {
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(kParentColour));
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    parent.resize(40, 40);
  }
  // Grabs the parent cut to the lamp's place, not the lamp alone, so that the parent's colour
  // shows wherever the lamp paints nothing. The conversion matches Expected(), as images of
  // different formats do not compare equal.
  QImage Grab() {
    return parent.grab(light->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  }
};

// The lamp's area as it should look: the picture from (1, 1), clipped, the parent elsewhere.
QImage Expected(const QString& name, QSize size) {
  QImage expected(size, QImage::Format_RGB32);
  expected.fill(kParentColour);
  if (!name.isEmpty()) {
    // Transparent around the round: there the parent shows.
    const QImage picture = QImage(":/bitmaps/" + name).convertToFormat(QImage::Format_ARGB32);
    // Starts at 1 in both directions and stops at whichever ends first, the lamp or the picture.
    // In a 17 by 17 area a 15 by 15 picture fills 1 to 15 and leaves a margin at 0 and 16, while a
    // 17 by 17 one fills 1 to 16 and is clipped.
    for (int y = 1; y < size.height() && y - 1 < picture.height(); ++y) {
      for (int x = 1; x < size.width() && x - 1 < picture.width(); ++x) {
        if (qAlpha(picture.pixel(x - 1, y - 1)) == 255) {
          expected.setPixel(x, y, picture.pixel(x - 1, y - 1));
        }
      }
    }
  }
  return expected;
}

TEST(Lamp, StartsGreenLitWithHeavyRimAt17By17) {
  Scene scene;
  EXPECT_EQ(scene.light->ActiveLight(), Green);
  EXPECT_FALSE(scene.light->DarkLite());
  EXPECT_TRUE(scene.light->HeavyLite());
  EXPECT_EQ(scene.light->size(), QSize(17, 17));
  const QImage shown = scene.Grab();
  EXPECT_EQ(shown, Expected("GREEN_LITE", {17, 17}));
  // The 15 by 15 picture leaves a margin of the parent's colour all round.
  EXPECT_EQ(shown.pixel(0, 0), kParentColour);
  EXPECT_EQ(shown.pixel(16, 16), kParentColour);
  EXPECT_NE(shown.pixel(8, 8), kParentColour);
}

TEST(Lamp, PictureNameForEveryCombination) {
  for (const NameRow& row : kNames) {
    // The flags are dark first, then heavy, whereas the table puts the two heavy names first.
    EXPECT_EQ(LightPictureName(row.light, false, true), row.names[0]);
    EXPECT_EQ(LightPictureName(row.light, true, true), row.names[1]);
    EXPECT_EQ(LightPictureName(row.light, false, false), row.names[2]);
    EXPECT_EQ(LightPictureName(row.light, true, false), row.names[3]);
  }
}

TEST(Lamp, PaintsTheChosenPictureForEveryCombination) {
  Scene scene;
  for (const NameRow& row : kNames) {
    for (int column = 0; column < 4; ++column) {
      // Decodes the order of the names: columns 0 and 1 are heavy, and the odd ones dark. Column 2
      // is therefore plain and lit, such as RED.
      const bool heavy = column < 2;
      const bool dark = column % 2 == 1;
      scene.light->SetActiveLight(row.light);
      scene.light->SetHeavyLite(heavy);
      scene.light->SetDarkLite(dark);
      EXPECT_EQ(scene.Grab(), Expected(row.names[column], {17, 17})) << row.names[column];
    }
  }
}

TEST(Lamp, PlainPictureLosesItsLastRowAndColumnAtDefaultSize) {
  Scene scene;
  scene.light->SetActiveLight(Gray);
  scene.light->SetHeavyLite(false);
  const QImage shown = scene.Grab();
  // From (1, 1) a 17 by 17 picture would need 18 pixels each way, so the default lamp has room for
  // just 16 of its rows and columns.
  EXPECT_EQ(shown, Expected("GRAY", {17, 17}));
  // A larger lamp shows the whole 17 by 17 picture, row 17 and column 17 included.
  scene.light->resize(19, 19);
  EXPECT_EQ(scene.Grab(), Expected("GRAY", {19, 19}));
  scene.light->SetDarkLite(true);
  EXPECT_EQ(scene.Grab(), Expected("DARK_GRAY", {19, 19}));
}

TEST(Lamp, ColourWithoutPictureDrawsNothing) {
  Scene scene;
  scene.light->SetActiveLight(static_cast<LampColour>(8));
  EXPECT_EQ(LightPictureName(static_cast<LampColour>(8), false, true), QString());
  EXPECT_EQ(scene.Grab(), Expected(QString(), {17, 17}));
}

// Counts the paint events of the object it is installed on as an event filter.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    // False passes the event on, so the lamp still paints; true would swallow it.
    return false;
  }
};

TEST(Lamp, RepaintsOnlyWhenAValueChanges) {
  Scene scene;
  scene.parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.parent));
  PaintCounter counter;
  // Installed only after the window is exposed, which keeps the paints of its first showing out of
  // the count.
  scene.light->installEventFilter(&counter);
  // The steps run in order on one lamp, starting from its green, lit, heavy default, and
  // paintsAfter is the running total. "new dark" expects 2 because "new colour" has already
  // painted once.
  const struct {
    const char* what;
    std::function<void()> set;
    int paintsAfter;
  } steps[] = {
      {"same colour", [&] { scene.light->SetActiveLight(Green); }, 0},
      {"same dark", [&] { scene.light->SetDarkLite(false); }, 0},
      {"same heavy", [&] { scene.light->SetHeavyLite(true); }, 0},
      {"new colour", [&] { scene.light->SetActiveLight(Red); }, 1},
      {"colour again", [&] { scene.light->SetActiveLight(Red); }, 1},
      {"new dark", [&] { scene.light->SetDarkLite(true); }, 2},
      {"dark again", [&] { scene.light->SetDarkLite(true); }, 2},
      {"new heavy", [&] { scene.light->SetHeavyLite(false); }, 3},
      {"heavy again", [&] { scene.light->SetHeavyLite(false); }, 3},
  };
  for (const auto& step : steps) {
    step.set();
    // Nothing may be left waiting either: a repaint is done at once or not at all.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, step.paintsAfter) << step.what;
  }
  EXPECT_EQ(scene.light->ActiveLight(), Red);
  EXPECT_TRUE(scene.light->DarkLite());
  EXPECT_FALSE(scene.light->HeavyLite());
}

TEST(Lamp, LeftClickCallsOnClickWithTheLamp) {
  Scene scene;
  scene.parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.parent));
  std::vector<QObject*> senders;
  scene.light->SetOnClick([&](QObject* sender) { senders.push_back(sender); });
  QTest::mouseClick(scene.light, Qt::LeftButton, {}, QPoint(8, 8));
  QTest::mouseClick(scene.light, Qt::RightButton, {}, QPoint(8, 8));
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], scene.light);
  // Released outside the lamp: no click.
  QTest::mousePress(scene.light, Qt::LeftButton, {}, QPoint(8, 8));
  // The position is in the lamp's own coordinates, so (30, 30) lies outside its 17 by 17 pixels.
  // The count stays at the 1 from the earlier left click.
  QTest::mouseRelease(scene.light, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(senders.size(), 1u);
}

TEST(Lamp, WithoutAnOnLightIsAPictureWithoutActions) {
  Scene scene;
  // Qt keeps the interface in its own cache and owns it, so the test must not delete it.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(scene.light);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Graphic);
  EXPECT_FALSE(iface->state().checkable);
  // The lamp does have an action interface in this case; what it must not offer is the toggle
  // action.
  ASSERT_NE(iface->actionInterface(), nullptr);
  EXPECT_FALSE(
      iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
}

TEST(Lamp, WithAnOnLightIsACheckBoxWhoseToggleClicks) {
  Scene scene;
  scene.light->setAccessibleName(QStringLiteral("Show Hints"));
  scene.light->SetOnLight(Green);
  scene.light->SetActiveLight(Gray);
  int clicks = 0;
  // The handler changes the light itself, as a form would. The toggle action only has to cause the
  // click, and the checked state then follows from the active light matching the "on" light.
  scene.light->SetOnClick([&](QObject* sender) {
    EXPECT_EQ(sender, scene.light);
    ++clicks;
    scene.light->SetActiveLight(scene.light->ActiveLight() == Green ? Gray : Green);
  });
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(scene.light);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::CheckBox);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Show Hints"));
  EXPECT_TRUE(iface->state().checkable);
  EXPECT_FALSE(iface->state().checked);
  QAccessibleActionInterface* actions = iface->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  // The lamp starts Gray and so unchecked; each toggle flips it between Green and Gray.
  const bool kCheckedAfter[] = {true, false, true};
  for (std::size_t i = 0; i < std::size(kCheckedAfter); ++i) {
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks, static_cast<int>(i) + 1);
    EXPECT_EQ(iface->state().checked, kCheckedAfter[i]) << i;
  }
  // Any light but the "on" one is unchecked.
  scene.light->SetActiveLight(Red);
  EXPECT_FALSE(iface->state().checked);
}

}  // namespace
}  // namespace veskor
