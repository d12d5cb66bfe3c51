// The split bar between the viewer and the editor, and what a resize does to the panes.
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <algorithm>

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

void MainWindow::CreateSplitKeys() {
  splitBar_->setFocusPolicy(Qt::ClickFocus);
  splitBar_->setAccessibleName(QStringLiteral("Split Bar"));
  splitBar_->setAccessibleDescription(
      QStringLiteral("Up and Down move the bar; Escape or Return go back to the editor"));
  auto* focusKey = new QShortcut(QKeySequence(Qt::Key_F6), this);
  focusKey->setContext(Qt::WindowShortcut);
  connect(focusKey, &QShortcut::activated, this, [this] { FocusSplitBar(); });
}

void MainWindow::FocusSplitBar() {
  splitBar_->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::MoveSplitBarBy(int lines) {
  // A drag of the same length: the bar keeps the drag's limits.
  const QPoint start(0, splitBar_->height() / 2);
  const QPoint end = start + QPoint(0, lines * QFontMetrics(sourceViewer_->font()).lineSpacing());
  BeginSplitDrag(start);
  MoveSplitLine(end);
  EndSplitDrag(end);
}

bool MainWindow::HandleSplitBarKey(QEvent& event) {
  const QEvent::Type type = event.type();
  if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
    // The bar in the highlight colour shows where the keys go.
    splitBar_->setBackgroundRole(type == QEvent::FocusIn ? QPalette::Highlight : QPalette::Window);
    splitBar_->setAutoFillBackground(type == QEvent::FocusIn);
    return false;
  }
  if (type != QEvent::KeyPress) {
    return false;
  }
  const int key = static_cast<QKeyEvent&>(event).key();
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    RunCommand(dialogs_, [&] { MoveSplitBarBy(key == Qt::Key_Up ? -1 : 1); });
    return true;
  }
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
    resultEditor_->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == sourceViewer_ || watched == resultEditor_)) {
    lastPane_ = static_cast<TextView*>(watched);
  }
  if (watched == splitBar_) {
    if (HandleSplitBarKey(*event)) {
      return true;
    }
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
  drag_.Running = true;
  drag_.StartY = static_cast<std::int16_t>(splitBar_->mapTo(this, pos).y());
}

int MainWindow::TallestViewer() const {
  // Below the viewer: the split bar, the result title, the editor with its frame, scroll bars
  // and a line, and the status panel at the bottom of the window.
  const int below = splitBar_->height() + resultPanel_->height() +
                    resultEditor_->minimumSizeHint().height() + statusPanel_->height();
  return height() - below - sourceViewer_->y();
}

void MainWindow::MoveSplitLine(QPoint pos) {
  if (!drag_.Running) {
    return;
  }
  // Window coordinates: the client area begins below the menu bar. A line below the one that
  // leaves the editor its room stands at that one.
  const int lowest = drag_.StartY + TallestViewer() - sourceViewer_->height();
  const QPoint at(splitBar_->x(), std::min(splitBar_->mapTo(this, pos).y(), lowest));
  const int clientY = at.y() - menuBar_->height();
  const int clientHeight = height() - menuBar_->height();
  if (clientY <= kBandTop || clientY >= clientHeight - kBandBottom) {
    return;
  }
  splitLine_->setGeometry(at.x(), at.y(), width(), kLineHeight);
  splitLine_->raise();
  splitLine_->show();
  drag_.LineShown = true;
  drag_.LinePos = at;
}

void MainWindow::EndSplitDrag(QPoint /*pos*/) {
  // Qt has painted what the drag uncovered before it delivers the release; processing pending
  // events here could run a queued press inside this release.
  if (drag_.LineShown) {
    splitLine_->hide();
    drag_.LineShown = false;
    const int dragged = sourceViewer_->height() + (drag_.LinePos.y() - drag_.StartY);
    sourceViewer_->setFixedHeight(std::min(dragged, TallestViewer()));
  }
  drag_.Running = false;
}

void MainWindow::FitPanes() {
  resultEditor_->SetWrapColumn(resultEditor_->VisibleColumns() - 1);
  // The outer height as the rules measure it: the window here holds the menu bar, so the
  // designed caption and frame make the rest, whatever the window manager draws.
  const int outerHeight = height() + kDesignedFrameHeight;
  const int panes = sourceViewer_->height() + sourcePanel_->height() + toolBar_->height() +
                    resultPanel_->height() + statusBar_->height();
  if (panes + kResizeSlack > outerHeight) {
    sourceViewer_->setFixedHeight(kDesignedViewerHeight);
  }
  // A viewer dragged taller never lies over the panes below it.
  if (sourceViewer_->height() > kDesignedViewerHeight &&
      sourceViewer_->height() > TallestViewer()) {
    sourceViewer_->setFixedHeight(std::max(kDesignedViewerHeight, TallestViewer()));
  }
}

}  // namespace veskor
