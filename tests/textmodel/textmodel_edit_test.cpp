// Editing the text model, its undo history.
#include "textmodel/textmodel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/textmodel/alltext.h"

namespace veskor {
namespace {

using test::AllText;
using test::Paragraphs;

// --- editing ---

TEST(TextModel, DeleteSelectionLeavesCaretAtStart) {
  TextModel m;
  m.SetText("hello\r\nworld");
  // Lines and columns count from 1 and the end column is exclusive, so this covers "llo", the
  // break and "w", leaving "he" + "orld". The last argument puts the caret at the end, so the
  // deletion itself has to bring it back to the start.
  m.SelectRange(1, 3, 2, 2, true);
  EXPECT_TRUE(m.DeleteSelection());
  EXPECT_EQ(AllText(m), "heorld");
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 3}));
  EXPECT_FALSE(m.HasSelection());
}

TEST(TextModel, DeleteCharAndBackspace) {
  struct Case {
    const char* name;
    TextPos caret;
    bool backspace;
    std::string text;
    TextPos after;
  };
  // Caret positions are {paragraph, offset}, counted from 0. A line break goes as one unit:
  // Backspace at {1, 0} removes all of CR LF and lands at {0, 3}, the old end of "abc". At either
  // end of the text nothing changes.
  const Case cases[] = {
      {"del inside", {0, 1}, false, "ac|de", {0, 1}},
      {"del at line end joins", {0, 3}, false, "abcde", {0, 3}},
      {"del at text end", {1, 2}, false, "abc|de", {1, 2}},
      {"back inside", {0, 2}, true, "ac|de", {0, 1}},
      {"back at line start joins", {1, 0}, true, "abcde", {0, 3}},
      {"back at text start", {0, 0}, true, "abc|de", {0, 0}},
  };
  for (const Case& c : cases) {
    TextModel m;
    m.SetText("abc\r\nde");
    m.SetCaret(c.caret);
    if (c.backspace) {
      m.Backspace();
    } else {
      m.DeleteChar();
    }
    EXPECT_EQ(AllText(m), c.text) << c.name;
    EXPECT_EQ(m.Caret(), c.after) << c.name;
  }
}

TEST(TextModel, ReadOnlyRefusesChangesButBackspaceMovesLeft) {
  TextModel m;
  m.SetText("abc\r\nde");
  m.SetReadOnly(true);
  m.SetCaret({0, 2});
  EXPECT_FALSE(m.TypeChar('x'));
  EXPECT_FALSE(m.DeleteChar());
  EXPECT_FALSE(m.InsertTab());
  EXPECT_FALSE(m.Paste("zz"));
  // Backspace returns false because no text changed, yet the caret still steps from offset 2 to 1.
  EXPECT_FALSE(m.Backspace());
  EXPECT_EQ(m.Caret(), (TextPos{0, 1}));
  m.SelectRange(1, 1, 1, 3);
  EXPECT_FALSE(m.DeleteSelection());
  EXPECT_EQ(AllText(m), "abc|de");
  EXPECT_FALSE(m.Modified());
  EXPECT_FALSE(m.CanUndo());
}

TEST(TextModel, NewLineBreaksInInsertModeAndMovesOtherwise) {
  TextModel m;
  m.SetText("abcd\r\nef");
  m.SelectRange(1, 2, 1, 3);
  EXPECT_TRUE(m.NewLine());
  EXPECT_EQ(AllText(m), "a|cd|ef");
  EXPECT_EQ(m.Caret(), (TextPos{1, 0}));

  // In overwrite mode NewLine only moves the caret to the start of the next paragraph, here from
  // {1, 1} to {2, 0}.
  m.SetInsertMode(false);
  m.SetCaret({1, 1});
  m.NewLine();
  EXPECT_EQ(AllText(m), "a|cd|ef");
  EXPECT_EQ(m.Caret(), (TextPos{2, 0}));

  // Insert mode is back on, so it is the read-only flag alone that turns NewLine into a plain move
  // here.
  m.SetInsertMode(true);
  m.SetReadOnly(true);
  m.SetCaret({0, 1});
  EXPECT_FALSE(m.NewLine());
  EXPECT_EQ(m.Caret(), (TextPos{1, 0}));
  EXPECT_EQ(AllText(m), "a|cd|ef");
}

