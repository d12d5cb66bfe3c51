// The Find dialog: its look, its activation, its Help button and the search text's field.
#include "ui/dialogs/finddialog.h"
#include "desktop/helptopics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "desktop/application.h"
#include "tests/support/controls.h"

namespace veskor {
namespace {

using test::Control;

// The cast is unchecked, so a QApplication must already exist when a fixture is built; a plain
// QCoreApplication or none at all would make the reference invalid.
QApplication& App() {
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Each test gets a fresh dialog. The members are built in the order they stand in, because dlg
// takes app and field is looked up inside dlg; destruction runs the other way, so app outlives the
// dialog that uses it.
class FindDialogTest : public testing::Test {
 protected:
  Application app{App()};
  FindDialog dlg{app};
  SearchField& field = Control<SearchField>(dlg, "searchTextField");
};

TEST_F(FindDialogTest, ControlsStandWhereTheFormPutsThem) {
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Find"));
  EXPECT_EQ(dlg.size(), QSize(311, 209));
  EXPECT_TRUE(dlg.font().bold());
  EXPECT_EQ(dlg.font().pixelSize(), 11);
  // Each place is relative to the parent in the same row, not to the dialog. The text field at 16,
  // 25 inside a group at 16, 8 therefore stands at 32, 33 in the dialog. A control moved to
  // another parent fails the parent check even if it looks the same on the screen.
  const struct {
    QWidget* control;
    QWidget* parent;
    QRect place;
    const char* caption;
  } controls[] = {
      {&Control<QGroupBox>(dlg, "searchTextGroup"), &dlg, {16, 8, 280, 65}, "&Search Text"},
      {&field, &Control<QGroupBox>(dlg, "searchTextGroup"), {16, 25, 249, 20}, ""},
      {&Control<QGroupBox>(dlg, "searchOptionsGroup"), &dlg, {16, 80, 161, 113}, "Search &Options"},
      {&Control<QRadioButton>(dlg, "forwardButton"),
       &Control<QGroupBox>(dlg, "searchOptionsGroup"),
       {16, 18, 113, 17},
       "Search &Forward"},
      {&Control<QRadioButton>(dlg, "backwardButton"),
       &Control<QGroupBox>(dlg, "searchOptionsGroup"),
       {16, 38, 129, 17},
       "Search &Backward"},
      {&Control<QCheckBox>(dlg, "matchCaseCheck"),
       &Control<QGroupBox>(dlg, "searchOptionsGroup"),
       {16, 68, 97, 17},
       "&Match Case"},
      {&Control<QPushButton>(dlg, "okButton"), &dlg, {207, 85, 77, 27}, "OK"},
      {&Control<QPushButton>(dlg, "cancelButton"), &dlg, {207, 127, 77, 27}, "Cancel"},
      {&Control<QCheckBox>(dlg, "globalCheck"),
       &Control<QGroupBox>(dlg, "searchOptionsGroup"),
       {16, 89, 113, 17},
       "&Global Search"},
      {&Control<QFrame>(dlg, "bevel"),
       &Control<QGroupBox>(dlg, "searchOptionsGroup"),
       {1, 60, 158, 3},
       ""},
      {&Control<QPushButton>(dlg, "helpButton"), &dlg, {207, 168, 77, 27}, "&Help"},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    EXPECT_EQ(c.control->parentWidget(), c.parent);
    // A caption wider in the stand-in face may widen its box, never move it.
    EXPECT_EQ(c.control->pos(), c.place.topLeft());
    EXPECT_EQ(c.control->height(), c.place.height());
    EXPECT_GE(c.control->width(), c.place.width());
    // The field and the bevel are neither group boxes nor buttons, so their caption stays a null
    // string. QString compares that equal to the empty caption in their rows.
    QString caption;
    if (auto* box = qobject_cast<QGroupBox*>(c.control)) {
      caption = box->title();
    } else if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
      caption = button->text();
    }
    EXPECT_EQ(caption, QString::fromLatin1(c.caption));
  }
  EXPECT_TRUE(Control<QRadioButton>(dlg, "forwardButton").isChecked());
  EXPECT_FALSE(Control<QRadioButton>(dlg, "backwardButton").isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dlg, "matchCaseCheck").isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dlg, "globalCheck").isChecked());
  EXPECT_TRUE(Control<QPushButton>(dlg, "okButton").isDefault());
  EXPECT_TRUE(field.text().isEmpty());
}

