// The text model over UTF-8: caret, hit testing, wrap, editing, reports and files in characters
// and cells, the bytes kept exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"
#include "tests/textmodel/alltext.h"
#include "textmodel/textmodel.h"

namespace veskor {
namespace {

using test::AllText;
using test::ReadFileBytes;
using test::TempDir;

// e with a combining acute (3 bytes, 1 cell), a CJK character (3 bytes, 2 cells), a byte that
// is not UTF-8 (1 byte, 1 cell).
const std::string kAcute = "e\xCC\x81";
const std::string kSun = "\xE6\x97\xA5";
const std::string kBad = "\xFF";

TextModel Utf8Model(const std::string& text) {
  TextModel m;
  // Set before the text, so that the text is measured as UTF-8 from the start.
  m.SetEncoding(TextEncoding::Utf8);
  m.SetText(text);
  return m;
}

TEST(TextModelUtf8, EncodingIsTheOwnersAndKeptOverLoads) {
  TextModel m;
  EXPECT_EQ(m.Encoding(), TextEncoding::Windows1252);
  m.SetText(kSun);
  // In Windows-1252 each of the three bytes is a cell. Switching the encoding measures the loaded
  // text again, and the same bytes take two cells.
  EXPECT_EQ(m.LineColumns(0), 3U);
  m.SetEncoding(TextEncoding::Utf8);
  EXPECT_EQ(m.Encoding(), TextEncoding::Utf8);
  EXPECT_EQ(m.LineColumns(0), 2U);
  m.SetText(kSun + kSun);
  EXPECT_EQ(m.LineColumns(0), 4U);
  m.Clear();
  EXPECT_EQ(m.Encoding(), TextEncoding::Utf8);
}

TEST(TextModelUtf8, CaretMovesByCharacters) {
  // "a" acute sun bad " " "x" sun / "b"
  const std::string text = "a" + kAcute + kSun + kBad + " x" + kSun + "\r\nb";
  // Byte offsets in the first paragraph: a 0, acute 1, sun 4, bad 7, blank 8, x 9, second sun 10,
  // end 13.
  struct Case {
    Move move;
    std::size_t from;
    TextPos to;
  };
  // A word move from 0 stops at 7, because the letters and the CJK character form one word and the
  // invalid byte does not belong to it. Down from offset 4, in cell 2, ends at offset 1, as the
  // next paragraph has just one cell.
  const Case cases[] = {
      {Move::Right, 0, {0, 1}},     {Move::Right, 1, {0, 4}},     {Move::Right, 4, {0, 7}},
      {Move::Right, 7, {0, 8}},     {Move::Left, 8, {0, 7}},      {Move::Left, 7, {0, 4}},
      {Move::Left, 4, {0, 1}},      {Move::End, 0, {0, 13}},      {Move::Home, 13, {0, 0}},
      {Move::WordRight, 0, {0, 7}}, {Move::WordRight, 7, {0, 9}}, {Move::WordLeft, 13, {0, 9}},
      {Move::WordLeft, 9, {0, 7}},  {Move::Down, 4, {1, 1}},      {Move::Right, 13, {1, 0}},
  };
  for (const Case& c : cases) {
    // A fresh model for each case, so that no caret or remembered column carries over.
    TextModel m = Utf8Model(text);
    m.SetCaret({0, c.from});
    m.MoveCaret(c.move, false);
    EXPECT_EQ(m.Caret(), c.to) << static_cast<int>(c.move) << " from " << c.from;
  }
}

TEST(TextModelUtf8, ColumnsAreCellsAndHitsNeverSplitACharacter) {
  TextModel m = Utf8Model("a" + kSun + kAcute + kBad);  // cells: a=0, sun=1-2, acute=3, bad=4
  struct Case {
    std::size_t x;
    std::size_t offset;
  };
  // x is a boundary between cells; the middle of a wide character goes to its left edge.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 4}, {4, 7}, {5, 8}, {9, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.PosAtColumn(0, c.x).offset, c.offset) << c.x;
  }
  // The same five boundaries in three measures: cells from 0, bytes from 0 and characters from 1.
  // Offset 7 is cell 4 but character column 4 as well, since the wide character before it takes
  // two cells and counts as one character.
  const std::size_t columns[] = {0, 1, 3, 4, 5};
  const std::size_t offsets[] = {0, 1, 4, 7, 8};
  for (std::size_t i = 0; i < std::size(offsets); ++i) {
    EXPECT_EQ(m.ColumnOf({0, offsets[i]}), columns[i]);
    EXPECT_EQ(m.ToLineColumn({0, offsets[i]}), (LineColumn{1, static_cast<long>(i) + 1}));
    EXPECT_EQ(m.ToTextPos(1, static_cast<long>(i) + 1), (TextPos{0, offsets[i]}));
  }
  EXPECT_EQ(m.LineColumns(0), 5U);
}

TEST(TextModelUtf8, APositionInsideACharacterGoesToItsStart) {
  TextModel m = Utf8Model("a" + kSun + kAcute);
  // Offsets 2 and 3 cut the bytes of the CJK character. Offset 5 lies between the e and its
  // accent, a valid code point boundary but still inside the cluster, so it goes back to 4.
  const std::size_t inside[] = {2, 3, 5, 6};
  const std::size_t start[] = {1, 1, 4, 4};
  for (std::size_t i = 0; i < std::size(inside); ++i) {
    m.SetCaret({0, inside[i]});
    EXPECT_EQ(m.Caret().offset, start[i]) << inside[i];
  }
}

TEST(TextModelUtf8, AnEditThatJoinsInvalidBytesIntoACharacterKeepsTheCaretOutOfIt) {
  // Deleting the blank makes E9 80 81 a character (U+9001); the caret goes to its start.
  TextModel m = Utf8Model("a\xE9 \x80\x81");
  // The caret stands between E9 and the blank. After the deletion offset 2 would lie inside the
  // new character, which starts at 1; undo brings back the old offset along with the blank.
  m.SetCaret({0, 2});
  ASSERT_TRUE(m.DeleteChar());
  EXPECT_EQ(AllText(m), "a\xE9\x80\x81");
  EXPECT_EQ(m.Caret(), (TextPos{0, 1}));
  EXPECT_EQ(m.LineColumns(0), 3U);
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.Caret(), (TextPos{0, 2}));
}