TEST(TextModel, TabReplacesSelection) {
  TextModel m;
  m.SetText("abcd");
  // Columns 2 up to 4 cover "bc". The tab is stored as a single byte, which puts the caret at
  // offset 2.
  m.SelectRange(1, 2, 1, 4);
  m.InsertTab();
  EXPECT_EQ(AllText(m), "a\td");
  EXPECT_EQ(m.Caret(), (TextPos{0, 2}));
}

TEST(TextModel, OverwriteModeReplacesTheByteAtTheCaret) {
  TextModel m;
  m.SetText("abc");
  m.SetInsertMode(false);
  m.SetCaret({0, 1});
  m.TypeChar('X');
  m.TypeChar('Y');
  // The caret is now behind the last byte, so there is nothing to replace and 'Z' is appended. The
  // single Undo below takes back all three characters, the appended one included.
  m.TypeChar('Z');
  EXPECT_EQ(AllText(m), "aXYZ");
  m.Undo();
  EXPECT_EQ(AllText(m), "abc");
}

TEST(TextModel, PasteTurnsCrLfIntoLineBreaksAndKeepsLoneLf) {
  TextModel m;
  m.SetText("[]");
  m.SetCaret({0, 1});
  // CR LF and the lone CR each start a new paragraph, while the LF stays an ordinary byte inside
  // "b\nc".
  m.Paste("a\r\nb\nc\rd");
  EXPECT_EQ(Paragraphs(m), (std::vector<std::string>{"[a", "b\nc", "d]"}));
  EXPECT_EQ(m.Caret(), (TextPos{2, 1}));
  m.SelectRange(1, 2, 3, 2);
  // SelectedText writes each break as CR LF, so the lone CR that was pasted comes back as a pair.
  EXPECT_EQ(m.SelectedText(), "a\r\nb\nc\r\nd");
  // Pasting nothing still replaces the selection, which makes it a deletion.
  m.Paste("");
  EXPECT_EQ(AllText(m), "[]");
}

TEST(TextModel, UndoRedoRestoreTextAndCaret) {
  TextModel m;
  m.SetText("hello world");
  m.SelectRange(1, 1, 1, 6);
  m.Paste("bye\r\nnow");
  EXPECT_EQ(AllText(m), "bye|now world");
  EXPECT_TRUE(m.CanUndo());
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(AllText(m), "hello world");
  // Undo restores the selection that the paste replaced, not just the bytes.
  EXPECT_EQ(m.SelectedText(), "hello");
  EXPECT_TRUE(m.CanRedo());
  EXPECT_TRUE(m.Redo());
  EXPECT_EQ(AllText(m), "bye|now world");
  EXPECT_EQ(m.Caret(), (TextPos{1, 3}));
  EXPECT_FALSE(m.Redo());
  // This leaves a step that could be redone; without it the CanRedo check below would hold
  // trivially.
  m.Undo();
  m.TypeChar('x');  // a new change drops what could be redone
  EXPECT_FALSE(m.CanRedo());
}

TEST(TextModel, NothingToUndoAndReadOnlyUndoFail) {
  TextModel m;
  m.SetText("abc");
  EXPECT_FALSE(m.Undo());
  EXPECT_FALSE(m.Redo());
  m.TypeChar('x');
  // The typed character has put a step into the history, so the refusals below come from the
  // read-only flag and not from an empty history.
  m.SetReadOnly(true);
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.Undo());
  EXPECT_EQ(AllText(m), "xabc");
}