TEST_F(FindDialogTest, ShowingPutsTheFocusIntoTheWholeSelectedText) {
  // The cursor is put inside the text and the focus on another control first, so the selection and
  // focus found below can only come from showing the dialog.
  field.setText(QStringLiteral("previous"));
  field.setCursorPosition(2);
  Control<QRadioButton>(dlg, "backwardButton").setFocus();
  dlg.show();
  // QApplication::focusWidget() answers for the active window only, so the dialog has to be active
  // before the focus can be checked.
  QApplication::setActiveWindow(&dlg);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
  EXPECT_EQ(QApplication::focusWidget(), &field);
  EXPECT_EQ(field.selectedText(), QStringLiteral("previous"));
  // Typing replaces the previous text.
  QTest::keyClicks(&field, "new");
  EXPECT_EQ(field.text(), QStringLiteral("new"));
  // SelectSearchText alone does the same.
  Control<QCheckBox>(dlg, "matchCaseCheck").setFocus();
  // The focus was moved to a check box just before, while the dialog stays shown. This call alone
  // has to bring it back and select everything, with no new showing to help.
  dlg.SelectSearchText();
  EXPECT_EQ(QApplication::focusWidget(), &field);
  EXPECT_EQ(field.selectedText(), QStringLiteral("new"));
}