TEST(TextModelUtf8, UpAndDownKeepTheDisplayColumn) {
  // Column 4 is behind two wide characters; column 3 is the middle of the second, which goes
  // to its left edge.
  TextModel m = Utf8Model(kSun + kSun + kSun + "\r\nabcde\r\n" + kAcute + kAcute + kAcute);
  m.SetCaret({1, 4});
  m.MoveCaret(Move::Up, false);
  EXPECT_EQ(m.Caret(), (TextPos{0, 6}));
  m.MoveCaret(Move::Down, false);
  EXPECT_EQ(m.Caret(), (TextPos{1, 4}));
  // The remembered column is 4, but the last paragraph is three cells wide, so the caret stops at
  // its end, offset 9.
  m.MoveCaret(Move::Down, false);
  EXPECT_EQ(m.Caret(), (TextPos{2, 9}));
  m.SetCaret({1, 3});
  m.MoveCaret(Move::Up, false);
  EXPECT_EQ(m.Caret(), (TextPos{0, 3}));
}

TEST(TextModelUtf8, WordWrapInCellsNeverInsideACharacter) {
  TextModel m = Utf8Model(kSun + kSun + kSun + kSun + kSun);
  // Four cells hold two wide characters, so five of them make three lines, which start at bytes 0,
  // 6 and 12.
  m.SetWrapColumn(4);
  m.SetWordWrap(true);
  ASSERT_EQ(m.LineCount(), 3);
  EXPECT_EQ(m.Buffer().LineAt(1).begin, 6U);
  EXPECT_EQ(m.Buffer().LineAt(2).begin, 12U);
  m.SetCaret({0, 0});
  m.MoveCaret(Move::End, false);  // behind the line's last character, on that line
  EXPECT_EQ(m.Caret(), (TextPos{0, 6}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 3}));
  m.MoveCaret(Move::Down, false);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 3}));
}

