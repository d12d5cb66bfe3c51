// Bookmarks: the popup menu's Set Bookmark and Go To Bookmark submenus and Clear All Marks.
#include <QAction>
#include <QMenu>
#include <QVariant>

#include "desktop/commandguard.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The marker an item stands for: its Tag, when it is a menu item with a Tag of 0 to 9.
std::optional<int> MarkerOf(QObject* sender) {
  const auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) {
    return std::nullopt;
  }
  bool ok = false;
  const int tag = item->data().toInt(&ok);
  if (!ok || tag < 0 || tag >= kMarkerCount) {
    return std::nullopt;
  }
  return tag;
}

}  // namespace

void MainWindow::CreateBookmarkItems() {
  SetBookmark1 = PopupMenu1->addMenu(QStringLiteral("&Set Bookmark"));
  SetBookmark1->setObjectName(QStringLiteral("SetBookmark1"));
  GoToBookmark1 = PopupMenu1->addMenu(QStringLiteral("&Go To Bookmark"));
  GoToBookmark1->setObjectName(QStringLiteral("GoToBookmark1"));
  for (int n = 0; n < kMarkerCount; ++n) {
    const QString caption = QStringLiteral("Marker &%1").arg(n);
    QAction* set = SetBookmark1->addAction(caption);
    set->setObjectName(QStringLiteral("Bookmark%11").arg(n));
    set->setData(n);
    connect(set, &QAction::triggered, this, Guarded(dialogs_, [this, set] { SetBookmark(set); }));
    SetBookmarkItems[static_cast<std::size_t>(n)] = set;
    QAction* go = GoToBookmark1->addAction(caption);
    go->setObjectName(QStringLiteral("Bookmark%12").arg(n));
    go->setData(n);
    connect(go, &QAction::triggered, this, Guarded(dialogs_, [this, go] { GoToBookmark(go); }));
    GoToBookmarkItems[static_cast<std::size_t>(n)] = go;
  }
  ClearAllMarks1 = PopupMenu1->addAction(QStringLiteral("Clear &All Marks"));
  ClearAllMarks1->setObjectName(QStringLiteral("ClearAllMarks1"));
  // F8 works while the editor has the focus, on the item's state from the last opening.
  ClearAllMarks1->setShortcut(QKeySequence(Qt::Key_F8));
  ClearAllMarks1->setShortcutContext(Qt::WidgetShortcut);
  ConvMemo->addAction(ClearAllMarks1);
  connect(ClearAllMarks1, &QAction::triggered, this,
          Guarded(dialogs_, [this] { ClearAllMarks(); }));
}

void MainWindow::SetBookmark(QObject* item) {
  if (const auto n = MarkerOf(item)) {
    ConvMemo->SetMarker(*n);
  }
}

void MainWindow::GoToBookmark(QObject* item) {
  if (const auto n = MarkerOf(item)) {
    ConvMemo->GotoMarker(*n);
  }
}

void MainWindow::ClearAllMarks() {
  for (int n = 0; n < kMarkerCount; ++n) {
    ConvMemo->ClearMarker(n);
  }
}

void MainWindow::UpdateBookmarkItems() {
  bool anySet = false;
  for (int n = 0; n < kMarkerCount; ++n) {
    const bool set = ConvMemo->MarkerLine(n) != 0;
    anySet = anySet || set;
    GoToBookmarkItems[static_cast<std::size_t>(n)]->setEnabled(set);
    SetBookmarkItems[static_cast<std::size_t>(n)]->setEnabled(!set);
  }
  GoToBookmark1->menuAction()->setEnabled(anySet);
  ClearAllMarks1->setEnabled(anySet);
}

}  // namespace veskor
