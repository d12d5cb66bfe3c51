// Positions at a soft wrap: End and a click behind a line broken inside a word, and a
// selection that ends where a line is wrapped.
#include <gtest/gtest.h>

#include <string>

#include "tests/textmodel/alltext.h"
#include "textmodel/textmodel.h"

namespace veskor {
namespace {

using test::AllText;

TextModel Wrapped(const std::string& text, int column) {
  TextModel m;
  m.SetWordWrap(true);
  m.SetWrapColumn(column);
  m.SetText(text);
  return m;
}

TEST(TextModelWrapEnd, EndOnALineBrokenInsideAWordGoesBehindItsLastCharacter) {
  TextModel m = Wrapped("abcdefghij klm", 5);  // "abcde" "fghij " "klm"
  ASSERT_EQ(m.LineCount(), 3);
  m.MoveCaret(Move::End, false);
  EXPECT_EQ(m.Caret(), (TextPos{0, 5}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 6}));
  EXPECT_EQ(m.CaretLine(), 0);
  EXPECT_EQ(m.CaretColumn(), 5u);
  m.MoveCaret(Move::Home, false);
  EXPECT_EQ(m.Caret(), (TextPos{0, 0}));
  m.MoveCaret(Move::End, true);
  EXPECT_EQ(m.SelectedText(), "abcde");
  m.MoveCaret(Move::End, false);
  m.TypeChar('X');
  EXPECT_EQ(AllText(m), "abcdeXfghij klm");
}

TEST(TextModelWrapEnd, VerticalMovesKeepTheLineEndOfAWordBrokenLine) {
  TextModel m = Wrapped("abcdefghij klm", 5);
  m.MoveCaret(Move::End, false);
  m.MoveCaret(Move::Down, false);  // "fghij " ends after a blank: before it
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 6}));
  m.MoveCaret(Move::Up, false);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 6}));
  EXPECT_EQ(m.Caret(), (TextPos{0, 5}));
  m.MoveCaret(Move::Right, false);  // from the wrap point to behind 'f'
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 2}));
}

TEST(TextModelWrapEnd, SetCaretAtPastTheEndOfAWordBrokenLine) {
  TextModel m = Wrapped("abcdefghij", 5);
  m.SetCaretAt(0, 40);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 6}));
  m.SetCaretAt(0, 2);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 3}));
  m.SetCaretAt(1, 40);  // the paragraph's last line ends at the text's end
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 6}));
  m.SetCaret({0, 5});  // put there as a text position, the wrap point starts line 2
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 1}));
}

TEST(TextModelWrapEnd, SelectionEndingAtASoftWrapIsReportedOnItsLastCharactersLine) {
  struct Case {
    std::string text;
    long firstLine, firstColumn, lastLine, lastColumn;
    LineColumn start, end;
    std::string selected;
  };
  const Case cases[] = {
      {"aaaa bbbb cccc", 1, 1, 1, 6, {1, 1}, {1, 6}, "aaaa "},
      {"aaaa bbbb cccc", 1, 2, 2, 9, {1, 2}, {2, 6}, "aaa bbbb "},
      {"aaaa bbbb cccc", 2, 1, 3, 9, {2, 1}, {3, 5}, "bbbb cccc"},
      {"abcdefghij", 1, 1, 1, 6, {1, 1}, {1, 6}, "abcde"},
      {"abcdefghij", 1, 3, 2, 1, {1, 3}, {1, 6}, "cde"},
  };
  for (const Case& c : cases) {
    TextModel m = Wrapped(c.text, 5);
    m.SelectRange(c.firstLine, c.firstColumn, c.lastLine, c.lastColumn);
    const SelectionInfo sel = m.Selection();
    EXPECT_TRUE(sel.exists);
    EXPECT_EQ(sel.start, c.start) << c.text << " " << c.lastLine << ":" << c.lastColumn;
    EXPECT_EQ(sel.end, c.end) << c.text << " " << c.lastLine << ":" << c.lastColumn;
    EXPECT_EQ(m.SelectedText(), c.selected);
  }
}

TEST(TextModelWrapEnd, CaretAtTheEndOfASelectionToASoftWrapStaysOnItsLine) {
  TextModel m = Wrapped("abcdefghij", 5);
  m.SelectRange(1, 1, 1, 6);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 6}));
  m.SelectRange(1, 1, 2, 1);  // asked for line 2, column 1: the caret starts that line
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 1}));
  EXPECT_EQ(m.Selection().end, (LineColumn{1, 6}));  // still behind the last selected 'e'
}

}  // namespace
}  // namespace veskor
