// The paragraphs of a text and their display lines under word wrap, kept in blocks so that an
// edit costs the same in a small text and in a large one. A block holds its paragraphs' bytes
// one after another in one string, so a short paragraph costs its bytes and eight more.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textmodel/textencoding.h"

namespace veskor {

inline constexpr int kTabSize = 8;

// A place in the text: paragraph and byte offset in it, both counted from 0.
struct TextPos {
  std::size_t para = 0;
  std::size_t offset = 0;
  friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

// The column after a byte that starts at column col (tabs advance to the next tab stop).
inline std::size_t AdvanceColumn(std::size_t col, char byte) {
  return byte == '\t' ? (col / kTabSize + 1) * kTabSize : col + 1;
}

// Offsets at which the display lines of a paragraph start (the first is 0). With column < 1
// the paragraph is one line. A line ends after its last blank (space or tab) that fits in
// column columns, a blank that would cross the column hangs at the line's end, and a word
// longer than the column is broken at the column. In UTF-8 columns are cells, a line ends at
// the last place Unicode's line-breaking rules allow, and a line too long for the column is
// broken before its first character that does not fit.
void WrapParagraph(std::string_view text, int column, std::vector<std::size_t>& starts,
                   TextEncoding encoding = TextEncoding::Windows1252);

// The number of display lines WrapParagraph gives.
std::size_t CountWrappedLines(std::string_view text, int column,
                              TextEncoding encoding = TextEncoding::Windows1252);

class TextBuffer {
 public:
  // One empty paragraph, word wrap off.
  TextBuffer();

  // Separates paragraphs in the texts that Insert takes and Erase returns.
  static constexpr char kBreak = '\r';

  std::size_t ParagraphCount() const { return paraCount_; }
  // The bytes of paragraph i (0 <= i < ParagraphCount()), valid until the next change.
  std::string_view Paragraph(std::size_t i) const;
  // Bytes of all paragraphs, line breaks not counted.
  std::size_t ByteCount() const { return byteCount_; }
  // Display lines of the whole text, at least 1.
  std::size_t LineCount() const { return lineCount_; }

  // Word wrap at column when on and column >= 1; otherwise one display line per paragraph.
  void SetWrap(bool on, int column);
  int EffectiveWrapColumn() const { return wrapColumn_; }
  // How the bytes become characters, and so where lines wrap; Windows-1252 at first.
  void SetEncoding(TextEncoding encoding);
  TextEncoding Encoding() const { return encoding_; }

  // Drops all paragraphs; AppendParagraph must follow at least once.
  void Reset();
  // Adds a paragraph at the end (used while loading). A block cannot hold 4 GiB: a longer
  // paragraph throws std::length_error.
  void AppendParagraph(std::string_view text);
  // Gives back the room kept for more paragraphs; loading calls it at the end.
  void ShrinkToFit();

  // Inserts text at pos, kBreak bytes starting new paragraphs; returns the position behind it.
  TextPos Insert(TextPos pos, std::string_view text);
  // Removes [from, to) and returns it with kBreak between paragraphs.
  std::string Erase(TextPos from, TextPos to);
  // The bytes of [from, to) with kBreak between paragraphs.
  std::string Text(TextPos from, TextPos to) const;

  // One display line: paragraph, byte range, and whether it ends its paragraph.
  struct Line {
    std::size_t para;
    std::size_t begin;
    std::size_t end;
    bool last;
  };
  // Display line n, counted from 0 (n < LineCount()).
  Line LineAt(std::size_t n) const;
  // The display line, from 0, that shows pos; a wrap point belongs to the line it starts.
  std::size_t LineOf(TextPos pos) const;
  // The display line, from 0, where paragraph para starts.
  std::size_t FirstLineOf(std::size_t para) const;

  // Calls f(index, text) for paragraphs from first on, towards the end or the start, until f
  // returns true; returns whether it did.
  template <class F>
  bool Scan(std::size_t first, bool backward, F f) const;

  // The first occurrence at or after start, or backward the last one that ends at or before
  // it, that lies inside one paragraph. finder has Size(), First(bytes, from) and
  // Last(bytes, limit) over a string_view, as PatternFinder; it searches a whole block at a
  // time, and an occurrence across two paragraphs' bytes is passed over.
  template <class Finder>
  std::optional<TextPos> Find(const Finder& finder, TextPos start, bool backward) const;

  // Whether any paragraph holds any of needles (or, rarely, two neighbours do between them).
  bool ContainsAny(const std::vector<std::string_view>& needles) const;

  // Bytes the buffer holds on the heap and in itself, for the memory benchmark.
  std::size_t MemoryUse() const;

 private:
  // The texts of a block's paragraphs one after another, where each ends, and their line
  // counts: summing a block's counts runs over one small contiguous array, which keeps
  // locating a display line cheap in a large text.
  struct Block {
    std::string bytes;
    std::vector<std::uint32_t> ends;
    std::vector<std::uint32_t> counts;
    std::size_t lines = 0;
    std::size_t Size() const { return ends.size(); }
    std::size_t Begin(std::size_t k) const { return k == 0 ? 0 : ends[k - 1]; }
    std::string_view Text(std::size_t k) const {
      return std::string_view(bytes).substr(Begin(k), ends[k] - Begin(k));
    }
  };
  // A block is filled to this many paragraphs or bytes while loading, and split when an edit
  // makes it twice as large, so that an edit moves at most a few tens of kilobytes.
  static constexpr std::size_t kBlockParas = 1024;
  static constexpr std::size_t kBlockBytes = 32 * 1024;

