#include "ui/dialogs/aboutbox.h"

#include <QFrame>
#include <QStyle>
#include <memory>

#include "desktop/dialogframe.h"
#include "engine/version.h"
#include "widgets/pictures.h"

namespace veskor {

namespace {

// The "System" face was a bold sans-serif one. Liberation Sans stands in for it: DejaVu Sans is
// so wide that the product name would run into the version line at their places. A negative font
// height there is the character height in pixels.
QFont SystemFont(int pixelHeight, bool bold) {
  QFont font("Liberation Sans");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

QLabel* MakeCaption(const QString& text, QWidget* parent, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setFont(SystemFont(16, true));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::yellow);
  label->setPalette(palette);
  label->move(left, top);
  // Sized to its text, as the face standing in for the original is wider than it was.
  label->adjustSize();
  return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : DialogBase(parent) {
  RegisterControlPictures();
  setObjectName(QStringLiteral("aboutBox"));
  setWindowTitle("About");
  // A fixed dialog frame whose only border icon is the system menu with Close.
  AskForFixedDialogFrame(*this, FrameButtons::SystemMenu);
  setFixedSize(458, 166);
  setFont(SystemFont(13, true));

  backgroundPanel_ = new QFrame(this);
  backgroundPanel_->setObjectName(QStringLiteral("backgroundPanel"));
  backgroundPanel_->setGeometry(0, 0, 458, 166);
  backgroundPanel_->setFrameShape(QFrame::NoFrame);
  QPalette black = backgroundPanel_->palette();
  black.setColor(QPalette::Window, Qt::black);
  backgroundPanel_->setPalette(black);
  backgroundPanel_->setAutoFillBackground(true);

  productNameLabel_ = MakeCaption(kProductName, backgroundPanel_, 15, 105);
  productNameLabel_->setObjectName(QStringLiteral("productNameLabel"));
  versionLabel_ = MakeCaption(kVersionLine, backgroundPanel_, 86, 105);
  versionLabel_->setObjectName(QStringLiteral("versionLabel"));

  // What the newest option does, under the name, left of OK.
  todaysPagesLabel_ = new QLabel(
      QStringLiteral("Today's pages (Options): UTF-8 pages\nshown and converted as --html5 does"),
      backgroundPanel_);
  todaysPagesLabel_->setObjectName(QStringLiteral("todaysPagesLabel"));
  todaysPagesLabel_->setFont(SystemFont(10, false));
  QPalette yellow = todaysPagesLabel_->palette();
  yellow.setColor(QPalette::WindowText, Qt::yellow);
  todaysPagesLabel_->setPalette(yellow);
  todaysPagesLabel_->move(15, 129);
  todaysPagesLabel_->adjustSize();

  logoLabel_ = new QLabel(backgroundPanel_);
  logoLabel_->setObjectName(QStringLiteral("logoLabel"));
  // The drawing at twice the size for a screen of more than one pixel a point.
  const bool largeLogo = devicePixelRatioF() > 1.0;
  QPixmap logo(largeLogo ? ":/bitmaps/ABOUT_LOGO@2x" : ":/bitmaps/ABOUT_LOGO");
  logo.setDevicePixelRatio(largeLogo ? 2.0 : 1.0);
  logoLabel_->setPixmap(logo);
  logoLabel_->move(6, 13);
  logoLabel_->adjustSize();

  scrollingBand_ = new ScrollingPicture(backgroundPanel_);
  scrollingBand_->setObjectName(QStringLiteral("scrollingBand"));
  scrollingBand_->BeginLoading();
  scrollingBand_->setGeometry(278, 23, 168, 130);
  scrollingBand_->SetBorderStyle(FrameStyle::None);
  scrollingBand_->SetClickScroll(false);
  scrollingBand_->SetColor(Qt::black);
  scrollingBand_->SetBitmap(QPixmap(":/bitmaps/ABOUT_BAND"));
  scrollingBand_->SetScrollIt(true);

  okButton_ = new QPushButton("OK", this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  okButton_->setGeometry(190, 126, 77, 27);
  okButton_->setDefault(true);
  okButton_->raise();
  okButton_->setFocus();
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  scrollingBand_->Loaded();
}

void ShowAboutBox() {
  const auto box = std::make_unique<AboutBox>();
  box->exec();
}

}  // namespace veskor
