// Search in the text model, and its change notification.
#include "textmodel/textmodel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/bytes.h"
#include "textmodel/cp1252.h"
#include "textmodel/textsearch.h"

namespace veskor {
namespace {

using test::Printable;

// --- search ---

TEST(TextModel, SearchForwardSelectsAndRepeats) {
  TextModel m;
  m.SetText("x abc y abc z");
  EXPECT_TRUE(m.Search("abc", 0));
  // Columns count from 1, so the hit at byte 2 starts in column 3, and the caret goes behind it,
  // to column 6. The next search starts at the caret, which is why a repeated call reaches the
  // second hit, at column 9.
  EXPECT_EQ(m.Selection().start, (LineColumn{1, 3}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 6}));
  EXPECT_TRUE(m.Search("abc", 0));
  EXPECT_EQ(m.Selection().start, (LineColumn{1, 9}));
  EXPECT_FALSE(m.Search("abc", 0));
  // A search that finds nothing returns false and leaves the selection and the caret on the last
  // hit.
  EXPECT_EQ(m.Selection().start, (LineColumn{1, 9}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 12}));
  // Backward from there finds the same occurrence again, then the one before.
  EXPECT_TRUE(m.Search("abc", kSearchBackward));
  // A backward hit puts the caret at its start, not its end. The next backward search takes hits
  // ending at or before that point, so it goes from column 9 to the hit in columns 3 to 6.
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 9}));
  EXPECT_TRUE(m.Search("abc", kSearchBackward));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 3}));
  EXPECT_FALSE(m.Search("abc", kSearchBackward));
}

TEST(TextModel, SearchCaseRules) {
  struct Case {
    std::string text;
    std::string pattern;
    unsigned options;
    bool found;
  };
  // The pairs set Windows-1252 letters against their capitals. ÿ (FF) has its capital at 9F,
  // outside the usual distance of 20 hex between small and capital, while F7 and D7 lie at that
  // distance but are signs, not a case pair.
  const Case cases[] = {
      {"x abc", "ABC", kSearchMatchCase, false},
      {"x abc", "ABC", 0, true},
      {"x ABC", "abc", 0, true},
      {"caf\xE9", "CAF\xC9", 0, true},  // é and É
      {"caf\xE9", "CAF\xC9", kSearchMatchCase, false},
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", 0, true},  // š œ ž ÿ
      {"stra\xDF"
       "e",
       "STRASSE", 0, false},  // no letter expands
      {"a\xF7"
       "b",
       "A\xD7"
       "B",
       0, false},  // ÷ is not the small ×
      {"abc", "abcd", 0, false},
  };
  for (const Case& c : cases) {
    TextModel m;
    m.SetText(c.text);
    EXPECT_EQ(m.Search(c.pattern, c.options), c.found)
        << Printable(c.text) << " / " << Printable(c.pattern);
  }
}

