// The line breaks found without ICU against ICU's own: the rules for ASCII over tables of
// tricky strings and sweeps of generated ones, and whole texts whose runs beyond ASCII go to
// ICU, with the boundaries of those runs where the rules look past them.
#include "engine/html5/linebreaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/iculinebreaks.h"

namespace veskor {
namespace {

// Break offsets are collected into vectors and compared with what test::IcuLineBreaks returns for
// the same bytes. AsciiBreaks calls the ASCII rules step by step, each call starting at the break
// before it. WholeTextBreaks gives the text to a LineBreaks with SetText, which has to come first,
// then walks it with Following and Next. Input comes from fixed tables, full enumerations and
// generators with fixed seeds, so a failure repeats on the next run.
std::vector<std::size_t> AsciiBreaks(std::string_view text) {
  AsciiLineBreaks breaks;
  std::vector<std::size_t> found;
  // The end of the text is the last entry, and an empty text gives none. NextBreak has to return
  // more than pos, or this loop never ends.
  for (std::size_t pos = 0; pos < text.size();) {
    pos = breaks.NextBreak(text, pos);
    found.push_back(pos);
  }
  return found;
}

std::vector<std::size_t> WholeTextBreaks(LineBreaks& breaks, std::string_view text) {
  // Callers pass one object through many texts, so anything kept from the text before would show
  // up as a mismatch.
  breaks.SetText(text);
  std::vector<std::size_t> found;
  if (text.empty()) {
    return found;
  }
  // Following(0) finds the first break past the start and sets where Next goes on from. The body
  // stores a break before it tests for the end, which is why an empty text has to return earlier.
  for (std::size_t pos = breaks.Following(0);; pos = breaks.Next()) {
    found.push_back(pos);
    if (pos >= text.size()) {
      return found;
    }
  }
}

// Each string of length up to maxLength over alphabet, to check(string).
template <typename Check>
void ForEachString(std::string_view alphabet, std::size_t maxLength, Check check) {
  std::string text;
  std::vector<std::size_t> digits;
  for (std::size_t length = 1; length <= maxLength; ++length) {
    digits.assign(length, 0);
    for (bool more = true; more;) {
      text.clear();
      for (const std::size_t d : digits) {
        text += alphabet[d];
      }
      check(text);
      std::size_t i = length;
      // Counts like an odometer with the last digit fastest: a digit that reaches the alphabet's
      // size goes back to 0 and carries to its left. Over "ab" at length 2 this gives aa, ab, ba,
      // bb; the next carry runs out of the first digit, leaves i at 0 and ends that length. The
      // alphabet must not be empty, since alphabet[0] is read for the first string.
      while (i > 0 && ++digits[i - 1] == alphabet.size()) {
        digits[--i] = 0;
      }
      more = i > 0;
    }
  }
}

const char* const kTrickyAscii[] = {
    "The quick brown fox jumps over the lazy dog.",
    "well-known self-evident e-mail",
    "an -ism, a - b, a -- b, --x, x--, -1, a-1, 1-a, 1-1, $-1, (-1), -(a)",
    "3.14 1,000,000 10:30 1/2 2023-01-02 v1.2.3 1e10 .5 ,5 ( .5) x .5 a.5",
    "$10 10$ 10% %10 +5 5+ \\5 ($5) [10%] {1} 1) (1 1] 1}",
    "\"quoted\" 'single' \"a\"b a\"b\" \" ( \" (a) \"(\" '(' \"  (x\"",
    "(a) [b] {c} ( a ) [ b ] { c } (( )) a(b) a[b] a{b} )a ]a }a",
    "Hello, world! Really?! Yes!? No!!! Wait... what?",
    "a,b a;b a:b a.b a!b a?b a/b a|b a\\b a#b a&b a*b a@b a^b a_b a`b a~b a<b>c a=b",
    "http://example.com/path/to/page.html?query=1&b=2#frag https://x.org/a-b_c",
    "mailto:user@example.com ftp://host:21/dir/ C:\\dir\\file.txt ../a/b/ /usr/bin",
    "a  b   c    (    d    )     \"    e     \"",
    "   leading and trailing   ",
    "x ,a x ,1 x ,$ x ,( x ,\" x ,- x ,, x ,",
    "|a a| a|b | a ||",
    "1. 2) a) (i) 10.5% -3.2e+4 1/2/3 12:30:45 #1 @2",
    "!a ?b )c ]d }e ,f .g :h ;i /j",
    "x-y-z a-b-c -a-b- 1-2-3 a1-b2 (a-b) \"a-b\"",
};

TEST(AsciiLineBreaks, TrickyStringsBreakAsIcuDoes) {
  for (const char* text : kTrickyAscii) {
    EXPECT_EQ(AsciiBreaks(text), test::IcuLineBreaks(text)) << text;
  }
}

TEST(AsciiLineBreaks, EveryShortStringBreaksAsIcuDoes) {
  // One character of each class the rules tell apart in ASCII.
  ForEachString("a1 !\"$%()},-./|", 5, [](const std::string& text) {
    // Fifteen characters up to length 5 make 813,615 strings. ASSERT leaves only the lambda, so
    // the enumeration goes on after a mismatch.
    ASSERT_EQ(AsciiBreaks(text), test::IcuLineBreaks(text)) << '"' << text << '"';
  });
}

TEST(AsciiLineBreaks, RandomStringsBreakAsIcuDoes) {
  std::mt19937 random(20270102);
  std::string text;
  for (int n = 0; n < 100000; ++n) {
    text.resize(1 + random() % 32);
    for (char& c : text) {
      // Spaces and letters more often than the rest, as in text.
      const unsigned pick = random() % 128;
      // Picks 0 to 94 give the printable characters from the space to '~', 95 to 111 a space and
      // 112 to 127 an 'a'. A space thus has 18 chances in 128 where '%' has one.
      c = pick < 95 ? static_cast<char>(' ' + pick) : (pick < 112 ? ' ' : 'a');
    }
    ASSERT_EQ(AsciiBreaks(text), test::IcuLineBreaks(text)) << '"' << text << '"';
  }
}

TEST(LineBreaks, RunsBeyondAsciiBreakAsIcuDoes) {
  const char* const texts[] = {
      "caf\u00E9 au lait, na\u00EFve r\u00E9sum\u00E9 \u00BFqu\u00E9? \u00AB a \u00BB",
      "\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3002Unicode \u306E\u898F\u5247 ok (\u65E5) x",
      "a ( \u65E5 b \" \u65E5 c $ \u65E5 d 1 \u65E5 e -\u65E5 f \u201C a \u201D g",
      "( a\u00E9 b) \"  \u00E9\" x ( \u00E9 ) \u00E9(1) 1\u00E9 \u00E9-1 -\u00E9",
      "e\u0301 a\u0301b a \u0301 b \u00A0a b\u00A0 c \u00AD d \u200B e \u2060 f",
      "tab\there new\nline cr\r\nlf \x01 control \x7F del",
      "bad \xE9 bytes \xF6ln \xC3 \x80\x80 a\xE2\x80 b \xED\xA0\x80 c",
      "\u0391\u03B8\u03AE\u03BD\u03B1 \u041C\u043E\u0441\u043A\u0432\u0430",
      "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627",
      "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A \u0E44\u0E17\u0E22",
      "\U0001F600 \U0001F1EB\U0001F1F7 a\U0001F44D\U0001F3FD b \u2026 c \u2014 d \u2013 e",
      "1\u00A0000 \u20AC5 5\u20AC 10\u00B0C \u00A75 \u00B9\u00B2 \u00BD",
  };
  LineBreaks breaks;
  for (const char* text : texts) {
    EXPECT_EQ(WholeTextBreaks(breaks, text), test::IcuLineBreaks(text)) << text;
  }
}

TEST(LineBreaks, MixedShortStringsBreakAsIcuDoes) {
  LineBreaks breaks;
  // ASCII of each class the run boundaries look at, beside characters beyond ASCII that are
  // letters, not, or no UTF-8 at all: every pair and context at a boundary.
  const std::string pieces[] = {"a", "1",      " ",      "(",      "\"",     "-",   ",",
                                "$", "\u00E9", "\u65E5", "\u0301", "\u201C", "\xE9"};
  std::string alphabet;
  for (std::size_t i = 0; i < std::size(pieces); ++i) {
    alphabet += static_cast<char>('A' + i);
  }
  ForEachString(alphabet, 5, [&](const std::string& code) {
    std::string text;
    for (const char c : code) {
      text += pieces[static_cast<std::size_t>(c - 'A')];
    }
    ASSERT_EQ(WholeTextBreaks(breaks, text), test::IcuLineBreaks(text)) << '"' << text << '"';
  });
}

TEST(LineBreaks, RandomTextsBreakAsIcuDoes) {
  const std::string beyondAscii[] = {"\u00E9", "\u00F6", "\u03B1", "\u0416", "\u65E5", "\u3002",
                                     "\u300C", "\u2019", "\u201C", "\u00A0", "\u00AD", "\u0301",
                                     "\u200B", "\u05D0", "\xE9",   "\x80",   "\t",     "\n"};
  std::mt19937 random(20270102);
  LineBreaks breaks;
  std::string text;
  for (int n = 0; n < 50000; ++n) {
    text.clear();
    // The length is a bound in bytes, tested before a piece is added, so a three-byte piece can
    // carry the text up to two bytes past it.
    for (std::size_t length = 1 + random() % 48; text.size() < length;) {
      const unsigned pick = random() % 128;
      if (pick < 95) {
        text += static_cast<char>(' ' + pick);
      } else if (pick < 110) {
        text += pick % 2 == 0 ? ' ' : 'a';
      } else {
        // Picks 110 to 127 are 18 values for 18 entries, so each entry has one chance in 128; with
        // more entries and the same bounds some would never be picked. Neighbours can join: \xE9
        // and two \x80 make one valid three-byte character.
        text += beyondAscii[pick % std::size(beyondAscii)];
      }
    }
    ASSERT_EQ(WholeTextBreaks(breaks, text), test::IcuLineBreaks(text)) << '"' << text << '"';
  }
}

TEST(LineBreaks, FollowingAndPrecedingFromAnyPosition) {
  const std::string text = "well-known caf\u00E9 \u65E5\u672C ( x ) 3.14 end";
  const std::vector<std::size_t> all = test::IcuLineBreaks(text);
  LineBreaks breaks;
  breaks.SetText(text);
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    // ICU takes a position inside a character as the character's start.
    if ((static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) {
      continue;
    }
    // The list ends with text.size() and pos stays below it, so there is an entry to read here. A
    // break at pos itself does not count: from 5, just after "well-", the answer is 11.
    const auto after = std::upper_bound(all.begin(), all.end(), pos);
    EXPECT_EQ(breaks.Following(pos), *after) << pos;
    const auto before = std::lower_bound(all.begin(), all.end(), pos);
    // The entry before the first break at or past pos is the last one below it. The list leaves
    // out the start of the text, so 0 is expected when no break lies below pos.
    EXPECT_EQ(breaks.Preceding(pos), before == all.begin() ? 0 : *(before - 1)) << pos;
  }
}

TEST(AloneClusterEnd, EndsWhereIcuEndsTheCluster) {
  const std::string pieces[] = {
      "a",      " ",        "1",        "\r",           "\n",         "\xE9",   "\x80",
      "\xC3",   "\xE2\x80", "\xF0\x9F", "\xED\xA0\x80", "\xC0\xAF",   "\u00E9", "\u03B1",
      "\u0416", "\u0301",   "\u3099",   "\u65E5",       "\u30AB",     "\u3001", "\u3030",
      "\u302A", "\uFF71",   "\uFF9E",   "\uFF21",       "\u200D",     "\uFE0F", "\u1100",
      "\uAC00", "\u0E33",   "\u0600",   "\U0001F600",   "\U0001F1EB", "\u00A9", "\u00AD",
      "\u02C6", "\u2019",   "\u2014",   "\u2028",       "\u0903"};
  std::mt19937 random(20270102);
  std::size_t found = 0;
  std::size_t clusters = 0;
  for (int n = 0; n < 100000; ++n) {
    std::string text;
    for (std::size_t count = 1 + random() % 8; count > 0; --count) {
      // Pieces side by side may form one character, as \xC3 before \x80 does.
      text += pieces[random() % std::size(pieces)];
    }
    std::size_t start = 0;
    for (const std::size_t end : test::IcuClusterEnds(text)) {
      // A cluster is never empty, so 0 cannot be an end and is free to mean that no answer was
      // found.
      const std::size_t alone = AloneClusterEnd(text, start);
      ASSERT_TRUE(alone == 0 || alone == end) << '"' << text << "\" at " << start;
      // Counted because a function that answered 0 every time would pass the check above.
      found += alone == 0 ? 0 : 1;
      ++clusters;
      // Goes on from ICU's end, so the next cluster is asked about even after an answer of 0.
      start = end;
    }
  }
  // Most pieces stand alone, so many clusters end without ICU.
  EXPECT_GT(found, clusters / 3);
}

TEST(PlainLetterLength, LettersOfTheAlphabetsAndBytesThatAreNoUtf8) {
  // The length is in bytes, with 0 for characters that do not count as plain letters. Broken UTF-8
  // does count, and the cut-off \xE2\x80 is one unit of 2 bytes, not two of 1.
  const struct {
    const char* text;
    std::size_t length;
  } cases[] = {
      {"\u00E9", 2}, {"\u00DF", 2}, {"\u0107", 2},   {"\u03B1", 2}, {"\u0416", 2},
      {"\xE9", 1},   {"\x80", 1},   {"\xE2\x80", 2}, {"\u00D7", 0}, {"\u00A0", 0},
      {"\u00AD", 0}, {"\u0301", 0}, {"\u05D0", 0},   {"\u65E5", 0}, {"\u2019", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainLetterLength(c.text, 0), c.length) << c.text;
  }
}

}  // namespace
}  // namespace veskor