TEST_F(FindDialogTest, HelpButtonAndF1ShowTopic31AndTheDialogStays) {
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  Control<QPushButton>(dlg, "helpButton").click();
  // An assertion that ends the test, because the lines after it index the list and would read past
  // its end if no request had been recorded.
  ASSERT_EQ(app.HelpRequests().size(), 1u);
  EXPECT_EQ(app.HelpRequests()[0].Command, HelpCommand::Context);
  EXPECT_EQ(app.HelpRequests()[0].Data, kHelpFind);
  EXPECT_TRUE(dlg.isVisible());
  // The key goes to the text field, not to the dialog, so F1 has to work from where the user
  // types. The request list is not cleared in between, so the count goes from 1 to 2.
  QTest::keyClick(&field, Qt::Key_F1);
  ASSERT_EQ(app.HelpRequests().size(), 2u);
  EXPECT_EQ(app.HelpRequests()[1].Data, kHelpFind);
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(FindDialogTest, OkCancelAndEscGiveTheirResults) {
  // The ways of closing are kept as functions, because each has to run while exec() is blocking.
  // Enter and Esc are sent to the text field, which must let them through to the dialog.
  const struct {
    const char* name;
    std::function<void()> close;
    int result;
  } cases[] = {
      {"OK", [&] { Control<QPushButton>(dlg, "okButton").click(); }, QDialog::Accepted},
      {"Enter", [&] { QTest::keyClick(&field, Qt::Key_Return); }, QDialog::Accepted},
      {"Cancel", [&] { Control<QPushButton>(dlg, "cancelButton").click(); }, QDialog::Rejected},
      {"Esc", [&] { QTest::keyClick(&field, Qt::Key_Escape); }, QDialog::Rejected},
      {"close box", [&] { dlg.close(); }, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing is queued before exec() starts and runs from the event loop inside it. Called
    // directly it would come before the loop, and exec() would then wait for ever. The same dialog
    // serves all the rows, so it must also open again after each result.
    QTimer::singleShot(0, &dlg, c.close);
    EXPECT_EQ(dlg.exec(), c.result);
    EXPECT_FALSE(dlg.isVisible());
  }
}

// The search text's field against the written rule: at most 255 characters, each with a
// Windows-1252 byte; everything else refused with a beep, typed or pasted.
TEST_F(FindDialogTest, SearchFieldRefusesWhatTheSearchCouldNotHold) {
  const QString arrow = QString::fromUtf8("\xE2\x86\x92");  // no Windows-1252 byte
  const QString euro = QString::fromUtf8("\xE2\x82\xAC");   // 0x80
  const QString max(255, QLatin1Char('x'));
  // One row is a starting text, an action on the field, the text expected afterwards and the
  // number of beeps. A refused input leaves after equal to before and beeps once, however long it
  // was.
  struct Case {
    const char* name;
    QString before;
    std::function<void(SearchField&)> input;
    QString after;
    int beeps;
  };
  // Returns an action to be run later, so the text is captured by value; the parameter is gone by
  // then. It goes through the real clipboard and Ctrl+V, which takes the same way as a user's
  // paste.
  const auto paste = [](const QString& text) {
    return [text](SearchField& edit) {
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    };
  };
  const auto type = [](const QString& text) {
    return [text](SearchField& edit) {
      for (const QChar ch : text) {  // as a keyboard delivers them, one character a press
        // The key code is 0, so the field can learn the character only from the event's text. This
        // lets characters be typed that have no key constant.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&edit, &press);
      }
    };
  };
  // A paste is taken whole or not at all, never cut to fit: 250 characters and 10 more would make
  // 260, so the field keeps its 250, while 250 and 5 make exactly 255 and go in. Selected text
  // counts as already gone: with all 255 selected, pasting "new" leaves 3.
  const Case cases[] = {
      {"typed Windows-1252 characters", "", type(QString::fromUtf8("a\xC3\x9F") + euro),
       QString::fromUtf8("a\xC3\x9F") + euro, 0},
      {"a typed arrow", "a", type(arrow), "a", 1},
      {"a pasted text with an arrow", "a", paste(QStringLiteral("b") + arrow + "c"), "a", 1},
      {"a pasted text without one", "a", paste(QStringLiteral("bc")), "abc", 0},
      {"a character typed into a full field", max, type("y"), max, 1},
      {"a paste into a full field", max, paste("yz"), max, 1},
      {"a paste that would overflow", QString(250, QLatin1Char('x')), paste("yyyyyyyyyy"),
       QString(250, QLatin1Char('x')), 1},
      {"a paste that just fits", QString(250, QLatin1Char('x')), paste("yyyyy"),
       QString(250, QLatin1Char('x')) + "yyyyy", 0},
      {"a paste replacing the selection", max,
       [&](SearchField& edit) {
         edit.selectAll();
         paste(QStringLiteral("new"))(edit);
       },
       "new", 0},
      {"a pasted character beyond the basic plane", "",
       paste(QString::fromUtf8("\xF0\x9F\x98\x80")), "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field.setText(c.before);
    // Puts the cursor behind the text without selecting anything, so input is appended: "a" and a
    // pasted "bc" give "abc". A selection left here would be replaced instead.
    field.end(false);
    // Made anew for each row and only after the starting text is set, so it counts nothing but the
    // beeps of the input itself.
    QSignalSpy beeps(&field, &SearchField::Beeped);
    c.input(field);
    EXPECT_EQ(field.text(), c.after);
    EXPECT_EQ(beeps.count(), c.beeps);
    // One byte for each character shown: the field holds exactly what is searched for.
    EXPECT_EQ(field.Bytes().size(), static_cast<std::size_t>(c.after.size()));
  }
}

TEST_F(FindDialogTest, SearchFieldBytesAreWindows1252) {
  field.setText(QString::fromUtf8("\xE2\x82\xAC\xC3\xA9z"));
  // The euro sign becomes 0x80 and the accented e 0xE9, one byte each, where UTF-8 would need
  // three and two. The escape \xE9 ends before the z because z is no hexadecimal digit.
  EXPECT_EQ(field.Bytes(), std::string("\x80\xE9z"));
  // No encoding has been set in this test, so this also shows that a new dialog starts with
  // Windows-1252.
  EXPECT_EQ(dlg.SearchText(), std::string("\x80\xE9z"));
}

// For a UTF-8 document: any character, 255 of them, as UTF-8 bytes; back in Windows-1252 a text
// it cannot hold is cleared rather than searched for as another.
TEST_F(FindDialogTest, ForAUtf8DocumentTheFieldTakesAnyCharacterAndGivesUtf8) {
  const QString arrowAndSmile = QString::fromUtf8("\xE2\x86\x92\xF0\x9F\x98\x80");
  // The limit counts characters, neither bytes nor UTF-16 units: 255 of U+65E5 are 765 bytes in
  // UTF-8 and still held, one more is not. A lone surrogate such as U+D800 is refused even though
  // it is short, since it has no UTF-8 form.
  const struct {
    QString text;
    bool held;
  } cases[] = {
      {arrowAndSmile, true},
      {QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"), true},
      {QString(255, QChar(0x65E5)), true},
      {QString(256, QChar(0x65E5)), false},
      // 255 characters beyond the basic plane are 510 UTF-16 units.
      {QString::fromUtf8("\xF0\x9F\x98\x80").repeated(255), true},
      {QString(1, QChar(0xD800)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(HoldsSearchText(c.text, TextEncoding::Utf8), c.held);
  }
  EXPECT_FALSE(HoldsSearchText(arrowAndSmile, TextEncoding::Windows1252));

  // The encoding has to change before the paste: under Windows-1252 the same text is refused, as
  // the check just above shows.
  dlg.SetEncoding(TextEncoding::Utf8);
  field.setText(QString());
  QSignalSpy beeps(&field, &SearchField::Beeped);
  QGuiApplication::clipboard()->setText(arrowAndSmile);
  QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field.text(), arrowAndSmile);
  EXPECT_EQ(beeps.count(), 0);
  EXPECT_EQ(dlg.SearchText(), std::string("\xE2\x86\x92\xF0\x9F\x98\x80"));

  // The field still holds the arrow and the smile here. Neither has a Windows-1252 byte, so the
  // change of encoding itself has to empty the field.
  dlg.SetEncoding(TextEncoding::Windows1252);
  EXPECT_EQ(field.text(), QString());
  // A character both encodings can hold survives the change in either direction; only its bytes
  // differ. The accented e is C3 A9 while the dialog is set to UTF-8 and E9 again after the way
  // back.
  field.setText(QString::fromUtf8("\xC3\xA9"));
  dlg.SetEncoding(TextEncoding::Utf8);
  EXPECT_EQ(dlg.SearchText(), std::string("\xC3\xA9"));
  dlg.SetEncoding(TextEncoding::Windows1252);
  EXPECT_EQ(dlg.SearchText(), std::string("\xE9"));
}

// The dialog is never shown here and the controls are set from code, so the answers must come from
// the state of the controls and not from a click or from OK.
TEST_F(FindDialogTest, TheSearchOptionsAreWhatTheControlsShow) {
  EXPECT_FALSE(dlg.Backward());
  EXPECT_FALSE(dlg.MatchCase());
  EXPECT_FALSE(dlg.Global());
  Control<QRadioButton>(dlg, "backwardButton").setChecked(true);
  Control<QCheckBox>(dlg, "matchCaseCheck").setChecked(true);
  EXPECT_TRUE(dlg.Backward());
  EXPECT_TRUE(dlg.MatchCase());
  EXPECT_FALSE(dlg.Global());
  // The two radio buttons share a parent, and Qt lets only one of such a group be checked.
  // Checking Forward therefore clears Backward without a line of its own.
  Control<QRadioButton>(dlg, "forwardButton").setChecked(true);
  Control<QCheckBox>(dlg, "matchCaseCheck").setChecked(false);
  Control<QCheckBox>(dlg, "globalCheck").setChecked(true);
  EXPECT_FALSE(dlg.Backward());
  EXPECT_FALSE(dlg.MatchCase());
  EXPECT_TRUE(dlg.Global());
}

}  // namespace
}  // namespace veskor
