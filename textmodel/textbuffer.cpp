#include "textmodel/textbuffer.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <tuple>

#include "engine/html5/encoding.h"

namespace veskor {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// ForEachWrap for text without tabs, where a column is a byte: a line at a time, looking back
// for the blank.
template <class F>
[[gnu::always_inline]] inline void ForEachWrapOfBytes(std::string_view text, std::size_t width,
                                                      F& onStart) {
  std::size_t start = 0;
  while (text.size() - start > width) {
    const std::size_t over = start + width;  // the first byte that does not fit
    std::size_t brk = over;
    if (text[over] == ' ') {
      brk = over + 1;
    } else if (const void* blank = memrchr(text.data() + start, ' ', width)) {
      brk = static_cast<std::size_t>(static_cast<const char*>(blank) - text.data()) + 1;
    }
    if (brk >= text.size() || onStart(brk)) {
      return;
    }
    start = brk;
  }
}

// Where a line breaks whose byte c at i does not fit; lastBreak is behind the last blank that
// fitted, 0 when none.
[[gnu::always_inline]] inline std::size_t ChooseBreak(char c, std::size_t i, std::size_t lineStart,
                                                      std::size_t lastBreak) {
  if (IsBlank(c)) {
    return i + 1;  // the blank hangs at the end of the line
  }
  return lastBreak > lineStart ? lastBreak : i;
}

// ForEachWrap for text with tabs: a byte at a time, each tab to its next stop.
template <class F>
[[gnu::always_inline]] inline void ForEachWrapOfColumns(std::string_view text, std::size_t width,
                                                        F& onStart) {
  std::size_t lineStart = 0;
  std::size_t col = 0;
  std::size_t lastBreak = 0;  // behind the last blank that fitted, 0 when none
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const std::size_t next = AdvanceColumn(col, c);
    if (next <= width || i == lineStart) {
      col = next;
      if (IsBlank(c)) {
        lastBreak = i + 1;
      }
      continue;
    }
    const std::size_t brk = ChooseBreak(c, i, lineStart, lastBreak);
    if (brk >= text.size() || onStart(brk)) {
      return;
    }
    lineStart = brk;
    col = 0;
    lastBreak = 0;
    i = brk - 1;  // rescan from the new line's start
  }
}

// ForEachWrap for UTF-8 of characters of one cell that breaks only behind spaces: a character
// starts at each byte that does not continue a sequence.
template <class F>
void ForEachWrapOfNarrow(std::string_view text, std::size_t width, F& onStart) {
  std::size_t lineStart = 0;
  std::size_t col = 0;
  std::size_t lastBreak = 0;  // behind the last space that fitted, 0 when none
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) {
      continue;
    }
    if (col < width || i == lineStart) {
      ++col;
      lastBreak = c == ' ' ? i + 1 : lastBreak;
      continue;
    }
    const std::size_t brk = ChooseBreak(c, i, lineStart, lastBreak);
    if (brk >= text.size() || onStart(brk)) {
      return;
    }
    lineStart = brk;
    col = 0;
    lastBreak = 0;
    i = brk - 1;
  }
}

// Where the UTF-8 line that starts at lineStart breaks: behind the last opportunity of
// Unicode's line-breaking rules that fits in width cells, or else before the character that
// does not fit, never inside one; text.size() when the rest fits.
std::size_t LineBreakOfCharacters(std::string_view text, std::size_t lineStart, std::size_t width,
                                  const std::vector<std::size_t>& breaks) {
  CharacterWalker walker(TextEncoding::Utf8, text, lineStart);
  auto opportunity = std::lower_bound(breaks.begin(), breaks.end(), lineStart + 1);
  std::size_t col = 0;
  std::size_t lastBreak = 0;  // the last opportunity in the line, 0 when none
  Character c;
  while (walker.Next(c)) {
    const bool tab = c.Look == CharacterLook::Tab;
    const std::size_t next = tab ? AdvanceColumn(col, '\t') : col + c.Cells;
    if (next > width && c.Begin != lineStart) {
      if (tab || c.First == ' ') {
        return c.End;  // the blank hangs at the end of the line
      }
      return lastBreak > lineStart ? lastBreak : c.Begin;
    }
    col = next;
    // An opportunity inside what is one character here (ICU reads an invalid byte as U+FFFD)
    // is passed over.
    for (; opportunity != breaks.end() && *opportunity <= c.End; ++opportunity) {
      lastBreak = *opportunity == c.End ? c.End : lastBreak;
    }
  }
  return text.size();
}

