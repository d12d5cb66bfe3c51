/*
 * Drives a real TextEditor with synthetic key, mouse, input method and clipboard events and checks
 * the text, caret, selection, scroll bars and painted pixels that result. The key table tests come
 * first because the keyboard tests rest on the same two steps: a Qt key event becomes a key code,
 * and the code becomes a command. TextViewTest then builds a fresh, focused editor for each of its
 * tests. The clipboard belongs to the whole application, so a test that pastes first puts its own
 * content there. In the expected strings AllText shows a paragraph break as '|'.
 */
#include "widgets/textview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "engine/io/fileerror.h"
#include "tests/support/tempdir.h"
#include "tests/textmodel/alltext.h"
#include "textmodel/keytable.h"
#include "widgets/keycontroller.h"

namespace veskor {
namespace {

using test::AllText;

TEST(KeyTable, MainTableHoldsTheBindings) {
  // A code keeps the modifiers in its high byte, 0x02 for Shift, 0x04 for Ctrl and 0x08 for Alt,
  // added together, and the key in its low byte. So 0x0625 is Ctrl+Shift (0x06) with Left (0x25).
  struct Case {
    KeyCode code;
    EditorCommand command;
  };
  // The ccNone rows count as much as the bindings: Ctrl+Delete (0x042E), F3 (0x0072), Return
  // (0x000D) and a plain A (0x0041) must come back unbound rather than fall through to the command
  // of a similar code.
  const Case cases[] = {
      {0x0025, ccLeft},        {0x0425, ccWordLeft},    {0x0625, ccExtWordLeft},
      {0x0224, ccExtendHome},  {0x0421, ccTopOfPage},   {0x0622, ccExtBotOfPage},
      {0x0424, ccFirstPage},   {0x0623, ccExtLastPage}, {0x0008, ccBack},
      {0x0208, ccBack},        {0x0808, ccUndo},        {0x045A, ccUndo},
      {0x065A, ccRedo},        {0x0458, ccCut},         {0x022E, ccCut},
      {0x0443, ccCopy},        {0x042D, ccCopy},        {0x0456, ccPaste},
      {0x022D, ccPaste},       {0x002D, ccIns},         {0x002E, ccDel},
      {0x040D, ccNewLine},     {0x0009, ccTab},         {0x0409, ccTab},
      {0x0430, ccGotoMarker0}, {0x0439, ccGotoMarker9}, {0x0630, ccSetMarker0},
      {0x0635, ccSetMarker5},  {0x042E, ccNone},        {0x0072, ccNone},
      {0x000D, ccNone},        {0x0041, ccNone},
  };
  const KeyTable table = MainKeyTable();
  for (const Case& c : cases) {
    EXPECT_EQ(table.Lookup(c.code), c.command) << std::hex << c.code;
  }
}

// One key must give one code whatever name Qt reports for it. With Shift held Qt names the symbol,
// so on a US layout Ctrl+Shift+1 arrives as Key_Exclam and must fold back to the digit: 0x31 with
// 0x06 on top is 0x0631. Backtab folds to Tab's 0x09 and the keypad's Enter to 0x0D. A key without
// a code gives 0.
TEST(KeyTable, KeyCodesFromQtKeyEvents) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    KeyCode code;
  };
  const Case cases[] = {
      {Qt::Key_Left, Qt::NoModifier, 0x0025},
      {Qt::Key_PageDown, Qt::ShiftModifier, 0x0222},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0x065A},
      {Qt::Key_Backspace, Qt::AltModifier, 0x0808},
      {Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 0x0631},  // Shift+1
      {Qt::Key_ParenRight, Qt::ControlModifier | Qt::ShiftModifier, 0x0630},
      {Qt::Key_7, Qt::ControlModifier, 0x0437},
      {Qt::Key_Backtab, Qt::ShiftModifier, 0x0209},
      {Qt::Key_Enter, Qt::ControlModifier, 0x040D},
      {Qt::Key_F3, Qt::NoModifier, 0x0072},
      {Qt::Key_Eacute, Qt::NoModifier, 0x0000},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
    EXPECT_EQ(KeyCodeOf(event), c.code) << std::hex << c.key;
  }
}

