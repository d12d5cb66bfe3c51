// The editing commands, the Edit and popup menus, their shortcuts and the command states.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/mainwindow/mainwindow_fixture.h"

namespace veskor {
namespace {

using test::kDosSource;
using test::ReadFileBytes;

// A source whose result has three lines of text.
const std::string kThreeLines = "<p>one</p>\r\n<p>two</p>\r\n<p>three</p>\r\n";

// Runs the editing commands of a real main window by direct calls, menu actions and simulated
// keys, and checks text, clipboard, caret, focus and enabled states. Many tests start from
// Converted, which leaves an editable result of three words with empty lines between them. Item
// and button states are not live: UpdateEditMenus and UpdateOnIdle recompute them, so a test calls
// these after it changes the editor or the clipboard. Beeps are counted from the call of
// CountBeeps onwards, and tests that depend on the focus call ShowActive first.
class MainWindowEditTest : public test::MainWindowTest {
 protected:
  // The window shown and active, so that its shortcuts and focus work.
  void ShowActive() {
    form->show();
    form->activateWindow();
    // A fatal assertion in a helper ends only the helper: the calling test runs on with the
    // failure recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // A new source each time, so that no earlier output stands in the way.
  void Converted() {
    // The counter goes up before use, giving page1.htm, page2.htm and so on, and it keeps counting
    // when a test creates a further window.
    OpenAndConvert(tmp.Write("page" + std::to_string(++sources_) + ".htm", kThreeLines));
    ASSERT_FALSE(Editor().ReadOnly());
  }
  QClipboard& Clipboard() { return *QGuiApplication::clipboard(); }
  int Beeps() const { return beeps_ ? static_cast<int>(beeps_->count()) : 0; }
  void CountBeeps() {
    // A new spy drops the earlier count and watches the editor of the present window, so call this
    // again after Create.
    beeps_ = std::make_unique<QSignalSpy>(form->ResultEditor(), &TextView::Beeped);
  }

 private:
  std::unique_ptr<QSignalSpy> beeps_;
  int sources_ = 0;
};

// Turns a menu into comparable strings: text, a blank, then the shortcut in its portable spelling,
// with "-" for a separator. An item without a shortcut keeps the trailing blank, as in "Se&lect
// All ".
QStringList Items(const QMenu& menu) {
  QStringList items;
  for (QAction* action : menu.actions()) {
    items << (action->isSeparator() ? QStringLiteral("-")
                                    : action->text() + QStringLiteral(" ") +
                                          action->shortcut().toString(QKeySequence::PortableText));
  }
  return items;
}

TEST_F(MainWindowEditTest, TheEditAndPopupMenusHoldTheirItemsAndShortcuts) {
  QStringList menus;
  for (QAction* action : Child<QMenuBar>("menuBar")->actions()) {
    menus << action->text();
  }
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Search", "&Options", "&Help"}));
  EXPECT_EQ(Items(*Child<QMenu>("editMenu")),
            (QStringList{"&Undo Ctrl+Z", "&Redo Ctrl+Shift+Z", "-", "Cu&t Ctrl+X", "&Copy Ctrl+C",
                         "&Paste Ctrl+V", "&Delete Ctrl+Del", "Se&lect All "}));
  EXPECT_EQ(Items(*Child<QMenu>("editorPopup")),
            (QStringList{"&Undo Ctrl+Z", "&Redo Ctrl+Shift+Z", "-", "Cu&t Ctrl+X", "&Copy Ctrl+C",
                         "&Paste Ctrl+V", "&Delete Ctrl+Del", "-", "&Find... ", "Find &next F3",
                         "-", "&Set Bookmark ", "&Go To Bookmark ", "Clear &All Marks F8"}));
  EXPECT_EQ(form->ResultEditor()->PopupMenu(), Child<QMenu>("editorPopup"));
  EXPECT_EQ(form->SourceViewer()->PopupMenu(), nullptr);
  // The shortcuts Linux users expect, shown in the File menu.
  EXPECT_EQ(Child<QAction>("openItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(Child<QAction>("saveItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(Child<QAction>("saveAsItem")->shortcut(),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  // The order counts: the first sequence is the action's primary shortcut, the one shortcut()
  // returns.
  EXPECT_EQ(Child<QAction>("exitItem")->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_F4),
                                 QKeySequence(Qt::CTRL | Qt::Key_Q)}));
}

// The state rules of the menus' open handler and the idle pass, against one table.
TEST_F(MainWindowEditTest, MenuAndIdleStatesFollowTheEditorAndTheClipboard) {
  enum Clip { Text, Image, Empty };
  // Each case gets a window of its own, then setUp, then the clipboard content. The flags are the
  // expected states, and selectAll also stands for an editor that holds text.
  const struct {
    const char* name;
    std::function<void()> setUp;
    Clip clip;
    bool selectAll, undo, redo, selection, paste;
  } cases[] = {
      {"at start, read-only, clipboard text", [] {}, Text, false, false, false, false, false},
      {"converted, no selection, clipboard text", [&] { Converted(); }, Text, true, false, false,
       false, true},
      {"converted, selection, only an image",
       [&] {
         Converted();
         // From the start of the empty first line to behind the "o" of "one": a selection that
         // crosses a line end.
         form->ResultEditor()->SelectRange(1, 1, 2, 2);
       },
       Image, true, false, false, true, false},
      {"edited, empty clipboard",
       [&] {
         Converted();
         Edit();
       },
       Empty, true, true, false, false, false},
      {"edit undone",
       [&] {
         Converted();
         Edit();
         // Undo is off again after this one call, so the edit was a single step, and that step can
         // now be redone.
         form->ResultEditor()->Undo();
       },
       Text, true, false, true, false, true},
      {"opened after a conversion: emptied and read-only",
       [&] {
         Converted();
         // Opening a file empties the editor and makes it read-only, so Paste stays off even with
         // text on the clipboard.
         Open(tmp.Write("other.htm", kDosSource));
       },
       Text, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Create();
    c.setUp();
    // Filled after setUp, so that the clipboard holds what the case names whatever setUp did to
    // it.
    switch (c.clip) {
      case Text:
        Clipboard().setText(QStringLiteral("clipped"));
        break;
      case Image:
        Clipboard().setImage(QImage(4, 4, QImage::Format_RGB32));
        break;
      case Empty:
        Clipboard().clear();
        break;
    }
    // The menu handler and the idle pass are both run before any check, since the table covers
    // menu items and tool buttons alike.
    form->UpdateEditMenus();
    form->UpdateOnIdle();
    EXPECT_EQ(Child<QAction>("selectAllItem")->isEnabled(), c.selectAll);
    for (QAction* a : {Child<QAction>("undoItem"), Child<QAction>("popupUndoItem")}) {
      EXPECT_EQ(a->isEnabled(), c.undo) << a->objectName().toStdString();
    }
    for (QAction* a : {Child<QAction>("redoItem"), Child<QAction>("popupRedoItem")}) {
      EXPECT_EQ(a->isEnabled(), c.redo) << a->objectName().toStdString();
    }
    for (QAction* a : {Child<QAction>("cutItem"), Child<QAction>("popupCutItem"),
                       Child<QAction>("copyItem"), Child<QAction>("popupCopyItem"),
                       Child<QAction>("deleteItem"), Child<QAction>("popupDeleteItem")}) {
      EXPECT_EQ(a->isEnabled(), c.selection) << a->objectName().toStdString();
    }
    for (QAction* a : {Child<QAction>("pasteItem"), Child<QAction>("popupPasteItem")}) {
      EXPECT_EQ(a->isEnabled(), c.paste) << a->objectName().toStdString();
    }
    EXPECT_EQ(Child<QToolButton>("cutButton")->isEnabled(), c.selection);
    EXPECT_EQ(Child<QToolButton>("copyButton")->isEnabled(), c.selection);
    EXPECT_EQ(Child<QToolButton>("pasteButton")->isEnabled(), c.paste);
    // Find while the editor holds text; Search Again also needs a search text, and there is
    // none yet.
    EXPECT_EQ(Child<QToolButton>("findButton")->isEnabled(), c.selectAll);
    EXPECT_FALSE(Child<QToolButton>("findNextButton")->isEnabled());
  }
}

TEST_F(MainWindowEditTest, TextPutOnTheClipboardEnablesPasteAtTheNextIdlePass) {
  Converted();
  Clipboard().setImage(QImage(4, 4, QImage::Format_RGB32));
  form->UpdateOnIdle();
  EXPECT_FALSE(Child<QToolButton>("pasteButton")->isEnabled());
  Clipboard().setText(QStringLiteral("from another program"));
  // Still off: a clipboard change alone does not touch the button, only the next idle pass does.
  EXPECT_FALSE(Child<QToolButton>("pasteButton")->isEnabled());
  form->UpdateOnIdle();
  EXPECT_TRUE(Child<QToolButton>("pasteButton")->isEnabled());
}

TEST_F(MainWindowEditTest, TheIdlePassKeepsSameDirAndTheTooltipSwitch) {
  form->Options().WorkDir = tmp.File("work/");
  form->Options().OutputDir = tmp.File("out/");
  form->UpdateOnIdle();
  // With SameDir off the pass leaves the output folder alone; with it on, the work folder replaces
  // it.
  EXPECT_EQ(form->Options().OutputDir, tmp.File("out/"));
  form->Options().SameDir = true;
  form->UpdateOnIdle();
  EXPECT_EQ(form->Options().OutputDir, tmp.File("work/"));
  for (const bool on : {false, true}) {
    form->Options().ShowHints = on;
    form->UpdateOnIdle();
    EXPECT_EQ(app.ShowHints(), on);
  }
}

TEST_F(MainWindowEditTest, TheIdlePassRunsOnTheIdleEventWithoutKeepingTheProgramBusy) {
  Converted();
  form->Options().SameDir = true;
  // A selection is needed for the Cut button to become enabled, which the last check uses as proof
  // that the pass did its work.
  form->ResultEditor()->SelectRange(2, 1, 2, 3);
  form->show();
  // A pass that posted events would run again at once, thousands of times in this while.
  int passes = 0;
  app.SetOnIdle([&] {
    ++passes;
    form->UpdateOnIdle();
  });
  QEventLoop loop;
  // The loop runs for 300 milliseconds. The bounds are wide on purpose: one pass proves that the
  // idle event arrives, and fewer than 50 that the pass does not call itself back.
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GE(passes, 1);
  EXPECT_LT(passes, 50);
  EXPECT_EQ(form->Options().OutputDir, tmp.Path());
  EXPECT_TRUE(Child<QToolButton>("cutButton")->isEnabled());
}

TEST_F(MainWindowEditTest, CommandsActOnTheEditorsSelection) {
  Converted();
  CountBeeps();
  TextModel& text = Editor();
  // The result's lines: "", "one", "", "two", "", "three".
  form->ResultEditor()->SelectRange(2, 1, 2, 4);
  form->Copy();
  EXPECT_EQ(Clipboard().text(), QStringLiteral("one"));
  form->Cut();
  EXPECT_EQ(text.Buffer().Paragraph(1), "");
  // Two pastes make two undo steps, so the single Undo below takes back only the second.
  form->Paste();
  form->Paste();
  EXPECT_EQ(text.Buffer().Paragraph(1), "oneone");
  form->Undo();
  EXPECT_EQ(text.Buffer().Paragraph(1), "one");
  form->Redo();
  EXPECT_EQ(text.Buffer().Paragraph(1), "oneone");
  EXPECT_EQ(Beeps(), 0);

  // Delete never takes a single character.
  text.SetCaret({1, 0});
  form->Delete();
  EXPECT_EQ(text.Buffer().Paragraph(1), "oneone");
  form->ResultEditor()->SelectRange(2, 1, 2, 4);
  form->Delete();
  EXPECT_EQ(text.Buffer().Paragraph(1), "one");

  form->SelectAll();
  EXPECT_EQ(text.Caret(), TextPos{});
  // The selection covers every paragraph, the empty ones and the last line end included, while the
  // caret stays at the start.
  EXPECT_EQ(text.SelectedText(), "\r\none\r\n\r\ntwo\r\n\r\nthree\r\n");
}

TEST_F(MainWindowEditTest, ReadOnlyEditorRefusesChangesAndUndoBeeps) {
  Converted();
  form->ResultEditor()->SelectRange(2, 1, 2, 4);
  form->ResultEditor()->SetReadOnly(true);
  CountBeeps();
  const std::string before = EditorText();
  Clipboard().setText(QStringLiteral("x"));
  // The five commands are called directly, past the enabled states of their items, so the refusal
  // has to come from the editor.
  for (auto command : {&MainWindow::Cut, &MainWindow::Paste, &MainWindow::Delete, &MainWindow::Undo,
                       &MainWindow::Redo}) {
    (form.get()->*command)();
  }
  EXPECT_EQ(EditorText(), before);
  // Five refused commands give two beeps in all, so some refusals are silent.
  EXPECT_EQ(Beeps(), 2);
  // Copy changes no text and still works here; the selection has outlived the refused commands.
  form->Copy();
  EXPECT_EQ(Clipboard().text(), QStringLiteral("one"));
}

TEST_F(MainWindowEditTest, UndoAfterAConvertBeepsAndChangesNothing) {
  Converted();
  Edit();
  // Answers are queued before Convert because the dialogs appear during the call, and in this
  // order: the unsaved change first, then the existing output file.
  dialogs.AnswerMessage(mrNo);   // do not save the change
  dialogs.AnswerMessage(mrYes);  // replace the earlier output
  Convert();
  const std::string converted = EditorText();
  CountBeeps();
  form->Undo();
  // Undo does not reach back over the conversion: neither the edit nor the earlier result returns.
  EXPECT_EQ(EditorText(), converted);
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(MainWindowEditTest, UndoAcrossWrapChangesRestoresTheTextExactly) {
  Converted();
  const std::string converted = EditorText();
  Edit();
  // The wrapping is toggled before and after the delete, so the edit and its undo run in the one
  // state and the delete in the other.
  form->ToggleWordWrap();
  form->ResultEditor()->SetWrapColumn(3);
  form->ResultEditor()->SelectRange(1, 1, 9, 1);
  form->Delete();
  form->ToggleWordWrap();
  // Two undos for two changes, the edit and the delete. Wrap toggles and the wrap column add no
  // step of their own.
  for (int i = 0; i < 2; ++i) {
    form->Undo();
  }
  EXPECT_EQ(EditorText(), converted);
}

TEST_F(MainWindowEditTest, EditingTheMenuOrAShortcutMovesTheFocusToTheEditor) {
  Converted();
  ShowActive();
  form->SourceViewer()->setFocus();
  // Without this the final check would also pass if the editor had held the focus all along.
  ASSERT_TRUE(form->SourceViewer()->hasFocus());
  form->UpdateEditMenus();
  EXPECT_TRUE(form->ResultEditor()->hasFocus());
}

// The viewer is never edited: its keys that would change text go to the Edit menu, whose opening
// gives the editor the focus; its copy key copies the viewer's own text.
TEST_F(MainWindowEditTest, EditingKeysInTheViewerGoThroughTheEditMenu) {
  Converted();
  Edit();
  ShowActive();
  // Each key from the viewer, in turn, with the editor's text "X", "one", ... and "on" (or what
  // stands there by then) selected.
  const struct {
    const char* what;
    QKeyCombination key;
    std::size_t paragraph;
    const char* shown;  // the paragraph afterwards
  } cases[] = {
      {"undo", Qt::CTRL | Qt::Key_Z, 0, ""},
      {"redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, 0, "X"},
      {"cut", Qt::CTRL | Qt::Key_X, 1, "e"},
      {"paste", Qt::CTRL | Qt::Key_V, 1, "clip"},
      {"delete", Qt::CTRL | Qt::Key_Delete, 1, "ip"},
  };
  // The cases build on one another, so their order matters. Undo and redo take the "X" away and
  // bring it back; cut removes "on" from "one" and leaves "e"; paste replaces that "e" with
  // "clip", the range ending at the line's end; delete then takes "cl" and leaves "ip".
  for (const auto& c : cases) {
    form->ResultEditor()->SelectRange(2, 1, 2, 3);
    // Set anew in each round, because the cut puts its own text on the clipboard.
    Clipboard().setText(QStringLiteral("clip"));
    form->SourceViewer()->setFocus();
    form->SourceViewer()->SelectRange(2, 1, 2, 4);
    ASSERT_TRUE(form->SourceViewer()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), c.key.key(), c.key.keyboardModifiers());
    EXPECT_TRUE(form->ResultEditor()->hasFocus()) << c.what;
    EXPECT_EQ(Editor().Buffer().Paragraph(c.paragraph), c.shown) << c.what;
  }
  form->SourceViewer()->setFocus();
  QTest::keyClick(form->SourceViewer(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard().text(), QStringLiteral("<p>"));
  // Copying, unlike the editing keys, leaves the focus in the viewer.
  EXPECT_TRUE(form->SourceViewer()->hasFocus());
}

TEST_F(MainWindowEditTest, ShortcutsOfDisabledItemsRunTheirMenusOpenHandlerFirst) {
  form->UpdateFileMenu();  // the File menu opened before there was any text
  Converted();
  Edit();
  ShowActive();
  // The Save item was last refreshed before the conversion: disabled, yet Ctrl+S saves.
  ASSERT_FALSE(Child<QAction>("saveItem")->isEnabled());
  const std::string output = form->Files().OutputFile;
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(Editor().Modified());
  EXPECT_EQ(ReadFileBytes(output), EditorText());

  // Ctrl+Del is no key of the editor's table: it goes through the Edit menu's rules.
  form->ResultEditor()->setFocus();
  // Disabled by hand while a selection exists: the key works only if the menu's rules are applied
  // again before the item runs.
  Child<QAction>("deleteItem")->setEnabled(false);
  form->ResultEditor()->SelectRange(2, 1, 2, 4);
  QTest::keyClick(form->ResultEditor(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Editor().Buffer().Paragraph(1), "");
}

TEST_F(MainWindowEditTest, TheKeyboardOpensThePopupMenuAtTheCaret) {
  Converted();
  ShowActive();
  QSignalSpy shown(Child<QMenu>("editorPopup"), &QMenu::aboutToShow);
  for (const QKeyCombination key :
       {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::SHIFT | Qt::Key_F10)}) {
    form->ResultEditor()->setFocus();
    // The count is taken per key, so each of the two has to open the menu exactly once.
    const int before = static_cast<int>(shown.count());
    QTest::keyClick(form->ResultEditor(), key.key(), key.keyboardModifiers());
    EXPECT_EQ(shown.count(), before + 1) << key.key();
    // An open popup takes the keyboard, so it is closed before the next key is sent.
    Child<QMenu>("editorPopup")->hide();
  }
  // Its open handler gives the editor the focus, as the Edit menu's does.
  EXPECT_TRUE(form->ResultEditor()->hasFocus());
}

// The key commands of the editing table, through the window's editor and its controller.
TEST_F(MainWindowEditTest, TheEditorsKeyCommandsActAsTheTableSays) {
  Converted();
  ShowActive();
  const struct {
    const char* name;
    std::vector<QKeyCombination> keys;
    bool readOnly;
    const char* text;  // paragraphs joined by CR LF, as a save writes them
    LineColumn caret;
  } cases[] = {
      {"Del", {Qt::Key_Delete}, false, "ac\r\ndef\r\n", {1, 2}},
      {"Backspace", {Qt::Key_Backspace}, false, "bc\r\ndef\r\n", {1, 1}},
      {"Backspace read-only", {Qt::Key_Backspace}, true, "abc\r\ndef\r\n", {1, 1}},
      {"Tab", {Qt::Key_Tab}, false, "a\tbc\r\ndef\r\n", {1, 3}},
      {"Tab over a selection",
       {Qt::SHIFT | Qt::Key_Right, Qt::Key_Tab},
       false,
       "a\tc\r\ndef\r\n",
       {1, 3}},
      {"Ctrl+Enter", {Qt::CTRL | Qt::Key_Return}, false, "a\r\nbc\r\ndef\r\n", {2, 1}},
      {"Ctrl+Enter overwriting",
       {Qt::Key_Insert, Qt::CTRL | Qt::Key_Return},
       false,
       "abc\r\ndef\r\n",
       {2, 1}},
      {"Ctrl+Enter read-only", {Qt::CTRL | Qt::Key_Return}, true, "abc\r\ndef\r\n", {2, 1}},
      {"Ctrl+End", {Qt::CTRL | Qt::Key_End}, false, "abc\r\ndef\r\n", {2, 4}},
      // The end of a line is a word boundary too.
      {"Ctrl+Right", {Qt::CTRL | Qt::Key_Right}, false, "abc\r\ndef\r\n", {1, 4}},
      {"Down, End", {Qt::Key_Down, Qt::Key_End}, false, "abc\r\ndef\r\n", {2, 4}},
      {"Shift+End, Ctrl+X",
       {Qt::SHIFT | Qt::Key_End, Qt::CTRL | Qt::Key_X},
       false,
       "a\r\ndef\r\n",
       {1, 2}},
      {"Ctrl+X read-only",
       {Qt::SHIFT | Qt::Key_End, Qt::CTRL | Qt::Key_X},
       true,
       "abc\r\ndef\r\n",
       {1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor().SetText("abc\r\ndef");
    // Needed in every round, since the case that presses Insert leaves overwriting switched on.
    Editor().SetInsertMode(true);
    // Display lines are paragraphs here, whatever the window's width.
    Editor().SetWordWrap(false);
    // Set after the text, and in every round, so that a read-only case does not carry over into
    // the next one.
    Editor().SetReadOnly(c.readOnly);
    Editor().SetCaret({0, 1});
    form->ResultEditor()->setFocus();
    for (const QKeyCombination key : c.keys) {
      QTest::keyClick(form->ResultEditor(), key.key(), key.keyboardModifiers());
    }
    // The expected texts end with a line end although "def" was loaded without one.
    EXPECT_EQ(EditorText(), c.text);
    EXPECT_EQ(Editor().CaretPosition(), c.caret);
  }
}

TEST_F(MainWindowEditTest, UndoOfADeleteLargerThanTheHistoryRestoresAll) {
  OpenAndConvert(tmp.Write("large.htm", test::LargeDosSource()));
  const std::string converted = EditorText();
  // Keeps the delete big: the test would lose its point if the source shrank to a size the history
  // holds with ease.
  ASSERT_GT(Editor().TextSize(), 64000u);
  CountBeeps();
  form->SelectAll();
  form->Delete();
  ASSERT_EQ(Editor().TextSize(), 0u);
  form->Undo();
  // A single Undo brings the whole text back without a beep, so the oversized delete stays one
  // step, and Redo can repeat it.
  EXPECT_EQ(EditorText(), converted);
  EXPECT_EQ(Beeps(), 0);
  form->Redo();
  EXPECT_EQ(Editor().TextSize(), 0u);
  EXPECT_EQ(Beeps(), 0);
}

}  // namespace
}  // namespace veskor