TEST(TextModelUtf8, EditsKeepTheWrapInStepWithTheText) {
  // Each edit wraps its paragraph again as a fresh load would, never inside a character.
  struct Case {
    const char* name;
    std::string text;
    TextPos at;
    // Left empty, it means that the character at the caret is deleted instead.
    std::string typed;
  };
  // In the second case, deleting the blank at offset 3 joins E6 97 A5 into one wide character, so
  // cells and possible break points change on both sides of the edit.
  const Case cases[] = {
      {"CJK run", kSun + kSun + kSun + kSun + kSun + kSun, {0, 6}, "ab"},
      {"invalid bytes joined by the edit",
       "ab\xE6 \x97\xA5"
       "cd",
       {0, 3},
       ""},
      {"words and marks", "une id" + kAcute + "e assez longue", {0, 4}, kSun},
  };
  for (const Case& c : cases) {
    TextModel m = Utf8Model(c.text);
    m.SetWrapColumn(4);
    m.SetWordWrap(true);
    m.SetCaret(c.at);
    if (c.typed.empty()) {
      m.DeleteChar();
    } else {
      m.TypeCharacter(c.typed);
    }
    std::vector<std::size_t> starts;
    // Wrapping the edited paragraph from scratch gives the expected line starts. They count from
    // the paragraph's start and can be compared directly, as each text has just one paragraph.
    WrapParagraph(m.Buffer().Paragraph(0), 4, starts, TextEncoding::Utf8);
    // A wrong count ends the test here, before the loop could ask for a line that does not exist.
    ASSERT_EQ(static_cast<std::size_t>(m.LineCount()), starts.size()) << c.name;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      EXPECT_EQ(m.Buffer().LineAt(i).begin, starts[i]) << c.name << " line " << i;
    }
  }
}

TEST(TextModelUtf8, DeleteTakesAClusterBackspaceACodePoint) {
  struct Case {
    const char* name;
    bool backspace;
    std::size_t caret;
    std::string after;
    std::size_t caretAfter;
  };
  // Offsets: acute 0, sun 3, the two bad bytes 6 and 7. Delete at 0 takes the e with its accent,
  // three bytes, while Backspace at 3 takes only the two bytes of the accent and leaves the caret
  // behind the e, at 1.
  const std::string text = kAcute + kSun + kBad + kBad;
  const Case cases[] = {
      {"delete a cluster", false, 0, kSun + kBad + kBad, 0},
      {"delete a wide character", false, 3, kAcute + kBad + kBad, 3},
      {"delete one invalid byte", false, 6, kAcute + kSun + kBad, 6},
      {"backspace the mark only", true, 3, "e" + kSun + kBad + kBad, 1},
      {"backspace a wide character", true, 6, kAcute + kBad + kBad, 3},
      {"backspace one invalid byte", true, 8, kAcute + kSun + kBad, 7},
  };
  for (const Case& c : cases) {
    TextModel m = Utf8Model(text);
    m.SetCaret({0, c.caret});
    EXPECT_TRUE(c.backspace ? m.Backspace() : m.DeleteChar()) << c.name;
    EXPECT_EQ(AllText(m), c.after) << c.name;
    EXPECT_EQ(m.Caret().offset, c.caretAfter) << c.name;
    EXPECT_TRUE(m.Undo()) << c.name;
    EXPECT_EQ(AllText(m), text) << c.name;
  }
}

TEST(TextModelUtf8, TypingACharacterInsertsOrOverwritesOneCharacter) {
  TextModel m = Utf8Model(kSun + "x");
  m.SetCaret({0, 3});
  // The substring drops the e and leaves the two bytes of the accent.
  EXPECT_TRUE(m.TypeCharacter(kAcute.substr(1)));  // a mark alone is a character too
  EXPECT_EQ(AllText(m), kSun + "\xCC\x81x");
  m.SetInsertMode(false);
  m.SetCaret({0, 0});
  // The mark joined the wide character: the cluster is overwritten whole, never a byte of it.
  EXPECT_TRUE(m.TypeCharacter("\xC3\xA9"));
  EXPECT_EQ(AllText(m), "\xC3\xA9x");
  // One undo brings back the whole cluster, all five bytes that the two-byte é had replaced.
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(AllText(m), kSun + "\xCC\x81x");
  m.SetReadOnly(true);
  EXPECT_FALSE(m.TypeCharacter("a"));
}

