// Markers of the text model keep to the text through every kind of edit and its undo and redo.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/textmodel/alltext.h"
#include "textmodel/textmodel.h"

namespace veskor {
namespace {

using test::AllText;

// Holds when marker n, if set, names a place inside the text and Go To lands exactly there.
testing::AssertionResult MarkerInsideText(TextModel& m, int n) {
  const std::optional<TextPos> marker = m.Marker(n);
  if (!marker) {
    return m.MarkerLine(n) == 0 ? testing::AssertionSuccess()
                                : testing::AssertionFailure() << "unset marker has a line";
  }
  const TextBuffer& buffer = m.Buffer();
  // Comes before the offset check, which reads that paragraph and needs it to exist.
  if (marker->para >= buffer.ParagraphCount()) {
    return testing::AssertionFailure()
           << "marker in paragraph " << marker->para << " of " << buffer.ParagraphCount();
  }
  // An offset equal to the size is allowed: it is the place behind the last character.
  if (marker->offset > buffer.Paragraph(marker->para).size()) {
    return testing::AssertionFailure() << "marker at " << marker->offset << " of a paragraph of "
                                       << buffer.Paragraph(marker->para).size();
  }
  // This is a display line, so with word wrap it can be larger than the paragraph's number.
  const long line = m.MarkerLine(n);
  if (line < 1 || line > m.LineCount()) {
    return testing::AssertionFailure() << "marker line " << line << " of " << m.LineCount();
  }
  // Moved away first, so that GotoMarker cannot pass by leaving the caret where it was. The check
  // ends with the caret on the marker, so a caller has to set it again before editing.
  m.SetCaret({0, 0});
  m.GotoMarker(n);
  if (m.Caret() != *marker || m.HasSelection()) {
    return testing::AssertionFailure()
           << "Go To lands at " << m.Caret().para << "," << m.Caret().offset;
  }
  return testing::AssertionSuccess();
}

TEST(TextModelMarkers, StayInsideTheTextThroughEditsUndoAndRedo) {
  struct Case {
    const char* name;
    const char* text;
    TextPos marker;
    std::function<void(TextModel&)> edit;
    std::optional<TextPos> expected;  // nothing: the marker's character is gone
    const char* after;
  };
  // Both values are captured by copy, because the returned function runs after this one has ended.
  const auto paste = [](TextPos at, const char* bytes) {
    return [at, bytes](TextModel& m) {
      m.SetCaret(at);
      m.Paste(bytes);
    };
  };
  const Case cases[] = {
      {"undo of lines inserted above",
       "one\r\ntwo\r\nthree",
       {2, 3},
       [&](TextModel& m) {
         // The two pasted paragraphs push the marker from paragraph 2 to 4, and the undo must
         // bring it back to 2.
         paste({0, 0}, "a\r\nb\r\n")(m);
         m.Undo();
       },
       TextPos{2, 3},
       "one|two|three"},
      {"redo of lines inserted above",
       "one\r\ntwo\r\nthree",
       {2, 3},
       [&](TextModel& m) {
         paste({0, 0}, "a\r\nb\r\n")(m);
         m.Undo();
         m.Redo();
       },
       TextPos{4, 3},
       "a|b|one|two|three"},
      {"undo of lines pasted behind it at the end",
       "ab",
       {0, 2},
       [&](TextModel& m) {
         // The paste happens exactly at the marker, which sits at the end of the text. Once it is
         // undone, the marker must not point into paragraphs that no longer exist.
         paste({0, 2}, "\r\ncd\r\nef")(m);
         m.Undo();
       },
       TextPos{0, 2},
       "ab"},
      {"set on a pasted line, then the paste undone",
       "one\r\ntwo",
       {1, 0},
       [&](TextModel& m) {
         // The loop below sets marker 0 before each edit; it is cleared here so that only the one
         // placed on the pasted line counts.
         m.ClearMarker(0);
         paste({1, 0}, "x\r\nyy\r\n")(m);
         m.SetCaret({2, 2});
         // Offset 2 is the end of "yy", where the marker belongs to the pasted break. The undo
         // removes that break and the marker with it.
         m.SetMarker(0);
         m.Undo();
       },
       std::nullopt,
       "one|two"},
      {"set at the end of pasted lines, undo, redo",
       "ab",
       {0, 0},
       [&](TextModel& m) {
         m.ClearMarker(0);
         paste({0, 2}, "\r\ncd\r\nef")(m);
         m.SetMarker(0);  // the end of the text has no character: it rides on the undo
         m.Undo();
         m.Redo();
       },
       TextPos{2, 2},
       "ab|cd|ef"},
      {"paragraph split before it",
       "hello world",
       {0, 8},
       [](TextModel& m) {
         m.SetCaret({0, 3});
         // The split is at 3, so offset 8 becomes 8 - 3 = 5 in the new paragraph.
         m.NewLine();
       },
       TextPos{1, 5},
       "hel|lo world"},
      {"paragraph split at it",
       "hello world",
       {0, 6},
       [](TextModel& m) {
         m.SetCaret({0, 6});
         m.NewLine();
       },
       TextPos{1, 0},
       "hello |world"},
      {"split at the end of its paragraph",
       "abc\r\ndef",
       {0, 3},
       [](TextModel& m) {
         m.SetCaret({0, 3});
         // At the end of "abc" the marker belongs to the break there. The new break goes in before
         // it, so the marker moves on to the empty paragraph.
         m.NewLine();
       },
       TextPos{1, 0},
       "abc||def"},
      {"split undone",
       "hello world",
       {0, 8},
       [](TextModel& m) {
         m.SetCaret({0, 3});
         m.NewLine();
         m.Undo();
       },
       TextPos{0, 8},
       "hello world"},
      {"joined to the previous paragraph by Backspace",
       "abc\r\ndef",
       {1, 2},
       [](TextModel& m) {
         m.SetCaret({1, 0});
         // "abc" contributes three bytes, so offset 2 becomes 3 + 2 = 5.
         m.Backspace();
       },
       TextPos{0, 5},
       "abcdef"},
      {"joined by Del at the end of the previous one",
       "abc\r\ndef",
       {1, 0},
       [](TextModel& m) {
         m.SetCaret({0, 3});
         m.DeleteChar();
       },
       TextPos{0, 3},
       "abcdef"},
      {"join undone and redone",
       "abc\r\ndef\r\nghi",
       {2, 1},
       [](TextModel& m) {
         // Through the three steps the marker goes from {2, 1} to {1, 1}, back to {2, 1} and again
         // to {1, 1}.
         m.SetCaret({1, 0});
         m.Backspace();
         m.Undo();
         m.Redo();
       },
       TextPos{1, 1},
       "abcdef|ghi"},
      {"a paste over it",
       "abcdef",
       {0, 3},
       [](TextModel& m) {
         // Covers "bcde", offsets 1 to 4. The marker's 'd' at offset 3 is among the bytes
         // replaced, so the marker is lost.
         m.SelectRange(1, 2, 1, 6);
         m.Paste("XY");
       },
       std::nullopt,
       "aXYf"},
      {"a paste of lines ending at it",
       "abc\r\ndef\r\nghi",
       {1, 2},
       [](TextModel& m) {
         // The selection ends just before 'f', the marker's character, which survives. It then
         // follows the pasted "R" at offset 1.
         m.SelectRange(1, 2, 2, 3);
         m.Paste("Q\r\nR");
       },
       TextPos{1, 1},
       "aQ|Rf|ghi"},
      {"a paste over it undone",
       "abcdef",
       {0, 3},
       [](TextModel& m) {
         m.SelectRange(1, 2, 1, 6);
         m.Paste("XY");
         // Undo restores the text but not a marker that the paste removed.
         m.Undo();
       },
       std::nullopt,
       "abcdef"},
      {"a paste over the end of the text",
       "abc\r\ndef",
       {1, 3},
       [](TextModel& m) {
         m.SelectAll();
         // A marker at the end of the text has no character to lose, so it survives even the
         // replacement of everything and lands behind "z".
         m.Paste("z");
       },
       TextPos{0, 1},
       "z"},
      {"the lines below it deleted",
       "abc\r\ndef\r\nghi",
       {0, 3},
       [](TextModel& m) {
         m.SelectRange(1, 4, 3, 4);
         m.DeleteSelection();
       },
       std::nullopt,
       "abc"},  // its line break went
      {"typed over in overwrite mode",
       "abcdef",
       {0, 2},
       [](TextModel& m) {
         m.SetInsertMode(false);
         m.SetCaret({0, 2});
         m.TypeChar('X');
       },
       std::nullopt,
       "abXdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextModel m;
    m.SetText(c.text);
    m.SetCaret(c.marker);
    m.SetMarker(0);
    // The marker is set before the edit runs. MarkerInsideText comes last among the checks, since
    // it moves the caret.
    c.edit(m);
    EXPECT_EQ(AllText(m), c.after);
    EXPECT_EQ(m.Marker(0), c.expected);
    EXPECT_TRUE(MarkerInsideText(m, 0));
  }
}

// Every marker after each step of a long run of edits, undos and redos at places that move.
TEST(TextModelMarkers, StayInsideTheTextThroughARunOfMixedEdits) {
  TextModel m;
  m.SetWrapColumn(6);
  m.SetWordWrap(true);
  m.SetText("alpha beta\r\ngamma\r\ndelta epsilon\r\nzeta");
  for (int n = 0; n < kMarkerCount; ++n) {
    // Deals the markers out over the four paragraphs in turn.
    m.SetCaret({static_cast<std::size_t>(n % 4), static_cast<std::size_t>(n)});
    m.SetMarker(n);
  }
  unsigned seed = 12345;
  const auto next = [&seed](unsigned bound) {
    // Unsigned arithmetic wraps, so the sequence is the same on each run. The upper bits are used
    // because the low bits of such a generator repeat after a short period. The bound must not be
    // 0.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (int step = 0; step < 400; ++step) {
    const std::size_t para = next(static_cast<unsigned>(m.Buffer().ParagraphCount()));
    const std::size_t len = m.Buffer().Paragraph(para).size();
    // Adding 1 lets the caret land behind the last byte and keeps the bound above 0 for an empty
    // paragraph.
    m.SetCaret({para, next(static_cast<unsigned>(len + 1))});
    switch (next(8)) {
      case 0:
        m.Paste("x\r\ny");
        break;
      case 1:
        m.NewLine();
        break;
      case 2:
        m.Backspace();
        break;
      case 3:
        m.DeleteChar();
        break;
      case 4:
        m.Undo();
        break;
      case 5:
        m.Redo();
        break;
      case 6:
        // The mode stays in force for later steps, so NewLine sometimes breaks a paragraph and
        // sometimes only moves the caret.
        m.SetInsertMode(next(2) == 0);
        m.TypeChar('t');
        break;
      default:
        m.SetMarker(static_cast<int>(next(kMarkerCount)));
        break;
    }
    for (int n = 0; n < kMarkerCount; ++n) {
      // Stops at the first bad marker. With the fixed seed, the step and marker named here come up
      // again in the next run.
      ASSERT_TRUE(MarkerInsideText(m, n)) << "step " << step << ", marker " << n;
    }
  }
}

}  // namespace
}  // namespace veskor