TEST(PatternFinder, FirstAndLastInBothCaseModes) {
  struct Case {
    std::string text;
    std::string pattern;
    bool matchCase;
    // From bounds where a hit may start, limit where it must have ended. With from 1 and limit 10
    // in "abc ABC abc", a match-case First skips the hit at 0 and gives 8, while Last rejects 8,
    // which would end at 11, and gives 0.
    std::size_t from;   // First from here
    std::size_t limit;  // Last ending at or before here
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
  };
  const std::optional<std::size_t> none;
  const Case cases[] = {
      {"abc ABC abc", "abc", true, 0, 11, 0, 8},  {"abc ABC abc", "abc", true, 1, 10, 8, 0},
      {"abc ABC abc", "abc", false, 1, 10, 4, 4}, {"abc ABC abc", "ABC", true, 5, 6, none, none},
      {"aaaa", "aa", true, 1, 3, 1, 1},           {"aaaa", "AA", false, 3, 1, none, none},
      {"x", "xy", true, 0, 1, none, none},        {"\xE9t\xE9", "\xC9T\xC9", false, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    const PatternFinder finder(c.pattern, c.matchCase);
    EXPECT_EQ(finder.First(c.text, c.from), c.first) << c.text << " / " << c.pattern;
    EXPECT_EQ(finder.Last(c.text, c.limit), c.last) << c.text << " / " << c.pattern;
  }
}

// Both scans and both case modes against a plain byte-by-byte search.
TEST(PatternFinder, RandomTextsAgreeWithAPlainSearch) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 gen(5);
  // Few letters, in both cases and with one accented pair, make chance hits frequent. The size
  // less one in the index below leaves out the terminating zero.
  static constexpr char kAlphabet[] = "aAbB\xE9\xC9 ";
  auto randomText = [&](std::size_t length) {
    std::string t(length, ' ');
    for (char& c : t) {
      c = kAlphabet[gen() % (sizeof(kAlphabet) - 1)];
    }
    return t;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = randomText(gen() % 30);
    const std::string pattern = randomText(1 + gen() % 4);
    const bool matchCase = gen() % 2 == 0;
    // Both bounds run from 0 to one past the text size, so a start behind the end and a limit
    // beyond it are tried too.
    const std::size_t from = gen() % (text.size() + 2);
    const std::size_t limit = gen() % (text.size() + 2);
    // Reads the text without a bounds check; the loop below calls it only where the whole pattern
    // fits.
    auto matchesAt = [&](std::size_t pos) {
      for (std::size_t j = 0; j < pattern.size(); ++j) {
        const auto a = static_cast<std::uint8_t>(text[pos + j]);
        const auto b = static_cast<std::uint8_t>(pattern[j]);
        if (matchCase ? a != b : Cp1252Upper(a) != Cp1252Upper(b)) {
          return false;
        }
      }
      return true;
    };
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    // Adding the pattern size to pos, instead of subtracting it from the text size, keeps a
    // pattern longer than the text from wrapping the unsigned value round.
    for (std::size_t pos = 0; pos + pattern.size() <= text.size(); ++pos) {
      if (matchesAt(pos)) {
        // The first hit is set once, the last one overwritten by each later hit that still ends
        // within the limit.
        if (pos >= from && !first) {
          first = pos;
        }
        if (pos + pattern.size() <= limit) {
          last = pos;
        }
      }
    }
    const PatternFinder finder(pattern, matchCase);
    ASSERT_EQ(finder.First(text, from), first) << Printable(text) << " / " << Printable(pattern);
    ASSERT_EQ(finder.Last(text, limit), last) << Printable(text) << " / " << Printable(pattern);
  }
}

TEST(TextModel, SearchGlobalStartsAtTextStartOrEnd) {
  TextModel m;
  m.SetText("abc one\r\nabc two\r\nabc");
  m.MoveCaret(Move::TextEnd, false);
  EXPECT_FALSE(m.Search("abc", 0));
  EXPECT_TRUE(m.Search("abc", kSearchGlobal));
  EXPECT_EQ(m.Selection().start, (LineColumn{1, 1}));
  EXPECT_TRUE(m.Search("abc", 0));
  EXPECT_EQ(m.Selection().start, (LineColumn{2, 1}));
  m.SetCaret({0, 0});
  EXPECT_TRUE(m.Search("abc", kSearchGlobal | kSearchBackward));
  EXPECT_EQ(m.Selection().start, (LineColumn{3, 1}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{3, 1}));
}

TEST(TextModel, SearchNeverSpansALineBreakAndKeepsStateWhenNotFound) {
  TextModel m;
  m.SetText("ab\r\ncd");
  m.SelectRange(2, 1, 2, 2);
  EXPECT_FALSE(m.Search("b\r\nc", kSearchGlobal));
  EXPECT_FALSE(m.Search("bc", kSearchGlobal));
  EXPECT_EQ(m.SelectedText(), "c");
  // An empty pattern counts as found, but the selection stays as it was.
  EXPECT_TRUE(m.Search("", 0));
  EXPECT_EQ(m.SelectedText(), "c");
}

TEST(TextModel, SearchFindsLoneLfAsData) {
  TextModel m;
  // A lone LF does not end a paragraph here, so the pattern lies within one paragraph and can
  // match.
  m.SetText("a\nb");
  EXPECT_TRUE(m.Search("a\nb", 0));
}

TEST(TextModel, SearchScrollsToTheFind) {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text += "filler\r\n";
  }
  TextModel m;
  m.SetText(text + "needle\r\n");
  m.SetVisibleLines(10);
  EXPECT_TRUE(m.Search("needle", 0));
  EXPECT_EQ(m.TopLine(), 91);
}

// --- change notification ---

TEST(TextModel, ListenerHearsChanges) {
  TextModel m;
  int calls = 0;
  m.SetChangeListener([&] { ++calls; });
  m.SetText("abc");
  m.TypeChar('x');
  m.SetMarker(1);
  // A lower bound, since one call may notify more than once.
  EXPECT_GE(calls, 3);
}

}  // namespace
}  // namespace veskor
