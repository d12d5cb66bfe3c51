// Search: the Find dialog, Find and Find next, the Search menu and the popup menu's Find items.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolButton>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The action that a new top-level menu after anchorTitle goes before; nullptr for the end.
QAction* ActionAfter(QMenuBar& bar, const QString& anchorTitle) {
  const QList<QAction*> actions = bar.actions();
  for (qsizetype i = 0; i + 1 < actions.size(); ++i) {
    if (actions[i]->text() == anchorTitle) {
      return actions[i + 1];
    }
  }
  return nullptr;
}

// The key is shown in the menu and works there; the window's own shortcut does the rest.
void ShowShortcut(QAction& action, const QKeySequence& key) {
  action.setShortcut(key);
  action.setShortcutContext(Qt::WidgetShortcut);
}

}  // namespace

void MainWindow::CreateSearchCommands() {
  Search1 = new QMenu(QStringLiteral("&Search"), MainMenu);
  Search1->setObjectName(QStringLiteral("Search1"));
  // After the Edit menu, or after the File menu while there is none.
  QAction* before = ActionAfter(*MainMenu, QStringLiteral("&Edit"));
  if (before == nullptr) {
    before = ActionAfter(*MainMenu, FileMenu->title());
  }
  MainMenu->insertMenu(before, Search1);
  Find1 = Search1->addAction(QStringLiteral("&Find..."));
  Find1->setObjectName(QStringLiteral("Find1"));
  Findnext1 = Search1->addAction(QStringLiteral("Find &next"));
  Findnext1->setObjectName(QStringLiteral("Findnext1"));
  ShowShortcut(*Findnext1, QKeySequence(Qt::Key_F3));
  Find1->setEnabled(false);
  Findnext1->setEnabled(false);

  // Behind the popup menu's editing items.
  PopupMenu1->addSeparator();
  Find2 = PopupMenu1->addAction(QStringLiteral("&Find..."));
  Find2->setObjectName(QStringLiteral("Find2"));
  Findnext2 = PopupMenu1->addAction(QStringLiteral("Find &next"));
  Findnext2->setObjectName(QStringLiteral("Findnext2"));
  ShowShortcut(*Findnext2, QKeySequence(Qt::Key_F3));
  PopupMenu1->addSeparator();
  CreateBookmarkItems();

  const auto guarded = [this](void (MainWindow::*handler)()) {
    return Guarded(dialogs_, [this, handler] { (this->*handler)(); });
  };
  for (QAction* item : {Find1, Find2}) {
    connect(item, &QAction::triggered, this, guarded(&MainWindow::Find1Click));
  }
  for (QAction* item : {Findnext1, Findnext2}) {
    connect(item, &QAction::triggered, this, guarded(&MainWindow::Findnext1Click));
  }
  connect(FindBtn, &QToolButton::clicked, this, guarded(&MainWindow::Find1Click));
  connect(FindAgainBtn, &QToolButton::clicked, this, guarded(&MainWindow::Findnext1Click));
  connect(Search1, &QMenu::aboutToShow, this, guarded(&MainWindow::Search1Click));

  AddMenuShortcut(Find1, QKeySequence(Qt::CTRL | Qt::Key_F), &MainWindow::Search1Click, false);
  // F3 goes first to the popup menu while the editor has the focus, as its item was last
  // refreshed; then to the main menu, whose opening runs before its item is looked at.
  connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this,
          Guarded(dialogs_, [this] {
            if (ConvMemo->hasFocus() && Findnext2->isEnabled()) {
              Findnext1Click();
              return;
            }
            Search1Click();
            if (Findnext1->isEnabled()) {
              Findnext1Click();
            }
          }));
}

void MainWindow::CreateFindDlg() {
  if (FindDlg == nullptr) {
    FindDlg = new FindDialog(app_, this);
  }
}

std::string MainWindow::SearchText() const {
  return FindDlg != nullptr ? FindDlg->SearchText() : std::string();
}

void MainWindow::Find1Click() {
  if (FindDlg == nullptr || FindDlg->exec() != QDialog::Accepted) {
    return;
  }
  unsigned options = 0;
  if (FindDlg->Backward()) {
    options |= kSearchBackward;
  }
  if (FindDlg->MatchCase()) {
    options |= kSearchMatchCase;
  }
  if (FindDlg->Global()) {
    options |= kSearchGlobal;
  }
  SearchEditor(options);
  Search1Click();
}

void MainWindow::Findnext1Click() {
  if (FindDlg == nullptr) {
    return;
  }
  // Never global: Find next goes on from the caret.
  unsigned options = 0;
  if (FindDlg->Backward()) {
    options |= kSearchBackward;
  }
  if (FindDlg->MatchCase()) {
    options |= kSearchMatchCase;
  }
  SearchEditor(options);
}

void MainWindow::SearchEditor(unsigned options) {
  const std::string text = SearchText();
  if (ConvMemo->Search(text, options)) {
    return;
  }
  const QString message =
      QStringLiteral("Search string '") + BytesToUnicode(text) + QStringLiteral("' not found");
  MessageDlg(dialogs_, message.left(static_cast<qsizetype>(kShortTextMax)), MsgDlgType::Information,
             mbOK);
}

void MainWindow::Search1Click() {
  ConvMemo->setFocus(Qt::OtherFocusReason);
  const bool text = EditorHoldsText();
  Find1->setEnabled(text);
  Findnext1->setEnabled(text && !SearchText().empty());
}

void MainWindow::UpdateSearchButtons() {
  const bool text = EditorHoldsText();
  FindBtn->setEnabled(text);
  FindAgainBtn->setEnabled(text && !SearchText().empty());
}

void MainWindow::UpdatePopupSearchItems() {
  const bool text = EditorHoldsText();
  Find2->setEnabled(text);
  Findnext2->setEnabled(text && !SearchText().empty());
  SetBookmark1->menuAction()->setEnabled(text);
  UpdateBookmarkItems();
}

}  // namespace veskor
