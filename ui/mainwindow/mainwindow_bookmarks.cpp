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
  // The cast gives null both for a null sender and for an object that is not a menu item, so one
  // test covers both.
  if (item == nullptr) {
    return std::nullopt;
  }
  // An item without a Tag converts to 0 with ok false; without the ok test it would pass for
  // marker 0.
  bool ok = false;
  const int tag = item->data().toInt(&ok);
  if (!ok || tag < 0 || tag >= kMarkerCount) {
    return std::nullopt;
  }
  return tag;
}

}  // namespace

// The popup menu and the result editor must exist before this runs, since the items go into one
// and F8 onto the other.
void MainWindow::CreateBookmarkItems() {
  setBookmarkMenu_ = editorPopup_->addMenu(QStringLiteral("&Set Bookmark"));
  setBookmarkMenu_->setObjectName(QStringLiteral("setBookmarkMenu"));
  goToBookmarkMenu_ = editorPopup_->addMenu(QStringLiteral("&Go To Bookmark"));
  goToBookmarkMenu_->setObjectName(QStringLiteral("goToBookmarkMenu"));
  for (int n = 0; n < kMarkerCount; ++n) {
    // The ampersand makes the digit the item's access key: n = 3 gives "Marker &3".
    const QString caption = QStringLiteral("Marker &%1").arg(n);
    QAction* set = setBookmarkMenu_->addAction(caption);
    set->setObjectName(QStringLiteral("setBookmarkItem%1").arg(n));
    set->setData(n);
    connect(set, &QAction::triggered, this, Guarded(dialogs_, [this, set] { SetBookmark(set); }));
    setBookmarkItems_[static_cast<std::size_t>(n)] = set;
    QAction* go = goToBookmarkMenu_->addAction(caption);
    go->setObjectName(QStringLiteral("goToBookmarkItem%1").arg(n));
    go->setData(n);
    connect(go, &QAction::triggered, this, Guarded(dialogs_, [this, go] { GoToBookmark(go); }));
    goToBookmarkItems_[static_cast<std::size_t>(n)] = go;
  }
  clearAllMarksItem_ = editorPopup_->addAction(QStringLiteral("Clear &All Marks"));
  clearAllMarksItem_->setObjectName(QStringLiteral("clearAllMarksItem"));
  // F8 works while the editor has the focus, on the item's state from the last opening.
  clearAllMarksItem_->setShortcut(QKeySequence(Qt::Key_F8));
  clearAllMarksItem_->setShortcutContext(Qt::WidgetShortcut);
  // An action held only by the popup menu would not answer its key in the editor; adding it here
  // as well makes F8 live there.
  resultEditor_->addAction(clearAllMarksItem_);
  connect(clearAllMarksItem_, &QAction::triggered, this,
          Guarded(dialogs_, [this] { ClearAllMarks(); }));
}

void MainWindow::SetBookmark(QObject* item) {
  if (const auto n = MarkerOf(item)) {
    resultEditor_->SetMarker(*n);
  }
}

void MainWindow::GoToBookmark(QObject* item) {
  if (const auto n = MarkerOf(item)) {
    resultEditor_->GotoMarker(*n);
  }
}

void MainWindow::ClearAllMarks() {
  for (int n = 0; n < kMarkerCount; ++n) {
    resultEditor_->ClearMarker(n);
  }
}

// A marker line of 0 means not set. With only marker 3 set, Go To offers just 3, Set offers the
// other nine, and both the Go To submenu and Clear All Marks are enabled.
void MainWindow::UpdateBookmarkItems() {
  bool anySet = false;
  for (int n = 0; n < kMarkerCount; ++n) {
    const bool set = resultEditor_->MarkerLine(n) != 0;
    anySet = anySet || set;
    goToBookmarkItems_[static_cast<std::size_t>(n)]->setEnabled(set);
    setBookmarkItems_[static_cast<std::size_t>(n)]->setEnabled(!set);
  }
  goToBookmarkMenu_->menuAction()->setEnabled(anySet);
  clearAllMarksItem_->setEnabled(anySet);
}

}  // namespace veskor
