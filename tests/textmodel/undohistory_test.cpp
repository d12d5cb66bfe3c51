// The undo history joins the edits of a run, so that a step of any length holds a few edits
// and its memory stays close to the bytes it counts.
#include "textmodel/undohistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace veskor {
namespace {

constexpr std::size_t kRun = 1000;

// One edit of a run at step i, as the text model records it.
struct JoinCase {
  const char* name;
  EditKind kind;
  std::function<void(UndoHistory&, std::size_t)> record;
  std::vector<TextEdit> joined;
};

void PrintTo(const JoinCase& c, std::ostream* os) {
  *os << c.name;
}

class UndoHistoryJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(UndoHistoryJoin, ARunIsOneStepOfFewEdits) {
  const JoinCase& c = GetParam();
  UndoHistory h;
  h.SetLimit(64000);
  for (std::size_t i = 0; i < kRun; ++i) {
    c.record(h, i);
  }
  EXPECT_EQ(h.Bytes(), kRun * (c.kind == EditKind::Typing ? 2 : 1) + kUndoStepHeader);
  const UndoStep& step = h.Undo();
  ASSERT_EQ(step.Edits.size(), c.joined.size());
  for (std::size_t i = 0; i < c.joined.size(); ++i) {
    EXPECT_EQ(step.Edits[i].Insert, c.joined[i].Insert);
    EXPECT_EQ(step.Edits[i].Pos, c.joined[i].Pos);
    EXPECT_EQ(step.Edits[i].Text, c.joined[i].Text);
  }
  EXPECT_FALSE(h.CanUndo());
}

const JoinCase kJoinCases[] = {
    {"Overwrite",
     EditKind::Typing,
     [](UndoHistory& h, std::size_t i) {
       h.Begin({0, i}, {0, i}, EditKind::Typing);
       h.Add({false, {0, i}, "a"});
       h.Add({true, {0, i}, "x"});
       h.End({0, i + 1}, {0, i + 1});
     },
     {{false, {0, 0}, std::string(kRun, 'a')}, {true, {0, 0}, std::string(kRun, 'x')}}},
    {"Backspace",
     EditKind::Backspace,
     [](UndoHistory& h, std::size_t i) {
       const TextPos at{0, kRun - i};
       const TextPos before{0, kRun - i - 1};
       h.Begin(at, at, EditKind::Backspace);
       h.Add({false, before, "b"});
       h.End(before, before);
     },
     {{false, {0, 0}, std::string(kRun, 'b')}}},
    {"Delete",
     EditKind::Delete,
     [](UndoHistory& h, std::size_t) {
       h.Begin({0, 5}, {0, 5}, EditKind::Delete);
       h.Add({false, {0, 5}, "d"});
       h.End({0, 5}, {0, 5});
     },
     {{false, {0, 5}, std::string(kRun, 'd')}}},
};

INSTANTIATE_TEST_SUITE_P(Runs, UndoHistoryJoin, testing::ValuesIn(kJoinCases),
                         [](const testing::TestParamInfo<JoinCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace veskor
