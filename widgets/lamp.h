// The lamp control: a small round light in one of eight colours, lit or dark, with or without a
// heavy rim, drawn from the program's own pictures.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "widgets/events.h"

namespace veskor {

enum class TActiveLight : std::uint8_t {
  alRed,
  alBlue,
  alGreen,
  alYellow,
  alMangenta,
  alGray,
  alCyan,
  alWhite,
};

// The resource name of the picture for the three properties, such as "GREEN_LITE"; empty for a
// colour outside the eight.
QString LightPictureName(TActiveLight light, bool darkLite, bool heavyLite);

// Paints only where its picture lies; elsewhere the parent's background shows through.
class TGraphicLight : public QWidget {
  Q_OBJECT
 public:
  // A green lit lamp with the heavy rim, 17 by 17.
  explicit TGraphicLight(QWidget* parent = nullptr);

  TActiveLight ActiveLight() const { return activeLight_; }
  bool DarkLite() const { return darkLite_; }
  bool HeavyLite() const { return heavyLite_; }
  // Each setter stores a new value and repaints at once; an equal value does nothing.
  void SetActiveLight(TActiveLight value);
  void SetDarkLite(bool value);
  void SetHeavyLite(bool value);

  // Called after a press and release of the left button over the lamp.
  const TNotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TActiveLight activeLight_;
  bool darkLite_;
  bool heavyLite_;
  bool pressed_ = false;
  TNotifyEvent onClick_;
};

}  // namespace veskor
