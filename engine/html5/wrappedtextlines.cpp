#include "engine/html5/wrappedtextlines.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/html5/linebreaks.h"
#include "engine/html5/textlines.h"

namespace veskor {
namespace {

// A paragraph is laid out once it ends or holds this much; then all its lines but the last
// are written, so a paragraph of any length needs no more memory than this.
constexpr std::size_t kParagraphHold = 64 * 1024;
// The text after a break that the line-breaking rules may look at: a line is only written
// when this much of the paragraph follows it.
constexpr std::size_t kBreakContext = 1024;
// A single word longer than this is written as it stands, without waiting for its end.
constexpr std::size_t kWordHold = 1024 * 1024;
constexpr std::size_t kColumnGap = 2;
// A table whose columns cannot fit side by side is written a row at a time, its cells one
// under the other, the later ones this much further in, as in a definition list.
constexpr std::size_t kStackedCellIndent = 4;

struct Piece {
  std::size_t begin;
  std::size_t end;
};

void ThrowIfFailed(UErrorCode status) {
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("line breaking: ") + u_errorName(status));
  }
}

bool HoldsNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Display columns of the grapheme cluster [begin, end) of text, from its first character: wide
// and fullwidth characters and emoji take two, marks, format and control characters none.
std::size_t ClusterWidth(std::string_view text, std::size_t begin, std::size_t end) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto i = static_cast<std::int32_t>(begin);
  UChar32 c = 0;
  U8_NEXT(bytes, i, static_cast<std::int32_t>(end), c);
  if (c < 0) {
    return 1;
  }
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
    return 0;
  }
  // A prepended sign stands over what follows it in its cluster, which sets the width.
  if (static_cast<std::size_t>(i) < end &&
      u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND) {
    return ClusterWidth(text, static_cast<std::size_t>(i), end);
  }
  // Below the combining marks a character alone is one column, but for the soft hyphen.
  if (c < 0x300 && static_cast<std::size_t>(i) == end) {
    return c == 0xAD ? 0 : 1;
  }
  const std::int8_t type = u_charType(c);
  const bool mark = type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
  const auto eastAsian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
  if (eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH) {
    return mark ? 0 : 2;
  }
  if (mark || type == U_FORMAT_CHAR) {
    return 0;
  }
  const auto syllable = u_getIntPropertyValue(c, UCHAR_HANGUL_SYLLABLE_TYPE);
  if (syllable == U_HST_VOWEL_JAMO || syllable == U_HST_TRAILING_JAMO) {
    return 0;
  }
  if (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION)) {
    return 2;
  }
  // An emoji written with the emoji presentation selector U+FE0F.
  if (u_hasBinaryProperty(c, UCHAR_EMOJI) &&
      text.substr(begin, end - begin).find("\xEF\xB8\x8F") != std::string_view::npos) {
    return 2;
  }
  return 1;
}

// Where a text's lines may break and how wide its pieces are, by LineBreaks and ICU's grapheme
// cluster iterator, set once on a text and reused.
class BreakFinder {
 public:
  BreakFinder() {
    UErrorCode status = U_ZERO_ERROR;
    clusters_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    ThrowIfFailed(status);
  }
  BreakFinder(const BreakFinder&) = delete;
  BreakFinder& operator=(const BreakFinder&) = delete;
  ~BreakFinder() { utext_close(&utext_); }

  // The cluster iterator is given the text when first asked: ASCII text needs none.
  void SetText(std::string_view text) {
    text_ = text;
    ascii_ = !HoldsNonAscii(text);
    lines_.SetText(text);
    clustersSet_ = false;
  }

  std::size_t Size() const { return text_.size(); }
  char At(std::size_t i) const { return text_[i]; }
  std::string_view Text(std::size_t begin, std::size_t end) const {
    return text_.substr(begin, end - begin);
  }

  // The end of the grapheme cluster that starts at pos, and its width.
  std::size_t NextCluster(std::size_t pos, std::size_t& width) {
    const auto byte = static_cast<unsigned char>(text_[pos]);
    if (byte < 0x80 &&
        (ascii_ || pos + 1 == text_.size() || static_cast<unsigned char>(text_[pos + 1]) < 0x80)) {
      width = byte < 0x20 || byte == 0x7F ? 0 : 1;
      return pos + 1;
    }
    const std::size_t end = ClusterEnd(pos);
    width = ClusterColumns(pos, end);
    return end;
  }

