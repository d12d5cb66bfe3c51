// Runs of edits as undo steps: typing, Backspaces and Deletes at one place each make one step,
// broken by a caret move, a selection, an undo or another kind of edit; redo takes the same steps.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/textmodel/alltext.h"
#include "textmodel/textmodel.h"

namespace veskor {
namespace {

using test::AllText;

// Sends the text byte by byte with no caret move between, so the bytes can join into one step.
void Type(TextModel& m, const std::string& text) {
  for (char c : text) {
    m.TypeChar(static_cast<std::uint8_t>(c));
  }
}

// Calls the edit with nothing in between, so a run stays unbroken. A line break goes with one
// Backspace: four of them turn "ab\r\ncd" into "a".
void Repeat(int times, const std::function<void()>& edit) {
  for (int i = 0; i < times; ++i) {
    edit();
  }
}

// The start text is loaded as it stands, with \r\n for a break; the expected texts are in the form
// AllText gives, with | for a break.
struct RunCase {
  const char* name;
  const char* start;
  std::function<void(TextModel&)> edit;
  std::string edited;
  // The text after each undo, newest step first.
  std::vector<std::string> undone;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of RunCase; failures
// then show the case name.
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

class UndoRuns : public testing::TestWithParam<RunCase> {};

TEST_P(UndoRuns, UndoAndRedoTakeTheSameSteps) {
  const RunCase& c = GetParam();
  TextModel m;
  m.SetUndoBufferSize(64000);
  // Loading is not an undo step: the last undo gives the start text again and the loop ends there.
  m.SetText(c.start);
  m.MoveCaret(Move::TextEnd, false);
  c.edit(m);
  ASSERT_EQ(AllText(m), c.edited);
  std::vector<std::string> undone;
  while (m.Undo()) {
    undone.push_back(AllText(m));
  }
  EXPECT_EQ(undone, c.undone);
  std::vector<std::string> redone;
  while (m.Redo()) {
    redone.push_back(AllText(m));
  }
  // Redo starts from the start text, so that last entry is skipped, the others are reversed and
  // the edited text is added. Undone {"ab", ""} with edited "abcd" gives {"ab", "abcd"}. The skip
  // needs at least one undone entry.
  std::vector<std::string> expected(c.undone.rbegin() + 1, c.undone.rend());
  expected.push_back(c.edited);
  EXPECT_EQ(redone, expected);
}

const RunCase kRunCases[] = {
    {"TypingIsOneStep", "", [](TextModel& m) { Type(m, "hello"); }, "hello", {""}},
    {"ACaretMoveBreaksTyping",
     "",
     [](TextModel& m) {
       Type(m, "ab");
       // The caret comes back to the same place, yet the run is broken.
       m.MoveCaret(Move::Left, false);
       m.MoveCaret(Move::Right, false);
       Type(m, "cd");
     },
     "abcd",
     {"ab", ""}},
    {"BackspacesAreOneStep",
     "abcdefgh",
     [](TextModel& m) { Repeat(5, [&] { m.Backspace(); }); },
     "abc",
     {"abcdefgh"}},
    {"DeletesAreOneStep",
     "abcdefgh",
     [](TextModel& m) {
       m.MoveCaret(Move::TextStart, false);
       Repeat(3, [&] { m.DeleteChar(); });
     },
     "defgh",
     {"abcdefgh"}},
    {"BackspacesRunOverLineBreaks",
     "ab\r\ncd",
     [](TextModel& m) { Repeat(4, [&] { m.Backspace(); }); },
     "a",
     {"ab|cd"}},
    {"BackspacesBetweenTypingAreAStepOfTheirOwn",
     "",
     [](TextModel& m) {
       Type(m, "abc");
       Repeat(2, [&] { m.Backspace(); });
       Type(m, "x");
     },
     "ax",
     {"a", "abc", ""}},
    {"BackspacesThenDeletesAreTwoSteps",
     "abcdef",
     [](TextModel& m) {
       // Between c and d: the Backspaces take c and b, the Deletes d and e.
       m.SetCaret({0, 3});
       Repeat(2, [&] { m.Backspace(); });
       Repeat(2, [&] { m.DeleteChar(); });
     },
     "af",
     {"adef", "abcdef"}},
    {"ASelectionBreaksBackspaces",
     "abcdef",
     [](TextModel& m) {
       m.Backspace();
       // The selection is dropped again and the caret is back at the end, but the second Backspace
       // is still a new step.
       m.SelectAll();
       m.MoveCaret(Move::TextEnd, false);
       m.Backspace();
     },
     "abcd",
     {"abcde", "abcdef"}},
    {"DeletingASelectionIsAStepOfItsOwn",
     "abcdef",
     [](TextModel& m) {
       m.Backspace();
       // Columns 3 to 5 hold "cd". The first Backspace removes just the selection, the second
       // takes the b.
       m.SelectRange(1, 3, 1, 5);
       m.Backspace();
       m.Backspace();
     },
     "ae",
     {"abe", "abcde", "abcdef"}},
    {"ANewLineBreaksTyping",
     "",
     [](TextModel& m) {
       Type(m, "ab");
       m.NewLine();
       Type(m, "cd");
     },
     "ab|cd",
     {"ab|", "ab", ""}},
    {"TypingOverASelectionIsOneStep",
     "hello world",
     [](TextModel& m) {
       // Removing "world" and typing the whole run share one step, so no undo stops at "hello ".
       m.SelectRange(1, 7, 1, 12);
       Type(m, "there");
     },
     "hello there",
     {"hello world"}},
    {"OverwritingIsOneStep",
     "abcdef",
     [](TextModel& m) {
       m.SetInsertMode(false);
       m.MoveCaret(Move::TextStart, false);
       Type(m, "XYZ");
     },
     "XYZdef",
     {"abcdef"}},
    {"OverwritingPastTheParagraphEndIsOneStep",
     "ab\r\ncd",
     [](TextModel& m) {
       // W and X replace a and b; Y and Z are inserted before the break, which is not overwritten.
       m.SetInsertMode(false);
       m.MoveCaret(Move::TextStart, false);
       Type(m, "WXYZ");
     },
     "WXYZ|cd",
     {"ab|cd"}},
    {"AnUndoBreaksTyping",
     "",
     [](TextModel& m) {
       Type(m, "ab");
       m.MoveCaret(Move::Left, false);
       m.MoveCaret(Move::Right, false);
       Type(m, "c");
       // Takes back just the c, which the caret moves had made its own step. The d then starts a
       // new step instead of joining "ab".
       m.Undo();
       Type(m, "d");
     },
     "abd",
     {"ab", ""}},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(TextModel, UndoRuns, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace veskor
