// The text model's layout (word wrap, display lines) and selection.
#include "textmodel/textmodel.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "textmodel/textbuffer.h"

namespace veskor {
namespace {

// --- layout ---

TEST(TextBuffer, WrapBreaksAfterBlanksAtTheColumn) {
  struct Case {
    std::string text;
    int column;
    std::vector<std::size_t> starts;
  };
  // The starts are the offsets of each display line's first byte, and column 0 means no wrapping.
  // "ab cdefghij" at 4 breaks behind the blank at offset 2, so the next line starts at 3. From
  // there no blank follows, so it is cut at 3 + 4 = 7, and the last four bytes fit.
  const Case cases[] = {
      {"", 10, {0}},
      {"hello world", 0, {0}},
      {"hello world", 20, {0}},
      {"hello world", 5, {0, 6}},  // the blank hangs at the end of the first line
      {"hello world", 7, {0, 6}},
      {"abcdefghij", 4, {0, 4, 8}},  // no blank: broken at the column
      {"ab cdefghij", 4, {0, 3, 7}},
      {"a\tb", 4, {0, 2}},  // a tab that crosses the column hangs like a blank
      {"\tx", 4, {0, 1}},   // a line holds at least one byte
      {"aa bb cc dd", 5, {0, 6}},
      {"aa bb cc ddd", 5, {0, 6, 9}},
      {"aaaaa ", 5, {0}},  // a hanging blank at the end makes no empty line
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> starts;
    WrapParagraph(c.text, c.column, starts);
    EXPECT_EQ(starts, c.starts) << c.text << " at " << c.column;
    // Counting lines without collecting their starts has to agree with WrapParagraph.
    EXPECT_EQ(CountWrappedLines(c.text, c.column), c.starts.size());
  }
}

// The wrap rule spelled out byte by byte, to hold the fast path for texts without tabs to.
std::vector<std::size_t> ReferenceWrap(const std::string& text, std::size_t width) {
  std::vector<std::size_t> starts{0};
  std::size_t start = 0;
  // A rest that exactly fills the width stays on one line. The width must be at least 1: with 0,
  // brk would stay at start on a letter and the loop would not end.
  while (text.size() - start > width) {
    std::size_t brk = start + width;
    // A blank right behind a full line hangs at its end, so the next line starts after it.
    if (text[brk] == ' ') {
      ++brk;
    } else {
      // Looks back for the last blank inside the line and breaks behind it. If there is none, brk
      // stays at start + width and the word is cut.
      for (std::size_t j = start + width; j > start; --j) {
        if (text[j - 1] == ' ') {
          brk = j;
          break;
        }
      }
    }
    // Only the hanging blank can bring brk to the end. "aaaaa " at 5 gives brk = 6, the size of
    // the text, and no empty line may follow.
    if (brk >= text.size()) {
      break;
    }
    starts.push_back(brk);
    start = brk;
  }
  return starts;
}

TEST(TextBuffer, WrapOfRandomTextsFollowsTheRule) {
  std::mt19937 gen(7);
  for (int round = 0; round < 500; ++round) {
    std::string text(gen() % 120, 'a');
    for (char& c : text) {
      c = gen() % 4 == 0 ? ' ' : static_cast<char>('a' + gen() % 3);
    }
    // Gives 1 to 20, never the 0 that ReferenceWrap cannot handle.
    const int column = 1 + static_cast<int>(gen() % 20);
    std::vector<std::size_t> starts;
    WrapParagraph(text, column, starts);
    EXPECT_EQ(starts, ReferenceWrap(text, static_cast<std::size_t>(column)))
        << "\"" << text << "\" at " << column;
  }
}

// Random edits over several blocks against a plain vector of paragraphs.
TEST(TextBuffer, RandomEditsKeepParagraphsAndDisplayLinesInStep) {
  std::mt19937 gen(11);
  auto randomText = [&](std::size_t maxLen, bool breaks) {
    std::string t(gen() % maxLen, 'a');
    for (char& c : t) {
      const auto r = static_cast<unsigned>(gen() % 10);
      // Of ten values two become blanks. Value 2 becomes a break when breaks are allowed and
      // otherwise the letter 'c', so paragraphs built without breaks stay whole.
      c = r < 2 ? ' ' : (breaks && r == 2 ? TextBuffer::kBreak : static_cast<char>('a' + r));
    }
    return t;
  };
  TextBuffer buffer;
  buffer.SetWrap(true, 7);
  std::vector<std::string> ref{""};
  for (int i = 0; i < 5000; ++i) {
    ref.push_back(randomText(20, false));
  }
  buffer.Reset();
  // All 5001 paragraphs are appended, the empty first one included, so Reset must leave no
  // paragraph of its own for the counts to match.
  for (const std::string& p : ref) {
    buffer.AppendParagraph(p);
  }
  auto randomPos = [&] {
    const std::size_t para = gen() % ref.size();
    // The offset may equal the paragraph's size, the place behind its last byte.
    return TextPos{para, gen() % (ref[para].size() + 1)};
  };
  for (int round = 0; round < 300; ++round) {
    TextPos a = randomPos();
    if (gen() % 2 == 0) {
      // About a third of the insertions draw up to 7999 bytes, with a break in roughly every
      // tenth, so that a single one can add hundreds of paragraphs.
      std::string text = randomText(gen() % 3 == 0 ? 8000 : 30, true);
      buffer.Insert(a, text);
      std::string tail = ref[a.para].substr(a.offset);
      ref[a.para].resize(a.offset);
      std::vector<std::string> pieces{""};
      for (char c : text) {
        if (c == TextBuffer::kBreak) {
          pieces.emplace_back();
        } else {
          pieces.back().push_back(c);
        }
      }
      // The tail must join the last piece before pieces[0] is used, because without a break the
      // two are the same piece. Inserting "x", break, "y" at offset 2 of "abcd" gives the pieces
      // "x" and "ycd", and so the paragraphs "abx" and "ycd".
      pieces.back() += tail;
      ref[a.para] += pieces[0];
      ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(a.para) + 1, pieces.begin() + 1,
                 pieces.end());
    } else {
      TextPos b = randomPos();
      if (b.para > a.para + 300) {
        b = {std::min(a.para + 300, ref.size() - 1), 0};
      }
      // The two places are drawn independently and come in either order, while the subtraction of
      // offsets below needs a to come first.
      if (b < a) {
        std::swap(a, b);
      }
      buffer.Erase(a, b);
      if (a.para == b.para) {
        ref[a.para].erase(a.offset, b.offset - a.offset);
      } else {
        // What stands before a and what stands behind b become one paragraph; then the paragraphs
        // after a up to and including b are dropped.
        ref[a.para] = ref[a.para].substr(0, a.offset) + ref[b.para].substr(b.offset);
        ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(a.para) + 1,
                  ref.begin() + static_cast<std::ptrdiff_t>(b.para) + 1);
      }
    }
    // Comparing everything is slow, so it happens in every 25th round, starting with round 0.
    if (round % 25 != 0) {
      continue;
    }
    ASSERT_EQ(buffer.ParagraphCount(), ref.size());
    std::size_t line = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
      ASSERT_EQ(buffer.Paragraph(i), ref[i]) << "paragraph " << i;
      bytes += ref[i].size();
      std::vector<std::size_t> starts;
      WrapParagraph(ref[i], 7, starts);
      ASSERT_EQ(buffer.FirstLineOf(i), line);
      // line runs on across paragraphs while k counts within one, so each display line is looked
      // up by number and then found again from its position.
      for (std::size_t k = 0; k < starts.size(); ++k, ++line) {
        const TextBuffer::Line l = buffer.LineAt(line);
        ASSERT_EQ(l.para, i);
        ASSERT_EQ(l.begin, starts[k]);
        ASSERT_EQ(buffer.LineOf({i, starts[k]}), line);
      }
    }
    ASSERT_EQ(buffer.LineCount(), line);
    // ByteCount leaves the breaks out, unlike TextModel::TextSize, which counts two bytes for
    // each.
    ASSERT_EQ(buffer.ByteCount(), bytes);
  }
}

