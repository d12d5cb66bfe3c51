// The editing commands, the Edit and popup menus, and the command states: the menus' open
// handlers and the idle pass.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QToolButton>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

bool ClipboardHoldsText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

}  // namespace

void MainWindow::CreateEditMenus() {
  editMenu_ = menuBar_->addMenu(QStringLiteral("&Edit"));
  editMenu_->setObjectName(QStringLiteral("editMenu"));
  editorPopup_ = new QMenu(this);
  editorPopup_->setObjectName(QStringLiteral("editorPopup"));

  const auto item = [this](QMenu* menu, const char* name, const char* caption,
                           void (MainWindow::*handler)()) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            Guarded(dialogs_, [this, handler] { (this->*handler)(); }));
    return action;
  };
  undoItem_ = item(editMenu_, "undoItem", "&Undo", &MainWindow::Undo);
  redoItem_ = item(editMenu_, "redoItem", "&Redo", &MainWindow::Redo);
  editMenu_->addSeparator();
  cutItem_ = item(editMenu_, "cutItem", "Cu&t", &MainWindow::Cut);
  copyItem_ = item(editMenu_, "copyItem", "&Copy", &MainWindow::Copy);
  pasteItem_ = item(editMenu_, "pasteItem", "&Paste", &MainWindow::Paste);
  deleteItem_ = item(editMenu_, "deleteItem", "&Delete", &MainWindow::Delete);
  selectAllItem_ = item(editMenu_, "selectAllItem", "Se&lect All", &MainWindow::SelectAll);

  popupUndoItem_ = item(editorPopup_, "popupUndoItem", "&Undo", &MainWindow::Undo);
  popupRedoItem_ = item(editorPopup_, "popupRedoItem", "&Redo", &MainWindow::Redo);
  editorPopup_->addSeparator();
  popupCutItem_ = item(editorPopup_, "popupCutItem", "Cu&t", &MainWindow::Cut);
  popupCopyItem_ = item(editorPopup_, "popupCopyItem", "&Copy", &MainWindow::Copy);
  popupPasteItem_ = item(editorPopup_, "popupPasteItem", "&Paste", &MainWindow::Paste);
  popupDeleteItem_ = item(editorPopup_, "popupDeleteItem", "&Delete", &MainWindow::Delete);

  const struct {
    QAction* main;
    QAction* popup;
    QKeySequence key;
  } shortcuts[] = {
      {undoItem_, popupUndoItem_, QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {redoItem_, popupRedoItem_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
      {cutItem_, popupCutItem_, QKeySequence(Qt::CTRL | Qt::Key_X)},
      {copyItem_, popupCopyItem_, QKeySequence(Qt::CTRL | Qt::Key_C)},
      {pasteItem_, popupPasteItem_, QKeySequence(Qt::CTRL | Qt::Key_V)},
      {deleteItem_, popupDeleteItem_, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
  };
  for (const auto& s : shortcuts) {
    AddMenuShortcut(s.main, s.key, &MainWindow::UpdateEditMenus, s.popup);
  }
  AddMenuShortcut(openItem_, QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::UpdateFileMenu,
                  nullptr);
  AddMenuShortcut(saveItem_, QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::UpdateFileMenu,
                  nullptr);
  AddMenuShortcut(saveAsItem_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                  &MainWindow::UpdateFileMenu, nullptr);
  exitItem_->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Q)});

  const auto guarded = [this](void (MainWindow::*handler)()) {
    return Guarded(dialogs_, [this, handler] { (this->*handler)(); });
  };
  connect(editMenu_, &QMenu::aboutToShow, this, guarded(&MainWindow::UpdateEditMenus));
  connect(editorPopup_, &QMenu::aboutToShow, this, guarded(&MainWindow::UpdateEditMenus));

  clipboardHasText_ = ClipboardHoldsText();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          [this] { clipboardHasText_ = ClipboardHoldsText(); });
}

void MainWindow::ConnectEditCommands() {
  connect(cutButton_, &QToolButton::clicked, this, Guarded(dialogs_, [this] { Cut(); }));
  connect(pasteButton_, &QToolButton::clicked, this, Guarded(dialogs_, [this] { Paste(); }));
  resultEditor_->SetPopupMenu(editorPopup_);
  // The filter follows which pane had the keyboard last.
  sourceViewer_->installEventFilter(this);
  resultEditor_->installEventFilter(this);
  // The keyboard's ways to the popup menu, at the caret.
  for (const QKeySequence& key :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(key, resultEditor_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      const QPoint at = resultEditor_->CellRect(resultEditor_->Model().Caret()).bottomLeft();
      QContextMenuEvent event(QContextMenuEvent::Keyboard, at,
                              resultEditor_->viewport()->mapToGlobal(at));
      QCoreApplication::sendEvent(resultEditor_, &event);
    });
  }
}

