/*
 * Builds one option light, a caption with a lamp, and turns a left click on either into one call
 * of the handler set through SetOnClick.
 */
#include "ui/mainwindow/lightbar.h"

#include <QMouseEvent>

namespace veskor {

LampColour LightColour(bool on) {
  return on ? LampColour::Green : LampColour::Gray;
}

LightPanel::LightPanel(const QString& caption, int left, int width, int lightLeft,
                       const QString& hint, QWidget* parent)
    : QFrame(parent), hint_(hint) {
  setFrameShape(QFrame::NoFrame);
  setGeometry(left, 1, width, 21);
  caption_ = new QLabel(caption, this);
  caption_->setAccessibleName(caption.trimmed());
  caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The label spans the whole panel; the lamp, created later, stacks above it and so still gets
  // its clicks.
  caption_->setGeometry(0, 0, width, 21);
  lamp_ = new Lamp(this);
  lamp_->SetActiveLight(LampColour::Gray);
  lamp_->SetDarkLite(false);
  lamp_->SetHeavyLite(false);
  lamp_->SetOnLight(LightColour(true));
  lamp_->move(lightLeft, 1);
  // The lamp takes its own clicks; the caption, a label, passes them on to the panel.
  lamp_->SetOnClick([this](QObject*) { Click(); });
}

void LightPanel::Click() {
  if (onClick_) {
    onClick_(this);
  }
}

void LightPanel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void LightPanel::mouseReleaseEvent(QMouseEvent* event) {
  // Pressing at y 10 and releasing at y 25 is no click, as the panel's rows run from 0 to 20.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  // Runs last, so a handler with its own event loop finds no press pending.
  if (click) {
    Click();
  }
}

}  // namespace veskor
