// The About box: the product's name and version on black, its logo, and a band of text that
// scrolls up without end while the box is open.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "widgets/dialogbase.h"
#include "widgets/scrollingpicture.h"

class QFrame;

namespace veskor {

class AboutBox : public DialogBase {
  Q_OBJECT
 public:
  // The box with all its controls, the band ready to scroll from its top once shown.
  explicit AboutBox(QWidget* parent = nullptr);

 private:
  QFrame* backgroundPanel_;
  QLabel* productNameLabel_;
  QLabel* versionLabel_;
  QLabel* todaysPagesLabel_;
  QLabel* logoLabel_;
  ScrollingPicture* scrollingBand_;
  QPushButton* okButton_;
};

// Creates an About box owned by the application, shows it modally and destroys it once closed.
void ShowAboutBox();

}  // namespace veskor
