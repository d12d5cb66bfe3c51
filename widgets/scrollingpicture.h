// The scrolling picture control: shows a picture taller than itself and moves it up step by step
// on a timer as an endless band, optionally with a wave sound, a number of passes after which it
// stops, and a click that starts or stops it. It stops when its owner form closes.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "desktop/waveplayer.h"
#include "widgets/events.h"

namespace veskor {

enum class FrameStyle { None, Single };

// The control's "window" is its life as a shown control: made when it is first shown (or when
// scrolling is asked for before), unmade when its owner form closes or the control goes away.
class ScrollingPicture : public QWidget {
  Q_OBJECT
 public:
  // Stopped, 80 by 80, single border, the window colour, no picture, no window yet.
  explicit ScrollingPicture(QWidget* parent = nullptr);
  ~ScrollingPicture() override;

  bool AutoScroll() const { return autoScroll_; }
  // Whether scrolling starts afresh each time the window is made; no other effect.
  void SetAutoScroll(bool value) { autoScroll_ = value; }

  const QPixmap& Bitmap() const { return bitmap_; }
  // Copies picture, stops scrolling and repaints; ScrollOffset stays.
  void SetBitmap(const QPixmap& picture);

  FrameStyle BorderStyle() const { return borderStyle_; }
  // Single gives a one-pixel border; a new value remakes the window when there is one.
  void SetBorderStyle(FrameStyle value);

  bool ClickScroll() const { return clickScroll_; }
  // Whether a click toggles ScrollIt.
  void SetClickScroll(bool value) { clickScroll_ = value; }

  const QColor& Color() const { return color_; }
  // The colour shown while there is no picture.
  void SetColor(const QColor& value);

  bool ScrollIt() const { return scrollIt_; }
  // Starts (timer, passes, sound) or stops (timer, sound) scrolling; an equal value does nothing.
  // While the owner form is being set up, true is only recorded.
  void SetScrollIt(bool value);

  std::int16_t ScrollLoops() const { return scrollLoops_; }
  // Passes after which scrolling stops on its own; 0 or less scrolls without end.
  void SetScrollLoops(std::int16_t value) { scrollLoops_ = value; }

  std::int16_t ScrollStep() const { return scrollStep_; }
  // Rows moved per tick; a value below 1 is ignored.
  void SetScrollStep(std::int16_t value);

  std::int32_t ScrollTime() const { return scrollTime_; }
  // The tick interval in milliseconds; a value outside 10 to 5000, or equal, is ignored. A new
  // value restarts a running timer with it.
  void SetScrollTime(std::int32_t value);

  const std::string& SoundFile() const { return soundFile_; }
  // The wave file played while scrolling (the platform's bytes; a path, cut like every path);
  // when scrolling, the sound playing stops and the new one starts.
  void SetSoundFile(const std::string& value);

  bool SoundLoop() const { return soundLoop_; }
  // Whether the sound repeats for as long as the control scrolls.
  void SetSoundLoop(bool value) { soundLoop_ = value; }

  // The picture row shown at the top of the client area.
  int ScrollOffset() const { return scrollOffset_; }
  // Passes still to run while ScrollLoops is above 0.
  std::int16_t LoopsLeft() const { return loopsLeft_; }

  // Called with the control as sender when the passes are used up.
  const NotifyEvent& OnScrollComplete() const { return onScrollComplete_; }
  void SetOnScrollComplete(NotifyEvent handler) { onScrollComplete_ = std::move(handler); }
  // Called after a click, once ClickScroll has had its effect.
  const NotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(NotifyEvent handler) { onClick_ = std::move(handler); }

  // The owner form starts setting the control's stored properties.
  void BeginLoading();
  // The owner form has set them: when the window holding the control is a DialogBase, the
  // control's close handler takes the place of the form's, which it calls first.
  void Loaded();
  // The close handler put on the owner form: calls the form's own, stops, unmakes the window.
  void CloseWithForm(QObject* sender, CloseAction& action);

  // Whether the control's window exists.
  bool HasWindow() const { return hasWindow_; }
  // Makes the window: ScrollOffset back to 0 and, with AutoScroll, scrolling started afresh.
  void CreateWindow();
  // Unmakes the window: stops the timer and the sound; ScrollIt keeps its value.
  void DestroyWindow();

  // One timer tick: moves the band up ScrollStep rows and paints the uncovered strip only, or
  // stops at row 0 when the passes are used up.
  void Tick();
  // A click: toggles ScrollIt when ClickScroll is on, then OnClick.
  void Click();

  // The timer and the sound, for those who watch the control.
  const QTimer& Timer() const { return timer_; }
  const WavePlayer& Sound() const { return sound_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void StartSound();
  void StopScrolling();
  void PaintRows(QPainter& painter, int top, int bottom);

  bool autoScroll_ = true;
  QPixmap bitmap_;
  FrameStyle borderStyle_ = FrameStyle::Single;
  bool clickScroll_ = false;
  std::int16_t loopsLeft_ = 0;
  CloseEvent savedOnClose_;
  bool scrollIt_ = false;
  std::int16_t scrollLoops_ = 0;
  std::int16_t scrollStep_ = 1;
  std::int32_t scrollTime_ = 50;
  std::string soundFile_;
  bool soundLoop_ = true;
  int scrollOffset_ = 0;
  NotifyEvent onScrollComplete_;
  NotifyEvent onClick_;

  QColor color_;
  bool loading_ = false;
  bool hasWindow_ = false;
  bool pressed_ = false;
  QTimer timer_;
  WavePlayer sound_;
};

}  // namespace veskor
