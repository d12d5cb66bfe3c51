// Caret movement and markers in the text model.
#include "textmodel/textmodel.h"

#include <gtest/gtest.h>

#include <string>

namespace veskor {
namespace {

// --- caret movement ---

TEST(TextModel, CaretMovements) {
  // Positions are a paragraph and a byte offset in it, both from 0. The first paragraph is 13
  // bytes long, so {0, 13} is its end.
  struct Case {
    Move move;
    TextPos from;
    TextPos to;
  };
  // "one two,three" / "" / "  four"
  const Case cases[] = {
      {Move::Left, {0, 0}, {0, 0}},      {Move::Left, {1, 0}, {0, 13}},
      {Move::Right, {0, 13}, {1, 0}},    {Move::Right, {2, 6}, {2, 6}},
      {Move::WordRight, {0, 0}, {0, 4}}, {Move::WordRight, {0, 4}, {0, 7}},
      {Move::WordRight, {0, 7}, {0, 8}}, {Move::WordRight, {0, 13}, {1, 0}},
      {Move::WordLeft, {0, 13}, {0, 8}}, {Move::WordLeft, {0, 7}, {0, 4}},
      {Move::WordLeft, {2, 2}, {2, 0}},  {Move::WordLeft, {2, 0}, {1, 0}},
      {Move::WordLeft, {2, 6}, {2, 2}},  {Move::Home, {0, 5}, {0, 0}},
      {Move::End, {0, 5}, {0, 13}},      {Move::Up, {0, 5}, {0, 5}},
      {Move::Down, {0, 5}, {1, 0}},      {Move::Down, {2, 3}, {2, 3}},
      {Move::TextStart, {2, 3}, {0, 0}}, {Move::TextEnd, {0, 3}, {2, 6}},
  };
  // A word move stops at punctuation too: from 4 it goes to 7, in front of the comma, and from
  // there to 8. At the end of a paragraph it crosses to the next.
  for (const Case& c : cases) {
    // A new model for each case keeps a goal column left by one move out of the next.
    TextModel m;
    m.SetText("one two,three\r\n\r\n  four");
    m.SetCaret(c.from);
    m.MoveCaret(c.move, false);
    EXPECT_EQ(m.Caret(), c.to) << static_cast<int>(c.move) << " from " << c.from.para << ","
                               << c.from.offset;
    EXPECT_FALSE(m.HasSelection());
  }
}

TEST(TextModel, VerticalMovesKeepTheGoalColumn) {
  TextModel m;
  m.SetText("abcdefgh\r\nab\r\nabcdefgh\r\n\tx");
  m.SetCaret({0, 6});
  m.MoveCaret(Move::Down, false);
  // The second line has only two characters, so the caret stops at its end, while column 6 is
  // remembered and used again in the line after.
  EXPECT_EQ(m.Caret(), (TextPos{1, 2}));
  m.MoveCaret(Move::Down, false);
  EXPECT_EQ(m.Caret(), (TextPos{2, 6}));
  m.MoveCaret(Move::Down, false);  // column 6 lies inside the tab
  EXPECT_EQ(m.Caret(), (TextPos{3, 1}));
}

TEST(TextModel, ExtendingMovesGrowTheSelection) {
  TextModel m;
  m.SetText("one two\r\nthree");
  m.SetCaret({0, 4});
  m.MoveCaret(Move::End, true);
  // The caret comes from column 7, beyond the five characters of "three", so the selection takes
  // in that whole line.
  m.MoveCaret(Move::Down, true);
  EXPECT_EQ(m.SelectedText(), "two\r\nthree");
  m.MoveCaret(Move::Left, false);
  EXPECT_FALSE(m.HasSelection());
}

TEST(TextModel, EndOfWrappedLineStopsBeforeTheWrapPoint) {
  TextModel m;
  m.SetWordWrap(true);
  m.SetWrapColumn(5);
  m.SetText("aaaa bbbb");
  m.MoveCaret(Move::End, false);
  // The first line is "aaaa " and offset 5 already counts as the start of the second. End
  // therefore stops at offset 4, column 5 counted from 1.
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 5}));
  m.MoveCaret(Move::Right, false);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 1}));
  m.MoveCaret(Move::End, false);
  // No wrap follows the last line, so here End goes behind the last character.
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 5}));
}

TEST(TextModel, PageMovesGoVisibleLinesLessOne) {
  TextModel m;
  std::string text;
  for (int i = 0; i < 50; ++i) {
    text += "line " + std::to_string(i + 1) + "\r\n";
  }
  m.SetText(text);
  m.SetVisibleLines(10);
  m.MoveCaret(Move::PageDown, false);
  EXPECT_EQ(m.CaretPosition().line, 10);
  EXPECT_EQ(m.TopLine(), 9);
  m.MoveCaret(Move::BottomOfPage, false);
  EXPECT_EQ(m.CaretPosition().line, 19);
  m.MoveCaret(Move::TopOfPage, false);
  EXPECT_EQ(m.CaretPosition().line, 10);
  m.MoveCaret(Move::PageUp, true);
  EXPECT_EQ(m.CaretPosition().line, 1);
  EXPECT_EQ(m.TopLine(), 0);
  EXPECT_TRUE(m.HasSelection());
  m.SetVisibleLines(1);  // a page is at least one line
  m.MoveCaret(Move::PageDown, false);
  EXPECT_EQ(m.CaretPosition().line, 2);
  m.MoveCaret(Move::TextEnd, false);
  EXPECT_EQ(m.CaretPosition().line, 51);
  EXPECT_EQ(m.TopLine(), 50);
}

