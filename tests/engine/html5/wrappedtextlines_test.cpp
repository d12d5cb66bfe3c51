// The writer of --width: running text wrapped at display columns where Unicode allows a break,
// preformatted lines kept, blank lines between blocks, tables in aligned columns, each row's
// cells one under the other when the columns cannot fit, tab-separated rows when too large.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/html5/textlines.h"
#include "engine/html5/wrappedtextlines.h"
#include "tests/support/bytes.h"

namespace veskor {
namespace {

using Calls = std::function<void(TextLines&)>;

// Finish writes what is still held, such as a last table without EndTable. The bytes are read
// while out is still alive, so they must have reached the sink by then, not when out is destroyed.
std::string Write(std::size_t width, const Calls& calls, std::size_t buffer = kPassBufferSize) {
  test::MemorySink sink;
  PassOutput out(sink, buffer);
  const std::unique_ptr<TextLines> lines = MakeWrappedTextLines(out, width);
  calls(*lines);
  lines->Finish();
  return sink.Bytes();
}

// The lambda copies the words and the indent, since the Calls outlives the temporaries it is made
// from. The strings are pieces of text rather than words: {"hel", "lo wor", "ld"} gives hello and
// world.
Calls Paragraph(const std::vector<std::string>& words, LineIndent indent = {}) {
  return [=](TextLines& lines) {
    lines.BeginParagraph(indent);
    for (const std::string& piece : words) {
      lines.Words(piece);
    }
    lines.EndParagraph();
  };
}

// Rows may differ in length. EndTable is part of the calls, so cases that leave a table open call
// TableRow themselves.
Calls Table(const std::vector<std::vector<std::string>>& rows, std::size_t indent = 0) {
  return [=](TextLines& lines) {
    for (const std::vector<std::string>& row : rows) {
      lines.TableRow(row, indent);
    }
    lines.EndTable();
  };
}

struct WrapCase {
  const char* what;
  std::size_t width;
  Calls calls;
  std::string expected;
};

TEST(WrappedTextLines, RunningText) {
  // Three emoji and two joiners are 18 bytes but two columns, so "ab " and the family take 5 of
  // the 6 columns in its case.
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  // Three bytes in one column: three of these, a blank and two more are 16 bytes and fill a width
  // of 6 exactly.
  const std::string acute = "e\u0301";
  // Widths are counted in columns per cluster, and the blank at a break takes no room: "abcde
  // fghij" fits width 5 as two lines. Eleven ideographs and kana at width 10 split into 5, 5 and
  // 1. The indent counts against the width: with 12 columns and a first indent of 4, "aaa bbb"
  // ends at 11 and "ccc" would reach 15, so it moves to a line with the Rest indent of 2. A word
  // that is too wide is written whole.
  const WrapCase cases[] = {
      {"Latin words", 20, Paragraph({"The quick brown fox jumps over the lazy dog"}),
       "The quick brown fox\njumps over the lazy\ndog\n"},
      {"a word split over pieces", 5, Paragraph({"hel", "lo wor", "ld"}), "hello\nworld\n"},
      {"blanks at the ends of lines go", 5, Paragraph({" ab cd   ef "}), "ab cd\nef\n"},
      {"the exact width fits", 5, Paragraph({"abcde fghij"}), "abcde\nfghij\n"},
      {"a word longer than the width stands alone", 5, Paragraph({"a extraordinary b"}),
       "a\nextraordinary\nb\n"},
      {"a hyphen is a place to break", 10, Paragraph({"well-known words"}), "well-known\nwords\n"},
      {"CJK wraps between characters, two columns each", 10,
       Paragraph({"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u6298\u308A\u8FD4\u3059"}),
       "\u65E5\u672C\u8A9E\u306E\u6587\n\u7AE0\u3092\u6298\u308A\u8FD4\n\u3059\n"},
      {"fullwidth forms count two", 6, Paragraph({"\uFF21\uFF22 \uFF23\uFF24"}),
       "\uFF21\uFF22\n\uFF23\uFF24\n"},
      {"combining marks take no column", 6,
       Paragraph({acute + acute + acute + " " + acute + acute}),
       acute + acute + acute + " " + acute + acute + "\n"},
      {"a combining mark stays with its letter", 3, Paragraph({"ab" + acute + " c"}),
       "ab" + acute + "\nc\n"},
      {"a voiced mark stays with its kana", 4, Paragraph({"\u30AB\u3099\u30AB\u3099\u30AB\u3099"}),
       "\u30AB\u3099\u30AB\u3099\n\u30AB\u3099\n"},
      {"marks after ideographs and Latin letters take no column", 5,
       Paragraph({"\u65E5\u672C\u3099\u8A9E \u00E9\u0301\u00E9"}),
       "\u65E5\u672C\u3099\n\u8A9E \u00E9\u0301\u00E9\n"},
      {"a mark after a Greek letter stays with it", 4,
       Paragraph({"\u03B1\u03B2\u0301\u03B3 \u03B4"}), "\u03B1\u03B2\u0301\u03B3\n\u03B4\n"},
      {"a blank after a prepended sign goes with it", 3, Paragraph({"ab\u0603 cd e"}),
       "ab\u0603\ncd\ne\n"},
      {"a soft hyphen takes no column", 4, Paragraph({"ab\u00ADcd x"}), "ab\u00ADcd\nx\n"},
      {"a keycap emoji takes two columns", 6, Paragraph({"abcd 1\uFE0F\u20E3 x"}),
       "abcd\n1\uFE0F\u20E3 x\n"},
      {"a zero-width space takes no column and allows a break", 5, Paragraph({"aaaa\u200Bbbbb"}),
       "aaaa\u200B\nbbbb\n"},
      {"a flag of two regional indicators is one cluster of two columns", 5,
       Paragraph({"ab \U0001F1EF\U0001F1F5 cd"}), "ab \U0001F1EF\U0001F1F5\ncd\n"},
      {"an emoji ZWJ sequence is one cluster of two columns", 6,
       Paragraph({"ab " + family + " cd"}), "ab " + family + "\ncd\n"},
      {"continuation lines take the Rest indent", 15,
       Paragraph({"* one two three four five"}, {0, 2}), "* one two three\n  four five\n"},
      {"both indents", 12, Paragraph({"aaa bbb ccc ddd"}, {4, 2}), "    aaa bbb\n  ccc ddd\n"},
      {"an indent wider than the width leaves a word a line", 4, Paragraph({"ab cd"}, {6, 6}),
       "      ab\n      cd\n"},
      {"an empty paragraph writes nothing", 10, Paragraph({"   "}), ""},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(test::Printable(Write(c.width, c.calls)), test::Printable(c.expected)) << c.what;
  }
}

TEST(WrappedTextLines, UnbreakablePiecesLineBreaksAndBlocks) {
  const WrapCase cases[] = {
      {"a long URL stands alone, unsplit", 10,
       [](TextLines& l) {
         l.BeginParagraph({});
         l.Words("see ");
         l.Unbreakable("https://example.org/a/very/long/path");
         l.Words(" for more");
         l.EndParagraph();
       },
       "see\nhttps://example.org/a/very/long/path\nfor more\n"},
      {"a URL given as words may break after a slash", 20,
       Paragraph({"https://example.org/a/very/long/path"}),
       "https://example.org/\na/very/long/path\n"},
      {"a link's number keeps to its word", 16,
       [](TextLines& l) {
         l.BeginParagraph({});
         l.Words("read the manual");
         l.Unbreakable("[12]");
         l.Words(" now");
         l.EndParagraph();
       },
       "read the\nmanual[12] now\n"},
      {"a forced break starts a Rest line", 20,
       [](TextLines& l) {
         l.BeginParagraph({0, 2});
         l.Words("one");
         // The line after a forced break counts as a continuation, so it takes the indent of 2 and
         // not the first line's 0.
         l.LineBreak();
         l.Words("two three");
         l.EndParagraph();
       },
       "one\n  two three\n"},
      {"two forced breaks leave one empty line", 20,
       [](TextLines& l) {
         l.BeginParagraph({});
         l.Words("one");
         l.LineBreak();
         l.LineBreak();
         l.Words("two");
         l.EndParagraph();
       },
       "one\n\ntwo\n"},
      {"preformatted lines are kept as they stand", 10,
       [](TextLines& l) {
         // The indent of 2 is added to the line's own 4 blanks. The width of 10 is not applied,
         // and the tab stays a tab.
         l.PreformattedLine("    return  2;\tsomething longer than ten", 2);
         // An empty line gets no indent, so no blanks are left at its end.
         l.PreformattedLine("", 2);
         l.PreformattedLine("x", 0);
       },
       "      return  2;\tsomething longer than ten\n\nx\n"},
      {"blank lines: none at the start or end, never two", 10,
       [](TextLines& l) {
         // BlankLine asks for a gap rather than writing one at once: with no text before it or
         // none after it nothing appears, and two in a row make one.
         l.BlankLine();
         Paragraph({"a"})(l);
         l.BlankLine();
         l.BlankLine();
         Paragraph({"b"})(l);
         l.BlankLine();
       },
       "a\n\nb\n"},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(test::Printable(Write(c.width, c.calls)), test::Printable(c.expected)) << c.what;
  }
}

// A list marker stands in the indent of the next line that holds text, whatever its block.
TEST(WrappedTextLines, MarkersStandInTheNextLinesIndent) {
  // Puts Marker before the block, with at as the marker's own column. The block's indent is the
  // room for it: "2. 1." at column 1 ends at 6, and the indent of 7 leaves one blank. "10." is
  // wider than its indent of 2, so the text moves to column 4 to keep that blank.
  const auto marked = [](const char* marker, std::size_t at, const Calls& calls) {
    return Calls([=](TextLines& l) {
      l.Marker(marker, at);
      calls(l);
    });
  };
  const WrapCase cases[] = {
      {"a paragraph's first line", 10, marked("1.", 0, Paragraph({"one two three"}, {3, 3})),
       "1. one two\n   three\n"},
      {"a long first word stays with its marker", 10,
       marked("*", 0, Paragraph({"extraordinary x"}, {2, 2})), "* extraordinary\n  x\n"},
      {"markers of nested items at their columns", 20, marked("2. 1.", 1, Paragraph({"x"}, {7, 7})),
       " 2. 1. x\n"},
      {"a marker wider than its room keeps a blank before the text", 20,
       marked("10.", 0, Paragraph({"x"}, {2, 2})), "10. x\n"},
      {"a table's first row", 20, marked("*", 0, Table({{"a", "b"}, {"cc", "d"}}, 2)),
       "* a   b\n  cc  d\n"},
      {"a preformatted line after the empty ones", 20,
       [](TextLines& l) {
         Paragraph({"a"})(l);
         l.Marker("*", 2);
         // The empty line is written but does not use up the marker, which waits for the next line
         // with text.
         l.PreformattedLine("", 4);
         // The marker stands at column 2, one blank fills up to the indent of 4, and the line's
         // own two blanks follow. The line after it has the indent alone.
         l.PreformattedLine("  code", 4);
         l.PreformattedLine("x", 4);
       },
       "a\n\n  *   code\n    x\n"},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(test::Printable(Write(c.width, c.calls)), test::Printable(c.expected)) << c.what;
  }
}

TEST(WrappedTextLines, Tables) {
  // Columns stand two blanks apart, and the last one is not padded. With "Option" 6 wide at width
  // 20, 12 columns are left: "no warnings" fits, while "progress line" needs 13 and is split.
  // Padding counts columns, not bytes: the two wide characters take 4, so "ab" is followed by 4
  // blanks. When words cannot fit side by side, cells after the first are indented by 4 more, even
  // if the first is empty, and a blank line parts the rows.
  const WrapCase cases[] = {
      {"columns at their natural widths", 40, Table({{"Name", "Size"}, {"a", "10"}, {"bbbb", "2"}}),
       "Name  Size\na     10\nbbbb  2\n"},
      {"a wide column's cells wrapped inside it", 20,
       Table({{"Option", "What it does"}, {"-q", "no warnings and no progress line"}}),
       "Option  What it does\n-q      no warnings\n        and no\n        progress\n        "
       "line\n"},
      {"rows of different lengths", 20, Table({{"a", "b", "c"}, {"d"}, {"", "", "f"}}),
       "a  b  c\nd\n      f\n"},
      {"an indented table", 20, Table({{"k", "v"}, {"key", "value"}}, 4),
       "    k    v\n    key  value\n"},
      {"wide characters align by columns", 20, Table({{"\u540D\u524D", "x"}, {"ab", "y"}}),
       "\u540D\u524D  x\nab    y\n"},
      {"blanks around a cell's text go", 20, Table({{" a ", "  b"}, {"cc", "d "}}),
       "a   b\ncc  d\n"},
      {"a prepended sign takes no column, the blank after it in its cluster one", 20,
       Table({{"\u0603 x", "y"}, {"ab", "c"}}), "\u0603 x  y\nab  c\n"},
      {"a table whose words cannot fit side by side has its rows' cells one under the other", 10,
       Table({{"extraordinary", "unbelievable"}, {"a", "b"}}),
       "extraordinary\n    unbelievable\n\na\n    b\n"},
      {"later cells of a row that cannot fit wrapped further in, empty cells and rows left out", 16,
       Table({{"", "", ""},
              {"cookie|CO", "Sets a cookie: CO=NAME:VAL:domain[:lifetime]", "", "details"},
              {"", "second"}}),
       "cookie|CO\n    Sets a\n    cookie:\n    CO=NAME:VAL:domain[:lifetime]\n    details\n\n"
       "    second\n"},
      {"an indented table that cannot fit", 12,
       [](TextLines& l) {
         Paragraph({"before"})(l);
         // The first cell starts at the table's indent of 2 and the later one at 6. The blank line
         // stands between rows only, so the paragraph follows the last row directly.
         Table({{"extraordinary", "x y"}, {"z"}}, 2)(l);
         Paragraph({"after"})(l);
       },
       "before\n  extraordinary\n      x y\n\n  z\nafter\n"},
      {"a paragraph after a table ends it", 20,
       [](TextLines& l) {
         l.TableRow(std::vector<std::string>{"a", "b"}, 0);
         // No EndTable comes first: beginning a paragraph has to write the held rows before its
         // own text.
         Paragraph({"text"})(l);
       },
       "a  b\ntext\n"},
      {"a blank line ends the table before it", 20,
       [](TextLines& l) {
         l.TableRow(std::vector<std::string>{"a", "b"}, 0);
         // The rows on either side are laid out apart, so "a" is not padded to the width of "ccc".
         // The second table is left open for Finish to write.
         l.BlankLine();
         l.TableRow(std::vector<std::string>{"ccc", "d"}, 0);
       },
       "a  b\n\nccc  d\n"},
      {"a table, a blank line, a table", 20,
       [](TextLines& l) {
         Table({{"a", "b"}})(l);
         l.BlankLine();
         Table({{"ccc", "d"}})(l);
       },
       "a  b\n\nccc  d\n"},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(test::Printable(Write(c.width, c.calls)), test::Printable(c.expected)) << c.what;
  }
}

// Past its bound a table is no longer held: the rows held so far and all that follow are written
// as tab-separated rows, and the table after it is laid out again.
TEST(WrappedTextLines, TooLargeTablesBecomeTabSeparatedRows) {
  struct Shape {
    const char* what;
    std::size_t rows;
    std::string cell;
  };
  // Two cells a row make one or two cells more than the limit. For the text, two rows of cells of
  // a quarter of the limit come up to about the limit, and the third goes past it.
  const Shape shapes[] = {
      {"too many cells", kWrappedTableCellLimit / 2 + 1, "ab"},
      {"too much text", 3, std::string(kWrappedTableTextLimit / 4, 'x')},
  };
  for (const Shape& shape : shapes) {
    // No padding is expected even in the rows taken in before the bound was passed, so none of
    // them may be written early as aligned columns.
    std::string expected;
    for (std::size_t i = 0; i < shape.rows; ++i) {
      expected += shape.cell + "\t" + shape.cell + "\n";
    }
    // Two blanks instead of a tab show that the next table is laid out in columns again.
    expected += "a  b\n";
    const std::string written = Write(80, [&](TextLines& l) {
      for (std::size_t i = 0; i < shape.rows; ++i) {
        l.TableRow(std::vector<std::string>{shape.cell, shape.cell}, 0);
      }
      l.EndTable();
      Table({{"a", "b"}})(l);
    });
    // EXPECT_TRUE keeps the failure message to the shape's name, where EXPECT_EQ would print both
    // long texts.
    EXPECT_TRUE(written == expected) << shape.what;
  }
}

// At 25 columns it is wider than the narrowest width tried, 7, but fits in 33 and 80.
constexpr const char* kUrl = "https://example.org/a/b/c";

// A paragraph far longer than the writer holds at once, with unbreakable pieces: every line
// within the width but those of a single piece, the words all there in order, through a small
// output buffer.
void WrapLongParagraph(const std::vector<std::string>& words) {
  // Pieces of about a thousand bytes of words, each split in two, and a URL after each
  // piece, which no break may split.
  std::vector<std::string> pieces(1);
  std::string expectedWords;
  for (std::size_t i = 0; i < 100000; ++i) {
    // Steps of 7 through a list of 8 reach every word, in the order 0, 7, 6 and so on. A list of 7
    // would give its first word alone.
    const std::string& word = words[(i * 7) % words.size()];
    pieces.back() += word + " ";
    expectedWords += word + " ";
    if (pieces.back().size() >= 1000) {
      // The URL is recorded as a new piece is opened, which matches the writing below, where it
      // follows every piece but the last.
      expectedWords += std::string(kUrl) + " ";
      pieces.emplace_back();
    }
  }
  for (const std::size_t width : {std::size_t{7}, std::size_t{33}, std::size_t{80}}) {
    const std::string written = Write(
        width,
        [&](TextLines& l) {
          l.BeginParagraph({});
          for (const std::string& piece : pieces) {
            l.Words(std::string_view(piece).substr(0, 3));
            // A piece has to hold at least three bytes, since substr throws when it starts past
            // the end.
            l.Words(std::string_view(piece).substr(3));
            if (&piece != &pieces.back()) {
              l.Unbreakable(kUrl);
              l.Words(" ");
            }
          }
          l.EndParagraph();
        },
        16);
    std::istringstream lines(written);
    std::string line;
    std::string joined;
    while (std::getline(lines, line)) {
      // Each CJK character here is three bytes in two columns, each combining mark two bytes
      // in none.
      const auto count = [&](char lead) {
        return static_cast<std::size_t>(std::count(line.begin(), line.end(), lead));
      };
      const std::size_t columns = line.size() - count('\xE6') - 2 * count('\xCC');
      // Only a piece no break may split stands wider than the line, alone.
      if (line.find(' ') != std::string::npos) {
        ASSERT_LE(columns, width) << line;
      }
      // The breaks inside a word that the rules allow: after a hyphen, between CJK characters.
      joined += line + (line.ends_with("well-") || line.ends_with("\u65E5") ? "" : " ");
    }
    // Both sides end in a blank, as the last line gets one like the others. A lost, doubled or
    // moved word makes them differ.
    EXPECT_TRUE(joined == expectedWords) << "width " << width;
  }
}

TEST(WrappedTextLines, LongParagraphsStreamWithinTheWidth) {
  // ASCII alone, which takes the quicker path, and with characters beyond it.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"a", "bb", "ccc", "dddd", "well-known", "x", "(yy)", "zzzzzzzzzzzzzzzzzz"},
           {"a", "bb", "ccc", "dddd", "\u65E5\u672C", "e\u0301e", "well-known", "x"}}) {
    // A failed ASSERT in there leaves only that call, so the other list of words is still tried.
    WrapLongParagraph(words);
  }
}

