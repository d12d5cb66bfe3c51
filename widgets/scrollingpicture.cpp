#include "widgets/scrollingpicture.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "engine/io/paths.h"
#include "widgets/dialogbase.h"

namespace veskor {

namespace {

// The handler a control puts on its owner form. It keeps the form's own handler too, so that
// the form still has it should the control go away before the form closes.
struct CloseHook {
  QPointer<ScrollingPicture> Control;
  CloseEvent Saved;
  void operator()(QObject* sender, CloseAction& action) const {
    if (Control) {
      Control->CloseWithForm(sender, action);
    } else if (Saved) {
      Saved(sender, action);
    }
  }
};

}  // namespace

ScrollingPicture::ScrollingPicture(QWidget* parent)
    : QWidget(parent), color_(palette().color(QPalette::Base)) {
  // The control paints its whole area, which also lets scroll() move the pixels already shown
  // instead of repainting everything.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setContentsMargins(1, 1, 1, 1);
  resize(80, 80);
  connect(&timer_, &QTimer::timeout, this, &ScrollingPicture::Tick);
}

ScrollingPicture::~ScrollingPicture() {
  DestroyWindow();
}

void ScrollingPicture::SetBitmap(const QPixmap& picture) {
  bitmap_ = picture;
  SetScrollIt(false);
  update();
}

void ScrollingPicture::SetBorderStyle(FrameStyle value) {
  if (value == borderStyle_) {
    return;
  }
  borderStyle_ = value;
  const int margin = value == FrameStyle::Single ? 1 : 0;
  setContentsMargins(margin, margin, margin, margin);
  if (hasWindow_) {
    DestroyWindow();
    CreateWindow();
  }
  update();
}

void ScrollingPicture::SetColor(const QColor& value) {
  color_ = value;
  update();
}

void ScrollingPicture::SetScrollIt(bool value) {
  if (value == scrollIt_) {
    return;
  }
  scrollIt_ = value;
  if (!value) {
    StopScrolling();
    return;
  }
  // While the owner is being set up only the wish is kept: making the window starts it later.
  if (loading_) {
    return;
  }
  if (!hasWindow_) {
    CreateWindow();
  }
  timer_.start(scrollTime_);
  loopsLeft_ = scrollLoops_;
  StartSound();
}

void ScrollingPicture::SetScrollStep(std::int16_t value) {
  // A step below 1 would run the band backwards past row 0, where the wrap test no longer
  // holds.
  if (value >= 1) {
    scrollStep_ = value;
  }
}

void ScrollingPicture::SetScrollTime(std::int32_t value) {
  if (value < 10 || value > 5000 || value == scrollTime_) {
    return;
  }
  scrollTime_ = value;
  // Only a running timer is restarted: one that is not running would start scrolling without
  // its passes and sound.
  if (scrollIt_ && timer_.isActive()) {
    timer_.start(scrollTime_);
  }
}

void ScrollingPicture::SetSoundFile(const std::string& value) {
  soundFile_ = CutText(value, PathTextMax(kNativePathStyle));
  if (scrollIt_ && timer_.isActive()) {
    sound_.Stop();
    StartSound();
  }
}

void ScrollingPicture::BeginLoading() {
  loading_ = true;
}

void ScrollingPicture::Loaded() {
  loading_ = false;
  auto* form = qobject_cast<DialogBase*>(window());
  if (form == nullptr) {
    return;
  }
  savedOnClose_ = form->OnClose();
  form->SetOnClose(CloseHook{this, savedOnClose_});
}

void ScrollingPicture::CloseWithForm(QObject* sender, CloseAction& action) {
  if (savedOnClose_) {
    savedOnClose_(sender, action);
  }
  SetScrollIt(false);
  DestroyWindow();
}

void ScrollingPicture::CreateWindow() {
  hasWindow_ = true;
  scrollOffset_ = 0;
  if (autoScroll_) {
    // Cleared first so that the timer, the passes and the sound start afresh.
    scrollIt_ = false;
    SetScrollIt(true);
  }
  update();
}

void ScrollingPicture::DestroyWindow() {
  if (hasWindow_) {
    if (scrollIt_) {
      StopScrolling();
    }
    hasWindow_ = false;
  }
}

void ScrollingPicture::Tick() {
  const int height = bitmap_.height();
  if (height == 0) {
    return;
  }
  scrollOffset_ = (scrollOffset_ + scrollStep_) % height;
  if (scrollOffset_ < scrollStep_ && scrollLoops_ > 0) {
    --loopsLeft_;
  }
  if (scrollLoops_ > 0 && loopsLeft_ <= 0) {
    scrollOffset_ = 0;
    repaint();
    SetScrollIt(false);
    if (onScrollComplete_) {
      onScrollComplete_(this);
    }
    return;
  }
  // Move what is shown and paint only the rows that come into view at the bottom.
  const QRect client = contentsRect();
  if (client.isEmpty()) {
    return;
  }
  const int strip = std::min<int>(scrollStep_, client.height());
  scroll(0, -scrollStep_, client);
  repaint(QRect(client.left(), client.bottom() + 1 - strip, client.width(), strip));
}

void ScrollingPicture::Click() {
  if (clickScroll_) {
    SetScrollIt(!scrollIt_);
  }
  if (onClick_) {
    onClick_(this);
  }
}

void ScrollingPicture::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (borderStyle_ == FrameStyle::Single) {
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  const QRect client = contentsRect();
  const QRect area = event->rect() & client;
  if (area.isEmpty()) {
    return;
  }
  if (bitmap_.isNull()) {
    painter.fillRect(area, color_);
    return;
  }
  painter.setClipRect(area);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.translate(client.topLeft());
  const QRect rows = area.translated(-client.topLeft());
  PaintRows(painter, rows.top(), rows.bottom() + 1);
}

void ScrollingPicture::PaintRows(QPainter& painter, int top, int bottom) {
  // Row y of the client area shows picture row (ScrollOffset + y) modulo its height: the band's
  // start follows its end without a gap, also when the picture is shorter than the control.
  const int height = bitmap_.height();
  const int clientWidth = contentsRect().width();
  const int width = std::min(bitmap_.width(), clientWidth);
  for (int y = top; y < bottom;) {
    const int row = (scrollOffset_ + y) % height;
    const int rows = std::min(height - row, bottom - y);
    painter.drawPixmap(QRect(0, y, width, rows), bitmap_, QRect(0, row, width, rows));
    y += rows;
  }
  if (width < clientWidth) {
    painter.fillRect(QRect(width, top, clientWidth - width, bottom - top), color_);
  }
}

void ScrollingPicture::showEvent(QShowEvent* event) {
  if (!hasWindow_) {
    CreateWindow();
  }
  QWidget::showEvent(event);
}

void ScrollingPicture::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void ScrollingPicture::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) {
    Click();
  }
}

void ScrollingPicture::StartSound() {
  if (!soundFile_.empty()) {
    sound_.Play(soundFile_, soundLoop_);
  }
}

void ScrollingPicture::StopScrolling() {
  timer_.stop();
  sound_.Stop();
}

}  // namespace veskor