// Whether UTF-8 text surely fits in width cells, cheaply: where it is valid UTF-8 a character
// below U+0800 takes at most one cell and any other at most two, and a tab goes to the stop
// after the column reached so far.
bool FitsInCells(std::string_view text, std::size_t width) {
  std::size_t cells = 0;
  if (std::memchr(text.data(), '\t', text.size()) == nullptr) {
    // Without tabs, a count of the lead bytes and of those of three or four, without branches.
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      cells +=
          static_cast<std::size_t>((byte & 0xC0) != 0x80) + static_cast<std::size_t>(byte >= 0xE0);
    }
  } else {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == '\t') {
        cells = AdvanceColumn(cells, c);
      } else {
        cells += byte < 0x80 || (byte >= 0xC0 && byte < 0xE0) ? 1 : byte >= 0xE0 ? 2 : 0;
      }
    }
  }
  return cells <= width && IsValidUtf8(text);
}

// ForEachWrap for UTF-8, a line at a time.
template <class F>
void ForEachWrapOfCharacters(std::string_view text, std::size_t width, F& onStart) {
  thread_local std::vector<std::size_t> breaks;
  LineBreakOpportunities(text, breaks);
  std::size_t lineStart = 0;
  for (;;) {
    const std::size_t brk = LineBreakOfCharacters(text, lineStart, width, breaks);
    if (brk >= text.size() || onStart(brk)) {
      return;
    }
    lineStart = brk;
  }
}

// Calls onStart(offset) for each display line after the first, until it returns true. A line's
// end depends only on where it starts and on the bytes from there on.
template <class F>
void ForEachWrap(std::string_view text, int column, TextEncoding encoding, F onStart) {
  // A paragraph that fits is left here: with this test merged into the next, GCC gives the
  // tab loop a branch where it has a conditional move, and tabbed text wraps far slower. No
  // character of UTF-8 takes more cells than bytes.
  if (column < 1 || (text.size() <= static_cast<std::size_t>(column) &&
                     std::memchr(text.data(), '\t', text.size()) == nullptr)) {
    return;
  }
  const auto width = static_cast<std::size_t>(column);
  if (encoding == TextEncoding::Utf8) {
    if (FitsInCells(text, width)) {
      return;
    }
    if (BreaksOnlyAfterSpaces(text)) {
      ForEachWrapOfNarrow(text, width, onStart);
    } else {
      ForEachWrapOfCharacters(text, width, onStart);
    }
  } else if (std::memchr(text.data(), '\t', text.size()) == nullptr) {
    ForEachWrapOfBytes(text, width, onStart);
  } else {
    ForEachWrapOfColumns(text, width, onStart);
  }
}

}  // namespace

void WrapParagraph(std::string_view text, int column, std::vector<std::size_t>& starts,
                   TextEncoding encoding) {
  starts.assign(1, 0);
  ForEachWrap(text, column, encoding, [&](std::size_t s) {
    starts.push_back(s);
    return false;
  });
}

std::size_t CountWrappedLines(std::string_view text, int column, TextEncoding encoding) {
  std::size_t n = 1;
  ForEachWrap(text, column, encoding, [&](std::size_t) {
    ++n;
    return false;
  });
  return n;
}

TextBuffer::TextBuffer() {
  Reset();
  AppendParagraph({});
}

std::uint32_t TextBuffer::LinesOf(std::string_view text) const {
  return static_cast<std::uint32_t>(CountWrappedLines(text, wrapColumn_, encoding_));
}

bool TextBuffer::ContainsAny(const std::vector<std::string_view>& needles) const {
  return std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& block) {
    return std::any_of(needles.begin(), needles.end(), [&](std::string_view needle) {
      return std::string_view(block.bytes).find(needle) != std::string_view::npos;
    });
  });
}

std::string_view TextBuffer::Paragraph(std::size_t i) const {
  auto [b, k] = Locate(i);
  return blocks_[b].Text(k);
}

TextBuffer::Place TextBuffer::Seek(bool byLine, std::size_t target) const {
  Place p = place_.block < blocks_.size() ? place_ : Place{0, 0, 0};
  auto first = [&] { return byLine ? p.firstLine : p.firstPara; };
  auto size = [&] { return byLine ? blocks_[p.block].lines : blocks_[p.block].Size(); };
  while (target < first()) {
    --p.block;
    p.firstPara -= blocks_[p.block].Size();
    p.firstLine -= blocks_[p.block].lines;
  }
  while (target >= first() + size()) {
    p.firstPara += blocks_[p.block].Size();
    p.firstLine += blocks_[p.block].lines;
    if (++p.block == blocks_.size()) {
      throw std::logic_error("paragraph or line count out of step");
    }
  }
  place_ = p;
  return p;
}