  // Whether [begin, end) takes at most limit columns, found without walking it where its length
  // tells: no character takes more columns than it has bytes.
  bool FitsIn(std::size_t begin, std::size_t end, std::size_t limit) {
    if (end - begin <= limit) {
      return true;
    }
    std::size_t width = 0;
    for (std::size_t pos = begin; pos < end && !ascii_;) {
      std::size_t w = 0;
      pos = NextCluster(pos, w);
      width += w;
      if (width > limit) {
        return false;
      }
    }
    return !ascii_;
  }

  std::size_t Width(std::size_t begin, std::size_t end) {
    std::size_t width = 0;
    Walk(begin, end, width);
    return width;
  }

  // Walks the clusters from begin until end is reached or passed, adding their widths to width;
  // returns where it stopped, past end when end falls inside a cluster.
  std::size_t Walk(std::size_t begin, std::size_t end, std::size_t& width) {
    if (ascii_) {
      width += end - begin;
      return end;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text_.data());
    std::size_t pos = begin;
    while (pos < end) {
      // An ASCII byte before another is a cluster of its own, in one go.
      const std::size_t asciiEnd = std::min(end, text_.size() - 1);
      for (; pos < asciiEnd && bytes[pos] < 0x80 && bytes[pos + 1] < 0x80; ++pos) {
        width += bytes[pos] < 0x20 || bytes[pos] == 0x7F ? 0 : 1;
      }
      if (pos >= end) {
        break;
      }
      std::size_t w = 0;
      pos = NextCluster(pos, w);
      width += w;
    }
    return pos;
  }

  // The breaks the rules allow, walked forward: the first after pos, then each next one; the
  // end of the text is the last.
  std::size_t FirstBreakAfter(std::size_t pos) { return lines_.Following(pos); }
  std::size_t NextBreak() { return lines_.Next(); }
  // The last break before pos at the start of a cluster, or 0.
  std::size_t BreakBefore(std::size_t pos) {
    while (pos > 0) {
      pos = lines_.Preceding(pos);
      if (pos == 0 || ascii_ || Clusters().isBoundary(Index(pos))) {
        return pos;
      }
    }
    return 0;
  }

 private:
  // The end of the cluster at pos, without ICU where its character stands alone.
  std::size_t ClusterEnd(std::size_t pos) {
    const std::size_t end = AloneClusterEnd(text_, pos);
    return end != 0 ? end : Native(Clusters().following(Index(pos)));
  }

  // The width of the cluster [begin, end); that of a cluster of one character of the Basic
  // Multilingual Plane as found the first time, for it depends on the character alone.
  std::size_t ClusterColumns(std::size_t begin, std::size_t end) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text_.data());
    auto next = Index(begin);
    UChar32 c = 0;
    U8_NEXT(bytes, next, Index(end), c);
    if (c < 0 || c > 0xFFFF || static_cast<std::size_t>(next) != end) {
      return ClusterWidth(text_, begin, end);
    }
    if (widths_.empty()) {
      widths_.assign(0x10000, kUnknownWidth);
    }
    std::uint8_t& known = widths_[static_cast<std::size_t>(c)];
    if (known == kUnknownWidth) {
      known = static_cast<std::uint8_t>(ClusterWidth(text_, begin, end));
    }
    return known;
  }

  static std::int32_t Index(std::size_t pos) { return static_cast<std::int32_t>(pos); }
  icu::BreakIterator& Clusters() {
    if (!clustersSet_) {
      UErrorCode status = U_ZERO_ERROR;
      utext_openUTF8(&utext_, text_.data(), static_cast<std::int64_t>(text_.size()), &status);
      ThrowIfFailed(status);
      clusters_->setText(&utext_, status);
      ThrowIfFailed(status);
      clustersSet_ = true;
    }
    return *clusters_;
  }
  std::size_t Native(std::int32_t index) const {
    return index == icu::BreakIterator::DONE ? text_.size() : static_cast<std::size_t>(index);
  }

  static constexpr std::uint8_t kUnknownWidth = 0xFF;

  LineBreaks lines_;
  std::vector<std::uint8_t> widths_;  // of the characters met, by code point
  std::unique_ptr<icu::BreakIterator> clusters_;
  UText utext_ = UTEXT_INITIALIZER;
  std::string_view text_;
  bool ascii_ = true;
  bool clustersSet_ = false;
};

