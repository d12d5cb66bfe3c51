// The characters of a paragraph in each encoding: clusters, cells, invalid bytes, boundaries.
#include "textmodel/textencoding.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "textmodel/textbuffer.h"
#include "textmodel/textsearch.h"

namespace veskor {
namespace {

// One entry for each character in all three vectors. ends holds the byte offset behind the
// character, so a character starts where the one before it ends and the first at 0.
struct Walked {
  std::vector<std::size_t> ends;
  std::vector<std::size_t> cells;
  std::vector<CharacterLook> looks;
};

Walked Walk(TextEncoding encoding, std::string_view text) {
  Walked w;
  CharacterWalker walker(encoding, text);
  Character c;
  // Next fills the same object anew for each character and returns false once the text is used up.
  while (walker.Next(c)) {
    w.ends.push_back(c.End);
    w.cells.push_back(c.Cells);
    w.looks.push_back(c.Look);
  }
  return w;
}

TEST(TextEncoding, Utf8ClustersAndTheirCells) {
  using L = CharacterLook;
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> ends;
    std::vector<std::size_t> cells;
  };
  // A cluster counts as one character however many code points it has: the family is 4 + 3 + 4 + 3
  // + 4 = 18 bytes and takes two cells. A character may also take no cell, as the zero width space
  // and the lone mark do, and still has an entry of its own.
  const Case cases[] = {
      {"ASCII", "ab", {1, 2}, {1, 1}},
      {"two-byte letters",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       {1, 2, 4, 6, 7},
       {1, 1, 1, 1, 1}},
      {"a base with a combining acute", "e\xCC\x81x", {3, 4}, {1, 1}},
      {"CJK is wide", "\xE6\x97\xA5\xE6\x9C\xAC", {3, 6}, {2, 2}},
      {"fullwidth form", "\xEF\xBC\xA1", {3}, {2}},
      {"Hangul jamo make one syllable", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", {9}, {2}},
      {"emoji with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", {8}, {2}},
      {"family joined by ZWJ",
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
       {18},
       {2}},
      {"text emoji asked for picture style", "\xE2\x9D\xA4\xEF\xB8\x8F", {6}, {2}},
      {"zero width space",
       "a\xE2\x80\x8B"
       "b",
       {1, 4, 5},
       {1, 0, 1}},
      {"lone combining mark", "\xCC\x81", {2}, {0}},
      {"Devanagari syllable", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", {9}, {1}},
      {"Hebrew letters", "\xD7\xA9\xD7\x9C", {2, 4}, {1, 1}},
  };
  for (const Case& c : cases) {
    const Walked w = Walk(TextEncoding::Utf8, c.text);
    EXPECT_EQ(w.ends, c.ends) << c.name;
    EXPECT_EQ(w.cells, c.cells) << c.name;
    // Marks, joiners and characters without width are still text, not controls.
    for (L look : w.looks) {
      EXPECT_EQ(look, L::Text) << c.name;
    }
  }
}

TEST(TextEncoding, InvalidBytesAreCharactersOfTheirOwn) {
  using L = CharacterLook;
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> ends;
    std::vector<CharacterLook> looks;
  };
  // A broken sequence is not gathered into one character: the two bytes of the cut sequence give
  // ends 1 and 2, each Invalid. The control U+0085 is valid and takes both its bytes, hence the
  // step from 2 to 4.
  const Case cases[] = {
      {"a lone continuation byte",
       "a\x80"
       "b",
       {1, 2, 3},
       {L::Text, L::Invalid, L::Text}},
      {"a cut sequence",
       "\xE6\x97"
       "a",
       {1, 2, 3},
       {L::Invalid, L::Invalid, L::Text}},
      {"an overlong form", "\xC0\xAF", {1, 2}, {L::Invalid, L::Invalid}},
      {"a surrogate", "\xED\xA0\x80", {1, 2, 3}, {L::Invalid, L::Invalid, L::Invalid}},
      {"a Windows-1252 byte", "caf\xE9", {1, 2, 3, 4}, {L::Text, L::Text, L::Text, L::Invalid}},
      {"controls", "\t\x01\xC2\x85", {1, 2, 4}, {L::Tab, L::Control, L::Control}},
  };
  for (const Case& c : cases) {
    const Walked w = Walk(TextEncoding::Utf8, c.text);
    EXPECT_EQ(w.ends, c.ends) << c.name;
    EXPECT_EQ(w.looks, c.looks) << c.name;
  }
}

TEST(TextEncoding, Windows1252IsAByteACharacter) {
  using L = CharacterLook;
  // C3 BC would be one letter in UTF-8 and is two characters here. Windows-1252 assigns nothing to
  // 81, which gives Undefined and not Invalid. The walker reports one cell for the tab, whatever
  // its column.
  const Walked w = Walk(TextEncoding::Windows1252, "a\xC3\xBC\x81\x01\t");
  EXPECT_EQ(w.ends, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(w.cells, (std::vector<std::size_t>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(w.looks, (std::vector<L>{L::Text, L::Text, L::Text, L::Undefined, L::Control, L::Tab}));
}

TEST(TextEncoding, StepsOverClustersAndBackOverCodePoints) {
  // "e" + acute, a CJK character, an invalid byte, "x"
  const std::string text = "e\xCC\x81\xE6\x97\xA5\xFFx";
  struct Case {
    std::size_t offset;
    std::size_t next;
    std::size_t prev;
    std::size_t prevCodePoint;
  };
  // From offset 3 the previous character starts at 0, but the previous code point, the acute,
  // starts at 1. At either end the steps stay where they are: 0 goes back to 0 and 8 forward to 8.
  const Case cases[] = {
      {0, 3, 0, 0}, {3, 6, 0, 1}, {6, 7, 3, 3}, {7, 8, 6, 6}, {8, 8, 7, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextCharacterStart(TextEncoding::Utf8, text, c.offset), c.next) << c.offset;
    EXPECT_EQ(PrevCharacterStart(TextEncoding::Utf8, text, c.offset), c.prev) << c.offset;
    EXPECT_EQ(PrevCodePointStart(TextEncoding::Utf8, text, c.offset), c.prevCodePoint) << c.offset;
    // With a byte a character, one step back is one byte, even inside what UTF-8 reads as a
    // sequence.
    EXPECT_EQ(PrevCodePointStart(TextEncoding::Windows1252, text, c.offset),
              c.offset == 0 ? 0 : c.offset - 1);
  }
}

TEST(TextEncoding, MapsByteOffsetsToCharacterIndexesAndBack) {
  const std::string text =
      "a\xE6\x97\xA5"
      "e\xCC\x81\x80z";
  // Entry i is the byte offset where character i starts; the last entry is the end of the text.
  // The accented "e" fills 4 to 7 and the stray byte 7 to 8.
  const std::size_t offsets[] = {0, 1, 4, 7, 8, 9};
  for (std::size_t index = 0; index < std::size(offsets); ++index) {
    EXPECT_EQ(CharacterIndex(TextEncoding::Utf8, text, 0, offsets[index]), index);
    EXPECT_EQ(CharacterOffset(TextEncoding::Utf8, text, 0, index, text.size()), offsets[index]);
  }
  // An index beyond the last character stops at the limit passed in.
  EXPECT_EQ(CharacterOffset(TextEncoding::Utf8, text, 0, 99, text.size()), text.size());
  // The index counts from the given offset: one character on from byte 1 skips the three bytes of
  // the CJK character and ends at 4.
  EXPECT_EQ(CharacterOffset(TextEncoding::Utf8, text, 1, 1, text.size()), 4U);
  EXPECT_EQ(CharacterIndex(TextEncoding::Windows1252, text, 0, 7), 7U);
}

TEST(TextEncoding, WordCharactersOfEveryScript) {
  struct Case {
    std::string text;
    bool word;
  };
  const Case cases[] = {
      {"a", true},
      {"_", true},
      {"\xC3\xA9", true},
      {"\xCE\xB1", true},
      {"\xD0\x96", true},
      {"\xD7\xA9", true},
      {"\xD8\xB9", true},
      {"\xE6\x97\xA5", true},
      {"\xE0\xA4\x95", true},
      {",", false},
      {"\xE2\x80\x94", false},
      {"\x80", false},
  };
  for (const Case& c : cases) {
    // The check takes a decoded character, so each case holds just one, read at offset 0. The
    // invalid byte decodes too and is no word character.
    EXPECT_EQ(IsWordCharacter(TextEncoding::Utf8, CharacterAt(TextEncoding::Utf8, c.text, 0)),
              c.word)
        << c.text;
  }
}

TEST(TextEncoding, WrapsByCellsWhereLinesMayBreak) {
  struct Case {
    const char* name;
    std::string text;
    int column;
    std::vector<std::size_t> starts;
  };
  // Widths are in cells while starts are byte offsets. Two CJK characters fill 4 cells and 6
  // bytes, so the second line starts at 6. In "ab" plus a wide character, 2 + 2 cells exceed 3,
  // and the line ends early at 2.
  const Case cases[] = {
      {"between CJK characters", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4, {0, 6}},
      {"after a space", "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 5, {0, 6}},
      {"never inside a cluster",
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81",
       2,
       {0, 6}},
      {"a wide character that does not fit", "ab\xE6\x97\xA5", 3, {0, 2}},
      {"ASCII as UTF-8", "one two three", 8, {0, 8}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> starts;
    WrapParagraph(c.text, c.column, starts, TextEncoding::Utf8);
    EXPECT_EQ(starts, c.starts) << c.name;
    // Counting and listing the lines are separate calls and have to agree.
    EXPECT_EQ(CountWrappedLines(c.text, c.column, TextEncoding::Utf8), c.starts.size()) << c.name;
  }
}

// The offsets behind each run of spaces but at the start: where the byte wrap breaks.
std::vector<std::size_t> AfterSpaceRuns(std::string_view text) {
  std::vector<std::size_t> breaks;
  for (std::size_t i = 1; i < text.size(); ++i) {
    // A break needs a character behind the spaces, so a run at the end gives none: "a  b " yields
    // only 3.
    if (text[i - 1] == ' ' && text[i] != ' ') {
      breaks.push_back(i);
    }
  }
  return breaks;
}

// Every text of up to length characters of alphabet, then count random ones of up to 40 of
// wider.
template <class F>
void ForEachText(const std::vector<std::string>& alphabet, std::size_t length,
                 const std::vector<std::string>& wider, std::size_t count, F f) {
  // The callback gets this one string, which changes after it returns, so a callback that keeps a
  // text must copy it.
  std::string text;
  // A lambda has no name to call itself by, so it is handed itself as self.
  auto all = [&](auto& self, std::size_t n) -> void {
    // Calling f before the length test also passes on the empty text and the shorter ones: two
    // characters and length 2 give 1 + 2 + 4 = 7 texts.
    f(text);
    if (n == length) {
      return;
    }
    for (const std::string& c : alphabet) {
      text += c;
      self(self, n + 1);
      // Takes the character off again before the next is tried; it may be several bytes long, so
      // its own size counts.
      text.resize(text.size() - c.size());
    }
  };
  all(all, 0);
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> size(1, 40);
  std::uniform_int_distribution<std::size_t> pick(0, wider.size() - 1);
  for (std::size_t n = 0; n < count; ++n) {
    text.clear();
    for (std::size_t k = size(random); k > 0; --k) {
      text += wider[pick(random)];
    }
    f(text);
  }
}

// Adds each ASCII byte as a string of its own to the longer characters, which have to be spelled
// out because they take several bytes.
std::vector<std::string> Characters(std::string_view ascii, std::vector<std::string> more) {
  for (const char c : ascii) {
    more.emplace_back(1, c);
  }
  return more;
}

// A character of each kind BreaksOnlyAfterSpaces knows; then all it knows and some it leaves
// to the rules (dashes, slashes, braces, currency, a tab, a combining mark, an em dash).
const std::vector<std::string> kFewClasses =
    Characters("a1 .)!(\"", {"\xC3\xA9", "\xC2\xAB", "\xC2\xA0"});
// The last entry is a lead byte alone. None of the entries starts with a continuation byte, so it
// remains invalid whatever is drawn after it.
const std::vector<std::string> kManyCharacters = Characters(
    "aZ09 #&*@=<>^_`~\"'.,:;)]!?([-/}{%$+\\|\t",
    {"\xC3\x80", "\xC3\xBF", "\xC3\x97", "\xC3\xB7", "\xC4\x80", "\xC5\x93", "\xC5\xBF", "\xC2\xA0",
     "\xC2\xAB", "\xC2\xBB", "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x94", "\xCC\x81", "\xC3"});

TEST(TextEncoding, BreaksOnlyAfterSpacesWhereTheLineBreakRulesSaySo) {
  std::size_t known = 0;
  std::vector<std::size_t> breaks;
  // The 11 characters in texts of up to 4 give 1 + 11 + 121 + 1331 + 14641 = 16105 texts, besides
  // the random ones.
  ForEachText(kFewClasses, 4, kManyCharacters, 30000, [&](const std::string& text) {
    // A no only sends the text to the full rules and claims nothing about it, so there is nothing
    // to compare.
    if (!BreaksOnlyAfterSpaces(text)) {
      return;
    }
    ++known;
    LineBreakOpportunities(text, breaks);
    // Neither list has the start or the end of the text: "ab cd" gives just 3.
    EXPECT_EQ(breaks, AfterSpaceRuns(text)) << '"' << text << '"';
  });
  // Prose and code are mostly known.
  EXPECT_TRUE(BreaksOnlyAfterSpaces("See f(x) and \"y\", then: a[i] = 2 * b; done. Why? No!"));
  // The no-break spaces inside the quotation marks and before the "!" must not count as places to
  // break.
  EXPECT_TRUE(
      BreaksOnlyAfterSpaces("\xC2\xAB\xC2\xA0"
                            "D\xC3\xA9j\xC3\xA0 l\xE2\x80\x99\xC5\x93uvre\xC2\xA0!"));
  // Without a minimum, a function that always said no would pass the comparison above without a
  // single text compared.
  EXPECT_GT(known, 10000U);
}

TEST(TextEncoding, TextThatBreaksOnlyAfterSpacesWrapsAsTheGeneralWayWould) {
  // A combining mark after the last character takes no cell and moves no break, but sends the
  // text the general way, through the rules and the clusters.
  std::vector<std::size_t> quick;
  std::vector<std::size_t> general;
  ForEachText(kFewClasses, 3, kManyCharacters, 3000, [&](const std::string& text) {
    // The appended mark needs a character before it to join. After a space or in an empty text it
    // would stand alone and could move a break.
    if (text.empty() || text.back() == ' ' || !BreaksOnlyAfterSpaces(text)) {
      return;
    }
    // The small columns also cut words longer than a line, not only at spaces.
    for (const int column : {1, 2, 3, 7, 12}) {
      WrapParagraph(text, column, quick, TextEncoding::Utf8);
      WrapParagraph(text + "\xCC\x81", column, general, TextEncoding::Utf8);
      // The mark's bytes lie behind the last line's start, so the two lists can be compared as
      // they are.
      EXPECT_EQ(quick, general) << '"' << text << "\" at " << column;
    }
  });
}

TEST(TextEncoding, OnlyTheListedCharactersFoldIntoAscii) {
  // A search for ASCII without match case looks at ASCII bytes alone unless the text holds one
  // of these.
  std::vector<std::pair<char, std::string>> found;
  // ASCII is left out, as it folds into itself. The Kelvin sign U+212A, which folds to "k", is one
  // that is found. Surrogates are passed over as well, since they do not fold to anything below
  // 0x80.
  for (UChar32 cp = 0x80; cp <= 0x10FFFF; ++cp) {
    const UChar32 folded = u_foldCase(cp, U_FOLD_CASE_DEFAULT);
    if (folded < 0x80) {
      std::string bytes;
      AppendUtf8(bytes, static_cast<char32_t>(cp));
      found.emplace_back(static_cast<char>(folded), bytes);
    }
  }
  std::vector<std::pair<char, std::string>> listed;
  for (const auto& [letter, bytes] : kFoldedIntoAscii) {
    listed.emplace_back(letter, std::string(bytes));
  }
  // The list may be in any order, so both sides are sorted. Equality then catches a character
  // missing from the list as well as one too many.
  std::sort(found.begin(), found.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(found, listed);
}

}  // namespace
}  // namespace veskor
