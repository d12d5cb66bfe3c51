#include "ui/dialogs/aboutbox.h"

#include <QFrame>
#include <QStyle>
#include <memory>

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
  setWindowTitle("About");
  // A fixed dialog frame whose only border icon is the system menu with Close.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(458, 166);
  setFont(SystemFont(13, true));

  Panel1 = new QFrame(this);
  Panel1->setGeometry(0, 0, 458, 166);
  Panel1->setFrameShape(QFrame::NoFrame);
  QPalette black = Panel1->palette();
  black.setColor(QPalette::Window, Qt::black);
  Panel1->setPalette(black);
  Panel1->setAutoFillBackground(true);

  ProductName = MakeCaption(kProductName, Panel1, 15, 105);
  Version = MakeCaption(kVersionLine, Panel1, 86, 105);

  Image1 = new QLabel(Panel1);
  Image1->setPixmap(QPixmap(":/bitmaps/ABOUT_LOGO"));
  Image1->move(6, 13);
  Image1->adjustSize();

  BMScroll1 = new ScrollingPicture(Panel1);
  BMScroll1->BeginLoading();
  BMScroll1->setGeometry(278, 23, 168, 130);
  BMScroll1->SetBorderStyle(FrameStyle::bsNone);
  BMScroll1->SetClickScroll(false);
  BMScroll1->SetColor(Qt::black);
  BMScroll1->SetBitmap(QPixmap(":/bitmaps/ABOUT_BAND"));
  BMScroll1->SetScrollIt(true);

  OKButton = new QPushButton("OK", this);
  OKButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  OKButton->setGeometry(190, 126, 77, 27);
  OKButton->setDefault(true);
  OKButton->raise();
  OKButton->setFocus();
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  BMScroll1->Loaded();
}

void ShowAboutBox() {
  const auto box = std::make_unique<AboutBox>();
  box->exec();
}

}  // namespace veskor