void MainWindow::AddMenuShortcut(QAction* item, const QKeySequence& key,
                                 void (MainWindow::*openHandler)(), QAction* popupItem) {
  // The item is the key's one owner in the window: a second owner of the same key makes Qt
  // fire neither whenever both are live (the menu bar's keyboard mode after Escape, for one).
  item->setShortcut(key);
  item->setShortcutContext(Qt::WindowShortcut);
  if (popupItem != nullptr) {
    // Only shown there: a popup menu's item is never live as a shortcut.
    popupItem->setShortcut(key);
    popupItem->setShortcutContext(Qt::WidgetShortcut);
  }
  menuKeys_.push_back({key, item, popupItem, openHandler});
}

void MainWindow::PrepareMenuKey(const QKeyEvent& event) {
  const QKeySequence pressed(
      QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
  for (const MenuKey& menuKey : menuKeys_) {
    if (menuKey.Key != pressed) {
      continue;
    }
    // The popup menu first while the editor has the focus, on its items' states as its last
    // opening left them; else the main menu, whose opening runs before its item is looked at.
    // The item's own shortcut then acts only when it is enabled.
    if (menuKey.PopupItem != nullptr && resultEditor_->hasFocus() &&
        menuKey.PopupItem->isEnabled()) {
      menuKey.Item->setEnabled(true);
    } else {
      (this->*menuKey.OpenHandler)();
    }
    return;
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // The menu bar keeps the keyboard after a menu was left with Escape, and uses only its own
  // keys; a key of the panes' table it passed on goes to the pane that had the keyboard, which
  // ends the menu bar's keyboard mode.
  if (menuBar_->hasFocus() && lastPane_ != nullptr && keyController_->Translate(*event) != ccNone) {
    lastPane_->setFocus(Qt::OtherFocusReason);
    QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text(),
                    event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QCoreApplication::sendEvent(lastPane_, &again);
    return;
  }
  QWidget::keyPressEvent(event);
}

void MainWindow::Undo() {
  resultEditor_->Undo();
}

void MainWindow::Redo() {
  resultEditor_->Redo();
}

void MainWindow::Cut() {
  resultEditor_->CutToClipboard();
}

void MainWindow::Copy() {
  resultEditor_->CopyToClipboard();
}

void MainWindow::Paste() {
  resultEditor_->PasteFromClipboard();
}

void MainWindow::Delete() {
  if (!resultEditor_->ReadOnly()) {
    resultEditor_->DeleteSelection();
  }
}

void MainWindow::SelectAll() {
  resultEditor_->SelectAll();
}

void MainWindow::UpdateEditMenus() {
  resultEditor_->setFocus(Qt::OtherFocusReason);
  selectAllItem_->setEnabled(EditorHoldsText());
  const bool selection = resultEditor_->Selection().exists;
  for (QAction* undo : {undoItem_, popupUndoItem_}) {
    undo->setEnabled(resultEditor_->CanUndo());
  }
  for (QAction* redo : {redoItem_, popupRedoItem_}) {
    redo->setEnabled(resultEditor_->CanRedo());
  }
  for (QAction* action :
       {copyItem_, popupCopyItem_, cutItem_, popupCutItem_, deleteItem_, popupDeleteItem_}) {
    action->setEnabled(selection);
  }
  const bool paste = ClipboardHoldsText() && !resultEditor_->ReadOnly();
  for (QAction* action : {pasteItem_, popupPasteItem_}) {
    action->setEnabled(paste);
  }
  UpdatePopupSearchItems();
}

void MainWindow::UpdateOnIdle() {
  if (options_.SameDir) {
    options_.OutputDir = options_.WorkDir;
  }
  UpdateLights();
  const bool selection = resultEditor_->Selection().exists;
  cutButton_->setEnabled(selection);
  copyButton_->setEnabled(selection);
  pasteButton_->setEnabled(clipboardHasText_ && !resultEditor_->ReadOnly());
  UpdateSearchButtons();
  app_.SetShowHints(options_.ShowHints);
}

}  // namespace veskor