TEST(TextModel, SelectWordAtPicksTheWordUnderThePosition) {
  TextModel m;
  m.SetText("say h\xE9llo, world");
  // Offset 6 is the first "l"; the word reaches back over the accented letter to the space and
  // forward to the comma.
  m.SelectWordAt({0, 6});
  EXPECT_EQ(m.SelectedText(), "h\xE9llo");
}

// --- markers ---

TEST(TextModel, MarkersFollowTheText) {
  std::string text;
  for (int i = 1; i <= 12; ++i) {
    text += "line " + std::to_string(i) + "\r\n";
  }
  TextModel m;
  m.SetText(text);
  m.SetCaret({9, 2});
  m.SetMarker(3);
  EXPECT_EQ(m.MarkerLine(3), 10);
  m.SetCaret({0, 0});
  m.Paste("new\r\nnew\r\n");
  EXPECT_EQ(m.MarkerLine(3), 12);
  m.SetCaret({0, 0});
  m.GotoMarker(3);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{12, 3}));
  EXPECT_FALSE(m.HasSelection());
  // Text inserted before it in its own line shifts it along.
  m.SetCaret({11, 0});
  m.Paste("ab");
  EXPECT_EQ(m.Marker(3), (TextPos{11, 4}));
  // Joining its line with the one above moves it up.
  m.SetCaret({11, 0});
  m.Backspace();
  EXPECT_EQ(m.Marker(3), (TextPos{10, 10}));
  EXPECT_EQ(m.MarkerLine(3), 11);
}

TEST(TextModel, MarkerWhoseCharacterIsDeletedBecomesUnset) {
  TextModel m;
  m.SetText("alpha beta gamma");
  m.SetCaret({0, 8});
  m.SetMarker(0);
  m.SetCaret({0, 12});
  m.SetMarker(1);
  // SelectRange counts lines and columns from 1: columns 7 to 11 are offsets 6 to 10. Marker 0 at
  // 8 lies inside, while marker 1 at 12 lies behind and moves back by four to 8.
  m.SelectRange(1, 7, 1, 11);  // "beta"
  m.DeleteSelection();
  EXPECT_EQ(m.MarkerLine(0), 0);
  EXPECT_FALSE(m.MarkerPosition(0));
  EXPECT_EQ(m.Marker(1), (TextPos{0, 8}));
  m.Undo();  // the text comes back, the marker does not
  EXPECT_FALSE(m.Marker(0));
}

TEST(TextModel, MarkerNumbersOutsideZeroToNine) {
  TextModel m;
  m.SetText("abc");
  // Setting a number out of range does nothing, and asking for its line gives -1, apart from the 0
  // of a valid marker that is not set. The loop shows that no valid marker was touched.
  m.SetMarker(10);
  m.SetMarker(-1);
  EXPECT_EQ(m.MarkerLine(10), -1);
  EXPECT_EQ(m.MarkerLine(-1), -1);
  for (int n = 0; n < kMarkerCount; ++n) {
    EXPECT_EQ(m.MarkerLine(n), 0);
  }
  m.SetCaret({0, 2});
  m.SetMarker(5);
  m.SetCaret({0, 0});
  m.SetMarker(5);  // setting again moves it
  EXPECT_EQ(m.Marker(5), (TextPos{0, 0}));
  m.ClearMarker(5);
  EXPECT_EQ(m.MarkerLine(5), 0);
  m.GotoMarker(5);  // unset: nothing happens
  EXPECT_EQ(m.Caret(), (TextPos{0, 0}));
}

TEST(TextModel, MarkerOnSecondDisplayLineOfWrappedParagraph) {
  TextModel m;
  m.SetWordWrap(true);
  m.SetWrapColumn(5);
  m.SetText("aaaa bbbb cccc");
  m.SetCaret({0, 6});
  m.SetMarker(2);
  // The lines are "aaaa ", "bbbb " and "cccc"; offset 6 is the second character of the second, so
  // the marker's line is a display line and not a paragraph.
  EXPECT_EQ(m.MarkerLine(2), 2);
  EXPECT_EQ(m.MarkerPosition(2), (LineColumn{2, 2}));
}

TEST(TextModel, LoadingUnsetsMarkers) {
  TextModel m;
  m.SetText("abc");
  m.SetMarker(4);
  // The old position would still fit into the new text, yet a load drops the marker.
  m.SetText("other");
  EXPECT_EQ(m.MarkerLine(4), 0);
}

}  // namespace
}  // namespace veskor
