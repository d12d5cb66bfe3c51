// Search: Find and Find next through the Find dialog, the not-found box, the Search menu's and
// the popup menu's Find items, F3, Ctrl+F and the tool buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/controls.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/dialogs/finddialog.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

void PrintTo(const LineColumn& p, std::ostream* os) {
  *os << p.line << ":" << p.column;
}

namespace {

using test::Control;

// What the dialog is given before it closes; nothing leaves a control as it is.
struct Settings {
  // The tests fill these fields by position, so their order is part of every table below: {abc,
  // false, false, true} is a forward search with case ignored and global on. Shorter lists leave
  // the remaining controls alone.
  std::optional<QString> text = std::nullopt;
  std::optional<bool> backward = std::nullopt;
  std::optional<bool> matchCase = std::nullopt;
  // A global search ignores the caret and begins at the start of the text, or at its end when
  // going backward.
  std::optional<bool> global = std::nullopt;
};

// Drives searches through the window's real Find dialog. A test loads a text, lets a timer fill in
// and close the dialog while the command is blocked in it, and then looks at the selection, the
// caret and the recorded message boxes.
class SearchTest : public test::MainWindowTest {
 protected:
  // The caret is given as a zero-based paragraph and character, while the expected LineColumn
  // values count from one: {0, 2} here is {1, 3} there.
  void Load(const std::string& text, TextPos caret = {}) {
    Editor().SetWordWrap(false);  // display lines are paragraphs, whatever the window's width
    Editor().SetText(text);
    Editor().SetReadOnly(false);
    // Has to follow SetText, since the position refers to the new text.
    Editor().SetCaret(caret);
  }

  // Works on a hidden dialog as well as a shown one, because it only sets the controls. Find next
  // reads the same controls, so a test can change its settings without opening the dialog.
  void Apply(const Settings& s) {
    FindDialog& dlg = *test::Child<FindDialog>(*form, "findDialog");
    if (s.text) {
      Control<SearchField>(dlg, "searchTextField").setText(*s.text);
    }
    if (s.backward) {
      // Checks the button of the wanted direction instead of unchecking the other, as a radio
      // button is switched off by choosing its neighbour.
      Control<QRadioButton>(dlg, *s.backward ? "backwardButton" : "forwardButton").setChecked(true);
    }
    if (s.matchCase) {
      Control<QCheckBox>(dlg, "matchCaseCheck").setChecked(*s.matchCase);
    }
    if (s.global) {
      Control<QCheckBox>(dlg, "globalCheck").setChecked(*s.global);
    }
  }

  // Runs command while the Find dialog, once it shows, is filled with s and closed by OK or
  // Cancel. Records whether it showed.
  void WithDialog(const Settings& s, bool ok, const std::function<void()>& command) {
    shown_ = false;
    FindDialog* dlg = test::Child<FindDialog>(*form, "findDialog");
    // Queued before the command, because the command does not return until the dialog closes; the
    // dialog's own event loop is what runs the timer. With dlg as context the call is dropped if
    // the dialog is destroyed first.
    QTimer::singleShot(0, dlg, [this, dlg, s, ok] {
      // Must be read before the click below, which hides the dialog again.
      shown_ = dlg->isVisible();
      Apply(s);
      Control<QPushButton>(*dlg, ok ? "okButton" : "cancelButton").click();
    });
    command();
    // A dialog that never showed leaves the timer pending: let it run into the hidden dialog.
    QCoreApplication::processEvents();
    // The window system gives the window back its activation when a dialog closes.
    if (form->isVisible()) {
      QApplication::setActiveWindow(form.get());
    }
  }
  // With ok false the dialog is filled in the same way but closed by Cancel.
  void Find(const Settings& s, bool ok = true) {
    WithDialog(s, ok, [this] { form->Find(); });
  }