std::pair<std::size_t, std::size_t> TextBuffer::Locate(std::size_t i) const {
  if (i >= paraCount_) {
    throw std::out_of_range("paragraph index out of range");
  }
  const Place p = Seek(false, i);
  return {p.block, i - p.firstPara};
}

void TextBuffer::SetWrap(bool on, int column) {
  const int effective = on && column >= 1 ? column : 0;
  if (effective == wrapColumn_) {
    return;
  }
  wrapColumn_ = effective;
  RelayoutAll();
}

void TextBuffer::SetEncoding(TextEncoding encoding) {
  if (encoding == encoding_) {
    return;
  }
  encoding_ = encoding;
  RelayoutAll();
}

void TextBuffer::RelayoutAll() {
  ++version_;
  ForgetPlace();
  lineCount_ = 0;
  for (Block& block : blocks_) {
    block.lines = 0;
    for (std::size_t k = 0; k < block.Size(); ++k) {
      block.counts[k] = LinesOf(block.Text(k));
      block.lines += block.counts[k];
    }
    lineCount_ += block.lines;
  }
}

void TextBuffer::Reset() {
  ForgetPlace();
  blocks_.clear();
  paraCount_ = 0;
  byteCount_ = 0;
  lineCount_ = 0;
  ++version_;
}

namespace {

void CheckBlockSize(std::size_t bytes) {
  if (bytes > UINT32_MAX) {
    throw std::length_error("paragraph too long for the text control");
  }
}

template <class V>
void ShrinkBlockVector(V& v) {
  if (v.capacity() > v.size()) {
    v.shrink_to_fit();
  }
}

}  // namespace

void TextBuffer::AppendParagraph(std::string_view text) {
  if (blocks_.empty() || blocks_.back().Size() >= kBlockParas ||
      blocks_.back().bytes.size() >= kBlockBytes) {
    if (!blocks_.empty()) {
      Block& full = blocks_.back();
      ShrinkBlockVector(full.bytes);
      ShrinkBlockVector(full.ends);
      ShrinkBlockVector(full.counts);
    }
    blocks_.emplace_back();
  }
  ForgetPlace();
  Block& block = blocks_.back();
  CheckBlockSize(block.bytes.size() + text.size());
  const std::uint32_t lines = LinesOf(text);
  block.bytes.append(text);
  block.ends.push_back(static_cast<std::uint32_t>(block.bytes.size()));
  block.counts.push_back(lines);
  block.lines += lines;
  byteCount_ += text.size();
  lineCount_ += lines;
  ++paraCount_;
  ++version_;
}

void TextBuffer::ShrinkToFit() {
  blocks_.shrink_to_fit();
  for (Block& block : blocks_) {
    ShrinkBlockVector(block.bytes);
    ShrinkBlockVector(block.ends);
    ShrinkBlockVector(block.counts);
  }
}

void TextBuffer::Relayout(std::size_t b, std::size_t k) {
  SetLines(b, k, LinesOf(blocks_[b].Text(k)));
}

void TextBuffer::SetLines(std::size_t b, std::size_t k, std::uint32_t lines) {
  std::uint32_t& count = blocks_[b].counts[k];
  if (lines != count && b < place_.block) {
    ForgetPlace();  // the first line of the block remembered has moved
  }
  blocks_[b].lines = blocks_[b].lines - count + lines;
  lineCount_ = lineCount_ - count + lines;
  count = lines;
  ++version_;
}

void TextBuffer::Splice(std::size_t para, std::size_t b, std::size_t k, std::size_t offset,
                        std::size_t count, std::string_view text) {
  Block& block = blocks_[b];
  CheckBlockSize(block.bytes.size() - count + text.size());
  block.bytes.replace(block.Begin(k) + offset, count, text);
  const auto grow = static_cast<std::uint32_t>(text.size() - count);  // wraps round as needed
  for (std::size_t j = k; j < block.Size(); ++j) {
    block.ends[j] += grow;
  }
  byteCount_ = byteCount_ - count + text.size();
  // Unicode's line-breaking rules look back past a line's start, and an edit can join the
  // bytes around it into one character: UTF-8 paragraphs are wrapped again whole.
  if (wrapColumn_ < 1 || cachedPara_ != para || cachedVersion_ != version_ ||
      encoding_ == TextEncoding::Utf8) {
    Relayout(b, k);
    return;
  }
  // The paragraph's wrap starts are at hand: rewrap only from shortly before the edit until
  // the lines meet the old ones again, so that typing in a long paragraph stays cheap.
  Rewrap(block.Text(k), offset, count, text.size());
  SetLines(b, k, static_cast<std::uint32_t>(cachedStarts_.size()));
  cachedVersion_ = version_;
}

