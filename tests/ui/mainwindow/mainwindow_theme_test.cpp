// The window and the Options dialog in a dark, a light and a high-contrast theme: every caption
// drawn in the theme's colours, readable on its background, and the lamps without a square of
// their own around them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tests/support/controls.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/mainwindow/lightbar.h"

namespace veskor {
namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Luminance(QRgb colour) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
         0.0722 * channel(qBlue(colour));
}

double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background is the picture's most frequent colour; the text its pixel of the highest
// contrast with it (the glyphs' stems are drawn in the text colour itself).
double TextContrast(const QImage& shot) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      ++counts[shot.pixel(x, y) | 0xff000000u];
    }
  }
  const QRgb background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  double best = 1.0;
  for (const auto& [colour, count] : counts) {
    best = std::max(best, Contrast(colour, background));
  }
  return best;
}

QPalette Theme(QColor window, QColor text, QColor base, QColor highlight) {
  QPalette palette(window);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, text);
  }
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, base);
  return palette;
}

struct ThemeRow {
  const char* name;
  QPalette palette;
};

const std::vector<ThemeRow>& Themes() {
  static const std::vector<ThemeRow> themes = {
      // qt6ct's "darker" scheme, in its main colours.
      {"dark",
       Theme(QColor(53, 53, 53), QColor(240, 240, 240), QColor(42, 42, 42), QColor(42, 130, 218))},
      {"light",
       Theme(QColor(239, 239, 239), QColor(0, 0, 0), QColor(255, 255, 255), QColor(48, 140, 198))},
      {"high contrast",
       Theme(QColor(0, 0, 0), QColor(255, 255, 255), QColor(0, 0, 0), QColor(255, 255, 0))},
  };
  return themes;
}

class MainWindowThemeTest : public test::MainWindowTest {
 protected:
  void SetUp() override {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    saved_ = QApplication::palette();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    QApplication::setPalette(saved_);
  }
  // A new window and its Options dialog in palette, laid out at the designed size.
  void CreateIn(const QPalette& palette) {
    form.reset();
    QApplication::setPalette(palette);
    MainWindowTest::SetUp();
    form->CreateOptionsDialog();
    form->show();
    QCoreApplication::processEvents();
  }
  // The label among the window's whose text is caption, less blanks.
  QLabel* Caption(const QWidget& parent, const QString& caption) const {
    for (QLabel* label : parent.findChildren<QLabel*>()) {
      if (label->text().trimmed().startsWith(caption)) {
        return label;
      }
    }
    return nullptr;
  }

 private:
  QPalette saved_;
};

TEST_F(MainWindowThemeTest, EveryCaptionIsReadableInEachTheme) {
  const QString kCaptions[] = {"Original File:",
                               "Converted File:",
                               "Output Directory:",
                               "Hints",
                               "Pos",
                               "OEM",
                               "Links",
                               "SD"};
  for (const ThemeRow& theme : Themes()) {
    SCOPED_TRACE(theme.name);
    CreateIn(theme.palette);
    for (const QString& caption : kCaptions) {
      QLabel* label = Caption(*form, caption);
      ASSERT_NE(label, nullptr) << caption.toStdString();
      // The label's own area, text and what lies behind it, as the screen shows them.
      const QImage shot = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_GE(TextContrast(shot), 4.5) << caption.toStdString();
      EXPECT_EQ(label->palette().color(QPalette::WindowText),
                theme.palette.color(QPalette::WindowText))
          << caption.toStdString();
    }
    auto* dialog = form->findChild<QWidget*>(QStringLiteral("optionsDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    QCoreApplication::processEvents();
    auto& outputDir = test::Control<QLabel>(*dialog, QStringLiteral("outputDirLabel"));
    const QImage shot = outputDir.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(TextContrast(shot), 4.5) << "the Options dialog's output directory caption";
    dialog->hide();
  }
}

// Around its round, each lamp shows the panel it stands on.
TEST_F(MainWindowThemeTest, LampsStandOnTheirPanelsBackgroundInEachTheme) {
  for (const ThemeRow& theme : Themes()) {
    SCOPED_TRACE(theme.name);
    CreateIn(theme.palette);
    for (LightPanel* panel : form->findChildren<LightPanel*>()) {
      const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QRect lamp = panel->Light()->geometry();
      const QRgb window = theme.palette.color(QPalette::Window).rgb();
      // The lamp's picture starts one pixel in; its corners lie outside the round.
      for (QPoint corner : {lamp.topLeft() + QPoint(1, 1), lamp.topRight() + QPoint(-1, 1),
                            lamp.bottomLeft() + QPoint(1, -1)}) {
        EXPECT_EQ(shot.pixel(corner) | 0xff000000u, window)
            << panel->objectName().toStdString() << " at " << corner.x() << "," << corner.y();
      }
    }
  }
}

}  // namespace
}  // namespace veskor
