/*
 * Holds a text as paragraphs grouped into blocks, each block keeping its paragraphs' display line
 * counts and the sums of their lines and bytes. Lookups walk block by block and skip whole blocks
 * by these figures. An edit must bring counts, block sums and buffer totals back into step and
 * raise version_, which outdates the wrap positions StartsOf keeps. Counting lines and listing
 * their starts both go through ForEachWrap, so the two agree.
 */
#include "platform/textbuffer.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <tuple>

namespace veskor {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Calls onStart(offset) for each display line after the first.
template <class F>
void ForEachWrap(std::string_view text, int column, F onStart) {
  // A column below 1 means no wrapping. A tab can take more than one column, so a text with tabs
  // is scanned even when its bytes would fit.
  if (column < 1 || (text.size() <= static_cast<std::size_t>(column) &&
                     std::memchr(text.data(), '\t', text.size()) == nullptr)) {
    return;
  }
  const auto width = static_cast<std::size_t>(column);
  if (std::memchr(text.data(), '\t', text.size()) == nullptr) {
    // Without tabs a column is a byte: jump a line at a time and look back for the blank.
    std::size_t start = 0;
    while (text.size() - start > width) {
      const std::size_t over = start + width;  // the first byte that does not fit
      std::size_t brk = over;
      // With width 5, "abc def" has 'e' at offset 5; the last blank within the line is at 3, so
      // the next line starts at 4. Without a blank the word is cut at over.
      if (text[over] == ' ') {
        brk = over + 1;
      } else if (const void* blank = memrchr(text.data() + start, ' ', width)) {
        brk = static_cast<std::size_t>(static_cast<const char*>(blank) - text.data()) + 1;
      }
      // A break at the very end would open an empty line: "hello " at width 5 stays one line with
      // its blank hanging over.
      if (brk >= text.size()) {
        return;
      }
      onStart(brk);
      start = brk;
    }
    return;
  }
  std::size_t lineStart = 0;
  std::size_t col = 0;
  std::size_t lastBreak = 0;  // behind the last blank that fitted, 0 when none
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const std::size_t next = AdvanceColumn(col, c);
    // The first character of a line is taken even when too wide, such as a tab in a narrow column;
    // otherwise brk would equal lineStart and the scan would never advance.
    if (next <= width || i == lineStart) {
      col = next;
      if (IsBlank(c)) {
        lastBreak = i + 1;
      }
      continue;
    }
    std::size_t brk;
    if (IsBlank(c)) {
      brk = i + 1;  // the blank hangs at the end of the line
    } else if (lastBreak > lineStart) {
      brk = lastBreak;
    } else {
      brk = i;
    }
    if (brk >= text.size()) {
      return;
    }
    onStart(brk);
    lineStart = brk;
    col = 0;
    lastBreak = 0;
    i = brk - 1;  // rescan from the new line's start
  }
}

}  // namespace

// The list begins with offset 0 whatever the text, so an empty paragraph still has one display
// line.
void WrapParagraph(std::string_view text, int column, std::vector<std::size_t>& starts) {
  starts.assign(1, 0);
  ForEachWrap(text, column, [&](std::size_t s) { starts.push_back(s); });
}

std::size_t CountWrappedLines(std::string_view text, int column) {
  std::size_t n = 1;
  ForEachWrap(text, column, [&](std::size_t) { ++n; });
  return n;
}

// Reset alone leaves no paragraph and no block; the empty one appended here makes position {0, 0}
// valid and gives InsertParagraphs a last block.
TextBuffer::TextBuffer() {
  Reset();
  AppendParagraph({});
}

std::uint32_t TextBuffer::LinesOf(std::string_view text) const {
  return static_cast<std::uint32_t>(CountWrappedLines(text, wrapColumn_));
}

const std::string& TextBuffer::Paragraph(std::size_t i) const {
  auto [b, k] = Locate(i);
  return blocks_[b].texts[k];
}