void TextBuffer::Rewrap(std::string_view text, std::size_t offset, std::size_t removed,
                        std::size_t inserted) {
  std::vector<std::size_t>& starts = cachedStarts_;
  // A line's end looks at most a column past its start, and the line after next starts beyond
  // that: lines two before the edited one keep their starts.
  std::size_t first = static_cast<std::size_t>(
                          std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) -
                      1;
  first = first >= 2 ? first - 2 : 0;
  const std::size_t from = starts[first];
  // Old starts at or behind the edit's end, as offsets of the new text, meet new ones exactly
  // where the lines agree again.
  auto old = std::lower_bound(starts.begin(), starts.end(), offset + removed);
  auto shifted = [&](std::vector<std::size_t>::iterator it) { return *it - removed + inserted; };
  std::vector<std::size_t> fresh(starts.begin(),
                                 starts.begin() + static_cast<std::ptrdiff_t>(first) + 1);
  bool met = false;
  ForEachWrap(text.substr(from), wrapColumn_, encoding_, [&](std::size_t s) {
    s += from;
    while (old != starts.end() && shifted(old) < s) {
      ++old;
    }
    if (old != starts.end() && shifted(old) == s) {
      met = true;
      return true;
    }
    fresh.push_back(s);
    return false;
  });
  if (met) {
    for (; old != starts.end(); ++old) {
      fresh.push_back(shifted(old));
    }
  }
  starts.swap(fresh);
}

void TextBuffer::SplitBlock(std::size_t b) {
  while (blocks_[b].Size() > 2 * kBlockParas ||
         (blocks_[b].Size() > 1 && blocks_[b].bytes.size() > 2 * kBlockBytes)) {
    Block& head = blocks_[b];
    // Cut in the middle by paragraphs, or where the bytes pass their middle.
    std::size_t cut = head.Size() / 2;
    if (head.Size() <= 2 * kBlockParas) {
      const auto half = static_cast<std::uint32_t>(head.bytes.size() / 2);
      cut = static_cast<std::size_t>(
          std::upper_bound(head.ends.begin(), head.ends.end() - 1, half) - head.ends.begin());
      cut = std::clamp<std::size_t>(cut, 1, head.Size() - 1);
    }
    Block tail;
    const std::uint32_t from = head.ends[cut - 1];
    tail.bytes.assign(head.bytes, from);
    for (std::size_t j = cut; j < head.Size(); ++j) {
      tail.ends.push_back(head.ends[j] - from);
      tail.counts.push_back(head.counts[j]);
      tail.lines += head.counts[j];
    }
    head.bytes.resize(from);
    head.bytes.shrink_to_fit();
    head.ends.resize(cut);
    head.counts.resize(cut);
    head.lines -= tail.lines;
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
  }
}

void TextBuffer::InsertParagraphs(std::size_t at, const std::vector<std::string>& texts) {
  std::size_t b;
  std::size_t k;
  if (at == paraCount_) {
    b = blocks_.size() - 1;
    k = blocks_[b].Size();
  } else {
    std::tie(b, k) = Locate(at);
  }
  ForgetPlace();
  Block& block = blocks_[b];
  std::string joined;
  std::vector<std::uint32_t> ends;
  std::vector<std::uint32_t> counts;
  ends.reserve(texts.size());
  counts.reserve(texts.size());
  const std::size_t base = block.Begin(k);
  for (const std::string& t : texts) {
    const std::uint32_t lines = LinesOf(t);
    joined.append(t);
    CheckBlockSize(block.bytes.size() + joined.size());
    ends.push_back(static_cast<std::uint32_t>(base + joined.size()));
    counts.push_back(lines);
    block.lines += lines;
    lineCount_ += lines;
  }
  byteCount_ += joined.size();
  paraCount_ += texts.size();
  block.bytes.insert(base, joined);
  const auto grow = static_cast<std::uint32_t>(joined.size());
  for (std::size_t j = k; j < block.Size(); ++j) {
    block.ends[j] += grow;
  }
  const auto pos = static_cast<std::ptrdiff_t>(k);
  block.ends.insert(block.ends.begin() + pos, ends.begin(), ends.end());
  block.counts.insert(block.counts.begin() + pos, counts.begin(), counts.end());
  SplitBlock(b);
  ++version_;
}