TEST(TextModelUtf8, SelectionReportsAndMarkersCountCharacters) {
  TextModel m = Utf8Model("ab" + kSun + kAcute + "cd");
  // Character columns 2 to 5 cover b, the wide character and the accented e, which are bytes 1 to
  // 8.
  m.SelectRange(1, 2, 1, 5);
  EXPECT_EQ(m.SelectedText(), "b" + kSun + kAcute);
  const SelectionInfo info = m.Selection();
  EXPECT_EQ(info.start, (LineColumn{1, 2}));
  EXPECT_EQ(info.end, (LineColumn{1, 5}));
  // Offset 8 has four characters before it, so the marker is reported in column 5.
  m.SetCaret({0, 8});
  m.SetMarker(3);
  EXPECT_EQ(m.MarkerPosition(3), (LineColumn{1, 5}));
  // Offset 2 is the CJK character; it and the accented e count as word characters, so the word
  // reaches over the whole text.
  m.SelectWordAt({0, 2});
  EXPECT_EQ(m.SelectedText(), "ab" + kSun + kAcute + "cd");
}

TEST(TextModelUtf8, SearchMatchesCharactersWithSimpleCaseFolding) {
  struct Case {
    const char* name;
    std::string text;
    std::string pattern;
    unsigned options;
    bool found;
    // What the text holds, not the pattern, and empty when nothing is found.
    std::string selected;
  };
  // A hit can differ in length from its pattern: the one-byte "k" selects the three-byte Kelvin
  // sign, and "SO" selects three bytes. The end of a hit must therefore come from the text, not
  // from the pattern's size.
  const Case cases[] = {
      {"é finds É", "caf\xC3\x89!", "caf\xC3\xA9", 0, true, "caf\xC3\x89"},
      {"but not with match case", "caf\xC3\x89", "caf\xC3\xA9", kSearchMatchCase, false, ""},
      {"ß stays ß", "STRASSE",
       "stra\xC3\x9F"
       "e",
       0, false, ""},
      {"capital sharp s folds to ß", "x\xE1\xBA\x9E!", "\xC3\x9F", 0, true, "\xE1\xBA\x9E"},
      {"Kelvin sign is a k", "1 \xE2\x84\xAA.", "k", 0, true, "\xE2\x84\xAA"},
      {"long s is an s", "o\xC5\xBFo", "SO", 0, true, "\xC5\xBFo"},
      {"Greek folds, final sigma too", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3",
       "\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82", 0, true,
       "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3"},
      {"Cyrillic folds", "\xD0\x9A\xD0\x98\xD0\x95\xD0\x92", "\xD0\xBA\xD0\xB8\xD0\xB5\xD0\xB2", 0,
       true, "\xD0\x9A\xD0\x98\xD0\x95\xD0\x92"},
      {"never ends inside a cluster", "cafe\xCC\x81", "cafe", 0, false, ""},
      {"never starts inside a cluster", "e\xCC\x81x", "\xCC\x81x", kSearchMatchCase, false, ""},
      {"a whole cluster is found", "cafe\xCC\x81!", "CAFE\xCC\x81", 0, true, "cafe\xCC\x81"},
      {"never across a paragraph break", "ab\r\ncd", "bc", 0, false, ""},
      {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x9C\xAC", 0, true, "\xE6\x9C\xAC"},
  };
  for (const Case& c : cases) {
    TextModel m = Utf8Model(c.text);
    EXPECT_EQ(m.Search(c.pattern, c.options), c.found) << c.name;
    EXPECT_EQ(m.SelectedText(), c.selected) << c.name;
  }
}

TEST(TextModelUtf8, SearchGoesOnFromTheCaretBothWays) {
  // The words start at offsets 0 and 6 in the first paragraph and at 0 in the second. Each is five
  // bytes long, so the forward hits leave the caret at 5, 11 and 5.
  TextModel m = Utf8Model("\xC3\x89t\xC3\xA9 \xC3\xA9t\xC3\xA9\r\n\xC3\x89T\xC3\x89");
  EXPECT_TRUE(m.Search("\xC3\xA9t\xC3\xA9", 0));
  EXPECT_EQ(m.Caret(), (TextPos{0, 5}));
  EXPECT_TRUE(m.Search("\xC3\xA9t\xC3\xA9", 0));
  EXPECT_EQ(m.Caret(), (TextPos{0, 11}));
  EXPECT_TRUE(m.Search("\xC3\xA9t\xC3\xA9", 0));
  EXPECT_EQ(m.Caret(), (TextPos{1, 5}));
  EXPECT_FALSE(m.Search("\xC3\xA9t\xC3\xA9", 0));
  // Backward from the end of the last hit finds that hit again and puts the caret at its start;
  // the next call goes to the word before it, at offset 6.
  EXPECT_TRUE(m.Search("\xC3\xA9t\xC3\xA9", kSearchBackward));
  EXPECT_EQ(m.Caret(), (TextPos{1, 0}));
  EXPECT_TRUE(m.Search("\xC3\xA9t\xC3\xA9", kSearchBackward));
  EXPECT_EQ(m.Caret(), (TextPos{0, 6}));
  EXPECT_TRUE(m.Search("\xC3\xA9t\xC3\xA9", kSearchBackward | kSearchGlobal));
  EXPECT_EQ(m.Caret(), (TextPos{1, 0}));
}

TEST(TextModelUtf8, SearchPassesOverHitsThatCutACharacterBothWays) {
  for (const unsigned matchCase : {0U, kSearchMatchCase}) {
    // Of the three places where the bytes of "cafe" occur, just the one at offset 7 is a hit; in
    // the other two an accent follows the e.
    TextModel m = Utf8Model("cafe\xCC\x81 cafe\r\nxcafe\xCC\x81");
    EXPECT_TRUE(m.Search("cafe", matchCase));
    EXPECT_EQ(m.Caret(), (TextPos{0, 11})) << matchCase;
    // The forward search has to pass over the cut hit in the second paragraph and report a
    // failure, not stop on it.
    EXPECT_FALSE(m.Search("cafe", matchCase)) << matchCase;
    // From the text end the search first meets that cut hit and must go on back to offset 7.
    EXPECT_TRUE(m.Search("cafe", matchCase | kSearchBackward | kSearchGlobal));
    EXPECT_EQ(m.Caret(), (TextPos{0, 7})) << matchCase;
    EXPECT_FALSE(m.Search("cafe", matchCase | kSearchBackward)) << matchCase;
  }
}

TEST(TextModelUtf8, InvalidBytesLoadAndSaveAsTheyCame) {
  std::string bytes;
  // In rising order no lead byte is followed by a continuation byte, so none of these 128 bytes
  // forms a character.
  for (int b = 0x80; b < 0x100; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  // The second paragraph has a sequence cut after two of its three bytes, between two whole
  // characters.
  bytes += "\r\n" + kSun + "\xE6\x97" + kAcute + "\r\n";
  TempDir dir;
  const std::string path = dir.Write("mixed.txt", bytes);
  TextModel m;
  m.SetEncoding(TextEncoding::Utf8);
  m.LoadFromFile(path);
  EXPECT_EQ(m.LineColumns(0), 0x80U);  // every byte a cell of its own
  m.SetCaret({0, 0});
  m.MoveCaret(Move::Right, true);
  EXPECT_EQ(m.SelectedText(), "\x80");
  m.SetCaret({1, 3});
  m.MoveCaret(Move::Right, false);
  EXPECT_EQ(m.Caret(), (TextPos{1, 4}));  // one byte of the cut sequence
  // Typing and taking back a character between the two bytes of the cut sequence sends them
  // through an edit, so the comparison covers more than a load and a save.
  m.TypeChar('!');
  m.Backspace();
  m.SaveToFile(path);
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

}  // namespace
}  // namespace veskor