// Each of the 256 bytes needs a Unicode character of its own, or loading text into a QString and
// back would change it. Byte 0x80 becomes the euro sign, while 0x81, which the code page leaves
// unassigned, maps to the control character of the same number.
TEST(TextViewCodePage, BytesAndUnicodeRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all.push_back(static_cast<char>(b));
  }
  const QString text = BytesToUnicode(all);
  EXPECT_EQ(text[0x80], QChar(0x20AC));
  EXPECT_EQ(text[0x81], QChar(0x0081));
  EXPECT_EQ(text[0x9F], QChar(0x0178));
  EXPECT_EQ(UnicodeToBytes(text), all);
  // A character without a byte becomes one '?'. The emoji takes two UTF-16 units in the QString,
  // yet its surrogate pair must give a single '?', so the result has four bytes and not five.
  EXPECT_EQ(UnicodeToBytes(QString::fromUtf8("a\xC4\x80z\xF0\x9F\x98\x80")), "a?z?");
}

// Members are destroyed in reverse order of declaration, so the editor goes before the controller
// whose raw pointer it was given. Keep controller_ above editor_.
class TextViewTest : public testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<KeyController>();
    editor_ = std::make_unique<TextEditor>();
    editor_->SetController(controller_.get());
    editor_->resize(400, 300);
    editor_->show();
    // Key focus needs an active window: setFocus takes effect at once just when the editor's
    // window is the active one, and the tests check hasFocus and use commands that depend on it.
    QApplication::setActiveWindow(editor_.get());
    editor_->setFocus();
  }

  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(editor_.get(), static_cast<Qt::Key>(key), mods);
  }
  // The event has key 0, so nothing but its text says what was typed. This reaches characters that
  // have no Qt key of their own, and tests the path from text to byte apart from the key table.
  void TypeUnicode(char16_t ch) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(editor_.get(), &press);
  }
  QPoint CellCenter(TextPos pos) { return editor_->CellRect(pos).center(); }
  TextModel& Model() { return editor_->Model(); }

  std::unique_ptr<KeyController> controller_;
  std::unique_ptr<TextEditor> editor_;
};

// The three typed letters form one undo step, so a single Ctrl+Z empties the text. Alt+Backspace
// is the second binding of the same command and must undo what the redo brought back.
TEST_F(TextViewTest, TypingAndUndoRedoThroughKeys) {
  QTest::keyClicks(editor_.get(), "abc");
  EXPECT_EQ(AllText(Model()), "abc");
  EXPECT_TRUE(editor_->Modified());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "");
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(AllText(Model()), "abc");
  Key(Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(AllText(Model()), "");
}

// A change between typing and erasing starts a new undo step. The history here is three steps:
// "hello world" typed, five characters erased, "there" typed. Each Ctrl+Z takes back one of them,
// and after the third nothing is left.
TEST_F(TextViewTest, RunsOfTypingAndBackspacesUndoAStepEachThroughKeys) {
  QTest::keyClicks(editor_.get(), "hello world");
  for (int i = 0; i < 5; ++i) {
    Key(Qt::Key_Backspace);
  }
  QTest::keyClicks(editor_.get(), "there");
  EXPECT_EQ(AllText(Model()), "hello there");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "hello ");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "hello world");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "");
  EXPECT_FALSE(Model().CanUndo());
  // Redo goes by the same steps: the first one restores the whole of "hello world" and stops
  // before the erasures.
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(AllText(Model()), "hello world");
}

