// Bookmarks: the popup menu's Set Bookmark, Go To Bookmark and Clear All Marks, their states,
// the marker keys, the digits in the margin and the markers' end at each load.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {
namespace {

// Drives the ten numbered bookmark markers through a real main window. Tests set markers by menu
// actions, simulated keys or direct handler calls, then read them back from the text model, the
// editor widget or the painted margin. Item states are recomputed when the popup announces that it
// is about to show, so a test that looks at enabled flags opens the popup first. Text has to be
// loaded before carets and markers are placed, and tests that grab the margin or send keys call
// Show beforehand.
class BookmarksTest : public test::MainWindowTest {
 protected:
  // With wrapping off, display rows and paragraphs coincide, which the row and line numbers in the
  // tests rely on. Read-only is lifted so that tests can paste and delete.
  void Load(const std::string& text) {
    Editor().SetWordWrap(false);
    Editor().SetText(text);
    Editor().SetReadOnly(false);
  }
  // Twelve lines, "line 1" to "line 12".
  static std::string TwelveLines() {
    std::string text;
    for (int i = 1; i <= 12; ++i) {
      text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
  }
  // Emits the signal a menu sends before it appears, so the open handler runs without a popup
  // window that would take over the input.
  void OpenPopup() { emit Child<QMenu>("editorPopup")->aboutToShow(); }
  QAction* SetItem(int n) { return Child<QAction>(QStringLiteral("setBookmarkItem%1").arg(n)); }
  QAction* GoItem(int n) { return Child<QAction>(QStringLiteral("goToBookmarkItem%1").arg(n)); }
  // The fixed size keeps margin pictures of one test comparable, and key presses reach shortcuts
  // only in an active window with the focus set.
  void Show() {
    form->resize(600, 400);
    form->show();
    QApplication::setActiveWindow(form.get());
    form->ResultEditor()->setFocus();
  }
  // The margin of the editor's display row (from the top of the view), as painted.
  QImage MarginRow(int row) {
    form->ResultEditor()->clearFocus();  // no caret in the picture
    const QImage image = form->ResultEditor()->viewport()->grab().toImage();
    // Rows are as high as the cell at the origin: with a height of 16, row 2 covers y 32 to 47.
    // The row has to lie inside the viewport, since QImage::copy fills anything outside the image
    // with zero pixels, which would pass for ink.
    const int height = form->ResultEditor()->CellRect({0, 0}).height();
    return image.copy(0, row * height, TextView::kLeftMargin, height);
  }
  // Tells that something is painted, not which digit: one pixel unlike the base colour is enough.
  // Through MarginRow it also takes the focus from the editor, so set the focus again before
  // sending keys.
  bool RowHasGlyph(int row) {
    const QImage margin = MarginRow(row);
    const QColor base = form->ResultEditor()->palette().color(QPalette::Base);
    for (int y = 0; y < margin.height(); ++y) {
      for (int x = 0; x < margin.width(); ++x) {
        if (margin.pixelColor(x, y) != base) {
          return true;
        }
      }
    }
    return false;
  }
};

TEST_F(BookmarksTest, PopupMenuHoldsTheSubmenusAndClearAllMarks) {
  const QList<QAction*> items = Child<QMenu>("editorPopup")->actions();
  const qsizetype set = items.indexOf(Child<QMenu>("setBookmarkMenu")->menuAction());
  const qsizetype go = items.indexOf(Child<QMenu>("goToBookmarkMenu")->menuAction());
  const qsizetype clear = items.indexOf(Child<QAction>("clearAllMarksItem"));
  // indexOf gives -1 for an absent entry, and stopping here keeps items[set - 1] from being read
  // at -2.
  ASSERT_GE(set, 0);
  EXPECT_EQ(go, set + 1);
  EXPECT_EQ(clear, go + 1);
  EXPECT_TRUE(items[set - 1]->isSeparator());
  EXPECT_EQ(Child<QMenu>("setBookmarkMenu")->title(), QStringLiteral("&Set Bookmark"));
  EXPECT_EQ(Child<QMenu>("goToBookmarkMenu")->title(), QStringLiteral("&Go To Bookmark"));
  EXPECT_EQ(Child<QAction>("clearAllMarksItem")->text(), QStringLiteral("Clear &All Marks"));
  EXPECT_EQ(Child<QAction>("clearAllMarksItem")->shortcut(), QKeySequence(Qt::Key_F8));
  // The sizes are asserted because the loop below indexes both lists up to 9.
  ASSERT_EQ(Child<QMenu>("setBookmarkMenu")->actions().size(), 10);
  ASSERT_EQ(Child<QMenu>("goToBookmarkMenu")->actions().size(), 10);
  for (int n = 0; n < 10; ++n) {
    // The ampersand makes the digit the item's mnemonic, while the item's data carries the same
    // digit as a number.
    const QString caption = QStringLiteral("Marker &") + QString::number(n);
    EXPECT_EQ(Child<QMenu>("setBookmarkMenu")->actions()[n], SetItem(n));
    EXPECT_EQ(Child<QMenu>("goToBookmarkMenu")->actions()[n], GoItem(n));
    EXPECT_EQ(SetItem(n)->text(), caption);
    EXPECT_EQ(GoItem(n)->text(), caption);
    EXPECT_EQ(SetItem(n)->data().toInt(), n);
    EXPECT_EQ(GoItem(n)->data().toInt(), n);
  }
}

TEST_F(BookmarksTest, MenuStatesFollowTheMarkers) {
  // An empty editor: nothing to set, nothing to go to.
  OpenPopup();
  EXPECT_FALSE(Child<QMenu>("setBookmarkMenu")->menuAction()->isEnabled());
  EXPECT_FALSE(Child<QMenu>("goToBookmarkMenu")->menuAction()->isEnabled());
  EXPECT_FALSE(Child<QAction>("clearAllMarksItem")->isEnabled());

  Load("alpha\r\nbeta\r\ngamma");
  OpenPopup();
  EXPECT_TRUE(Child<QMenu>("setBookmarkMenu")->menuAction()->isEnabled());
  EXPECT_FALSE(Child<QMenu>("goToBookmarkMenu")->menuAction()->isEnabled());
  EXPECT_FALSE(Child<QAction>("clearAllMarksItem")->isEnabled());

  Editor().SetCaret({0, 1});
  SetItem(2)->trigger();
  Editor().SetCaret({2, 1});
  SetItem(5)->trigger();
  OpenPopup();
  EXPECT_TRUE(Child<QMenu>("goToBookmarkMenu")->menuAction()->isEnabled());
  EXPECT_TRUE(Child<QAction>("clearAllMarksItem")->isEnabled());
  for (int n = 0; n < 10; ++n) {
    // Go To is open to exactly the markers that are set and Set to the other eight, so the menu
    // does not offer to move a marker.
    const bool set = n == 2 || n == 5;
    EXPECT_EQ(GoItem(n)->isEnabled(), set) << n;
    EXPECT_EQ(SetItem(n)->isEnabled(), !set) << n;
  }
  // States change only when the menu opens.
  form->ClearAllMarks();
  EXPECT_TRUE(GoItem(2)->isEnabled());
  OpenPopup();
  EXPECT_FALSE(GoItem(2)->isEnabled());
  EXPECT_TRUE(SetItem(2)->isEnabled());
  EXPECT_FALSE(Child<QAction>("clearAllMarksItem")->isEnabled());
}

TEST_F(BookmarksTest, AMarkerMovesWithInsertedLines) {
  Load(TwelveLines());
  Editor().SetCaret({9, 2});
  SetItem(3)->trigger();
  EXPECT_EQ(form->ResultEditor()->MarkerLine(3), 10);
  Editor().SetCaret({0, 0});
  Editor().Paste("new\r\nnew\r\n");
  // Back to the start, so that only the jump can explain the caret's final position.
  Editor().SetCaret({0, 0});
  OpenPopup();
  GoItem(3)->trigger();
  EXPECT_EQ(Editor().CaretPosition(), (LineColumn{12, 3}));
  EXPECT_FALSE(Editor().HasSelection());
  EXPECT_EQ(Editor().Buffer().Paragraph(11), "line 10");
}

TEST_F(BookmarksTest, DeletingTheMarkedWordUnsetsTheMarker) {
  Load("alpha beta gamma");
  Show();
  Editor().SetCaret({0, 7});
  SetItem(0)->trigger();
  EXPECT_TRUE(RowHasGlyph(0));
  // Columns 7 up to but not including 11 are "beta". The marker lies between its first two
  // letters, so it goes with the word although the line itself remains.
  Editor().SelectRange(1, 7, 1, 11);
  Editor().DeleteSelection();
  EXPECT_EQ(form->ResultEditor()->MarkerLine(0), 0);
  EXPECT_FALSE(RowHasGlyph(0));
  OpenPopup();
  EXPECT_FALSE(GoItem(0)->isEnabled());
  EXPECT_TRUE(SetItem(0)->isEnabled());
}

TEST_F(BookmarksTest, TheMarginShowsTheLowestDigitOfALine) {
  Load("one\r\ntwo\r\nthree");
  Show();
  Editor().SetCaret({1, 1});
  SetItem(1)->trigger();
  const QImage one = MarginRow(1);
  form->ClearAllMarks();
  Editor().SetCaret({1, 2});
  SetItem(2)->trigger();
  const QImage two = MarginRow(1);
  EXPECT_NE(one, two);  // the digits differ
  Editor().SetCaret({1, 0});
  // The line now holds markers 1 and 2, and its margin has to equal the picture taken with marker
  // 1 alone.
  SetItem(1)->trigger();
  EXPECT_EQ(MarginRow(1), one);
  EXPECT_FALSE(RowHasGlyph(0));
  EXPECT_FALSE(RowHasGlyph(2));
}

TEST_F(BookmarksTest, WithWordWrapTheGlyphStandsOnTheMarkedDisplayLine) {
  Show();
  Editor().SetText(std::string(30, 'a') + " " + std::string(30, 'b'));
  Editor().SetReadOnly(false);
  form->ResultEditor()->SetWrapColumn(40);
  form->ResultEditor()->SetWordWrap(true);
  ASSERT_EQ(Editor().LineCount(), 2);
  Editor().SetCaret({0, 35});
  SetItem(4)->trigger();
  EXPECT_EQ(form->ResultEditor()->MarkerLine(4), 2);
  EXPECT_FALSE(RowHasGlyph(0));
  EXPECT_TRUE(RowHasGlyph(1));
}

TEST_F(BookmarksTest, ClearAllMarksAndF8) {
  Load(TwelveLines());
  Show();
  OpenPopup();  // no marker yet: Clear All Marks is disabled
  for (int n : {0, 4, 9}) {
    Editor().SetCaret({static_cast<std::size_t>(n), 0});
    SetItem(n)->trigger();
  }
  // F8 works on the item's state from the last opening, so nothing happens yet.
  form->ResultEditor()->setFocus();
  QTest::keyClick(form->ResultEditor(), Qt::Key_F8);
  EXPECT_EQ(form->ResultEditor()->MarkerLine(4), 5);
  OpenPopup();
  ASSERT_TRUE(Child<QAction>("clearAllMarksItem")->isEnabled());
  // Only while the editor has the focus.
  form->SourceViewer()->setFocus();
  QTest::keyClick(form->SourceViewer(), Qt::Key_F8);
  EXPECT_EQ(form->ResultEditor()->MarkerLine(4), 5);
  form->ResultEditor()->setFocus();
  QTest::keyClick(form->ResultEditor(), Qt::Key_F8);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(form->ResultEditor()->MarkerLine(n), 0) << n;
  }
  // Rows 0 to 9 include the three rows that had markers.
  for (int row = 0; row < 10; ++row) {
    EXPECT_FALSE(RowHasGlyph(row)) << row;
  }
}

TEST_F(BookmarksTest, MarkerKeysSetAndGoWhateverTheMenuSays) {
  Load(TwelveLines());
  Show();
  Editor().SetCaret({2, 3});
  QTest::keyClick(form->ResultEditor(), Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Editor().Marker(3), (TextPos{2, 3}));
  // Ctrl+Shift+digit moves a marker that is set.
  Editor().SetCaret({7, 1});
  QTest::keyClick(form->ResultEditor(), Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Editor().Marker(3), (TextPos{7, 1}));
  Editor().SetCaret({0, 0});
  QTest::keyClick(form->ResultEditor(), Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(Editor().Caret(), (TextPos{7, 1}));
  // Ctrl+digit of an unset marker does nothing.
  QTest::keyClick(form->ResultEditor(), Qt::Key_6, Qt::ControlModifier);
  EXPECT_EQ(Editor().Caret(), (TextPos{7, 1}));
  // The same keys on a French layout: Ctrl+Shift+the key with 7 on it, then Ctrl+that key.
  Editor().SetCaret({4, 2});
  // The two events have different Qt keys and share the scan code 16. They are built by hand
  // because QTest::keyClick takes no scan code.
  QKeyEvent set(QEvent::KeyPress, Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier, 16, 0, 0);
  QApplication::sendEvent(form->ResultEditor(), &set);
  EXPECT_EQ(Editor().Marker(7), (TextPos{4, 2}));
  Editor().SetCaret({0, 0});
  QKeyEvent go(QEvent::KeyPress, Qt::Key_Egrave, Qt::ControlModifier, 16, 0, 0);
  QApplication::sendEvent(form->ResultEditor(), &go);
  EXPECT_EQ(Editor().Caret(), (TextPos{4, 2}));
}

TEST_F(BookmarksTest, ItemsOtherThanMarkerItemsDoNothing) {
  Load("abc");
  // Four senders that name no marker: a number outside 0 to 9, an object that is no action, null,
  // and an action without data. The last is the subtle one, since an empty QVariant converts to 0,
  // which is a valid marker number.
  QAction stray;
  stray.setData(12);
  form->SetBookmark(&stray);
  form->SetBookmark(form.get());
  form->SetBookmark(nullptr);
  QAction untagged;
  form->SetBookmark(&untagged);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(form->ResultEditor()->MarkerLine(n), 0) << n;
  }
  Editor().SetCaret({0, 2});
  // One marker is set away from the caret, so that a wrong jump would show.
  SetItem(1)->trigger();
  Editor().SetCaret({0, 0});
  form->GoToBookmark(&stray);
  form->GoToBookmark(nullptr);
  EXPECT_EQ(Editor().Caret(), (TextPos{0, 0}));
}

TEST_F(BookmarksTest, EveryLoadUnsetsTheMarkers) {
  const std::string source = tmp.Write("page.htm", test::kDosSource);
  OpenAndConvert(source);
  ASSERT_GT(form->ResultEditor()->TextSize(), 0u);
  Editor().SetCaret({0, 1});
  SetItem(0)->trigger();
  SetItem(8)->trigger();
  // Asserted before the reload, so that the zeros afterwards prove an unset and not a marker that
  // was never there.
  ASSERT_EQ(form->ResultEditor()->MarkerLine(8), 1);
  // Convert again.
  dialogs.AnswerMessage(mrYes);  // replace the output file
  Convert();
  EXPECT_EQ(form->ResultEditor()->MarkerLine(0), 0);
  EXPECT_EQ(form->ResultEditor()->MarkerLine(8), 0);
  OpenPopup();
  EXPECT_FALSE(Child<QMenu>("goToBookmarkMenu")->menuAction()->isEnabled());
  // Open another file.
  Editor().SetCaret({0, 1});
  SetItem(2)->trigger();
  ASSERT_EQ(form->ResultEditor()->MarkerLine(2), 1);
  Open(tmp.Write("other.htm", test::kUnixSource));
  EXPECT_EQ(form->ResultEditor()->MarkerLine(2), 0);
}

}  // namespace
}  // namespace veskor
