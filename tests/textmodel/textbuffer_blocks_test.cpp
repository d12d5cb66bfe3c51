// Paragraphs kept as ranges of shared block strings: edits that fill, split and empty blocks
// by paragraph count and by bytes keep every paragraph and display line in step.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "textmodel/textbuffer.h"
#include "textmodel/textsearch.h"

namespace veskor {
namespace {

// Compares the buffer with ref, the paragraphs as plain strings without breaks. line and bytes are
// running sums over the paragraphs already passed, so a paragraph's first display line must equal
// the number of wrapped lines before it. ref must hold at least one paragraph; column 0 stands for
// no wrapping.
void ExpectSame(const TextBuffer& buffer, const std::vector<std::string>& ref, int column) {
  ASSERT_EQ(buffer.ParagraphCount(), ref.size());
  std::size_t line = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    ASSERT_EQ(buffer.Paragraph(i), ref[i]) << "paragraph " << i;
    bytes += ref[i].size();
    ASSERT_EQ(buffer.FirstLineOf(i), line) << "paragraph " << i;
    line += CountWrappedLines(ref[i], column);
  }
  ASSERT_EQ(buffer.LineCount(), line);
  ASSERT_EQ(buffer.ByteCount(), bytes);
  // ByteCount leaves the breaks out, while Text puts one byte between neighbouring paragraphs: n
  // paragraphs add n - 1 bytes.
  ASSERT_EQ(buffer.Text({0, 0}, {ref.size() - 1, ref.back().size()}).size(),
            bytes + ref.size() - 1);
}

TEST(TextBufferBlocks, LongAndShortParagraphsThroughInsertsAndErases) {
  // The fixed seed gives the same edits on each run, so a failing round can be reached again.
  std::mt19937 gen(17);
  // Gives length random characters. With breakEvery 40 the values 0, 40 and 80 of 0 to 99 become
  // breaks, about three in a hundred; with 0 there are none, as a single paragraph needs.
  auto randomText = [&](std::size_t length, unsigned breakEvery) {
    std::string t(length, 'a');
    for (char& c : t) {
      const auto r = static_cast<unsigned>(gen() % 100);
      c = breakEvery && r % breakEvery == 0 ? TextBuffer::kBreak
                                            : (r < 15 ? ' ' : static_cast<char>('a' + r % 26));
    }
    return t;
  };
  TextBuffer buffer;
  buffer.SetWrap(true, 40);
  buffer.Reset();
  std::vector<std::string> ref;
  for (int i = 0; i < 3000; ++i) {  // short paragraphs, then some of 20 to 90 KB
    // The long ones fall at i = 7, 507 and so on up to 2507, six among the 3000.
    ref.push_back(randomText(i % 500 == 7 ? 20000 + gen() % 70000 : gen() % 40, 0));
    buffer.AppendParagraph(ref.back());
  }
  buffer.ShrinkToFit();
  // Giving up spare memory must change neither the text nor the lines.
  ExpectSame(buffer, ref, 40);
  for (int round = 0; round < 200; ++round) {
    const std::size_t para = gen() % ref.size();
    // The offset may equal the paragraph's size, so edits at the very end occur too.
    const TextPos a{para, gen() % (ref[para].size() + 1)};
    if (gen() % 2 == 0) {
      // Large insertions without breaks grow one block past its byte limit.
      const std::string text = randomText(gen() % 4 == 0 ? 70000 : gen() % 300, 40);
      buffer.Insert(a, text);
      // The same insertion done on the strings: the text is cut at its breaks, the first piece
      // joins what stands before the position and the last one takes what stood behind it. "X",
      // break, "Y" put into "abcd" at 2 gives "abX" and "Ycd". Without a break the one piece is
      // both first and last.
      std::vector<std::string> pieces{""};
      for (char c : text) {
        if (c == TextBuffer::kBreak) {
          pieces.emplace_back();
        } else {
          pieces.back().push_back(c);
        }
      }
      // The tail has to be copied before the resize below drops it.
      pieces.back() += ref[para].substr(a.offset);
      ref[para].resize(a.offset);
      ref[para] += pieces[0];
      ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(para) + 1, pieces.begin() + 1,
                 pieces.end());
    } else {
      // The range ends up to 1499 paragraphs further on, held to the last paragraph.
      const std::size_t last = std::min(ref.size() - 1, para + gen() % 1500);
      const TextPos b{last, gen() % (ref[last].size() + 1)};
      // This happens only within one paragraph, when the second offset falls before the first. The
      // round then makes no edit and also passes over the check at its end.
      if (b < a) {
        continue;
      }
      const std::string removed = buffer.Erase(a, b);
      // What Erase must return, put together from the strings before they are changed.
      std::string expected;
      if (a.para == b.para) {
        expected = ref[para].substr(a.offset, b.offset - a.offset);
        ref[para].erase(a.offset, b.offset - a.offset);
      } else {
        expected = ref[para].substr(a.offset);
        for (std::size_t i = para + 1; i < last; ++i) {
          expected += TextBuffer::kBreak + ref[i];
        }
        // The returned text holds a break for each paragraph boundary the range crosses, so three
        // paragraphs touched give two breaks.
        expected += TextBuffer::kBreak + ref[last].substr(0, b.offset);
        // What is left of the first and the last paragraph becomes one, and the paragraphs after
        // it up to last go.
        ref[para] = ref[para].substr(0, a.offset) + ref[last].substr(b.offset);
        ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(para) + 1,
                  ref.begin() + static_cast<std::ptrdiff_t>(last) + 1);
      }
      ASSERT_EQ(removed, expected);
    }
    if (round % 20 == 0) {
      ExpectSame(buffer, ref, 40);
    }
  }
  ExpectSame(buffer, ref, 40);
  buffer.SetWrap(false, 0);
  // Switching the wrap off must count the lines of the existing paragraphs anew.
  ExpectSame(buffer, ref, 0);
}