// Words of letters apart by single spaces break only at the spaces: each line holds as many
// words as fit, as a greedy wrap written for clarity gives them, whatever the width.
std::string GreedyWrap(const std::vector<std::string>& words, std::size_t width) {
  std::string out;
  std::string line;
  for (const std::string& word : words) {
    // The 1 is the space before the word: 3 and 4 letters take 8 columns and fit a width of 8. An
    // empty line takes its word whatever the length, so one that is too long stands alone. Bytes
    // serve as columns because the words are ASCII letters.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return line.empty() ? out : out + line + "\n";
}

TEST(WrappedTextLines, LettersWrapAsAGreedyWrapDoes) {
  std::vector<std::string> words;
  std::uint32_t seed = 12345;
  std::string text;
  for (std::size_t i = 0; i < 4000; ++i) {
    // Unsigned arithmetic wraps at 32 bits, so the words are the same on every platform. The
    // values are taken from the higher bits because the lowest bits of such a generator repeat
    // after a few steps.
    seed = seed * 1103515245u + 12345u;
    // Adds a word of 1 to 23 copies of one letter, so the narrow widths meet many words longer
    // than the line.
    words.emplace_back(1 + (seed >> 16) % 23, static_cast<char>('a' + (seed >> 8) % 26));
    text += (i == 0 ? "" : " ") + words.back();
  }
  // Runs from 1 to 120 in steps of 7. At width 1 no two words can share a line.
  for (std::size_t width = 1; width <= 120; width += 7) {
    EXPECT_TRUE(Write(width, Paragraph({text})) == GreedyWrap(words, width)) << "width " << width;
  }
}

}  // namespace
}  // namespace veskor