  // Spins the event loop until it has been idle once.
  void RunIdle() {
    // The nested loop has nothing to do while it waits for the 50 ms timer, which gives the
    // window's idle work its turn. The tool buttons need this before their state can be checked.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // Boxes add up over a test, so a check for a new one compares with a count taken earlier.
  std::size_t MessageCount() const { return dialogs.Messages().size(); }

  // Set by WithDialog and meaningful only after it returns: false means the command never brought
  // the dialog up.
  bool shown_ = false;
};

// One table of the search's edge cases: each case a text, a caret and a run of steps.
TEST_F(SearchTest, FindAndFindNextEdgeCases) {
  // kFind closes the dialog with OK and kCancel with Cancel. kNext sets the hidden dialog's
  // controls and calls FindNext directly.
  enum Kind { kFind, kCancel, kNext };
  struct Step {
    Kind kind;
    Settings settings;
    // The selection afterwards (start, end) and the caret; a step that finds nothing leaves
    // what was there.
    LineColumn start, end, caret;
    const char* notFound;  // the quoted text of a not-found box, nullptr for none
  };
  struct Case {
    const char* name;
    std::string text;
    TextPos caret;
    std::vector<Step> steps;
  };
  const QString abc = QStringLiteral("abc");
  // Columns count from one and the end lies behind the last character: in "x abc y abc" the
  // matches are 3 to 6 and 9 to 12. A forward match leaves the caret at its end and a backward
  // match at its start, so the next search goes on from there. This is also why turning round
  // finds the same occurrence first: from column 8 backward, "abc" at 5 to 8 is the nearest.
  const std::vector<Case> cases = {
      {"forward, then Find next, then not found",
       "x abc y abc",
       {0, 0},
       {{kFind, {abc}, {1, 3}, {1, 6}, {1, 6}, nullptr},
        {kNext, {}, {1, 9}, {1, 12}, {1, 12}, nullptr},
        {kNext, {}, {1, 9}, {1, 12}, {1, 12}, "abc"}}},
      {"backward from the end",
       "x abc y abc",
       {0, 11},
       {{kFind, {abc, true}, {1, 9}, {1, 12}, {1, 9}, nullptr},
        {kNext, {}, {1, 3}, {1, 6}, {1, 3}, nullptr},
        {kNext, {}, {1, 3}, {1, 6}, {1, 3}, "abc"}}},
      {"global forward from the end, then Find next goes on from there",
       "abc\r\nabc\r\nabc",
       {2, 3},
       {{kFind, {abc, false, false, true}, {1, 1}, {1, 4}, {1, 4}, nullptr},
        {kNext, {}, {2, 1}, {2, 4}, {2, 4}, nullptr}}},
      {"global backward from the start finds the last occurrence",
       "abc\r\nabc\r\nabc",
       {0, 0},
       {{kFind, {abc, true, false, true}, {3, 1}, {3, 4}, {3, 1}, nullptr},
        {kNext, {}, {2, 1}, {2, 4}, {2, 1}, nullptr}}},
      {"match case",
       "x abc",
       {0, 0},
       {{kFind, {QStringLiteral("ABC"), false, true}, {1, 1}, {1, 1}, {1, 1}, "ABC"},
        {kFind, {QStringLiteral("ABC"), false, false}, {1, 3}, {1, 6}, {1, 6}, nullptr}}},
      {"ANSI upper case: accents fold, sharp s and micro stay",
       "Stra\xDF"
       "e \xE9t\xE9 \xB5m \xFF",
       {0, 0},
       {{kFind, {QString::fromUtf8("STRASSE")}, {1, 1}, {1, 1}, {1, 1}, "STRASSE"},
        {kFind,
         {QString::fromUtf8("STRA\xC3\x9F"
                            "E")},
         {1, 1},
         {1, 7},
         {1, 7},
         nullptr},
        {kFind, {QString::fromUtf8("\xC3\x89T\xC3\x89")}, {1, 8}, {1, 11}, {1, 11}, nullptr},
        {kFind, {QString::fromUtf8("\xC2\xB5M")}, {1, 12}, {1, 14}, {1, 14}, nullptr},
        {kFind, {QString::fromUtf8("\xC5\xB8")}, {1, 15}, {1, 16}, {1, 16}, nullptr}}},
      {"an empty text in the dialog",
       "x abc",
       {0, 2},
       {{kFind, {QString()}, {1, 3}, {1, 3}, {1, 3}, nullptr},
        {kNext, {}, {1, 3}, {1, 3}, {1, 3}, nullptr}}},
      {"an empty editor", "", {0, 0}, {{kFind, {abc}, {1, 1}, {1, 1}, {1, 1}, "abc"}}},
      {"a paragraph boundary is never spanned",
       "xab\r\ncd",
       {0, 0},
       {{kFind, {QStringLiteral("bc")}, {1, 1}, {1, 1}, {1, 1}, "bc"},
        {kFind, {QStringLiteral("b")}, {1, 3}, {1, 4}, {1, 4}, nullptr},
        {kNext, {QStringLiteral("c")}, {2, 1}, {2, 2}, {2, 2}, nullptr}}},
      {"F3 after changing the direction finds the same occurrence, then the one before",
       "abc abc abc",
       {0, 0},
       {{kFind, {abc}, {1, 1}, {1, 4}, {1, 4}, nullptr},
        {kNext, {}, {1, 5}, {1, 8}, {1, 8}, nullptr},
        {kCancel, {std::nullopt, true}, {1, 5}, {1, 8}, {1, 8}, nullptr},
        {kNext, {}, {1, 5}, {1, 8}, {1, 5}, nullptr},
        {kNext, {}, {1, 1}, {1, 4}, {1, 1}, nullptr}}},
      {"Cancel keeps the text and the settings, and searches nothing",
       "x abc ABC",
       {0, 0},
       {{kCancel, {QStringLiteral("ABC"), false, true}, {1, 1}, {1, 1}, {1, 1}, nullptr},
        {kNext, {}, {1, 7}, {1, 10}, {1, 10}, nullptr},
        {kCancel, {QStringLiteral("zzz")}, {1, 7}, {1, 10}, {1, 10}, nullptr},
        {kNext, {}, {1, 7}, {1, 10}, {1, 10}, "zzz"}}},
      {"Find next is never global",
       "abc abc",
       {0, 7},
       {{kCancel, {abc, false, false, true}, {1, 8}, {1, 8}, {1, 8}, nullptr},
        {kNext, {}, {1, 8}, {1, 8}, {1, 8}, "abc"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog keeps its text and settings from one search to the next, which the steps of a
    // case rely on; each case therefore begins with Create() so that it does not inherit those of
    // the case before.
    Create();
    Load(c.text, c.caret);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& step = c.steps[i];
      // Taken for each step, so that a step expecting no box also notices an unexpected one.
      const std::size_t before = MessageCount();
      switch (step.kind) {
        case kFind:
          Find(step.settings);
          break;
        case kCancel:
          Find(step.settings, false);
          break;
        case kNext:
          // No event loop is needed here: the dialog stays hidden and FindNext picks up the
          // controls as they are.
          Apply(step.settings);
          form->FindNext();
          break;
      }
      const SelectionInfo sel = Editor().Selection();
      // Equal start and end in the table mean that no selection is expected; then only the caret
      // is compared with a position.
      EXPECT_EQ(sel.exists, !(step.start == step.end));
      if (sel.exists) {
        EXPECT_EQ(sel.start, step.start);
        EXPECT_EQ(sel.end, step.end);
      }
      EXPECT_EQ(Editor().CaretPosition(), step.caret);
      if (step.notFound == nullptr) {
        EXPECT_EQ(MessageCount(), before);
      } else {
        // Stops the test if the box is missing, because the checks below would otherwise look at
        // an older message or at none.
        ASSERT_EQ(MessageCount(), before + 1);
        EXPECT_EQ(LastMessage().Type, MsgDlgType::Information);
        EXPECT_EQ(LastMessage().Buttons, mbOK);
        EXPECT_EQ(LastMessage().Text, QStringLiteral("Search string '") +
                                          QString::fromLatin1(step.notFound) +
                                          QStringLiteral("' not found"));
      }
    }
  }
}

TEST_F(SearchTest, TheDialogLivesForTheRunAndIsShownForEachFind) {
  // Kept to compare addresses later: Find has to reuse this very dialog, or the last search text
  // and settings would be lost between searches.
  FindDialog* dlg = test::Child<FindDialog>(*form, "findDialog");
  ASSERT_NE(dlg, nullptr);
  Load("x abc");
  Find({QStringLiteral("abc")});
  EXPECT_TRUE(shown_);
  EXPECT_EQ(test::Child<FindDialog>(*form, "findDialog"), dlg);
  // Closing only hides the dialog, so its text can still be read afterwards and serves Find next.
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(Control<SearchField>(*dlg, "searchTextField").text(), QStringLiteral("abc"));
  // Creating it again keeps the one there is.
  form->CreateFindDialog();
  EXPECT_EQ(test::Child<FindDialog>(*form, "findDialog"), dlg);
}

TEST_F(SearchTest, NotFoundBoxShowsTheWholeTextCutLikeAShortText) {
  Load("x");
  // The message would have 15 + 255 + 11 = 281 characters. Cut to 255 it keeps the opening words
  // and 240 of the letters, and loses the closing quote with the rest.
  const QString text(255, QLatin1Char('q'));
  Find({text});
  ASSERT_EQ(MessageCount(), 1u);
  EXPECT_EQ(LastMessage().Text,
            (QStringLiteral("Search string '") + text + QStringLiteral("' not found")).left(255));
  // Accented letters and the euro sign must reach the message unchanged.
  const QString accented = QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
  Find({accented});
  EXPECT_EQ(LastMessage().Text,
            QStringLiteral("Search string '") + accented + QStringLiteral("' not found"));
}

// The written rule made a character Windows-1252 lacks into '?', so that a text with an arrow
// found one with a question mark; the field refuses the arrow instead.
TEST_F(SearchTest, ACharacterWindows1252LacksNeverBecomesAQuestionMark) {
  // This text would match if the arrow were turned into a question mark, so a wrong replacement
  // shows up as a selection.
  Load("a?b");
  QTimer::singleShot(0, test::Child<FindDialog>(*form, "findDialog"), [this] {
    SearchField* edit =
        &Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField");
    // The literal is split before the "b", since a hexadecimal escape takes in every hex digit
    // that follows it and "b" is one.
    for (const QChar ch : QString::fromUtf8("a\xE2\x86\x92"
                                            "b")) {
      // Sends each character as typed input with no key code, so it passes through the field's key
      // handling rather than through setText.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(edit, &press);
    }
    Control<QPushButton>(*test::Child<FindDialog>(*form, "findDialog"), "okButton").click();
  });
  form->Find();
  EXPECT_EQ(
      Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField").text(),
      QStringLiteral("ab"));
  // The remaining "ab" does not occur in "a?b", so the search selects nothing and the box names
  // the text as the field holds it.
  EXPECT_FALSE(Editor().HasSelection());
  ASSERT_EQ(MessageCount(), 1u);
  EXPECT_EQ(LastMessage().Text, QStringLiteral("Search string 'ab' not found"));
}

// The written rule cut a longer entry to 255 characters and reported a match of that prefix.
TEST_F(SearchTest, AnEntryLongerThanTheFieldIsNeverSearchedAsItsPrefix) {
  const std::string prefix(255, 'x');
  // The editor has 255 times "x" and then "z", and the pasted entry the same 255 and then "y".
  // They differ only in the last character, so a search for the shortened entry would find a match
  // at once.
  Load(prefix + "z");
  QTimer::singleShot(0, test::Child<FindDialog>(*form, "findDialog"), [this, &prefix] {
    QGuiApplication::clipboard()->setText(QString::fromStdString(prefix + "y"));
    // Emptied first, so that what the field holds afterwards comes from the paste alone.
    Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField").clear();
    Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField").paste();
    Control<QPushButton>(*test::Child<FindDialog>(*form, "findDialog"), "okButton").click();
  });
  form->Find();
  // The paste of 256 characters is refused as a whole and not shortened to what would fit.
  EXPECT_TRUE(Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField")
                  .text()
                  .isEmpty());
  EXPECT_FALSE(Editor().HasSelection());
}

TEST_F(SearchTest, FoundTextStaysHighlightedWhileTheBoxHasTheFocus) {
  Load("abc", {0, 0});
  Find({QStringLiteral("abc")});
  form->FindNext();  // not found: the box takes the focus from the editor
  ASSERT_EQ(MessageCount(), 1u);
  // With this property off, the editor goes on painting its selection when it does not have the
  // focus.
  EXPECT_FALSE(form->ResultEditor()->HideSelection());
  EXPECT_TRUE(Editor().HasSelection());
  // Takes the focus away for certain before the picture is made, whatever the message box did with
  // it.
  form->ResultEditor()->clearFocus();
  form->ResultEditor()->resize(300, 100);
  const QImage image = form->ResultEditor()->viewport()->grab().toImage();
  // One cell inside the found text is enough to tell whether the highlight is painted.
  const QRect cell = form->ResultEditor()->CellRect({0, 1});
  const QColor highlight = form->ResultEditor()->palette().color(QPalette::Highlight);
  int lit = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      lit += image.pixelColor(x, y) == highlight ? 1 : 0;
    }
  }
  // More than half is asked for and not the whole cell, because the pixels of the letter itself
  // have another colour.
  EXPECT_GT(lit, cell.width() * cell.height() / 2);
}

TEST_F(SearchTest, TheHourglassShowsWhileTheSearchRuns) {
  std::string text;
  // The 300 lines put the needle far below the visible part of a window 400 high, so finding it
  // has to scroll the view.
  for (int i = 0; i < 300; ++i) {
    text += "line " + std::to_string(i) + "\r\n";
  }
  Load(text + "needle");
  form->resize(600, 400);
  form->show();
  std::vector<Qt::CursorShape> seen;
  // Scrolling is the one moment at which the test can look in while the search is still running.
  // Each change of the scroll bar notes the cursor of that moment, with the arrow standing for no
  // override cursor.
  QObject::connect(form->ResultEditor()->verticalScrollBar(), &QScrollBar::valueChanged, [&seen] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    seen.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
  });
  Find({QStringLiteral("needle")});
  ASSERT_FALSE(seen.empty());  // the view followed the caret down while the search ran
  EXPECT_EQ(seen.front(), Qt::WaitCursor);
  // Once the search is over the hourglass must be gone, or it would stay over the whole
  // application.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SearchTest, SearchMenuStates) {
  EXPECT_EQ(Child<QMenu>("searchMenu")->title(), QStringLiteral("&Search"));
  EXPECT_EQ(Child<QAction>("findItem")->text(), QStringLiteral("&Find..."));
  EXPECT_EQ(Child<QAction>("findNextItem")->text(), QStringLiteral("Find &next"));
  EXPECT_EQ(Child<QAction>("findItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(Child<QAction>("findNextItem")->shortcut(), QKeySequence(Qt::Key_F3));
  // The Search menu stands behind the File menu (and its Edit menu, once there is one).
  const QList<QAction*> menus = Child<QMenuBar>("menuBar")->actions();
  const qsizetype at = menus.indexOf(Child<QMenu>("searchMenu")->menuAction());
  // Also guards the index below: a missing menu gives -1 and a first one 0, and neither has a
  // neighbour in front.
  ASSERT_GT(at, 0);
  EXPECT_TRUE(menus[at - 1]->text() == QStringLiteral("&File") ||
              menus[at - 1]->text() == QStringLiteral("&Edit"));
  // Disabled at start, until the menu opens.
  EXPECT_FALSE(Child<QAction>("findItem")->isEnabled());
  EXPECT_FALSE(Child<QAction>("findNextItem")->isEnabled());

  // Find needs only some text in the editor, while Find next needs a search text as well.
  const struct {
    const char* name;
    const char* text;
    const char* search;
    bool find, next;
  } cases[] = {
      {"empty editor", "", "abc", false, false},
      {"text, no search text", "abc", "", true, false},
      {"text and a search text", "abc", "abc", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.text);
    Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField")
        .setText(QString::fromLatin1(c.search));
    // Moves the focus away from the editor, so the states must follow from the two texts and not
    // from the focus.
    form->SourceViewer()->setFocus();
    // Emitting the signal runs the refresh an opening menu would get, without putting a menu on
    // the screen.
    emit Child<QMenu>("searchMenu")->aboutToShow();
    EXPECT_EQ(Child<QAction>("findItem")->isEnabled(), c.find);
    EXPECT_EQ(Child<QAction>("findNextItem")->isEnabled(), c.next);
  }
}

TEST_F(SearchTest, FindRefreshesTheSearchMenuAndFocusesTheEditor) {
  Load("abc");
  form->show();
  QApplication::setActiveWindow(form.get());
  // Gives the focus to the other pane first, so that the later check proves Find moved it to the
  // editor.
  form->SourceViewer()->setFocus();
  // Loading a text refreshes nothing by itself; the item changes only with the Find that follows.
  EXPECT_FALSE(Child<QAction>("findNextItem")->isEnabled());
  Find({QStringLiteral("abc")});
  EXPECT_TRUE(Child<QAction>("findItem")->isEnabled());
  EXPECT_TRUE(Child<QAction>("findNextItem")->isEnabled());
  EXPECT_EQ(form->focusWidget(), form->ResultEditor());
  // Clearing the text and pressing OK disables Find next at once.
  Find({QString()});
  EXPECT_FALSE(Child<QAction>("findNextItem")->isEnabled());
  // A cancelled Find refreshes nothing.
  Find({QStringLiteral("abc")}, false);
  // The field holds "abc" again although the dialog was cancelled, yet the item keeps the state of
  // the last refresh.
  EXPECT_FALSE(Child<QAction>("findNextItem")->isEnabled());
}

TEST_F(SearchTest, ToolButtonsFollowTheIdlePass) {
  EXPECT_FALSE(Child<QToolButton>("findButton")->isEnabled());
  EXPECT_FALSE(Child<QToolButton>("findNextButton")->isEnabled());
  Load("abc");
  // The buttons have no menu opening to refresh them and catch up only when the window is idle, so
  // every change here is followed by this wait.
  RunIdle();
  EXPECT_TRUE(Child<QToolButton>("findButton")->isEnabled());
  EXPECT_FALSE(Child<QToolButton>("findNextButton")->isEnabled());
  Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField")
      .setText(QStringLiteral("abc"));
  RunIdle();
  EXPECT_TRUE(Child<QToolButton>("findNextButton")->isEnabled());
  // The search text is still "abc", so the empty editor alone has to switch both buttons off.
  Load("");
  RunIdle();
  EXPECT_FALSE(Child<QToolButton>("findButton")->isEnabled());
  EXPECT_FALSE(Child<QToolButton>("findNextButton")->isEnabled());
}

TEST_F(SearchTest, MenusButtonsAndKeysReachFindAndFindNext) {
  // The occurrences start at columns 1, 5 and 9 and end at 4, 8 and 12. Each way into the search
  // is checked by the caret's next stop, so the steps depend on one another and on their order.
  Load("abc abc abc");
  form->show();
  QApplication::setActiveWindow(form.get());
  // A click on a disabled button does nothing, so the idle pass has to enable it first.
  RunIdle();
  ASSERT_TRUE(Child<QToolButton>("findButton")->isEnabled());
  WithDialog({QStringLiteral("abc")}, true, [this] { Child<QToolButton>("findButton")->click(); });
  EXPECT_TRUE(shown_);
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 4}));
  RunIdle();
  Child<QToolButton>("findNextButton")->click();
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 8}));
  // F3 in the editor: the popup menu's item, enabled from the start until its first refresh.
  form->ResultEditor()->setFocus();
  QTest::keyClick(form->ResultEditor(), Qt::Key_F3);
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 12}));
  // From the source viewer too: the Search menu's opening gives the editor the focus.
  Editor().SetCaret({0, 0});
  form->SourceViewer()->setFocus();
  QTest::keyClick(form->SourceViewer(), Qt::Key_F3);
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 4}));
  // The focus was in the source viewer when the key was pressed and must now be in the editor.
  EXPECT_TRUE(form->ResultEditor()->hasFocus());
  // Ctrl+F shows the dialog.
  WithDialog({QStringLiteral("abc"), true}, true,
             [this] { QTest::keyClick(form->ResultEditor(), Qt::Key_F, Qt::ControlModifier); });
  EXPECT_TRUE(shown_);
  // Backward from column 4 finds the occurrence that ends there and leaves the caret at its start.
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 1}));
  // The menu items.
  Control<QRadioButton>(*test::Child<FindDialog>(*form, "findDialog"), "forwardButton")
      .setChecked(true);
  // The dialog still had backward set from the search before, hence the switch to forward above;
  // from column 1 the first occurrence is found again.
  Child<QAction>("findNextItem")->trigger();
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 4}));
  WithDialog({QStringLiteral("abc"), false, false, true}, true,
             [this] { Child<QAction>("findItem")->trigger(); });
  EXPECT_TRUE(shown_);
  // Global forward starts over at the top and ends at 4 again, where a search from the caret would
  // have reached 8.
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 4}));
  // The popup menu's items, after its opening.
  emit Child<QMenu>("editorPopup")->aboutToShow();
  ASSERT_TRUE(Child<QAction>("popupFindNextItem")->isEnabled());
  Child<QAction>("popupFindNextItem")->trigger();
  // Find next leaves the global setting aside and goes on from column 4.
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 8}));
  WithDialog({QStringLiteral("abc"), true, false, true}, true,
             [this] { Child<QAction>("popupFindItem")->trigger(); });
  EXPECT_TRUE(shown_);
  // Global backward takes the last occurrence, at 9; from the caret at 8 it would have been the
  // one at 5.
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 9}));
}

