// The lamp control: a small round light in one of eight colours, lit or dark, with or without a
// heavy rim, drawn from the program's own pictures.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "widgets/events.h"

namespace veskor {

enum class LampColour : std::uint8_t {
  Red,
  Blue,
  Green,
  Yellow,
  Magenta,
  Gray,
  Cyan,
  White,
};

// The resource name of the picture for the three properties, such as "GREEN_LITE"; empty for a
// colour outside the eight.
QString LightPictureName(LampColour light, bool darkLite, bool heavyLite);

// Paints only where its picture lies; elsewhere the parent's background shows through. Drawn
// from the pictures at twice the size where the screen has more than one pixel a point.
class Lamp : public QWidget {
  Q_OBJECT
 public:
  // A green lit lamp with the heavy rim, 17 by 17.
  explicit Lamp(QWidget* parent = nullptr);

  LampColour ActiveLight() const { return activeLight_; }
  bool DarkLite() const { return darkLite_; }
  bool HeavyLite() const { return heavyLite_; }
  // Each setter stores a new value and repaints at once; an equal value does nothing.
  void SetActiveLight(LampColour value);
  void SetDarkLite(bool value);
  void SetHeavyLite(bool value);

  // The light that means "on": with one set, assistive technology sees a check box, checked
  // while the lamp shows that light; without, a picture.
  std::optional<LampColour> OnLight() const { return onLight_; }
  void SetOnLight(std::optional<LampColour> value);
  bool Checked() const { return onLight_ == activeLight_; }

  // Called after a press and release of the left button over the lamp, and by Click.
  const NotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(NotifyEvent handler) { onClick_ = std::move(handler); }
  // Does what a click does.
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  LampColour activeLight_;
  bool darkLite_;
  bool heavyLite_;
  bool pressed_ = false;
  std::optional<LampColour> onLight_;
  NotifyEvent onClick_;
};

}  // namespace veskor
