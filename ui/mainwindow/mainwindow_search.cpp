// Search: the Find dialog, Find and Find next, the Search menu and the popup menu's Find items.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The action that a new top-level menu after anchorTitle goes before; nullptr for the end.
QAction* ActionAfter(QMenuBar& bar, const QString& anchorTitle) {
  const QList<QAction*> actions = bar.actions();
  // Stopping one short keeps actions[i + 1] in range: with three menus the last i is 1. An empty
  // bar runs no pass.
  for (qsizetype i = 0; i + 1 < actions.size(); ++i) {
    if (actions[i]->text() == anchorTitle) {
      return actions[i + 1];
    }
  }
  return nullptr;
}

// The dialog's direction, case and Global Search as the editor's search options.
unsigned SearchOptionsOf(const FindDialog& dialog) {
  // With all three choices off the value is 0u, a forward search that ignores case. FindNext
  // clears kSearchGlobal from the same value.
  return (dialog.Backward() ? kSearchBackward : 0u) | (dialog.MatchCase() ? kSearchMatchCase : 0u) |
         (dialog.Global() ? kSearchGlobal : 0u);
}

}  // namespace

// The menu bar, the File menu, the editor's popup menu and both tool buttons must exist before
// this call, as it inserts into them or connects to them.
void MainWindow::CreateSearchCommands() {
  searchMenu_ = new QMenu(QStringLiteral("&Search"), menuBar_);
  searchMenu_->setObjectName(QStringLiteral("searchMenu"));
  // After the Edit menu, or after the File menu while there is none.
  QAction* before = ActionAfter(*menuBar_, QStringLiteral("&Edit"));
  if (before == nullptr) {
    before = ActionAfter(*menuBar_, fileMenu_->title());
  }
  menuBar_->insertMenu(before, searchMenu_);
  findItem_ = searchMenu_->addAction(QStringLiteral("&Find..."));
  findItem_->setObjectName(QStringLiteral("findItem"));
  findNextItem_ = searchMenu_->addAction(QStringLiteral("Find &next"));
  findNextItem_->setObjectName(QStringLiteral("findNextItem"));
  findItem_->setEnabled(false);
  findNextItem_->setEnabled(false);

  // Behind the popup menu's editing items.
  editorPopup_->addSeparator();
  popupFindItem_ = editorPopup_->addAction(QStringLiteral("&Find..."));
  popupFindItem_->setObjectName(QStringLiteral("popupFindItem"));
  popupFindNextItem_ = editorPopup_->addAction(QStringLiteral("Find &next"));
  popupFindNextItem_->setObjectName(QStringLiteral("popupFindNextItem"));
  editorPopup_->addSeparator();
  CreateBookmarkItems();

  // One wrapper for all the entries, so that menu items, popup items and buttons run the same
  // handlers in the same way. The handler is captured by value because the connections outlive
  // this call.
  const auto guarded = [this](void (MainWindow::*handler)()) {
    return Guarded(dialogs_, [this, handler] { (this->*handler)(); });
  };
  for (QAction* item : {findItem_, popupFindItem_}) {
    connect(item, &QAction::triggered, this, guarded(&MainWindow::Find));
  }
  for (QAction* item : {findNextItem_, popupFindNextItem_}) {
    connect(item, &QAction::triggered, this, guarded(&MainWindow::FindNext));
  }
  connect(findButton_, &QToolButton::clicked, this, guarded(&MainWindow::Find));
  connect(findNextButton_, &QToolButton::clicked, this, guarded(&MainWindow::FindNext));
  // The signal comes just before the menu appears, so the items show the current state each time
  // it opens.
  connect(searchMenu_, &QMenu::aboutToShow, this, guarded(&MainWindow::UpdateSearchMenu));

  AddMenuShortcut(findItem_, QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::UpdateSearchMenu,
                  nullptr);
  AddMenuShortcut(findNextItem_, QKeySequence(Qt::Key_F3), &MainWindow::UpdateSearchMenu,
                  popupFindNextItem_);
}

// Made on the first call and kept, so the search text and options last from one search to the
// next. Until then SearchText is empty and both Find and FindNext return without doing anything.
void MainWindow::CreateFindDialog() {
  if (findDialog_ == nullptr) {
    findDialog_ = new FindDialog(app_, this);
  }
}

std::string MainWindow::SearchText() const {
  return findDialog_ != nullptr ? findDialog_->SearchText() : std::string();
}

// A cancelled dialog searches nothing. The update comes after the search, whether or not it found
// the text, because a newly entered string may enable Find next.
void MainWindow::Find() {
  if (findDialog_ == nullptr || findDialog_->exec() != QDialog::Accepted) {
    return;
  }
  SearchEditor(SearchOptionsOf(*findDialog_));
  UpdateSearchMenu();
}

// Repeats the search with what the dialog holds now, without showing it.
void MainWindow::FindNext() {
  if (findDialog_ == nullptr) {
    return;
  }
  // Never global: Find next goes on from the caret.
  SearchEditor(SearchOptionsOf(*findDialog_) & ~kSearchGlobal);
}

void MainWindow::SearchEditor(unsigned options) {
  const std::string text = SearchText();
  if (resultEditor_->Search(text, options)) {
    return;
  }
  // The search string is bytes in the editor's encoding, so it is decoded with that encoding
  // before it joins the message.
  const QString message = QStringLiteral("Search string '") +
                          BytesToUnicode(text, resultEditor_->Encoding()) +
                          QStringLiteral("' not found");
  MessageDlg(dialogs_, message.left(static_cast<qsizetype>(kShortTextMax)), MsgDlgType::Information,
             mbOK);
}

// Besides setting the items this moves the keyboard focus to the editor. Find next needs both a
// text and a search string: with a text loaded but nothing searched yet, Find is on and Find next
// is off.
void MainWindow::UpdateSearchMenu() {
  resultEditor_->setFocus(Qt::OtherFocusReason);
  const bool text = EditorHoldsText();
  findItem_->setEnabled(text);
  findNextItem_->setEnabled(text && !SearchText().empty());
}

// The same rule for the tool buttons, but the focus stays where it is.
void MainWindow::UpdateSearchButtons() {
  const bool text = EditorHoldsText();
  findButton_->setEnabled(text);
  findNextButton_->setEnabled(text && !SearchText().empty());
}

void MainWindow::UpdatePopupSearchItems() {
  const bool text = EditorHoldsText();
  popupFindItem_->setEnabled(text);
  popupFindNextItem_->setEnabled(text && !SearchText().empty());
  // A submenu is greyed in its parent menu through its menuAction.
  setBookmarkMenu_->menuAction()->setEnabled(text);
  UpdateBookmarkItems();
}

}  // namespace veskor