std::pair<std::size_t, std::size_t> TextBuffer::Locate(std::size_t i) const {
  if (i >= paraCount_) {
    throw std::out_of_range("paragraph index out of range");
  }
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const std::size_t n = blocks_[b].texts.size();
    if (i < n) {
      return {b, i};
    }
    i -= n;
  }
  throw std::logic_error("paragraph count out of step");
}

void TextBuffer::SetWrap(bool on, int column) {
  // 0 stands for no wrapping, so wrap turned off and a column below 1 give the same layout and
  // need no recount between them.
  const int effective = on && column >= 1 ? column : 0;
  if (effective == wrapColumn_) {
    return;
  }
  wrapColumn_ = effective;
  ++version_;
  lineCount_ = 0;
  for (Block& block : blocks_) {
    block.lines = 0;
    for (std::size_t k = 0; k < block.texts.size(); ++k) {
      block.counts[k] = LinesOf(block.texts[k]);
      block.lines += block.counts[k];
    }
    lineCount_ += block.lines;
  }
}

void TextBuffer::Reset() {
  blocks_.clear();
  paraCount_ = 0;
  byteCount_ = 0;
  lineCount_ = 0;
  ++version_;
}

void TextBuffer::AppendParagraph(std::string text) {
  if (blocks_.empty() || blocks_.back().texts.size() >= kBlockParas) {
    blocks_.emplace_back();
    blocks_.back().texts.reserve(kBlockParas);
    blocks_.back().counts.reserve(kBlockParas);
  }
  Block& block = blocks_.back();
  const std::uint32_t lines = LinesOf(text);
  block.bytes += text.size();
  block.lines += lines;
  byteCount_ += text.size();
  lineCount_ += lines;
  ++paraCount_;
  block.texts.push_back(std::move(text));
  block.counts.push_back(lines);
  ++version_;
}

// Call after the paragraph's string has changed: the old line count leaves the block and buffer
// sums and the new one goes in. Byte sums are the caller's job.
void TextBuffer::Relayout(std::size_t b, std::size_t k) {
  std::uint32_t& count = blocks_[b].counts[k];
  const std::uint32_t lines = LinesOf(blocks_[b].texts[k]);
  blocks_[b].lines = blocks_[b].lines - count + lines;
  lineCount_ = lineCount_ - count + lines;
  count = lines;
  ++version_;
}

// Cuts kBlockParas paragraphs off the end until at most twice that many remain. Each tail goes
// directly behind block b, in front of those cut earlier, so the paragraph order holds.
void TextBuffer::SplitBlock(std::size_t b) {
  while (blocks_[b].texts.size() > 2 * kBlockParas) {
    Block tail;
    // Bound anew on each pass, since the insert at the end may move the blocks and leave
    // references dangling.
    auto& texts = blocks_[b].texts;
    auto& counts = blocks_[b].counts;
    const auto cut = static_cast<std::ptrdiff_t>(texts.size() - kBlockParas);
    tail.texts.assign(std::make_move_iterator(texts.begin() + cut),
                      std::make_move_iterator(texts.end()));
    tail.counts.assign(counts.begin() + cut, counts.end());
    texts.erase(texts.begin() + cut, texts.end());
    counts.erase(counts.begin() + cut, counts.end());
    for (std::size_t k = 0; k < tail.texts.size(); ++k) {
      tail.lines += tail.counts[k];
      tail.bytes += tail.texts[k].size();
    }
    blocks_[b].lines -= tail.lines;
    blocks_[b].bytes -= tail.bytes;
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
  }
}

// Inserts in front of paragraph at, or behind the last one when at equals paraCount_. That case
// needs an existing block and is handled apart because Locate accepts only existing paragraphs.
void TextBuffer::InsertParagraphs(std::size_t at, std::vector<std::string> texts) {
  std::size_t b;
  std::size_t k;
  if (at == paraCount_) {
    b = blocks_.size() - 1;
    k = blocks_[b].texts.size();
  } else {
    std::tie(b, k) = Locate(at);
  }
  std::vector<std::uint32_t> counts;
  counts.reserve(texts.size());
  Block& block = blocks_[b];
  for (const std::string& t : texts) {
    const std::uint32_t lines = LinesOf(t);
    block.lines += lines;
    block.bytes += t.size();
    lineCount_ += lines;
    byteCount_ += t.size();
    counts.push_back(lines);
  }
  paraCount_ += texts.size();
  const auto pos = static_cast<std::ptrdiff_t>(k);
  block.texts.insert(block.texts.begin() + pos, std::make_move_iterator(texts.begin()),
                     std::make_move_iterator(texts.end()));
  block.counts.insert(block.counts.begin() + pos, counts.begin(), counts.end());
  SplitBlock(b);
  ++version_;
}

