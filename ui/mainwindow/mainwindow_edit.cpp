// The editing commands, the Edit and popup menus, and the command states: the menus' open
// handlers and the idle pass.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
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
  Edit1 = MainMenu->addMenu(QStringLiteral("&Edit"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

  const auto item = [this](QMenu* menu, const char* name, const char* caption,
                           void (MainWindow::*handler)()) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            Guarded(dialogs_, [this, handler] { (this->*handler)(); }));
    return action;
  };
  Undo1 = item(Edit1, "Undo1", "&Undo", &MainWindow::Undo);
  Redo1 = item(Edit1, "Redo1", "&Redo", &MainWindow::Redo);
  Edit1->addSeparator();
  Cut1 = item(Edit1, "Cut1", "Cu&t", &MainWindow::Cut);
  Copy1 = item(Edit1, "Copy1", "&Copy", &MainWindow::Copy);
  Paste1 = item(Edit1, "Paste1", "&Paste", &MainWindow::Paste);
  Delete1 = item(Edit1, "Delete1", "&Delete", &MainWindow::Delete);
  SelectAll1 = item(Edit1, "SelectAll1", "Se&lect All", &MainWindow::SelectAll);

  Undo2 = item(PopupMenu1, "Undo2", "&Undo", &MainWindow::Undo);
  Redo2 = item(PopupMenu1, "Redo2", "&Redo", &MainWindow::Redo);
  PopupMenu1->addSeparator();
  Cut2 = item(PopupMenu1, "Cut2", "Cu&t", &MainWindow::Cut);
  Copy2 = item(PopupMenu1, "Copy2", "&Copy", &MainWindow::Copy);
  Paste2 = item(PopupMenu1, "Paste2", "&Paste", &MainWindow::Paste);
  Delete2 = item(PopupMenu1, "Delete2", "&Delete", &MainWindow::Delete);

  const struct {
    QAction* main;
    QAction* popup;
    QKeySequence key;
  } shortcuts[] = {
      {Undo1, Undo2, QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {Redo1, Redo2, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
      {Cut1, Cut2, QKeySequence(Qt::CTRL | Qt::Key_X)},
      {Copy1, Copy2, QKeySequence(Qt::CTRL | Qt::Key_C)},
      {Paste1, Paste2, QKeySequence(Qt::CTRL | Qt::Key_V)},
      {Delete1, Delete2, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
  };
  for (const auto& s : shortcuts) {
    AddMenuShortcut(s.main, s.key, &MainWindow::UpdateEditMenus, true);
    // Shown in the popup menu; it acts there while the menu is open.
    s.popup->setShortcut(s.key);
    s.popup->setShortcutContext(Qt::WidgetShortcut);
  }
  AddMenuShortcut(OpenItem, QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::UpdateFileMenu, false);
  AddMenuShortcut(SaveItem, QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::UpdateFileMenu, false);
  AddMenuShortcut(SaveAs1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                  &MainWindow::UpdateFileMenu, false);
  ExitItem->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Q)});

  const auto guarded = [this](void (MainWindow::*handler)()) {
    return Guarded(dialogs_, [this, handler] { (this->*handler)(); });
  };
  connect(Edit1, &QMenu::aboutToShow, this, guarded(&MainWindow::UpdateEditMenus));
  connect(PopupMenu1, &QMenu::aboutToShow, this, guarded(&MainWindow::UpdateEditMenus));

  clipboardHasText_ = ClipboardHoldsText();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          [this] { clipboardHasText_ = ClipboardHoldsText(); });
}

void MainWindow::ConnectEditCommands() {
  connect(CutBtn, &QToolButton::clicked, this, Guarded(dialogs_, [this] { Cut(); }));
  connect(PasteBtn, &QToolButton::clicked, this, Guarded(dialogs_, [this] { Paste(); }));
  ConvMemo->SetPopupMenu(PopupMenu1);
  // The keyboard's ways to the popup menu, at the caret.
  for (const QKeySequence& key :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(key, ConvMemo, nullptr, nullptr, Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      const QPoint at = ConvMemo->CellRect(ConvMemo->Model().Caret()).bottomLeft();
      QContextMenuEvent event(QContextMenuEvent::Keyboard, at,
                              ConvMemo->viewport()->mapToGlobal(at));
      QCoreApplication::sendEvent(ConvMemo, &event);
    });
  }
}

void MainWindow::AddMenuShortcut(QAction* item, const QKeySequence& key,
                                 void (MainWindow::*openHandler)(), bool editing) {
  // Shown in the menu, and acting there while the menu is open; a disabled action's own shortcut
  // never fires, so the window holds a shortcut that is always live.
  item->setShortcut(key);
  item->setShortcutContext(Qt::WidgetShortcut);
  auto* shortcut = new QShortcut(key, this);
  connect(shortcut, &QShortcut::activated, this,
          Guarded(dialogs_, [this, item, openHandler, editing] {
            // The viewer's own keys act in the viewer; elsewhere the editing keys have no text
            // to act on.
            if (editing && !ConvMemo->hasFocus()) {
              return;
            }
            (this->*openHandler)();
            if (item->isEnabled()) {
              item->trigger();
            }
          }));
}

void MainWindow::Undo() {
  ConvMemo->Undo();
}

void MainWindow::Redo() {
  ConvMemo->Redo();
}

void MainWindow::Cut() {
  ConvMemo->CutToClipboard();
}

void MainWindow::Copy() {
  ConvMemo->CopyToClipboard();
}

void MainWindow::Paste() {
  ConvMemo->PasteFromClipboard();
}

void MainWindow::Delete() {
  if (!ConvMemo->ReadOnly()) {
    ConvMemo->DeleteSelection();
  }
}

void MainWindow::SelectAll() {
  ConvMemo->SelectAll();
}

void MainWindow::UpdateEditMenus() {
  ConvMemo->setFocus(Qt::OtherFocusReason);
  SelectAll1->setEnabled(EditorHoldsText());
  const bool selection = ConvMemo->Selection().exists;
  for (QAction* undo : {Undo1, Undo2}) {
    undo->setEnabled(ConvMemo->CanUndo());
  }
  for (QAction* redo : {Redo1, Redo2}) {
    redo->setEnabled(ConvMemo->CanRedo());
  }
  for (QAction* action : {Copy1, Copy2, Cut1, Cut2, Delete1, Delete2}) {
    action->setEnabled(selection);
  }
  const bool paste = ClipboardHoldsText() && !ConvMemo->ReadOnly();
  for (QAction* action : {Paste1, Paste2}) {
    action->setEnabled(paste);
  }
  UpdatePopupSearchItems();
}

void MainWindow::UpdateOnIdle() {
  if (AppOptions.SameDir) {
    AppOptions.OutputDir = AppOptions.WorkDir;
  }
  UpdateLights();
  const bool selection = ConvMemo->Selection().exists;
  CutBtn->setEnabled(selection);
  CopyBtn->setEnabled(selection);
  PasteBtn->setEnabled(clipboardHasText_ && !ConvMemo->ReadOnly());
  UpdateSearchButtons();
  app_.SetShowHints(AppOptions.ShowHints);
}

}  // namespace veskor