TEST_F(TextViewTest, UndoWithNothingToUndoBeeps) {
  QSignalSpy beeps(editor_.get(), &TextView::Beeped);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(beeps.count(), 1);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(beeps.count(), 2);
  QTest::keyClicks(editor_.get(), "x");
  // There is a step to undo now, but a read-only editor must refuse it with a beep just as if
  // there were none, and leave the "x" standing.
  editor_->SetReadOnly(true);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(beeps.count(), 3);
  EXPECT_EQ(AllText(Model()), "x");
}

TEST_F(TextViewTest, CursorKeysMoveAndExtend) {
  Model().SetText("one two\r\nthree");
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Model().Caret(), (TextPos{0, 4}));
  // From offset 4 the selection runs to the end of the line, so the caret stands at column 7 while
  // the selection's fixed end stays at 4. The next key extends from that same end.
  Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(Model().SelectedText(), "two");
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Model().SelectedText(), "two\r\nthree");  // column 7 lies past its end
  // The same movement without Shift drops the selection. The caret, now at the end of the text, is
  // where the following Ctrl+Shift+Home starts to select backwards.
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Model().Caret(), (TextPos{1, 5}));
  EXPECT_FALSE(Model().HasSelection());
  Key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Model().SelectedText(), "one two\r\nthree");
  Key(Qt::Key_Home);
  Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(Model().HasSelection());  // nothing left of the text's start
}

TEST_F(TextViewTest, PageKeysUseTheVisibleLines) {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text += "line\r\n";
  }
  Model().SetText(text);
  const long visible = editor_->VisibleLines();
  ASSERT_GT(visible, 3);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Model().CaretPosition().line, visible);
  EXPECT_EQ(editor_->verticalScrollBar()->value(), Model().TopLine());
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Model().CaretPosition().line, Model().TopLine() + visible);
  Key(Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Model().CaretPosition().line, Model().TopLine() + 1);
  EXPECT_TRUE(Model().HasSelection());
}

// Each step works on the text and caret the step before it left, so the order matters. The caret
// starts at 0, moves to 1, and Delete then takes the "b" after it and Backspace the "a" before it.
// Shift must not change what Backspace does.
TEST_F(TextViewTest, EditingKeys) {
  Model().SetText("abcd");
  Key(Qt::Key_Right);
  Key(Qt::Key_Delete);
  EXPECT_EQ(AllText(Model()), "acd");
  Key(Qt::Key_Backspace, Qt::ShiftModifier);
  EXPECT_EQ(AllText(Model()), "cd");
  Key(Qt::Key_Tab);
  EXPECT_EQ(AllText(Model()), "\tcd");
  EXPECT_TRUE(editor_->hasFocus());
  Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "\t\tcd");
  Key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "\t\t|cd");
  Key(Qt::Key_Return);
  EXPECT_EQ(AllText(Model()), "\t\t||cd");
  // Insert switches to overwriting, so the typed X replaces the "c" at the caret instead of
  // pushing it to the right.
  Key(Qt::Key_Insert);
  EXPECT_FALSE(editor_->InsertMode());
  QTest::keyClicks(editor_.get(), "X");
  EXPECT_EQ(AllText(Model()), "\t\t||Xd");
}

// Tab is text in the editor, so Shift+Tab is the way out by keyboard. It must move the focus
// without adding a second tab or removing the first.
TEST_F(TextViewTest, TabTypesButShiftTabMovesTheFocusBack) {
  QWidget window;
  auto* before = new QLineEdit(&window);
  editor_->setParent(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  editor_->setFocus();
  Key(Qt::Key_Tab);
  EXPECT_EQ(AllText(Model()), "\t");
  EXPECT_TRUE(editor_->hasFocus());
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(before->hasFocus());
  EXPECT_EQ(AllText(Model()), "\t");
  // The window would delete the editor as its child when it leaves scope, and editor_ would then
  // delete it a second time. Taking it out of the window leaves one owner.
  editor_->setParent(nullptr);
}

TEST_F(TextViewTest, ClipboardKeysUseLfAndTheCodePage) {
  // Programs here separate lines with LF: a copied line break is LF, and a pasted LF is a line
  // break, so the LF byte inside a paragraph comes back as a break.
  Model().SetText("caf\xE9\r\nline\n2");
  // The caret is at the start after SetText, so this selects the whole text. The selection
  // outlives the copy, and the cut below uses it again.
  Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("café\nline\n2"));
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "caf\xE9|line|2");
  // Pasting is more lenient than typing: the euro sign becomes byte 0x80, and the A with a macron,
  // which has no byte, comes in as '?' instead of being refused with a beep.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\xE2\x82\xAC \xC4\x80"));  // € Ā
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(AllText(Model()), "caf\xE9|line|2\x80 ?");
  Key(Qt::Key_Home, Qt::ShiftModifier);
  Key(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("2€ ?"));
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_End, Qt::ShiftModifier);
  Key(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("café"));
}

