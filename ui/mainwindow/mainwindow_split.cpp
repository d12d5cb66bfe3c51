// The split bar between the viewer and the editor, and what a resize does to the panes.
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>

#include "desktop/commandguard.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The line may stand only inside this band of the client area: kBandTop < y < height - kBandBottom.
constexpr int kBandTop = 70;
constexpr int kBandBottom = 93;
constexpr int kLineHeight = 2;
constexpr int kDesignedViewerHeight = 100;
// What the panes' heights may add up to, short of the window's outer height.
constexpr int kResizeSlack = 95;
// The caption and frame of the platform these rules were made for. The real frame depends on
// the window manager and is unknown before the window is first framed.
constexpr int kDesignedFrameHeight = 28;

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SplitPanel) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
        type == QEvent::MouseButtonRelease) {
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      RunCommand(dialogs_, [&] {
        if (type == QEvent::MouseButtonPress) {
          BeginSplitDrag(pos);
        } else if (type == QEvent::MouseMove) {
          MoveSplitLine(pos);
        } else {
          EndSplitDrag(pos);
        }
      });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::BeginSplitDrag(QPoint pos) {
  Dragging = true;
  StartY = static_cast<std::int16_t>(SplitPanel->mapTo(this, pos).y());
}

void MainWindow::MoveSplitLine(QPoint pos) {
  if (!Dragging) {
    return;
  }
  // Window coordinates: the client area begins below the menu bar.
  const QPoint at(SplitPanel->x(), SplitPanel->mapTo(this, pos).y());
  const int clientY = at.y() - MainMenu->height();
  const int clientHeight = height() - MainMenu->height();
  if (clientY <= kBandTop || clientY >= clientHeight - kBandBottom) {
    return;
  }
  SplitLine->setGeometry(at.x(), at.y(), width(), kLineHeight);
  SplitLine->raise();
  SplitLine->show();
  LineDrawn = true;
  LastPos = at;
}

void MainWindow::EndSplitDrag(QPoint /*pos*/) {
  // Qt has painted what the drag uncovered before it delivers the release; processing pending
  // events here could run a queued press inside this release.
  if (LineDrawn) {
    SplitLine->hide();
    LineDrawn = false;
    OrigMemo->setFixedHeight(OrigMemo->height() + (LastPos.y() - StartY));
  }
  Dragging = false;
}

void MainWindow::FitPanes() {
  ConvMemo->SetWrapColumn(ConvMemo->VisibleColumns() - 1);
  // The outer height as the rules measure it: the window here holds the menu bar, so the
  // designed caption and frame make the rest, whatever the window manager draws.
  const int outerHeight = height() + kDesignedFrameHeight;
  const int panes = OrigMemo->height() + Panel1->height() + SpeedPanel->height() +
                    Panel2->height() + StatusBar->height();
  if (panes + kResizeSlack > outerHeight) {
    OrigMemo->setFixedHeight(kDesignedViewerHeight);
  }
}

}  // namespace veskor
