#include "ui/mainwindow/lightbar.h"

#include <QMouseEvent>

namespace veskor {

TActiveLight LightColour(bool on) {
  return on ? TActiveLight::alGreen : TActiveLight::alGray;
}

TLightPanel::TLightPanel(const QString& caption, int left, int width, int lightLeft,
                         const QString& hint, QWidget* parent)
    : QFrame(parent), Hint(hint) {
  setFrameShape(QFrame::NoFrame);
  setGeometry(left, 1, width, 21);
  Caption = new QLabel(caption, this);
  Caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Caption->setGeometry(0, 0, width, 21);
  Light = new TGraphicLight(this);
  Light->SetActiveLight(TActiveLight::alGray);
  Light->SetDarkLite(false);
  Light->SetHeavyLite(false);
  Light->move(lightLeft, 1);
  // The lamp takes its own clicks; the caption, a label, passes them on to the panel.
  Light->SetOnClick([this](QObject*) { Click(); });
}

void TLightPanel::Click() {
  if (onClick_) {
    onClick_(this);
  }
}

void TLightPanel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void TLightPanel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) {
    Click();
  }
}

}  // namespace veskor
