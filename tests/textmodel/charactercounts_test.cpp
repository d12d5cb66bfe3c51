// The text as one run of characters: counts kept in step through edits, undo and redo agree with
// counting afresh, and offsets map to positions and back, in both encodings.
#include "textmodel/charactercounts.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace veskor {
namespace {

// Everything a fresh count of model gives, offset by offset.
void ExpectSameAsFresh(const TextModel& model, const CharacterCounts& kept) {
  // A second object built from the model as it now stands has no edits behind it, so any
  // difference lies in how kept was updated.
  const CharacterCounts fresh(model);
  // This must stop the check when the totals differ, because the loops below take their range from
  // the fresh count.
  ASSERT_EQ(kept.Count(), fresh.Count());
  for (std::size_t p = 0; p < model.Buffer().ParagraphCount(); ++p) {
    EXPECT_EQ(kept.ParagraphStart(p), fresh.ParagraphStart(p)) << "paragraph " << p;
    EXPECT_EQ(kept.ParagraphCount(p), fresh.ParagraphCount(p)) << "paragraph " << p;
  }
  // The range includes Count() itself, the position behind the last character.
  for (std::size_t offset = 0; offset <= fresh.Count(); ++offset) {
    const TextPos pos = fresh.PosOf(offset);
    EXPECT_EQ(kept.PosOf(offset), pos) << "offset " << offset;
    // OffsetOf has to undo PosOf, so an offset goes to a position and returns unchanged.
    EXPECT_EQ(kept.OffsetOf(pos), offset) << "offset " << offset;
  }
}

// count is the total before edit runs and again after its undo, countAfter the total once edit is
// done. A paragraph break counts as one character: "ab\r\ncd" is 2 + 1 + 2 = 5.
struct CountCase {
  const char* name;
  TextEncoding encoding;
  std::string text;
  std::size_t count;
  std::function<void(TextModel&)> edit;
  std::size_t countAfter;
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.name;
}

class CharacterCountsTest : public testing::TestWithParam<CountCase> {};

TEST_P(CharacterCountsTest, KeepsInStepThroughAnEditItsUndoAndItsRedo) {
  const CountCase& c = GetParam();
  TextModel model;
  model.SetEncoding(c.encoding);
  CharacterCounts kept(model);
  // The listener holds a reference to kept, so kept has to live as long as the model is being
  // edited.
  model.SetTextChangeListener([&kept](const TextChange& change) { kept.Update(change); });
  model.SetText(c.text);
  EXPECT_EQ(kept.Count(), c.count);  // counted now: the edits below update the counts
  c.edit(model);
  EXPECT_EQ(kept.Count(), c.countAfter);
  ExpectSameAsFresh(model, kept);
  // One Undo has to take back the whole edit, also where it deleted a selection or pasted several
  // paragraphs, or the count would not return to c.count.
  ASSERT_TRUE(model.Undo());
  EXPECT_EQ(kept.Count(), c.count);
  ExpectSameAsFresh(model, kept);
  ASSERT_TRUE(model.Redo());
  ExpectSameAsFresh(model, kept);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CharacterCountsTest,
    testing::Values(
        CountCase{"Cp1252PasteBreaks", TextEncoding::Windows1252, "ab\r\ncd", 5,
                  [](TextModel& m) {
                    // The paragraphs become "ax", "y", "zb" and "cd": 7 characters and 3 breaks
                    // make 10.
                    m.SetCaret({0, 1});
                    m.Paste("x\r\ny\r\nz");
                  },
                  10},
        CountCase{"Cp1252DeleteAcrossParagraphs", TextEncoding::Windows1252, "ab\r\ncd\r\nef", 8,
                  [](TextModel& m) {
                    // The selection runs from behind "a" to in front of "f", so only "af" is left.
                    m.SetCaret({0, 1});
                    m.SetCaret({2, 1}, true);
                    m.DeleteSelection();
                  },
                  2},
        CountCase{"Utf8CombiningMarkJoinsACluster", TextEncoding::Utf8, "ae\r\n\xE4\xB8\xAD", 4,
                  [](TextModel& m) {
                    // The pasted acute joins the "e" before it into one cluster, so the text grows
                    // by two bytes while the count stays 4.
                    m.SetCaret({0, 2});
                    m.Paste("\xCC\x81");
                  },
                  4},
        CountCase{"Utf8BreakSplitsAParagraph", TextEncoding::Utf8, "e\xCC\x81\xE4\xB8\xAD", 2,
                  [](TextModel& m) {
                    // Offset 3 lies behind the three bytes of the accented "e". The two characters
                    // stay and the break adds one.
                    m.SetCaret({0, 3});
                    m.NewLine();
                  },
                  3},
        CountCase{"Utf8BackspaceAcrossABreak", TextEncoding::Utf8, "\xF0\x9F\x98\x80\r\nz", 3,
                  [](TextModel& m) {
                    // Backspace at a paragraph's start removes the break alone: emoji, break and
                    // "z" become emoji and "z".
                    m.SetCaret({1, 0});
                    m.Backspace();
                  },
                  2}),
    [](const testing::TestParamInfo<CountCase>& p) { return std::string(p.param.name); });

TEST(CharacterCountsReplace, NewTextAndAnotherEncodingAreCountedAfresh) {
  TextModel model;
  CharacterCounts kept(model);
  model.SetTextChangeListener([&kept](const TextChange& change) { kept.Update(change); });
  model.SetText("e\xCC\x81\r\nab");
  // No encoding has been set yet and bytes count one by one: 3 + 1 + 2.
  EXPECT_EQ(kept.Count(), 6);
  model.SetEncoding(TextEncoding::Utf8);
  // As UTF-8 the first three bytes are one cluster, which gives 1 + 1 + 2.
  EXPECT_EQ(kept.Count(), 4);
  EXPECT_EQ(kept.PosOf(1), (TextPos{0, 3}));
  EXPECT_EQ(kept.OffsetOf({1, 1}), 3);
  model.Clear();
  EXPECT_EQ(kept.Count(), 0);
  // An offset past the end is held to the end, which in an empty text is the start.
  EXPECT_EQ(kept.PosOf(5), TextPos{});
}

}  // namespace
}  // namespace veskor