TEST_F(SearchTest, F3InTheEditorUsesThePopupItemAsItsLastOpeningLeftIt) {
  Load("abc abc");
  form->show();
  QApplication::setActiveWindow(form.get());
  Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField")
      .setText(QStringLiteral("abc"));
  // This opening enables the popup item, and the item keeps that state until the menu opens again.
  emit Child<QMenu>("editorPopup")->aboutToShow();
  ASSERT_TRUE(Child<QAction>("popupFindNextItem")->isEnabled());
  // The search text is cleared without a refresh: the popup item still acts, on the empty text.
  Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField").clear();
  form->ResultEditor()->setFocus();
  QTest::keyClick(form->ResultEditor(), Qt::Key_F3);
  // An empty search text selects nothing and brings up no not-found box.
  EXPECT_FALSE(Editor().HasSelection());
  EXPECT_TRUE(dialogs.Messages().empty());
  // Without the popup item, the main menu's opening decides: no search text, no Find next.
  emit Child<QMenu>("editorPopup")->aboutToShow();
  EXPECT_FALSE(Child<QAction>("popupFindNextItem")->isEnabled());
  Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField")
      .setText(QStringLiteral("abc"));
  // With the popup item disabled the key reaches the Search menu's item. Its refresh sees the text
  // just set, so the search runs from the start of the editor.
  QTest::keyClick(form->ResultEditor(), Qt::Key_F3);
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{1, 4}));
  // An empty editor: the main menu's item stays disabled and F3 does nothing.
  Load("");
  emit Child<QMenu>("editorPopup")->aboutToShow();
  // The search text is still there, so it is the empty editor that keeps both items off; a search
  // would have shown a not-found box.
  QTest::keyClick(form->ResultEditor(), Qt::Key_F3);
  EXPECT_FALSE(Child<QAction>("findNextItem")->isEnabled());
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(SearchTest, PopupMenuFindItems) {
  const QList<QAction*> items = Child<QMenu>("editorPopup")->actions();
  ASSERT_GE(items.size(), 3);
  // Find has to stand above Find next, as in the Search menu.
  EXPECT_LT(items.indexOf(Child<QAction>("popupFindItem")),
            items.indexOf(Child<QAction>("popupFindNextItem")));
  EXPECT_EQ(Child<QAction>("popupFindItem")->text(), QStringLiteral("&Find..."));
  EXPECT_EQ(Child<QAction>("popupFindNextItem")->text(), QStringLiteral("Find &next"));
  // The Search menu's item has the same key; which of the two acts depends on whether this one is
  // enabled.
  EXPECT_EQ(Child<QAction>("popupFindNextItem")->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(form->ResultEditor()->PopupMenu(), Child<QMenu>("editorPopup"));
  const struct {
    const char* text;
    const char* search;
    bool find, next;
  } cases[] = {{"", "abc", false, false}, {"abc", "", true, false}, {"abc", "abc", true, true}};
  for (const auto& c : cases) {
    Load(c.text);
    Control<SearchField>(*test::Child<FindDialog>(*form, "findDialog"), "searchTextField")
        .setText(QString::fromLatin1(c.search));
    // Refreshes the popup items for this row; without it they would keep the states of the row
    // before.
    emit Child<QMenu>("editorPopup")->aboutToShow();
    EXPECT_EQ(Child<QAction>("popupFindItem")->isEnabled(), c.find) << c.text << "/" << c.search;
    EXPECT_EQ(Child<QAction>("popupFindNextItem")->isEnabled(), c.next)
        << c.text << "/" << c.search;
  }
}

}  // namespace
}  // namespace veskor