TEST_F(TextViewTest, PastedLineBreaksOfEveryKindBreakLinesAndCopiesEndWithoutNul) {
  for (const char* pasted : {"a\r\nb", "a\rb", "a\nb"}) {
    Model().SetText("");
    QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(AllText(Model()), "a|b") << pasted;
  }
  // The breaks are LF, LF, then CRLF and a lone CR. CRLF must count once, which gives two breaks
  // and an empty paragraph on each side of the "2". Read as two breaks it would add a third.
  QGuiApplication::clipboard()->setText(QStringLiteral("1\n\n2\r\n\r3"));
  Model().SetText("");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "1||2||3");
  editor_->SelectAll();
  editor_->CopyToClipboard();
  // The copy writes LF for every break, whichever kind was pasted. Comparing the whole QString
  // also catches a NUL left at its end.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\n\n2\n\n3"));
}

// The 254 bytes include NUL and those the code page leaves unassigned, so neither a
// zero-terminated string nor a lossy conversion may lie on the way. The second editor has no
// controller and is not shown, because its paste is called directly.
TEST_F(TextViewTest, EveryByteSurvivesTheClipboard) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') {  // line breaks on the clipboard
      bytes.push_back(static_cast<char>(b));
    }
  }
  Model().Paste(bytes);  // pasted, not loaded: 0x1A would end a loaded text
  editor_->SelectAll();
  editor_->CopyToClipboard();
  TextEditor other;
  other.PasteFromClipboard();
  EXPECT_EQ(other.Model().Buffer().Paragraph(0), bytes);
}

TEST_F(TextViewTest, PasteWithoutTextOnTheClipboardDoesNothing) {
  Model().SetText("abc");
  // An image replaces the clipboard's content and offers no text. The paste has to leave the
  // document alone, not insert an empty or placeholder string.
  QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(AllText(Model()), "abc");
}

TEST_F(TextViewTest, TypedCharactersWithoutAByteAreRefusedWithABeep) {
  QSignalSpy beeps(editor_.get(), &TextView::Beeped);
  TypeUnicode(0x20AC);  // €
  TypeUnicode(0x00E9);  // é
  EXPECT_EQ(AllText(Model()), "\x80\xE9");
  EXPECT_EQ(beeps.count(), 0);
  TypeUnicode(0x0100);  // Ā
  EXPECT_EQ(beeps.count(), 1);
  EXPECT_EQ(AllText(Model()), "\x80\xE9");
}

// A commit can hold several characters and each is judged by itself: the first has a byte and goes
// in, the second has none and beeps once. One refusal must not discard the rest of the commit.
TEST_F(TextViewTest, ComposedCharactersFromAnInputMethodAreTyped) {
  QSignalSpy beeps(editor_.get(), &TextView::Beeped);
  QInputMethodEvent compose;
  compose.setCommitString(QString::fromUtf8("\xC3\xA9\xC4\x80"));  // é Ā
  QApplication::sendEvent(editor_.get(), &compose);
  EXPECT_EQ(AllText(Model()), "\xE9");
  EXPECT_EQ(beeps.count(), 1);
}