std::size_t SkipSpaces(const BreakFinder& finder, std::size_t pos) {
  while (pos < finder.Size() && finder.At(pos) == ' ') {
    ++pos;
  }
  return pos;
}

std::size_t TrimSpaces(const BreakFinder& finder, std::size_t begin, std::size_t end) {
  while (end > begin && finder.At(end - 1) == ' ') {
    --end;
  }
  return end;
}

// The columns of width less those of its blanks at the end, never below none: a blank after a
// prepended sign is part of its cluster, whose width it does not add to.
std::size_t WithoutBlanks(std::size_t width, std::size_t blanks) {
  return width - std::min(width, blanks);
}

struct LineWidths {
  std::size_t first;
  std::size_t rest;
};

std::size_t TrailingBlanks(const BreakFinder& finder, std::size_t begin, std::size_t end) {
  return end - TrimSpaces(finder, begin, end);
}

// Breaks the text set on finder into lines of at most the given widths where the rules allow
// and never inside an unbreakable piece or a grapheme cluster; a piece wider than the line
// stands alone. Calls emit(text, width) for each line, firstLine telling which width holds.
template <typename Emit>
class LineFiller {
 public:
  LineFiller(BreakFinder& finder, std::span<const Piece> unbreakable, LineWidths widths,
             bool& firstLine, Emit& emit)
      : finder_(finder),
        unbreakable_(unbreakable),
        widths_(widths),
        firstLine_(firstLine),
        emit_(emit) {}

  // Unless final, stops where the rest could still change with the text that follows, and
  // returns where it stopped.
  std::size_t Fill(bool final) {
    const std::size_t size = finder_.Size();
    start_ = SkipSpaces(finder_, 0);
    if (start_ == size) {
      return size;
    }
    Restart();
    if (final) {
      const std::size_t textEnd = TrimSpaces(finder_, start_, size);
      if (finder_.FitsIn(start_, textEnd, Room())) {
        EmitTo(size, finder_.Width(start_, textEnd) + (size - textEnd));
        return size;
      }
    }
    // ICU is quickest at walking its breaks forward, one after the other.
    for (std::size_t end = finder_.FirstBreakAfter(start_);; end = finder_.NextBreak()) {
      if (!final && end + kBreakContext > size) {
        return start_;
      }
      if (end == size || !Inside(end)) {
        if (measured_ < end) {
          measured_ = finder_.Walk(measured_, end, pending_);
        }
        if (measured_ == end) {
          Take(end);
        }
      }
      if (end >= size) {
        break;
      }
    }
    if (start_ < size) {
      EmitTo(size, fittedWidth_ + pending_);
    }
    return size;
  }

 private:
  std::size_t Room() const {
    return std::max<std::size_t>(firstLine_ ? widths_.first : widths_.rest, 1);
  }

  // end is a break, measured. The line so far grows to it if it fits; else the line ends at
  // the last break that fitted and the next starts with what lies between.
  void Take(std::size_t end) {
    if (WithoutBlanks(fittedWidth_ + pending_, TrailingBlanks(finder_, start_, end)) <= Room()) {
      fitted_ = end;
      fittedWidth_ += pending_;
      pending_ = 0;
      return;
    }
    if (fitted_ > start_) {
      EmitTo(fitted_, fittedWidth_);
      // The blanks skipped at the new line's start are one column each.
      pending_ -= std::min(pending_, std::min(start_, end) - fitted_);
      if (start_ >= end) {
        Restart();
        return;
      }
      fitted_ = start_;
      fittedWidth_ = 0;
      if (WithoutBlanks(pending_, TrailingBlanks(finder_, start_, end)) <= Room()) {
        fitted_ = end;
        fittedWidth_ = pending_;
        pending_ = 0;
        return;
      }
    }
    EmitTo(end, fittedWidth_ + pending_);
    Restart();
  }