  std::uint32_t LinesOf(std::string_view text) const;
  // Recounts the display lines of every paragraph after the wrap column or encoding changed.
  void RelayoutAll();
  // Replaces count bytes at offset of paragraph para, k in block b, by text; relayouts it.
  void Splice(std::size_t para, std::size_t b, std::size_t k, std::size_t offset, std::size_t count,
              std::string_view text);
  // Brings the cached wrap starts up to date after such a replacement; text is the new one.
  void Rewrap(std::string_view text, std::size_t offset, std::size_t removed, std::size_t inserted);
  void SetLines(std::size_t b, std::size_t k, std::uint32_t lines);
  // Block index and index in that block of paragraph i.
  std::pair<std::size_t, std::size_t> Locate(std::size_t i) const;
  // Recounts the lines of paragraph i after its text changed.
  void Relayout(std::size_t block, std::size_t index);
  void InsertParagraphs(std::size_t at, const std::vector<std::string>& texts);
  void EraseParagraphs(std::size_t first, std::size_t count);
  void SplitBlock(std::size_t block);
  const std::vector<std::size_t>& StartsOf(std::size_t para) const;

  // A block and the indexes of its first paragraph and display line. Edits, painting and
  // search look near where they looked last, so seeking a block starts from the last one found.
  struct Place {
    std::size_t block = SIZE_MAX;
    std::size_t firstPara = 0;
    std::size_t firstLine = 0;
  };
  // The block holding display line target (byLine) or paragraph target; target must exist.
  Place Seek(bool byLine, std::size_t target) const;
  void ForgetPlace() const { place_.block = SIZE_MAX; }

  std::vector<Block> blocks_;
  mutable Place place_;
  std::size_t paraCount_ = 0;
  std::size_t byteCount_ = 0;
  std::size_t lineCount_ = 0;
  int wrapColumn_ = 0;
  TextEncoding encoding_ = TextEncoding::Windows1252;
  // Wrap starts of the paragraph asked for last; painting asks for the same one repeatedly.
  mutable std::size_t cachedPara_ = SIZE_MAX;
  mutable std::uint64_t cachedVersion_ = 0;
  mutable std::vector<std::size_t> cachedStarts_;
  std::uint64_t version_ = 1;
};

template <class F>
bool TextBuffer::Scan(std::size_t first, bool backward, F f) const {
  if (first >= paraCount_) {
    return false;
  }
  auto [b, i] = Locate(first);
  std::size_t index = first;
  if (!backward) {
    for (; b < blocks_.size(); ++b, i = 0) {
      for (; i < blocks_[b].Size(); ++i, ++index) {
        if (f(index, blocks_[b].Text(i))) {
          return true;
        }
      }
    }
    return false;
  }
  for (;;) {
    for (;;) {
      if (f(index, blocks_[b].Text(i))) {
        return true;
      }
      if (i == 0) {
        break;
      }
      --i;
      --index;
    }
    if (b == 0) {
      return false;
    }
    --b;
    --index;
    i = blocks_[b].Size() - 1;
  }
}

template <class Finder>
std::optional<TextPos> TextBuffer::Find(const Finder& finder, TextPos start, bool backward) const {
  if (start.para >= paraCount_) {
    return std::nullopt;
  }
  auto [b, k] = Locate(start.para);
  std::size_t base = start.para - k;  // the index of block b's first paragraph
  const std::size_t m = finder.Size();
  auto paraOf = [](const Block& block, std::size_t at) {
    return static_cast<std::size_t>(std::upper_bound(block.ends.begin(), block.ends.end(), at) -
                                    block.ends.begin());
  };
  std::size_t at = blocks_[b].Begin(k) + std::min(start.offset, blocks_[b].Text(k).size());
  if (!backward) {
    for (;;) {
      const Block& block = blocks_[b];
      while (const std::optional<std::size_t> hit = finder.First(block.bytes, at)) {
        const std::size_t p = paraOf(block, *hit);
        if (*hit + m <= block.ends[p]) {
          return TextPos{base + p, *hit - block.Begin(p)};
        }
        at = block.ends[p];  // every later start in that paragraph runs across its end too
      }
      base += block.Size();
      if (++b == blocks_.size()) {
        return std::nullopt;
      }
      at = 0;
    }
  }
  for (;;) {
    const Block& block = blocks_[b];
    while (const std::optional<std::size_t> hit = finder.Last(block.bytes, at)) {
      const std::size_t p = paraOf(block, *hit);
      if (*hit + m <= block.ends[p]) {
        return TextPos{base + p, *hit - block.Begin(p)};
      }
      at = block.ends[p];  // an earlier start in that paragraph may still end inside it
    }
    if (b == 0) {
      return std::nullopt;
    }
    --b;
    base -= blocks_[b].Size();
    at = blocks_[b].bytes.size();
  }
}

}  // namespace veskor