TEST_F(TextViewTest, HorizontalScrollFollowsTheCaretWithoutWordWrap) {
  Model().SetText(std::string(1000, 'x'));
  EXPECT_EQ(editor_->horizontalScrollBar()->value(), 0);
  Key(Qt::Key_End);
  const int first = editor_->horizontalScrollBar()->value();
  // The caret after 1000 characters is in column 1000, counted from 0, and should take the last
  // visible column. With 40 visible columns the first is 1000 - 40 + 1 = 961, and columns 961 to
  // 1000 are shown.
  EXPECT_EQ(first, 1000 - editor_->VisibleColumns() + 1);
  EXPECT_TRUE(editor_->viewport()->rect().contains(editor_->CellRect(Model().Caret()).topLeft()));
  Key(Qt::Key_Home);
  EXPECT_EQ(editor_->horizontalScrollBar()->value(), 0);
}

// Setting needs the Shift of Ctrl+Shift+1, which Qt reports as Key_Exclam, and going there is
// Ctrl+1. The test therefore fails if either the folding of symbols to digits or the marker
// bindings break.
TEST_F(TextViewTest, MarkerKeysSetAndGoTo) {
  Model().SetText("first\r\nsecond\r\nthird");
  Key(Qt::Key_Down);
  Key(Qt::Key_Right);
  Key(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier);  // Ctrl+Shift+1
  EXPECT_EQ(Model().Marker(1), (TextPos{1, 1}));
  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(Model().Caret(), (TextPos{1, 1}));
  Key(Qt::Key_2, Qt::ControlModifier);  // unset: nothing happens
  EXPECT_EQ(Model().Caret(), (TextPos{1, 1}));
}

// An event that stays unaccepted is passed on by Qt to the parent widgets, so the window can act
// on it. Ctrl+Delete must not be taken for a plain Delete either: the text stays whole.
TEST_F(TextViewTest, KeysOutsideTheTableAreLeftToTheWindow) {
  Model().SetText("abc");
  QKeyEvent ctrlDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
  QApplication::sendEvent(editor_.get(), &ctrlDel);
  EXPECT_FALSE(ctrlDel.isAccepted());
  QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  QApplication::sendEvent(editor_.get(), &f3);
  EXPECT_FALSE(f3.isAccepted());
  EXPECT_EQ(AllText(Model()), "abc");
}

TEST_F(TextViewTest, MouseClickShiftClickDragAndDoubleClick) {
  Model().SetText("hello brave world\r\nsecond line");
  QWidget* vp = editor_->viewport();
  // The point is three pixels left of the cell's centre, because a click goes to the nearer edge
  // of a character. In the left half the caret lands before the "b" at offset 6; past the middle
  // it would land at 7.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, CellCenter({0, 6}) - QPoint(3, 0));
  EXPECT_EQ(Model().Caret(), (TextPos{0, 6}));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, CellCenter({1, 3}) - QPoint(3, 0));
  EXPECT_EQ(Model().SelectedText(), "brave world\r\nsec");
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, CellCenter({0, 0}) - QPoint(3, 0));
  // A drag reports no newly pressed button but has the left one among those held down. That state
  // is what tells this move from mere hovering.
  QMouseEvent move(QEvent::MouseMove, CellCenter({0, 5}) - QPoint(3, 0),
                   vp->mapToGlobal(CellCenter({0, 5})), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(vp, &move);
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, CellCenter({0, 5}) - QPoint(3, 0));
  EXPECT_EQ(Model().SelectedText(), "hello");
  QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, CellCenter({0, 8}));
  EXPECT_EQ(Model().SelectedText(), "brave");
}