  void Restart() {
    fitted_ = start_;
    fittedWidth_ = 0;
    pending_ = 0;
    measured_ = std::max(measured_, start_);
  }

  // Writes the line from start_ to end, whose columns are width with its blanks at the end.
  void EmitTo(std::size_t end, std::size_t width) {
    const std::size_t textEnd = TrimSpaces(finder_, start_, end);
    emit_(finder_.Text(start_, textEnd), WithoutBlanks(width, end - textEnd));
    firstLine_ = false;
    start_ = SkipSpaces(finder_, end);
  }

  // Whether pos falls strictly inside an unbreakable piece.
  bool Inside(std::size_t pos) const {
    const auto after =
        std::upper_bound(unbreakable_.begin(), unbreakable_.end(), pos,
                         [](std::size_t p, const Piece& piece) { return p < piece.begin; });
    return after != unbreakable_.begin() && pos > (after - 1)->begin && pos < (after - 1)->end;
  }

  BreakFinder& finder_;
  std::span<const Piece> unbreakable_;
  LineWidths widths_;
  bool& firstLine_;
  Emit& emit_;
  std::size_t start_ = 0;        // where the line being filled starts
  std::size_t fitted_ = 0;       // the last break that fits on it
  std::size_t fittedWidth_ = 0;  // columns from start_ to fitted_
  std::size_t measured_ = 0;     // how far the widths are known
  std::size_t pending_ = 0;      // columns from fitted_ to measured_
};

struct Column {
  std::size_t natural = 0;  // the widest cell on one line
  std::size_t least = 0;    // the widest piece no break may split
  std::size_t width = 0;
};

class WrappedTextLines final : public TextLines {
 public:
  WrappedTextLines(PassOutput& out, std::size_t width) : out_(out), width_(width) {}

  void BeginParagraph(LineIndent indent) override {
    EndHeldTable();
    EndParagraph();
    indent_ = indent;
    firstLine_ = true;
    inParagraph_ = true;
  }
  void Words(std::string_view text) override { Append(text); }
  void Unbreakable(std::string_view text) override {
    const std::size_t begin = text_.size();
    Append(text);
    if (!text.empty()) {
      unbreakable_.push_back({begin, begin + text.size()});
    }
  }
  void LineBreak() override {
    if (TrimSpacesOf(text_).empty()) {
      Consume(text_.size());
      BlankLine();
    } else {
      LayOut(true);
    }
    firstLine_ = false;
  }
  void EndParagraph() override {
    if (inParagraph_) {
      LayOut(true);
      inParagraph_ = false;
    }
  }
  void Marker(std::string_view text, std::size_t at) override {
    EndHeldTable();
    EndParagraph();
    marker_ = text;
    markerAt_ = at;
  }

  void PreformattedLine(std::string_view text, std::size_t indent) override {
    EndHeldTable();
    EndParagraph();
    // The output starts with its first text, even when that is preformatted.
    if (text.empty() && !wroteLine_) {
      return;
    }
    WriteLine(text.empty() ? 0 : indent, text);
  }
  // Between blocks: it ends the paragraph or table before it.
  void BlankLine() override {
    EndHeldTable();
    EndParagraph();
    blankPending_ = wroteLine_;
  }

  void TableRow(std::span<const std::string> cells, std::size_t indent) override {
    EndParagraph();
    if (!inTable_) {
      inTable_ = true;
      tableIndent_ = indent;
    }
    if (tableTooLarge_) {
      WriteTabSeparated(cells, indent);
      return;
    }
    rows_.emplace_back(cells.begin(), cells.end());
    heldCells_ += cells.size();
    for (const std::string& cell : cells) {
      heldText_ += cell.size();
    }
    if (heldCells_ > kWrappedTableCellLimit || heldText_ > kWrappedTableTextLimit) {
      tableTooLarge_ = true;
      WriteRowsTabSeparated();
    }
  }
  void EndTable() override { EndHeldTable(); }

  void Finish() override {
    EndHeldTable();
    EndParagraph();
    out_.Flush();
  }

 private:
  static std::string_view TrimSpacesOf(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    return begin == std::string_view::npos ? std::string_view() : text.substr(begin);
  }

