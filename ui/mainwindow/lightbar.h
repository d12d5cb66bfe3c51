// A panel of the option light bar: a caption at its left and a lamp near its right end, where a
// click on the caption or the lamp is one click of the panel.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>

#include "widgets/events.h"
#include "widgets/lamp.h"

class QMouseEvent;

namespace veskor {

// The colour rule of the option lights: green while the option is on, grey while it is off.
LampColour LightColour(bool on);

class LightPanel : public QFrame {
  Q_OBJECT
 public:
  // A panel without bevel at left, top 1, width by 21, holding caption (left-aligned) and a
  // grey 17 by 17 lamp without rim at lightLeft, top 1. hint is kept but never shown: the
  // panel's tooltip switch is off.
  LightPanel(const QString& caption, int left, int width, int lightLeft, const QString& hint,
             QWidget* parent);

  // Called once for each click on the panel or its lamp.
  const NotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(NotifyEvent handler) { onClick_ = std::move(handler); }

  QLabel* Caption() const { return caption_; }
  veskor::Lamp* Light() const { return lamp_; }
  const QString& Hint() const { return hint_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Click();

  const QString hint_;
  QLabel* caption_;
  veskor::Lamp* lamp_;
  NotifyEvent onClick_;
  bool pressed_ = false;
};

}  // namespace veskor