TEST(TextBufferBlocks, ErasingEverythingLeavesOneEmptyParagraph) {
  TextBuffer buffer;
  buffer.Reset();
  for (int i = 0; i < 5000; ++i) {
    buffer.AppendParagraph(std::string(static_cast<std::size_t>(i % 50), 'x'));
  }
  // The last paragraph has index 4999 and 4999 % 50 = 49 bytes, so this is the end of the text.
  buffer.Erase({0, 0}, {4999, 49});
  // A buffer erased completely still has a paragraph, with one display line, that the insertion
  // below can go into.
  ASSERT_EQ(buffer.ParagraphCount(), 1u);
  EXPECT_EQ(buffer.Paragraph(0), "");
  EXPECT_EQ(buffer.ByteCount(), 0u);
  EXPECT_EQ(buffer.LineCount(), 1u);
  // Insert returns the position behind the inserted text, here after "b" in the new second
  // paragraph.
  EXPECT_EQ(buffer.Insert({0, 0}, "a\rb"), (TextPos{1, 1}));
  EXPECT_EQ(buffer.Paragraph(1), "b");
}

TEST(TextBufferBlocks, SearchOverWholeBlocksNeverMatchesAcrossParagraphs) {
  // Short paragraphs over several blocks: occurrences that would run from one paragraph's
  // bytes into the next are frequent and must be passed over.
  std::mt19937 gen(29);
  static constexpr char kAlphabet[] = "abAB";
  std::vector<std::string> ref;
  TextBuffer buffer;
  buffer.Reset();
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 0 to 5, so empty paragraphs lie between the others.
    std::string p(gen() % 6, 'a');
    for (char& c : p) {
      c = kAlphabet[gen() % 4];
    }
    ref.push_back(p);
    buffer.AppendParagraph(p);
  }
  for (int round = 0; round < 3000; ++round) {
    std::string pattern(1 + gen() % 4, 'a');
    for (char& c : pattern) {
      c = kAlphabet[gen() % 4];
    }
    const bool matchCase = gen() % 2 == 0;
    const bool backward = gen() % 2 == 0;
    const std::size_t para = gen() % ref.size();
    // The offset can be one past the paragraph's end, and Find must give the same answer there as
    // the finder does.
    const TextPos start{para, gen() % (ref[para].size() + 2)};
    const PatternFinder finder(pattern, matchCase);
    // The same search paragraph by paragraph.
    std::optional<TextPos> expected;
    if (!backward) {
      for (std::size_t i = para; i < ref.size() && !expected; ++i) {
        if (const auto at = finder.First(ref[i], i == para ? start.offset : 0)) {
          expected = TextPos{i, *at};
        }
      }
    } else {
      // The test lowers i before the body uses it, so the body sees para down to 0 and the
      // unsigned index never wraps inside it.
      for (std::size_t i = para + 1; i-- > 0 && !expected;) {
        // Only the paragraph the search starts in is limited by the start offset; earlier ones are
        // searched from their end.
        if (const auto at = finder.Last(ref[i], i == para ? start.offset : ref[i].size())) {
          expected = TextPos{i, *at};
        }
      }
    }
    // Both sides are empty when the pattern does not occur in that direction, so a false hit fails
    // as well as a missed one.
    ASSERT_EQ(buffer.Find(finder, start, backward), expected)
        << pattern << " from " << para << ":" << start.offset << (backward ? " back" : "");
  }
}