TEST(TextModel, TypedCharactersFormOneUndoStepUntilTheCaretMoves) {
  TextModel m;
  m.SetText("");
  for (char c : std::string("hello")) {
    m.TypeChar(static_cast<std::uint8_t>(c));
  }
  // Moving the caret closes the running step. 'X' therefore gets a step of its own, and the first
  // Undo removes only that.
  m.MoveCaret(Move::Left, false);
  m.TypeChar('X');
  EXPECT_EQ(AllText(m), "hellXo");
  m.Undo();
  EXPECT_EQ(AllText(m), "hello");
  m.Undo();
  EXPECT_EQ(AllText(m), "");
  EXPECT_FALSE(m.CanUndo());
}

TEST(TextModel, UndoHistoryDropsOldestStepsBeyondItsSize) {
  TextModel m;
  m.SetUndoBufferSize(2000);
  m.SetText("");
  // Five pastes of 600 bytes make 3000, so at most three fit into the 2000 allowed. The exact
  // number also depends on the header counted for each step, hence the loose bounds on undone.
  for (int i = 0; i < 5; ++i) {
    m.Paste(std::string(600, static_cast<char>('a' + i)));
  }
  EXPECT_LE(m.HistoryBytes(), 2000u);
  int undone = 0;
  while (m.Undo()) {
    ++undone;
  }
  EXPECT_GE(undone, 1);
  EXPECT_LT(undone, 5);
  // The oldest pastes stay: only the newest could be undone.
  EXPECT_EQ(m.Buffer().Paragraph(0).substr(0, 600), std::string(600, 'a'));

  // A step larger than the whole history is kept on its own, the steps before it gone.
  const std::string before = AllText(m);
  m.Paste(std::string(5000, 'z'));
  // A step costs its text plus a fixed header. This one exceeds the limit of 2000 and still has to
  // be undoable.
  EXPECT_EQ(m.HistoryBytes(), 5000 + kUndoStepHeader);
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(AllText(m), before);
  EXPECT_FALSE(m.CanUndo());
}

TEST(TextModel, RandomEditsUndoToTheStartAndRedoToTheEnd) {
  std::mt19937 gen(3);
  TextModel m;
  // The limit is large enough that no step is dropped in 400 rounds; otherwise the undo loop could
  // not get back to the start.
  m.SetUndoBufferSize(1 << 30);
  std::string start;
  for (int i = 0; i < 300; ++i) {
    start += "line " + std::to_string(i) + " with some words\r\n";
  }
  m.SetText(start);
  m.SetWordWrap(true);
  m.SetWrapColumn(9);
  const std::string original = AllText(m);
  const auto below = [&](long n) {
    return static_cast<long>(gen() % static_cast<unsigned long>(n));
  };
  for (int round = 0; round < 400; ++round) {
    const long line = 1 + below(m.LineCount());
    // Columns go up to 12 although lines wrap at 9, and the second line may lie past the last one,
    // so the clamping in SelectRange is exercised too.
    m.SelectRange(line, 1 + below(12), line + below(3), 1 + below(12), gen() % 2 == 0);
    switch (gen() % 6) {
      case 0:
        m.TypeChar(static_cast<std::uint8_t>('a' + gen() % 26));
        break;
      case 1:
        m.Paste("x\r\ny");
        break;
      case 2:
        m.DeleteSelection();
        break;
      case 3:
        m.Backspace();
        break;
      case 4:
        m.NewLine();
        break;
      default:
        m.DeleteChar();
        break;
    }
  }
  const std::string edited = AllText(m);
  ASSERT_NE(edited, original);
  // SetText leaves no step behind, so undoing until false ends at the text it set.
  while (m.Undo()) {
  }
  EXPECT_EQ(AllText(m), original);
  while (m.Redo()) {
  }
  EXPECT_EQ(AllText(m), edited);
}

TEST(TextModel, EditorHistoryOf64000Bytes) {
  TextModel m;
  m.SetUndoBufferSize(64000);
  // The 50000 deleted bytes and their step header stay below 64000, so the deletion can be undone
  // in full.
  m.SetText(std::string(50000, 'x'));
  m.SelectAll();
  m.DeleteSelection();
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(m.TextSize(), 50000u);
}

}  // namespace
}  // namespace veskor