void TextBuffer::EraseParagraphs(std::size_t first, std::size_t count) {
  if (count == 0) {
    return;
  }
  auto [b, k] = Locate(first);
  while (count > 0) {
    Block& block = blocks_[b];
    const std::size_t n = std::min(count, block.texts.size() - k);
    for (std::size_t j = k; j < k + n; ++j) {
      block.lines -= block.counts[j];
      block.bytes -= block.texts[j].size();
      lineCount_ -= block.counts[j];
      byteCount_ -= block.texts[j].size();
    }
    const auto from = static_cast<std::ptrdiff_t>(k);
    const auto to = static_cast<std::ptrdiff_t>(k + n);
    block.texts.erase(block.texts.begin() + from, block.texts.begin() + to);
    block.counts.erase(block.counts.begin() + from, block.counts.begin() + to);
    paraCount_ -= n;
    count -= n;
    // Removing the emptied block brings the next one to index b, so b advances only when the block
    // stays. Later blocks are entered at paragraph 0.
    if (block.texts.empty()) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    } else {
      ++b;
    }
    k = 0;
  }
  ++version_;
}

// Returns the position behind the inserted text. Inserting X, a break and Y at offset 1 of "ab"
// gives paragraphs "aX" and "Yb" and returns offset 1 of the second.
TextPos TextBuffer::Insert(TextPos pos, std::string_view text) {
  auto [b, k] = Locate(pos.para);
  std::string& target = blocks_[b].texts[k];
  if (pos.offset > target.size()) {
    throw std::out_of_range("insert position out of range");
  }
  const std::size_t brk = text.find(kBreak);
  if (brk == std::string_view::npos) {
    target.insert(pos.offset, text);
    blocks_[b].bytes += text.size();
    byteCount_ += text.size();
    Relayout(b, k);
    return {pos.para, pos.offset + text.size()};
  }
  // Copied because the resize drops these bytes; their size leaves the sums here and returns with
  // the last new paragraph in InsertParagraphs.
  std::string tail = target.substr(pos.offset);
  blocks_[b].bytes -= tail.size();
  byteCount_ -= tail.size();
  target.resize(pos.offset);
  target.append(text.substr(0, brk));
  blocks_[b].bytes += brk;
  byteCount_ += brk;
  Relayout(b, k);

  std::vector<std::string> rest;
  std::size_t start = brk + 1;
  for (;;) {
    const std::size_t next = text.find(kBreak, start);
    if (next == std::string_view::npos) {
      rest.emplace_back(text.substr(start));
      break;
    }
    rest.emplace_back(text.substr(start, next - start));
    start = next + 1;
  }
  // Taken before the tail is appended, so that the end lies behind the new text and not behind the
  // old.
  const TextPos end{pos.para + rest.size(), rest.back().size()};
  rest.back().append(tail);
  InsertParagraphs(pos.para + 1, std::move(rest));
  return end;
}

std::string TextBuffer::Text(TextPos from, TextPos to) const {
  std::string out;
  if (to <= from) {
    return out;
  }
  Scan(from.para, false, [&](std::size_t i, std::string_view p) {
    const std::size_t begin = i == from.para ? std::min(from.offset, p.size()) : 0;
    const std::size_t end = i == to.para ? std::min(to.offset, p.size()) : p.size();
    out.append(p.substr(begin, end - begin));
    if (i == to.para) {
      return true;
    }
    out.push_back(kBreak);
    return false;
  });
  return out;
}