TEST_F(TextViewTest, RightClickShowsThePopupMenu) {
  QMenu menu;
  menu.addAction(QStringLiteral("&Undo"));
  int opened = 0;
  QObject::connect(&menu, &QMenu::aboutToShow, [&] { ++opened; });
  editor_->SetPopupMenu(&menu);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 10),
                          editor_->viewport()->mapToGlobal(QPoint(30, 10)));
  // The checks below run as soon as sendEvent returns, with the menu still open. The editor must
  // therefore pop it up without waiting for a choice, or the test would block here.
  QApplication::sendEvent(editor_->viewport(), &event);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
}

TEST_F(TextViewTest, ScrollBarsAndVisibleColumns) {
  EXPECT_EQ(editor_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const QFontMetrics fm(editor_->font());
  // The margins are taken off before the division, which rounds down, so a column that fits in
  // part doesn't count. The vertical bar is in place from the start, so its appearance can't
  // change this width later.
  const int width = editor_->viewport()->width();
  EXPECT_EQ(editor_->VisibleColumns(), (width - TextView::kLeftMargin - TextView::kRightMargin) /
                                           fm.horizontalAdvance(QLatin1Char('M')));
  EXPECT_EQ(editor_->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  editor_->SetWordWrap(true);
  EXPECT_EQ(editor_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  TextViewer viewer;
  EXPECT_TRUE(viewer.ReadOnly());
  EXPECT_EQ(viewer.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  viewer.resize(10, 100);
  viewer.show();
  // However little room is left after the margins, at least one column is reported, so callers
  // never get zero or a negative width.
  EXPECT_EQ(viewer.VisibleColumns(), 1);
}

TEST_F(TextViewTest, WrapColumnFromVisibleColumnsWrapsTheText) {
  editor_->SetWordWrap(true);
  // Wrapping one column short of the view leaves room for the one character by which a line may
  // exceed the wrap column. With 40 visible columns the text wraps at 39, and the loop below
  // accepts up to 40 characters.
  editor_->SetWrapColumn(editor_->VisibleColumns() - 1);
  const int columns = editor_->WrapColumn();
  std::string words;
  while (words.size() < static_cast<std::size_t>(columns) * 3) {
    words += "word ";
  }
  Model().SetText(words);
  EXPECT_GE(editor_->LineCount(), 3);
  for (long line = 1; line <= editor_->LineCount(); ++line) {
    EXPECT_LE(editor_->LineText(line, 1024).size(), static_cast<std::size_t>(columns) + 1);
  }
}

TEST_F(TextViewTest, ViewerIsReadOnlyButCopiesAndMoves) {
  TextViewer viewer;
  viewer.SetController(controller_.get());
  viewer.resize(300, 200);
  viewer.show();
  viewer.Model().SetText("abc");
  QTest::keyClick(&viewer, Qt::Key_End);
  QTest::keyClicks(&viewer, "xyz");
  QTest::keyClick(&viewer, Qt::Key_Backspace);
  EXPECT_EQ(AllText(viewer.Model()), "abc");
  // Neither the typing nor the Backspace changed the text, and the caret is at offset 2 after
  // them. That is why Shift+Home then selects "ab" and not the whole line.
  EXPECT_EQ(viewer.Model().Caret(), (TextPos{0, 2}));
  QTest::keyClick(&viewer, Qt::Key_Home, Qt::ShiftModifier);
  QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
  QTest::keyClick(&viewer, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(AllText(viewer.Model()), "abc");
  EXPECT_FALSE(viewer.Modified());
}

// Painting: pixels of the rendered control.
int CountColor(const QImage& image, QRect area, QColor color) {
  // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
  // Colours must match exactly, so the blended pixels at the edge of a smoothed glyph don't count.
  // Coordinates are image pixels, which agree with CellRect at a device pixel ratio of 1.
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == color) {
        ++n;
      }
    }
  }
  return n;
}

TEST_F(TextViewTest, SelectionStaysHighlightedWithoutTheFocus) {
  Model().SetText("selected text");
  // Lines and columns count from 1 here and the end is exclusive: 1 to 9 covers the eight letters
  // of "selected", which are offsets 0 to 7 for CellRect.
  editor_->SelectRange(1, 1, 1, 9);
  editor_->clearFocus();
  ASSERT_FALSE(editor_->hasFocus());
  const QImage image = editor_->viewport()->grab().toImage();
  // The colour comes from the Active group although the focus is gone: the selection must not fade
  // to the inactive colour.
  const QColor highlight = editor_->palette().color(QPalette::Active, QPalette::Highlight);
  // The eight selected cells, as wide and high as the font makes them: mostly highlight, the
  // glyphs' strokes aside.
  const QRect first = editor_->CellRect({0, 0}).united(editor_->CellRect({0, 7}));
  ASSERT_EQ(first.left(), TextView::kLeftMargin);
  EXPECT_GT(CountColor(image, first, highlight), first.width() * first.height() / 2);
  editor_->SetHideSelection(true);
  const QImage hidden = editor_->viewport()->grab().toImage();
  EXPECT_EQ(CountColor(hidden, first, highlight), 0);
}

TEST_F(TextViewTest, MarginShowsTheLowestMarkerOfALine) {
  Model().SetText("one\r\ntwo\r\nthree");
  const QColor ink = editor_->palette().color(QPalette::Text);
  // The top of the second row equals the height of one row while the view is scrolled to the
  // start, so it serves as both the position and the height of the strip of margin measured.
  const int lh = editor_->CellRect({1, 0}).top();
  const QRect row2(0, lh, TextView::kLeftMargin, lh);
  EXPECT_EQ(CountColor(editor_->viewport()->grab().toImage(), row2, ink), 0);
  // SetMarker takes just a number and marks the caret's place, so the caret has to be on the
  // second line first. Both markers must be cleared before the margin is empty again.
  Model().SetCaret({1, 1});
  editor_->SetMarker(2);
  editor_->SetMarker(1);
  const QImage marked = editor_->viewport()->grab().toImage();
  EXPECT_GT(CountColor(marked, row2, ink), 20);
  editor_->ClearMarker(1);
  editor_->ClearMarker(2);
  EXPECT_EQ(CountColor(editor_->viewport()->grab().toImage(), row2, ink), 0);
}

TEST_F(TextViewTest, ControlBytesArePaintedVisibly) {
  Model().SetText(std::string(1, '\x01'));
  const QColor base = editor_->palette().color(QPalette::Base);
  const QRect cell = editor_->CellRect({0, 0}).adjusted(0, 0, -1, -1);
  editor_->clearFocus();  // no caret in the picture
  const QImage image = editor_->viewport()->grab().toImage();
  EXPECT_LT(CountColor(image, cell, base), cell.width() * cell.height());
}

TEST_F(TextViewTest, LoadAndSaveThroughTheControl) {
  test::TempDir dir;
  editor_->SetFileName(dir.Write("in.txt", "one\r\ntwo"));
  editor_->SetIsOpen(true);
  EXPECT_TRUE(editor_->IsOpen());
  EXPECT_EQ(editor_->LineCount(), 2);
  QTest::keyClicks(editor_.get(), "1");
  EXPECT_TRUE(editor_->Modified());
  editor_->SaveToFile(dir.File("out.txt"));
  EXPECT_FALSE(editor_->Modified());
  // Saving ends every line with CRLF, so the last one gains a break that the loaded file didn't
  // have.
  EXPECT_EQ(test::ReadFileBytes(dir.File("out.txt")), "1one\r\ntwo\r\n");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  editor_->SetIsOpen(false);
  EXPECT_EQ(editor_->TextSize(), 0u);
  editor_->SetFileName(dir.File("missing.txt"));
  // A failed load throws, leaves the editor closed and must still take back any override cursor.
  // One left behind would cover the whole application, as Qt keeps these on an application-wide
  // stack.
  EXPECT_THROW(editor_->SetIsOpen(true), FileError);
  EXPECT_FALSE(editor_->IsOpen());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace veskor