TEST(TextBufferBlocks, EditsInAWrappedParagraphRewrapItAsAFreshWrapWould) {
  // Edits after the paragraph's display lines were asked for take the path that rewraps only
  // near the edit; each must end with the lines a wrap of the whole text gives.
  std::mt19937 gen(41);
  // None of these characters is a break, so the buffer keeps its three paragraphs through all the
  // edits. Runs of letters longer than the column force breaks inside words, and tabs have a width
  // that depends on where they stand.
  static constexpr char kAlphabet[] = "aaaaaaaabbbb  \t";
  auto randomText = [&](std::size_t length) {
    std::string t(length, 'a');
    for (char& c : t) {
      // The size less one leaves out the terminating zero.
      c = kAlphabet[gen() % (sizeof(kAlphabet) - 1)];
    }
    return t;
  };
  for (const int column : {1, 3, 7, 40}) {
    TextBuffer buffer;
    buffer.SetWrap(true, column);
    buffer.Reset();
    buffer.AppendParagraph("before");
    std::string ref = randomText(3000);
    buffer.AppendParagraph(ref);
    buffer.AppendParagraph("after");
    for (int round = 0; round < 400; ++round) {
      buffer.LineOf({1, gen() % (ref.size() + 1)});  // the paragraph's starts are now at hand
      const std::size_t at = gen() % (ref.size() + 1);
      if (gen() % 2 == 0) {
        const std::string text = randomText(gen() % 3 == 0 ? gen() % 200 : gen() % 4);
        buffer.Insert({1, at}, text);
        ref.insert(at, text);
      } else {
        // The length is cut at the paragraph's end, so the erase never reaches the paragraph after
        // it; it may be 0.
        const std::size_t n = std::min(ref.size() - at, std::size_t{gen() % 50});
        buffer.Erase({1, at}, {1, at + n});
        ref.erase(at, n);
      }
      std::vector<std::size_t> starts;
      // starts gets the offset at which each display line begins, so its size is also the
      // paragraph's number of lines.
      WrapParagraph(ref, column, starts);
      // The paragraph's lines come after those of "before"; at column 40 that is one line, so its
      // first line has index 1.
      const std::size_t first = CountWrappedLines("before", column);
      ASSERT_EQ(buffer.LineCount(), first + starts.size() + CountWrappedLines("after", column))
          << "column " << column << " round " << round;
      for (std::size_t k = 0; k < starts.size(); ++k) {
        const TextBuffer::Line l = buffer.LineAt(first + k);
        ASSERT_EQ(l.para, 1u);
        ASSERT_EQ(l.begin, starts[k]) << "column " << column << " round " << round;
      }
      // The next line must already belong to "after"; a wrong line total for the edited paragraph
      // would shift it.
      ASSERT_EQ(buffer.LineAt(first + starts.size()).para, 2u);
    }
  }
}

}  // namespace
}  // namespace veskor