  void Append(std::string_view text) {
    if (!inParagraph_) {
      BeginParagraph(indent_);
    }
    text_.append(text);
    if (text_.size() >= kParagraphHold) {
      LayOut(false);
    }
  }

  // Writes the paragraph's lines; unless final, all but those the text to come may change.
  void LayOut(bool final) {
    finder_.SetText(text_);
    auto write = [&](std::string_view line, std::size_t) {
      WriteLine(firstLine_ ? indent_.First : indent_.Rest, line);
    };
    LineFiller filler(finder_, unbreakable_, {Room(indent_.First), Room(indent_.Rest)}, firstLine_,
                      write);
    std::size_t done = filler.Fill(final);
    if (!final && done == 0 && text_.size() >= kWordHold) {
      // One word too long to hold: written as far as its last whole character.
      done = finder_.BreakBefore(text_.size());
      done = done == 0 ? text_.size() : done;
      WriteLine(firstLine_ ? indent_.First : indent_.Rest, std::string_view(text_).substr(0, done));
      firstLine_ = false;
    }
    Consume(final ? text_.size() : done);
  }

  void Consume(std::size_t done) {
    text_.erase(0, done);
    std::erase_if(unbreakable_, [&](const Piece& piece) { return piece.end <= done; });
    for (Piece& piece : unbreakable_) {
      piece.begin = piece.begin > done ? piece.begin - done : 0;
      piece.end -= done;
    }
  }

  std::size_t Room(std::size_t indent) const { return indent < width_ ? width_ - indent : 1; }

  void WriteLine(std::size_t indent, std::string_view text) {
    if (blankPending_) {
      out_.WriteChar('\n');
      blankPending_ = false;
    }
    // A line of no text is no line for a list marker.
    if (text.empty()) {
      WriteIndent(out_, indent, {}, 0);
    } else {
      WriteIndent(out_, indent, marker_, markerAt_);
      marker_.clear();
    }
    out_.WriteText(text);
    out_.WriteChar('\n');
    wroteLine_ = true;
  }

