// The entry field: its copy and revert, overwrite mode, key table and byte limit.
#include "widgets/entryfield.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QTest>
#include <string>

#include "widgets/keycontroller.h"

namespace veskor {
namespace {

// Delivers the focus event directly and at once, so the test picks the reason itself and does not
// depend on the window system moving the focus.
void Focus(EntryField& field, QEvent::Type type, Qt::FocusReason reason) {
  QFocusEvent event(type, reason);
  QCoreApplication::sendEvent(&field, &event);
}

TEST(EntryField, RevertsToTheCopyTakenWhenItLastReceivedTheFocus) {
  EntryField field;
  field.show();
  field.SetText("/first/");
  Focus(field, QEvent::FocusIn, Qt::TabFocusReason);
  field.SetText("/edited/");
  field.Restore();
  EXPECT_EQ(field.Text(), "/first/");

  // A message box takes the focus away and gives it back: that is no new copy.
  field.SetText("/typed/");
  Focus(field, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  Focus(field, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  field.Restore();
  EXPECT_EQ(field.Text(), "/first/");

  // Coming back by Tab is.
  field.SetText("/second/");
  Focus(field, QEvent::FocusOut, Qt::TabFocusReason);
  Focus(field, QEvent::FocusIn, Qt::TabFocusReason);
  // Restore() must drop this edit and go back to "/second/", the text the field held when the Tab
  // focus arrived.
  field.SetText("/edited/");
  field.Restore();
  EXPECT_EQ(field.Text(), "/second/");

  // So is a new showing of its window.
  Focus(field, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  // Both focus events around this carry the window reason that led to no new copy above; the hide
  // and show between them make the difference.
  field.hide();
  field.show();
  // Set after the showing but before the focus, so the copy has to be taken when the focus
  // arrives: one taken on showing would still hold "/second/".
  field.SetText("/third/");
  Focus(field, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  field.SetText("/edited/");
  field.Restore();
  EXPECT_EQ(field.Text(), "/third/");
}

TEST(EntryField, InsSwitchesToOverwriteWithABlockCaret) {
  EntryField field;
  KeyController controller;
  field.SetController(&controller);
  field.show();
  field.SetText("abcd");
  field.setCursorPosition(1);
  // Asked with the field as the widget, so that the style can answer for this field's mode. Taken
  // before Ins is pressed, it is the reference for both later comparisons.
  const int thin = field.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &field);
  EXPECT_TRUE(field.InsertMode());
  QTest::keyClick(&field, Qt::Key_Insert);
  EXPECT_FALSE(field.InsertMode());
  EXPECT_GT(field.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &field), thin);
  // From position 1, X replaces b and Y replaces c, which leaves the caret before d. Of the next
  // two keys, Z then replaces d and W finds nothing to replace.
  QTest::keyClicks(&field, "XY");
  EXPECT_EQ(field.text(), QStringLiteral("aXYd"));
  QTest::keyClicks(&field, "ZW");  // past the end it appends
  EXPECT_EQ(field.text(), QStringLiteral("aXYZW"));
  QTest::keyClick(&field, Qt::Key_Insert);
  EXPECT_TRUE(field.InsertMode());
  EXPECT_EQ(field.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &field), thin);
  field.setCursorPosition(0);
  QTest::keyClicks(&field, "i");
  EXPECT_EQ(field.text(), QStringLiteral("iaXYZW"));
}

TEST(EntryField, TheControllersEditingKeysWork) {
  EntryField field;
  KeyController controller;
  field.SetController(&controller);
  field.show();
  // Each row runs on "one two", which is 7 characters long. Ctrl+Right from 0 stops at 4, the
  // start of the next word, and Shift+Backspace deletes just as Backspace does.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int cursor;        // where the caret stands before the key
    const char* text;  // the text after the key
    int after;         // the caret after the key
  } cases[] = {
      {Qt::Key_Home, Qt::NoModifier, 5, "one two", 0},
      {Qt::Key_End, Qt::NoModifier, 0, "one two", 7},
      {Qt::Key_Left, Qt::NoModifier, 3, "one two", 2},
      {Qt::Key_Right, Qt::NoModifier, 3, "one two", 4},
      {Qt::Key_Right, Qt::ControlModifier, 0, "one two", 4},
      {Qt::Key_Delete, Qt::NoModifier, 0, "ne two", 0},
      {Qt::Key_Backspace, Qt::NoModifier, 7, "one tw", 6},
      {Qt::Key_Backspace, Qt::ShiftModifier, 7, "one tw", 6},
  };
  for (const auto& c : cases) {
    // Restored for each row because some keys change the text. The caret is placed afterwards,
    // since setText() moves it to the end.
    field.setText(QStringLiteral("one two"));
    field.setCursorPosition(c.cursor);
    QTest::keyClick(&field, c.key, c.mods);
    EXPECT_EQ(field.text(), QString::fromLatin1(c.text)) << c.key;
    EXPECT_EQ(field.cursorPosition(), c.after) << c.key;
  }

  // From here on the steps build on each other: each key works on the text, selection, clipboard
  // and undo history the previous ones left, so their order matters.
  QClipboard* clipboard = QApplication::clipboard();
  field.setText(QStringLiteral("one two"));
  field.setSelection(0, 3);
  QTest::keyClick(&field, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), QStringLiteral("one"));
  // Copying left "one" selected, so this cuts the same three characters.
  QTest::keyClick(&field, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(field.text(), QStringLiteral(" two"));
  // The cut leaves the caret at the front; without End the paste would give "one two" again.
  QTest::keyClick(&field, Qt::Key_End);
  QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(field.text(), QStringLiteral(" twoone"));
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field.text(), QStringLiteral(" two"));
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(field.text(), QStringLiteral(" twoone"));
  // Alt+Backspace is a second undo key: it takes back the paste that Ctrl+Shift+Z has just redone.
  QTest::keyClick(&field, Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(field.text(), QStringLiteral(" two"));
  field.setSelection(1, 3);
  QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(field.text(), QStringLiteral(" "));
  QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field.text(), QStringLiteral(" two"));
}

TEST(EntryField, HoldsAtMostMaxLengthBytesCountedEncoded) {
  EntryField field;
  field.show();
  EXPECT_EQ(field.MaxLength(), 255u);
  field.SetMaxLength(4095);
  // 4094 bytes, then a two-byte letter does not fit and a one-byte one does.
  field.SetText("/" + std::string(4093, 'a'));
  field.end(false);
  // One character in the QString but two bytes in UTF-8: 4094 + 2 = 4096 is over the limit of
  // 4095, so the whole key is refused. A limit counted in characters would let it in.
  QKeyEvent eAcute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
  QCoreApplication::sendEvent(&field, &eAcute);
  EXPECT_EQ(field.Text().size(), 4094u);
  QTest::keyClicks(&field, QStringLiteral("b"));
  EXPECT_EQ(field.Text().size(), 4095u);
  QTest::keyClicks(&field, QStringLiteral("c"));
  EXPECT_EQ(field.Text().size(), 4095u);

  // Text set from code is cut at a whole character.
  field.SetMaxLength(4);
  // The text is 2 + 2 + 2 = 6 bytes; the first accented letter ends exactly at byte 4 and stays,
  // the second goes.
  field.SetText("ab\xC3\xA9\xC3\xA9");
  EXPECT_EQ(field.Text(), "ab\xC3\xA9");
  // Here byte 4 falls inside the two-byte letter, so only 3 bytes are kept although the limit
  // allows 4.
  field.SetText("abc\xC3\xA9");
  EXPECT_EQ(field.Text(), "abc");
}

TEST(EntryField, CutToBytesKeepsWholeCharacters) {
  EXPECT_EQ(CutToBytes(QStringLiteral("abc"), 5), QStringLiteral("abc"));
  EXPECT_EQ(CutToBytes(QStringLiteral("a\u00e9b"), 2), QStringLiteral("a"));
  // The emoji takes 4 bytes in UTF-8 and a surrogate pair in the QString. With the "a" it needs 5,
  // so at 4 both halves must go together; half a pair would not be a valid character.
  EXPECT_EQ(CutToBytes(QStringLiteral("a\U0001F600"), 4), QStringLiteral("a"));
  EXPECT_EQ(CutToBytes(QStringLiteral("a\U0001F600"), 5), QStringLiteral("a\U0001F600"));
}

}  // namespace
}  // namespace veskor