TEST(TextModel, WordWrapMakesDisplayLinesAndIgnoresColumnBelowOne) {
  TextModel m;
  m.SetText("aaaa bbbb cccc\r\nshort");
  EXPECT_EQ(m.LineCount(), 2);
  m.SetWrapColumn(5);
  EXPECT_EQ(m.LineCount(), 2);  // word wrap still off
  m.SetWordWrap(true);
  // "aaaa bbbb cccc" wraps at offsets 5 and 10 into three lines, and "short" just fits into five
  // columns.
  EXPECT_EQ(m.LineCount(), 4);
  m.SetWrapColumn(0);
  m.SetWrapColumn(-3);
  EXPECT_EQ(m.WrapColumn(), 5);
  EXPECT_EQ(m.LineCount(), 4);
  EXPECT_EQ(m.LineText(2, 100), "bbbb ");
  // 14 + 2 + 5: only the real break counts, not the places where a line wraps.
  EXPECT_EQ(m.TextSize(), 21u);
}

TEST(TextModel, TextSizeCountsLineBreaksTwice) {
  TextModel m;
  EXPECT_EQ(m.TextSize(), 0u);
  EXPECT_EQ(m.LineCount(), 1);
  m.SetText("\r\n");
  EXPECT_EQ(m.TextSize(), 2u);
  m.SetText("ab\r\ncd\r\n");
  EXPECT_EQ(m.TextSize(), 8u);
  // The break at the end opens a third, empty line.
  EXPECT_EQ(m.LineCount(), 3);
}