  void WriteTabSeparated(std::span<const std::string> cells, std::size_t indent) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      line += i == 0 ? "" : "\t";
      line += cells[i];
    }
    WriteLine(indent, line);
  }

  void WriteRowsTabSeparated() {
    for (const std::vector<std::string>& row : rows_) {
      WriteTabSeparated(row, tableIndent_);
    }
    rows_.clear();
  }

  void EndHeldTable() {
    if (!inTable_) {
      return;
    }
    if (!tableTooLarge_) {
      LayOutTable();
    }
    rows_.clear();
    inTable_ = false;
    tableTooLarge_ = false;
    heldCells_ = 0;
    heldText_ = 0;
  }

  // Calls emit(line, width) for each line of text wrapped at width.
  template <typename Emit>
  void FillLines(std::string_view text, std::size_t width, Emit emit) {
    finder_.SetText(text);
    bool first = true;
    LineFiller filler(finder_, {}, {width, width}, first, emit);
    filler.Fill(true);
  }

  std::vector<Column> MeasureColumns() {
    std::vector<Column> columns;
    for (const std::vector<std::string>& row : rows_) {
      columns.resize(std::max(columns.size(), row.size()));
      for (std::size_t c = 0; c < row.size(); ++c) {
        // The widest line of the cell on one line, and on lines of a column each.
        for (const std::size_t width : {kMaxTextWidth * 4, std::size_t{1}}) {
          std::size_t& widest = width == 1 ? columns[c].least : columns[c].natural;
          FillLines(row[c], width, [&](std::string_view, std::size_t lineWidth) {
            widest = std::max(widest, lineWidth);
          });
        }
      }
    }
    return columns;
  }

  // Gives each column its natural width when all fit, else the room beyond the least widths in
  // proportion to what each lacks. False when not even the least widths fit.
  static bool FitColumns(std::vector<Column>& columns, std::size_t room) {
    const std::size_t gaps = (columns.size() - 1) * kColumnGap;
    std::size_t natural = gaps;
    std::size_t least = gaps;
    for (const Column& column : columns) {
      natural += column.natural;
      least += column.least;
    }
    if (least > room) {
      return false;
    }
    const std::size_t spare = room - least;
    const std::size_t wanted = natural - least;
    std::size_t given = 0;
    for (Column& column : columns) {
      const std::size_t lack = column.natural - column.least;
      const std::size_t share = wanted <= spare ? lack : lack * spare / wanted;
      column.width = column.least + share;
      given += share;
    }
    for (std::size_t c = 0; given < std::min(spare, wanted); c = (c + 1) % columns.size()) {
      if (columns[c].width < columns[c].natural) {
        ++columns[c].width;
        ++given;
      }
    }
    return true;
  }

  void LayOutTable() {
    std::vector<Column> columns = MeasureColumns();
    if (columns.empty()) {
      return;
    }
    if (!FitColumns(columns, Room(tableIndent_))) {
      WriteStackedRows();
      return;
    }
    for (const std::vector<std::string>& row : rows_) {
      WriteTableRow(row, columns);
    }
  }

  // Each row its cells one under the other, wrapped, a blank line between rows, as narrow
  // screens show a table: it fits any width, but for a word longer than the line.
  void WriteStackedRows() {
    bool firstRow = true;
    for (const std::vector<std::string>& row : rows_) {
      bool wrote = false;
      for (std::size_t c = 0; c < row.size(); ++c) {
        const std::size_t indent = tableIndent_ + (c > 0 ? kStackedCellIndent : 0);
        FillLines(row[c], Room(indent), [&](std::string_view text, std::size_t) {
          blankPending_ = blankPending_ || (!wrote && !firstRow);
          WriteLine(indent, text);
          wrote = true;
        });
      }
      firstRow = firstRow && !wrote;
    }
  }

  void WriteTableRow(const std::vector<std::string>& row, const std::vector<Column>& columns) {
    struct CellLine {
      std::string text;
      std::size_t width;
    };
    std::vector<std::vector<CellLine>> cells(row.size());
    std::size_t height = 0;
    for (std::size_t c = 0; c < row.size(); ++c) {
      FillLines(row[c], columns[c].width, [&](std::string_view text, std::size_t width) {
        cells[c].push_back({std::string(text), width});
      });
      height = std::max(height, cells[c].size());
    }
    for (std::size_t k = 0; k < height; ++k) {
      std::string line;
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0) {
          line.append(kColumnGap, ' ');
        }
        const std::size_t used = k < cells[c].size() ? cells[c][k].width : 0;
        if (k < cells[c].size()) {
          line += cells[c][k].text;
        }
        line.append(columns[c].width - std::min(used, columns[c].width), ' ');
      }
      line.erase(line.find_last_not_of(' ') + 1);
      WriteLine(tableIndent_, line);
    }
  }

  PassOutput& out_;
  std::size_t width_;
  BreakFinder finder_;

  std::string text_;
  std::vector<Piece> unbreakable_;
  LineIndent indent_;
  std::string marker_;
  std::size_t markerAt_ = 0;
  bool inParagraph_ = false;
  bool firstLine_ = true;

  bool wroteLine_ = false;
  bool blankPending_ = false;

  std::vector<std::vector<std::string>> rows_;
  bool inTable_ = false;
  bool tableTooLarge_ = false;
  std::size_t tableIndent_ = 0;
  std::size_t heldCells_ = 0;
  std::size_t heldText_ = 0;
};

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  if (!HoldsNonAscii(text)) {
    return text.size();
  }
  // One cluster iterator a thread, made once: headings and list markers are measured often.
  thread_local const std::unique_ptr<icu::BreakIterator> clusters = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    ThrowIfFailed(status);
    return made;
  }();
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  utext_openUTF8(&utext, text.data(), static_cast<std::int64_t>(text.size()), &status);
  clusters->setText(&utext, status);
  utext_close(&utext);
  ThrowIfFailed(status);
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::int32_t next = clusters->following(static_cast<std::int32_t>(pos));
    const std::size_t end =
        next == icu::BreakIterator::DONE ? text.size() : static_cast<std::size_t>(next);
    width += ClusterWidth(text, pos, end);
    pos = end;
  }
  return width;
}

std::unique_ptr<TextLines> MakeWrappedTextLines(PassOutput& out, std::size_t width) {
  return std::make_unique<WrappedTextLines>(out, width);
}

}  // namespace veskor