std::string TextBuffer::Erase(TextPos from, TextPos to) {
  if (to <= from) {
    return {};
  }
  std::string removed = Text(from, to);
  auto [b, k] = Locate(from.para);
  if (from.para == to.para) {
    std::string& p = blocks_[b].texts[k];
    p.erase(from.offset, to.offset - from.offset);
    // The size of removed, not the difference of the offsets, because both Text and erase stop at
    // the paragraph's end.
    blocks_[b].bytes -= removed.size();
    byteCount_ -= removed.size();
    Relayout(b, k);
    return removed;
  }
  // The joined text is built before anything is erased, because last refers into storage that
  // EraseParagraphs changes. From offset 1 of "abc" to offset 2 of "ghi" two paragraphs on, joined
  // is "ai" and both later paragraphs go.
  const std::string& last = Paragraph(to.para);
  std::string joined = Paragraph(from.para).substr(0, from.offset);
  joined.append(last, std::min(to.offset, last.size()));
  EraseParagraphs(from.para + 1, to.para - from.para);
  std::tie(b, k) = Locate(from.para);
  std::string& p = blocks_[b].texts[k];
  blocks_[b].bytes = blocks_[b].bytes - p.size() + joined.size();
  byteCount_ = byteCount_ - p.size() + joined.size();
  p = std::move(joined);
  Relayout(b, k);
  return removed;
}

// Keeps the starts of one paragraph, valid while version_ stands. The returned reference holds
// them only until a call for another paragraph or after an edit refills the same vector.
const std::vector<std::size_t>& TextBuffer::StartsOf(std::size_t para) const {
  if (cachedPara_ != para || cachedVersion_ != version_) {
    WrapParagraph(Paragraph(para), wrapColumn_, cachedStarts_);
    cachedPara_ = para;
    cachedVersion_ = version_;
  }
  return cachedStarts_;
}

TextBuffer::Line TextBuffer::LineAt(std::size_t n) const {
  if (n >= lineCount_) {
    throw std::out_of_range("display line out of range");
  }
  std::size_t para = 0;
  std::size_t b = 0;
  while (n >= blocks_[b].lines) {
    n -= blocks_[b].lines;
    para += blocks_[b].texts.size();
    ++b;
  }
  const std::vector<std::uint32_t>& counts = blocks_[b].counts;
  std::size_t k = 0;
  while (n >= counts[k]) {
    n -= counts[k];
    ++k;
  }
  para += k;
  const std::size_t size = blocks_[b].texts[k].size();
  if (counts[k] == 1) {
    return {para, 0, size, true};
  }
  const auto& starts = StartsOf(para);
  const bool last = n + 1 == starts.size();
  return {para, starts[n], last ? size : starts[n + 1], last};
}

std::size_t TextBuffer::FirstLineOf(std::size_t para) const {
  auto [b, k] = Locate(para);
  std::size_t line = 0;
  for (std::size_t i = 0; i < b; ++i) {
    line += blocks_[i].lines;
  }
  const std::uint32_t* counts = blocks_[b].counts.data();
  return std::accumulate(counts, counts + k, line);
}

std::size_t TextBuffer::LineOf(TextPos pos) const {
  const std::size_t first = FirstLineOf(pos.para);
  auto [b, k] = Locate(pos.para);
  if (blocks_[b].counts[k] == 1) {
    return first;
  }
  const auto& starts = StartsOf(pos.para);
  const auto it = std::upper_bound(starts.begin(), starts.end(), pos.offset);
  return first + static_cast<std::size_t>(it - starts.begin()) - 1;
}

std::size_t TextBuffer::MemoryUse() const {
  std::size_t total = sizeof(*this) + blocks_.capacity() * sizeof(Block);
  for (const Block& block : blocks_) {
    total += block.texts.capacity() * sizeof(std::string);
    total += block.counts.capacity() * sizeof(std::uint32_t);
    for (const std::string& t : block.texts) {
      if (t.capacity() > 15) {  // beyond the string's own small buffer
        total += t.capacity() + 1;
      }
    }
  }
  return total;
}

}  // namespace veskor