void TextBuffer::EraseParagraphs(std::size_t first, std::size_t count) {
  if (count == 0) {
    return;
  }
  auto [b, k] = Locate(first);
  ForgetPlace();
  while (count > 0) {
    Block& block = blocks_[b];
    const std::size_t n = std::min(count, block.Size() - k);
    for (std::size_t j = k; j < k + n; ++j) {
      block.lines -= block.counts[j];
      lineCount_ -= block.counts[j];
    }
    const std::size_t from = block.Begin(k);
    const std::size_t removed = block.ends[k + n - 1] - from;
    block.bytes.erase(from, removed);
    byteCount_ -= removed;
    const auto shrink = static_cast<std::uint32_t>(removed);
    for (std::size_t j = k + n; j < block.Size(); ++j) {
      block.ends[j] -= shrink;
    }
    const auto lo = static_cast<std::ptrdiff_t>(k);
    const auto hi = static_cast<std::ptrdiff_t>(k + n);
    block.ends.erase(block.ends.begin() + lo, block.ends.begin() + hi);
    block.counts.erase(block.counts.begin() + lo, block.counts.begin() + hi);
    paraCount_ -= n;
    count -= n;
    if (block.Size() == 0) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    } else {
      ++b;
    }
    k = 0;
  }
  ++version_;
}

TextPos TextBuffer::Insert(TextPos pos, std::string_view text) {
  auto [b, k] = Locate(pos.para);
  const std::size_t size = blocks_[b].Text(k).size();
  if (pos.offset > size) {
    throw std::out_of_range("insert position out of range");
  }
  const std::size_t brk = text.find(kBreak);
  if (brk == std::string_view::npos) {
    Splice(pos.para, b, k, pos.offset, 0, text);
    return {pos.para, pos.offset + text.size()};
  }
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
  const TextPos end{pos.para + rest.size(), rest.back().size()};
  rest.back().append(blocks_[b].Text(k).substr(pos.offset));
  Splice(pos.para, b, k, pos.offset, size - pos.offset, text.substr(0, brk));
  InsertParagraphs(pos.para + 1, rest);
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
    Splice(from.para, b, k, from.offset, to.offset - from.offset, {});
    return removed;
  }
  const std::string_view last = Paragraph(to.para);
  const std::string tail(last.substr(std::min(to.offset, last.size())));
  EraseParagraphs(from.para + 1, to.para - from.para);
  std::tie(b, k) = Locate(from.para);
  const std::size_t size = blocks_[b].Text(k).size();
  Splice(from.para, b, k, from.offset, size - from.offset, tail);
  return removed;
}

const std::vector<std::size_t>& TextBuffer::StartsOf(std::size_t para) const {
  if (cachedPara_ != para || cachedVersion_ != version_) {
    WrapParagraph(Paragraph(para), wrapColumn_, cachedStarts_, encoding_);
    cachedPara_ = para;
    cachedVersion_ = version_;
  }
  return cachedStarts_;
}

TextBuffer::Line TextBuffer::LineAt(std::size_t n) const {
  if (n >= lineCount_) {
    throw std::out_of_range("display line out of range");
  }
  const Place place = Seek(true, n);
  const std::size_t b = place.block;
  std::size_t para = place.firstPara;
  n -= place.firstLine;
  const std::vector<std::uint32_t>& counts = blocks_[b].counts;
  std::size_t k = 0;
  while (n >= counts[k]) {
    n -= counts[k];
    ++k;
  }
  para += k;
  const std::size_t size = blocks_[b].ends[k] - blocks_[b].Begin(k);
  if (counts[k] == 1) {
    return {para, 0, size, true};
  }
  const auto& starts = StartsOf(para);
  const bool last = n + 1 == starts.size();
  return {para, starts[n], last ? size : starts[n + 1], last};
}

std::size_t TextBuffer::FirstLineOf(std::size_t para) const {
  if (para >= paraCount_) {
    throw std::out_of_range("paragraph index out of range");
  }
  const Place place = Seek(false, para);
  const std::uint32_t* counts = blocks_[place.block].counts.data();
  return std::accumulate(counts, counts + (para - place.firstPara), place.firstLine);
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
  total += cachedStarts_.capacity() * sizeof(std::size_t);
  for (const Block& block : blocks_) {
    total += block.bytes.capacity() + 1;
    total += block.ends.capacity() * sizeof(std::uint32_t);
    total += block.counts.capacity() * sizeof(std::uint32_t);
  }
  return total;
}

}  // namespace veskor
