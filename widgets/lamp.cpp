#include "widgets/lamp.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "widgets/lampaccessible.h"
#include "widgets/pictures.h"

namespace veskor {

QString LightPictureName(LampColour light, bool darkLite, bool heavyLite) {
  static const char* const kColours[] = {"RED",      "BLUE", "GREEN", "YELLOW",
                                         "MANGENTA", "GRAY", "CYAN",  "WHITE"};
  const auto index = static_cast<std::size_t>(light);
  if (index >= std::size(kColours)) {
    return {};
  }
  QString colour = kColours[index];
  if (heavyLite) {
    return (darkLite ? "DARK_" : "") + colour + "_LITE";
  }
  if (!darkLite) {
    return colour;
  }
  // The dark white lamp without the rim is the picture named BLACK.
  return light == LampColour::White ? QString("BLACK") : "DARK_" + colour;
}

Lamp::Lamp(QWidget* parent)
    : QWidget(parent), activeLight_(LampColour::Green), darkLite_(false), heavyLite_(true) {
  RegisterControlPictures();
  InstallLampAccessible();
  resize(17, 17);
}

void Lamp::SetActiveLight(LampColour value) {
  if (value != activeLight_) {
    const bool wasChecked = Checked();
    activeLight_ = value;
    repaint();
    if (Checked() != wasChecked) {
      QAccessible::State changed;
      changed.checked = true;
      QAccessibleStateChangeEvent event(this, changed);
      QAccessible::updateAccessibility(&event);
    }
  }
}

void Lamp::SetOnLight(std::optional<LampColour> value) {
  onLight_ = value;
}

void Lamp::Click() {
  if (onClick_) {
    onClick_(this);
  }
}

void Lamp::SetDarkLite(bool value) {
  if (value != darkLite_) {
    darkLite_ = value;
    repaint();
  }
}

void Lamp::SetHeavyLite(bool value) {
  if (value != heavyLite_) {
    heavyLite_ = value;
    repaint();
  }
}

void Lamp::paintEvent(QPaintEvent*) {
  // Loaded at every paint, as the pictures are small; a name without a picture draws nothing.
  const QString name = LightPictureName(activeLight_, darkLite_, heavyLite_);
  if (name.isEmpty()) {
    return;
  }
  const QPixmap picture(":/bitmaps/" + name);
  if (picture.isNull()) {
    return;
  }
  QPainter painter(this);
  // Above one pixel a point the drawing at twice the size, brought down to the screen's ratio,
  // keeps the edges sharp where the small one would be blown up.
  QPixmap large(devicePixelRatioF() > 1.0 ? ":/bitmaps/" + name + "@2x" : QString());
  if (large.isNull()) {
    painter.drawPixmap(1, 1, picture);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(QPoint(1, 1), picture.size()), large);
}

void Lamp::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void Lamp::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) {
    Click();
  }
}

}  // namespace veskor