TEST(TextModel, LineTextExpandsTabsAndCutsToCapacity) {
  TextModel m;
  m.SetText("ab\tc\r\n\t\tx\r\nabcdef");
  // Tab stops are eight columns apart, so a tab at column offset 2 becomes six blanks. The
  // capacity counts characters after this expansion: cut at 5, "ab" keeps three of the six.
  EXPECT_EQ(m.LineText(1, 100), "ab      c");
  EXPECT_EQ(m.LineText(2, 100), std::string(16, ' ') + "x");
  EXPECT_EQ(m.LineText(1, 5), "ab   ");
  EXPECT_EQ(m.LineText(3, 3), "abc");
  EXPECT_EQ(m.LineText(3, 0), "");
  EXPECT_THROW(m.LineText(0, 10), std::out_of_range);
  EXPECT_THROW(m.LineText(4, 10), std::out_of_range);
}

// --- selection ---

TEST(TextModel, SelectRangeClampsLinesAndColumns) {
  struct Case {
    long l1, c1, l2, c2;
    LineColumn start, end;
  };
  const Case cases[] = {
      {1, 2, 2, 3, {1, 2}, {2, 3}},  {0, -5, 1, 3, {1, 1}, {1, 3}}, {2, 1, 99, 99, {2, 1}, {3, 3}},
      {1, 50, 2, 1, {1, 6}, {2, 1}},  // past the end of a line: behind its last character
      {3, 1, 1, 1, {1, 1}, {3, 1}},
  };
  for (const Case& c : cases) {
    TextModel m;
    m.SetText("hello\r\nworld\r\nab");
    m.SelectRange(c.l1, c.c1, c.l2, c.c2);
    const SelectionInfo s = m.Selection();
    EXPECT_TRUE(s.exists);
    EXPECT_EQ(s.start, c.start) << c.l1 << "," << c.c1 << " " << c.l2 << "," << c.c2;
    EXPECT_EQ(s.end, c.end) << c.l1 << "," << c.c1 << " " << c.l2 << "," << c.c2;
  }
}

TEST(TextModel, SelectRangePutsCaretAtChosenEndAndNothingOnEmptyText) {
  TextModel m;
  m.SetText("hello\r\nworld");
  m.SelectRange(1, 2, 2, 4, true);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 4}));
  m.SelectRange(1, 2, 2, 4, false);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 2}));
  TextModel empty;
  // An empty text has nothing to select, so no selection results even though the range is clamped
  // elsewhere.
  empty.SelectRange(1, 1, 1, 5);
  EXPECT_FALSE(empty.Selection().exists);
}

TEST(TextModel, SelectAllLeavesCaretAtStart) {
  TextModel m;
  m.SetText("one\r\ntwo\r\nthree");
  // Starts at the end of the text, so that SelectAll really has to move the caret.
  m.SetCaret({2, 3});
  m.SelectAll();
  const SelectionInfo s = m.Selection();
  EXPECT_EQ(s.start, (LineColumn{1, 1}));
  EXPECT_EQ(s.end, (LineColumn{3, 6}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 1}));
  EXPECT_EQ(m.SelectedText(), "one\r\ntwo\r\nthree");
}

TEST(TextModel, SelectionOnWrappedLinesUsesDisplayLines) {
  TextModel m;
  m.SetWordWrap(true);
  m.SetWrapColumn(5);
  m.SetText("aaaa bbbb cccc");
  m.SelectRange(2, 1, 3, 3);
  EXPECT_EQ(m.SelectedText(), "bbbb cc");
  EXPECT_EQ(m.Selection().start, (LineColumn{2, 1}));
}

}  // namespace
}  // namespace veskor
