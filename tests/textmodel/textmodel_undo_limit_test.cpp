// The undo history's byte limit: it counts the text each step stores plus a small fixed
// header, drops the oldest steps first, and always keeps the newest step, whatever its size.
#include <gtest/gtest.h>

#include <string>

#include "tests/textmodel/alltext.h"
#include "textmodel/textmodel.h"

namespace veskor {
namespace {

using test::AllText;

int UndoAll(TextModel& m) {
  int undone = 0;
  while (m.Undo()) {
    ++undone;
  }
  return undone;
}

TEST(TextModelUndoLimit, ARunOfBackspacesCostsItsBytesAndOneHeader) {
  TextModel m;
  m.SetUndoBufferSize(64000);
  const std::string text(500, 'x');
  m.SetText(text);
  m.MoveCaret(Move::TextEnd, false);
  for (int i = 0; i < 450; ++i) {
    m.Backspace();
  }
  EXPECT_EQ(m.HistoryBytes(), 450 + kUndoStepHeader);
  EXPECT_EQ(UndoAll(m), 1);
  EXPECT_EQ(AllText(m), text);
  EXPECT_TRUE(m.Redo());
  EXPECT_EQ(AllText(m), std::string(50, 'x'));
  EXPECT_FALSE(m.CanRedo());
}

TEST(TextModelUndoLimit, AFullHistoryHoldsAsManyStepsAsTheLimitAllows) {
  TextModel m;
  m.SetUndoBufferSize(64000);
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    text.push_back(static_cast<char>('a' + i % 26));
  }
  m.SetText(text);
  m.MoveCaret(Move::TextEnd, false);
  for (int i = 0; i < 5000; ++i) {
    m.Backspace();
    m.MoveCaret(Move::Left, false);  // each deletion its own step
    m.MoveCaret(Move::Right, false);
  }
  const std::size_t kept = 64000 / (kUndoStepHeader + 1);
  EXPECT_EQ(m.HistoryBytes(), kept * (kUndoStepHeader + 1));
  EXPECT_EQ(static_cast<std::size_t>(UndoAll(m)), kept);
  // The newest deletions came back; the oldest fell out of the history.
  EXPECT_EQ(AllText(m), text.substr(0, kept));
}

TEST(TextModelUndoLimit, OldestStepsFallOutFirstAndOnlyAsManyAsNeeded) {
  TextModel m;
  m.SetUndoBufferSize(1000);
  m.SetText("");
  for (char c : std::string("abcd")) {
    m.Paste(std::string(300, c));
  }
  // Four steps of 316 bytes do not fit in 1000; the first one went.
  EXPECT_EQ(m.HistoryBytes(), 3 * (300 + kUndoStepHeader));
  EXPECT_EQ(UndoAll(m), 3);
  EXPECT_EQ(AllText(m), std::string(300, 'a'));
}

TEST(TextModelUndoLimit, StepsThatFitStayBesideALargeOne) {
  TextModel m;
  m.SetUndoBufferSize(64000);
  m.SetText("");
  for (int i = 0; i < 100; ++i) {
    m.TypeChar('x');
    m.MoveCaret(Move::Left, false);  // each typed byte its own step
    m.MoveCaret(Move::Right, false);
  }
  m.Paste(std::string(60000, 'p'));
  EXPECT_EQ(m.HistoryBytes(), 100 * (kUndoStepHeader + 1) + 60000 + kUndoStepHeader);
  EXPECT_EQ(UndoAll(m), 101);
  EXPECT_EQ(AllText(m), "");
}

TEST(TextModelUndoLimit, AStepLargerThanTheLimitIsKeptWhileItIsTheNewest) {
  TextModel m;
  m.SetUndoBufferSize(64000);
  m.SetText("");
  m.Paste("before");
  const std::string big(101000, 'p');
  m.Paste(big);
  // Only the large step is held; the one before it had to go to make room.
  EXPECT_EQ(m.HistoryBytes(), big.size() + kUndoStepHeader);
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(AllText(m), "before");
  EXPECT_FALSE(m.CanUndo());
  EXPECT_TRUE(m.Redo());
  EXPECT_EQ(AllText(m), "before" + big);

  // A newer step takes its place as the one always kept, and the large one falls out.
  m.Paste("after");
  EXPECT_EQ(m.HistoryBytes(), 5 + kUndoStepHeader);
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(AllText(m), "before" + big);
  EXPECT_FALSE(m.CanUndo());
}

TEST(TextModelUndoLimit, DeletingAMegabyteCanBeUndoneAndRedone) {
  TextModel m;
  m.SetUndoBufferSize(64000);
  std::string text;
  for (int i = 0; text.size() < 1024 * 1024; ++i) {
    text += "line " + std::to_string(i) + " of the converted result\r\n";
  }
  m.SetText(text);
  const std::string original = AllText(m);
  m.MoveCaret(Move::TextEnd, false);
  m.TypeChar('!');  // an earlier step, which the large one pushes out
  m.SelectAll();
  ASSERT_TRUE(m.DeleteSelection());
  EXPECT_EQ(m.TextSize(), 0u);
  EXPECT_TRUE(m.CanUndo());
  EXPECT_EQ(UndoAll(m), 1);
  EXPECT_EQ(AllText(m), original + "!");
  EXPECT_EQ(m.Caret(), TextPos{});
  EXPECT_TRUE(m.HasSelection());  // the selection that was deleted, as it stood
  EXPECT_TRUE(m.Redo());
  EXPECT_EQ(m.TextSize(), 0u);
}

TEST(TextModelUndoLimit, LoweringTheLimitDropsTheOldestSteps) {
  TextModel m;
  m.SetUndoBufferSize(64000);
  m.SetText("");
  for (char c : std::string("abc")) {
    m.Paste(std::string(100, c));
  }
  m.SetUndoBufferSize(2 * (100 + kUndoStepHeader));
  EXPECT_EQ(UndoAll(m), 2);
  EXPECT_EQ(AllText(m), std::string(100, 'a'));

  // Below the size of any step, the one nearest the present stays: here the next to redo.
  m.SetUndoBufferSize(1);
  EXPECT_EQ(m.HistoryBytes(), 100 + kUndoStepHeader);
  EXPECT_TRUE(m.Redo());
  EXPECT_EQ(AllText(m), std::string(100, 'a') + std::string(100, 'b'));
  EXPECT_FALSE(m.CanRedo());
}

}  // namespace
}  // namespace veskor
