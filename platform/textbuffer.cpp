#include "platform/textbuffer.h"

#include <algorithm>
#include <cstring>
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
  if (column < 1 || (text.size() <= static_cast<std::size_t>(column) &&
                     std::memchr(text.data(), '\t', text.size()) == nullptr)) {
    return;
  }
  const auto width = static_cast<std::size_t>(column);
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

void WrapParagraph(std::string_view text, int column, std::vector<std::size_t>& starts) {
  starts.assign(1, 0);
  ForEachWrap(text, column, [&](std::size_t s) { starts.push_back(s); });
}

std::size_t CountWrappedLines(std::string_view text, int column) {
  std::size_t n = 1;
  ForEachWrap(text, column, [&](std::size_t) { ++n; });
  return n;
}

TextBuffer::TextBuffer() {
  Reset();
  AppendParagraph({});
}

std::uint32_t TextBuffer::LinesOf(std::string_view text) const {
  return static_cast<std::uint32_t>(CountWrappedLines(text, wrapColumn_));
}

const std::string& TextBuffer::Paragraph(std::size_t i) const {
  auto [b, k] = Locate(i);
  return blocks_[b].paras[k].text;
}

std::pair<std::size_t, std::size_t> TextBuffer::Locate(std::size_t i) const {
  if (i >= paraCount_) {
    throw std::out_of_range("paragraph index out of range");
  }
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const std::size_t n = blocks_[b].paras.size();
    if (i < n) {
      return {b, i};
    }
    i -= n;
  }
  throw std::logic_error("paragraph count out of step");
}

void TextBuffer::SetWrap(bool on, int column) {
  const int effective = on && column >= 1 ? column : 0;
  if (effective == wrapColumn_) {
    return;
  }
  wrapColumn_ = effective;
  ++version_;
  lineCount_ = 0;
  for (Block& block : blocks_) {
    block.lines = 0;
    for (Para& p : block.paras) {
      p.lines = LinesOf(p.text);
      block.lines += p.lines;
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
  if (blocks_.empty() || blocks_.back().paras.size() >= kBlockParas) {
    blocks_.emplace_back();
    blocks_.back().paras.reserve(kBlockParas);
  }
  Block& block = blocks_.back();
  const std::uint32_t lines = LinesOf(text);
  block.bytes += text.size();
  block.lines += lines;
  byteCount_ += text.size();
  lineCount_ += lines;
  ++paraCount_;
  block.paras.push_back(Para{std::move(text), lines});
  ++version_;
}

void TextBuffer::Relayout(std::size_t b, std::size_t k) {
  Para& p = blocks_[b].paras[k];
  const std::uint32_t lines = LinesOf(p.text);
  blocks_[b].lines = blocks_[b].lines - p.lines + lines;
  lineCount_ = lineCount_ - p.lines + lines;
  p.lines = lines;
  ++version_;
}

void TextBuffer::SplitBlock(std::size_t b) {
  while (blocks_[b].paras.size() > 2 * kBlockParas) {
    Block tail;
    auto& src = blocks_[b].paras;
    tail.paras.assign(std::make_move_iterator(src.end() - kBlockParas),
                      std::make_move_iterator(src.end()));
    src.erase(src.end() - kBlockParas, src.end());
    for (const Para& p : tail.paras) {
      tail.lines += p.lines;
      tail.bytes += p.text.size();
    }
    blocks_[b].lines -= tail.lines;
    blocks_[b].bytes -= tail.bytes;
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(tail));
  }
}

void TextBuffer::InsertParagraphs(std::size_t at, std::vector<std::string> texts) {
  std::size_t b;
  std::size_t k;
  if (at == paraCount_) {
    b = blocks_.size() - 1;
    k = blocks_[b].paras.size();
  } else {
    std::tie(b, k) = Locate(at);
  }
  std::vector<Para> paras;
  paras.reserve(texts.size());
  Block& block = blocks_[b];
  for (std::string& t : texts) {
    const std::uint32_t lines = LinesOf(t);
    block.lines += lines;
    block.bytes += t.size();
    lineCount_ += lines;
    byteCount_ += t.size();
    paras.push_back(Para{std::move(t), lines});
  }
  paraCount_ += paras.size();
  block.paras.insert(block.paras.begin() + static_cast<std::ptrdiff_t>(k),
                     std::make_move_iterator(paras.begin()), std::make_move_iterator(paras.end()));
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
    const std::size_t n = std::min(count, block.paras.size() - k);
    auto from = block.paras.begin() + static_cast<std::ptrdiff_t>(k);
    for (auto it = from; it != from + static_cast<std::ptrdiff_t>(n); ++it) {
      block.lines -= it->lines;
      block.bytes -= it->text.size();
      lineCount_ -= it->lines;
      byteCount_ -= it->text.size();
    }
    block.paras.erase(from, from + static_cast<std::ptrdiff_t>(n));
    paraCount_ -= n;
    count -= n;
    if (block.paras.empty()) {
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
  std::string& target = blocks_[b].paras[k].text;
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
    std::string& p = blocks_[b].paras[k].text;
    p.erase(from.offset, to.offset - from.offset);
    blocks_[b].bytes -= removed.size();
    byteCount_ -= removed.size();
    Relayout(b, k);
    return removed;
  }
  const std::string& last = Paragraph(to.para);
  std::string joined = Paragraph(from.para).substr(0, from.offset);
  joined.append(last, std::min(to.offset, last.size()));
  EraseParagraphs(from.para + 1, to.para - from.para);
  std::tie(b, k) = Locate(from.para);
  std::string& p = blocks_[b].paras[k].text;
  blocks_[b].bytes = blocks_[b].bytes - p.size() + joined.size();
  byteCount_ = byteCount_ - p.size() + joined.size();
  p = std::move(joined);
  Relayout(b, k);
  return removed;
}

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
    para += blocks_[b].paras.size();
    ++b;
  }
  std::size_t k = 0;
  while (n >= blocks_[b].paras[k].lines) {
    n -= blocks_[b].paras[k].lines;
    ++k;
  }
  para += k;
  const std::size_t size = blocks_[b].paras[k].text.size();
  if (blocks_[b].paras[k].lines == 1) {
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
  for (std::size_t i = 0; i < k; ++i) {
    line += blocks_[b].paras[i].lines;
  }
  return line;
}

std::size_t TextBuffer::LineOf(TextPos pos) const {
  const std::size_t first = FirstLineOf(pos.para);
  auto [b, k] = Locate(pos.para);
  if (blocks_[b].paras[k].lines == 1) {
    return first;
  }
  const auto& starts = StartsOf(pos.para);
  const auto it = std::upper_bound(starts.begin(), starts.end(), pos.offset);
  return first + static_cast<std::size_t>(it - starts.begin()) - 1;
}

std::size_t TextBuffer::MemoryUse() const {
  std::size_t total = sizeof(*this) + blocks_.capacity() * sizeof(Block);
  for (const Block& block : blocks_) {
    total += block.paras.capacity() * sizeof(Para);
    for (const Para& p : block.paras) {
      if (p.text.capacity() > 15) {  // beyond the string's own small buffer
        total += p.text.capacity() + 1;
      }
    }
  }
  return total;
}

}  // namespace veskor
