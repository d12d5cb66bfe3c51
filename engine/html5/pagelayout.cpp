#include "engine/html5/pagelayout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "engine/html5/encoding.h"

namespace veskor {
namespace {

constexpr std::size_t kNotFound = SIZE_MAX;
constexpr std::size_t kQuoteIndent = 4;
// Bytes of a heading's text kept before a part of it is measured.
constexpr std::size_t kHeadingPart = 4096;

// A name of up to 8 bytes as one number, so that a tag's kind is one switch.
constexpr std::uint64_t Pack(std::string_view name) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < name.size() && i < 8; ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(name[i])) << (8 * i);
  }
  return name.size() <= 8 ? packed : 0;
}

TagKind KindOfLongTag(std::string_view name) {
  if (name == "blockquote") {
    return TagKind::Quote;
  }
  if (name == "figcaption") {
    return TagKind::Line;
  }
  if (name == "plaintext") {
    return TagKind::Plaintext;
  }
  return TagKind::Other;
}

struct NamedKind {
  std::string_view name;
  TagKind kind;
};

// The names of up to 8 bytes that the layout acts on.
constexpr NamedKind kShortTags[] = {
    {"p", TagKind::Gap},
    {"address", TagKind::Gap},
    {"figure", TagKind::Gap},
    {"details", TagKind::Gap},
    {"article", TagKind::Line},
    {"aside", TagKind::Line},
    {"center", TagKind::Line},
    {"dialog", TagKind::Line},
    {"div", TagKind::Line},
    {"fieldset", TagKind::Line},
    {"footer", TagKind::Line},
    {"form", TagKind::Line},
    {"header", TagKind::Line},
    {"hgroup", TagKind::Line},
    {"legend", TagKind::Line},
    {"main", TagKind::Line},
    {"nav", TagKind::Line},
    {"section", TagKind::Line},
    {"summary", TagKind::Line},
    {"option", TagKind::Line},
    {"ul", TagKind::List},
    {"menu", TagKind::List},
    {"dir", TagKind::List},
    {"ol", TagKind::OrderedList},
    {"li", TagKind::Item},
    {"dl", TagKind::Definitions},
    {"dt", TagKind::Term},
    {"dd", TagKind::Definition},
    {"h1", TagKind::Heading1},
    {"h2", TagKind::Heading2},
    {"h3", TagKind::Heading},
    {"h4", TagKind::Heading},
    {"h5", TagKind::Heading},
    {"h6", TagKind::Heading},
    {"pre", TagKind::Pre},
    {"listing", TagKind::Pre},
    {"xmp", TagKind::Xmp},
    {"textarea", TagKind::Textarea},
    {"table", TagKind::Table},
    {"tr", TagKind::Row},
    {"td", TagKind::Cell},
    {"th", TagKind::Cell},
    {"caption", TagKind::Caption},
    {"br", TagKind::Br},
    {"hr", TagKind::Hr},
    {"img", TagKind::Img},
    {"a", TagKind::Link},
    {"script", TagKind::Script},
    {"style", TagKind::RawSkipped},
    {"iframe", TagKind::RawSkipped},
    {"noembed", TagKind::RawSkipped},
    {"noframes", TagKind::RawSkipped},
    {"title", TagKind::Title},
    {"template", TagKind::Template},
    {"area", TagKind::Void},
    {"base", TagKind::Void},
    {"col", TagKind::Void},
    {"embed", TagKind::Void},
    {"input", TagKind::Void},
    {"link", TagKind::Void},
    {"meta", TagKind::Void},
    {"param", TagKind::Void},
    {"source", TagKind::Void},
    {"track", TagKind::Void},
    {"wbr", TagKind::Void},
};

// A tag's kind is one multiply and one look in a table: the multiplier gives each of the names
// above a slot of its own among 256.
constexpr std::uint64_t kSlotMultiplier = 0x573D5DC79B80FEDDULL;

constexpr std::size_t SlotOf(std::uint64_t packed) {
  return static_cast<std::size_t>((packed * kSlotMultiplier) >> 56);
}

struct KindSlots {
  std::array<std::uint64_t, 256> packed{};  // 0 for an empty slot: no name packs to 0
  std::array<TagKind, 256> kinds{};
  bool shared = false;  // two names in one slot
};

constexpr KindSlots kKindSlots = [] {
  KindSlots slots;
  for (const NamedKind& named : kShortTags) {
    const std::size_t slot = SlotOf(Pack(named.name));
    slots.shared = slots.shared || slots.packed[slot] != 0;
    slots.packed[slot] = Pack(named.name);
    slots.kinds[slot] = named.kind;
  }
  return slots;
}();
static_assert(!kKindSlots.shared, "kSlotMultiplier must give each short tag a slot of its own");

// The elements that make a table cell a column of blocks rather than a data cell.
bool StartsCellBlock(TagKind kind) {
  switch (kind) {
    case TagKind::Gap:
    case TagKind::List:
    case TagKind::OrderedList:
    case TagKind::Item:
    case TagKind::Definitions:
    case TagKind::Heading1:
    case TagKind::Heading2:
    case TagKind::Heading:
    case TagKind::Pre:
    case TagKind::Xmp:
    case TagKind::Quote:
      return true;
    default:
      return false;
  }
}

bool IsTablePart(TagKind kind) {
  return kind == TagKind::Table || kind == TagKind::Row || kind == TagKind::Cell ||
         kind == TagKind::Caption;
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// "white-space: pre" in a style attribute, in any case and spacing.
bool SaysWhiteSpacePre(std::string_view style) {
  std::string squeezed;
  for (const char c : style) {
    if (!IsAsciiSpace(c)) {
      squeezed += static_cast<char>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
    }
  }
  for (std::size_t at = squeezed.find("white-space:pre"); at != std::string::npos;
       at = squeezed.find("white-space:pre", at + 1)) {
    const std::size_t after = at + 15;
    // "pre-wrap" and "pre-line" wrap and collapse: only "pre" itself keeps the lines.
    if ((at == 0 || squeezed[at - 1] == ';' || squeezed[at - 1] == '{' ||
         squeezed[at - 1] == '"') &&
        (after == squeezed.size() || squeezed[after] == ';' || squeezed[after] == '!')) {
      return true;
    }
  }
  return false;
}

// DisplayWidth of a heading's text, which as a rule is ASCII with a few other characters, such
// as a permalink's pilcrow at its end. A cluster ends between two ASCII characters: the ASCII
// at either end counts a column a byte, and only the part from the ASCII character before the
// first other one (a mark may join it) to the one after the last (which may join a prepended
// character) is measured by clusters.
std::size_t HeadingWidth(std::string_view text) {
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  const auto first = std::find_if_not(text.begin(), text.end(), ascii);
  if (first == text.end()) {
    return text.size();
  }
  const auto last = std::find_if_not(text.rbegin(), text.rend(), ascii);
  const std::size_t from =
      static_cast<std::size_t>(std::max<std::ptrdiff_t>(first - text.begin() - 1, 0));
  const std::size_t to = std::min(text.size(), static_cast<std::size_t>(text.rend() - last) + 1);
  return from + DisplayWidth(text.substr(from, to - from)) + (text.size() - to);
}

std::optional<long> ParseInteger(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) {
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

TagKind KindOfTag(std::string_view lowerName) {
  // Only NUL bytes at its end make a name pack like a shorter one: the names the layout acts on
  // hold none.
  if (lowerName.empty() || lowerName.back() == '\0') {
    return TagKind::Other;
  }
  if (lowerName.size() > 8) {
    return KindOfLongTag(lowerName);
  }
  const std::uint64_t packed = Pack(lowerName);
  const std::size_t slot = SlotOf(packed);
  return kKindSlots.packed[slot] == packed ? kKindSlots.kinds[slot] : TagKind::Other;
}

void PageLayout::Text(std::string_view text) {
  if (hidden_ > 0 || text.empty()) {
    return;
  }
  if (tables_ == 1 && cellParagraph_ == CellParagraph::Closed) {
    RowToBlocks();
  }
  if (tables_ > 0) {
    CellText(text);
  } else if (pre_ > 0) {
    PreText(text);
  } else {
    WriteWords(text, false);
  }
}

void PageLayout::Whitespace(char c) {
  if (hidden_ > 0) {
    return;
  }
  if (tables_ > 0) {
    cellSpace_ = true;
  } else if (pre_ == 0) {
    pendingSpace_ = true;
  } else if (c == '\n') {
    if (preStart_) {
      preStart_ = false;
      return;
    }
    WritePreLine();
  } else {
    PreText(c == '\t' ? "\t" : " ");
  }
}

void PageLayout::StartTag(std::uint64_t name, TagKind kind, const TagAttributes& attributes) {
  switch (kind) {
    case TagKind::Void:
    case TagKind::Script:
    case TagKind::RawSkipped:
    case TagKind::Title:
      return;
    case TagKind::Br:
      LineBreakTag();
      return;
    case TagKind::Img:
      Image(attributes);
      return;
    case TagKind::Hr:
      SetGap(Gap::Blank);
      return;
    case TagKind::Link:
      if (const std::size_t open = FindName(name, kind); open != kNotFound) {
        PopTo(open);
      }
      // One still open around the table this link is in is numbered before this one.
      EndLink();
      Push(name, kind, false);
      StartLink(attributes);
      return;
    case TagKind::Template:
      if (Push(name, kind, false)) {
        ++hidden_;
      }
      return;
    default:
      StartBlock(name, kind, attributes);
  }
}

void PageLayout::StartBlock(std::uint64_t name, TagKind kind, const TagAttributes& attributes) {
  const bool stylePre = !attributes.Style.empty() && SaysWhiteSpacePre(attributes.Style);
  if (kind == TagKind::Other && !stylePre) {
    Push(name, kind, false);
    return;
  }
  CloseSiblings(kind);
  if (tables_ > 0 && hidden_ == 0 && MakesCellBlocks(kind)) {
    RowToBlocks();
  }
  const bool pre = kind == TagKind::Pre || kind == TagKind::Xmp || kind == TagKind::Textarea ||
                   kind == TagKind::Plaintext || stylePre;
  if (!Push(name, kind, pre && tables_ == 0)) {
    return;
  }
  switch (kind) {
    case TagKind::List:
    case TagKind::OrderedList:
      StartList(kind, attributes);
      break;
    case TagKind::Item:
      StartItem(attributes);
      break;
    case TagKind::Definitions:
    case TagKind::Term:
    case TagKind::Definition:
      StartDefinition(kind);
      break;
    case TagKind::Table:
    case TagKind::Row:
    case TagKind::Cell:
    case TagKind::Caption:
      StartTableTag(kind);
      break;
    case TagKind::Heading1:
    case TagKind::Heading2:
    case TagKind::Heading:
      StartHeading(kind);
      break;
    case TagKind::Quote:
      SetGap(Gap::Blank);
      indent_ += kQuoteIndent;
      break;
    case TagKind::Gap:
      SetGap(Gap::Blank);
      break;
    default:
      SetGap(Gap::Line);
      break;
  }
  if (open_.back().pre) {
    StartPre(kind);
  }
}

// The elements a start tag ends as HTML does: an item the previous one in its list, a row or
// cell the previous one in its table, a paragraph the one it is in.
void PageLayout::CloseSiblings(TagKind kind) {
  std::size_t sibling = kNotFound;
  switch (kind) {
    case TagKind::Item:
      sibling = FindWithin(TagKind::Item, TagKind::List, TagKind::OrderedList);
      break;
    case TagKind::Term:
    case TagKind::Definition:
      sibling = FindWithin(TagKind::Term, TagKind::Definitions, TagKind::Definitions);
      if (sibling == kNotFound) {
        sibling = FindWithin(TagKind::Definition, TagKind::Definitions, TagKind::Definitions);
      }
      break;
    case TagKind::Row:
      sibling = FindWithin(TagKind::Row, TagKind::Table, TagKind::Table);
      break;
    case TagKind::Cell:
      sibling = FindWithin(TagKind::Cell, TagKind::Row, TagKind::Table);
      break;
    default:
      if (!open_.empty() && open_.back().name == TagName::Of("p").Key()) {
        sibling = open_.size() - 1;
      }
      break;
  }
  if (sibling != kNotFound) {
    PopTo(sibling);
  }
}

void PageLayout::EndTag(std::uint64_t name, TagKind kind) {
  if (kind == TagKind::Br) {
    LineBreakTag();
    return;
  }
  const std::size_t open = FindName(name, kind);
  if (open != kNotFound) {
    PopTo(open);
  } else if (deeper_ > 0) {
    --deeper_;
  } else if (kind == TagKind::Gap) {
    SetGap(Gap::Blank);
  }
}

void PageLayout::Finish() {
  PopTo(0);
  EndParagraph();
  WriteReferences();
  lines_.Finish();
}

bool PageLayout::Push(std::uint64_t name, TagKind kind, bool pre) {
  if (open_.size() >= kMaxDepth) {
    ++deeper_;
    return false;
  }
  open_.push_back(Open{name, kind, pre, indent_, 1, 1, 0});
  return true;
}

void PageLayout::PopTo(std::size_t index) {
  while (open_.size() > index) {
    const Open open = open_.back();
    open_.pop_back();
    Close(open);
  }
}

void PageLayout::Close(const Open& open) {
  if (!blockRows_.empty() && blockRows_.back() == open_.size()) {
    blockRows_.pop_back();
    SetGap(Gap::Blank);
    ++tables_;
    inRow_ = false;
  }
  if (open.pre) {
    if (pre_ > 0) {
      if (!preLine_.empty()) {
        WritePreLine();
      }
      --pre_;
    }
    SetGap(Gap::Blank);
  }
  switch (open.kind) {
    case TagKind::Link:
      EndLink();
      break;
    case TagKind::Template:
      --hidden_;
      break;
    case TagKind::List:
    case TagKind::OrderedList:
    case TagKind::Definitions:
      SetGap(InItem() ? Gap::Line : Gap::Blank);
      break;
    case TagKind::Gap:
      if (tables_ == 1 && cellParagraph_ == CellParagraph::Open) {
        cellParagraph_ = CellParagraph::Closed;
      }
      SetGap(Gap::Blank);
      break;
    case TagKind::Item:
    case TagKind::Definition:
      indent_ = open.indent;
      SetGap(Gap::Line);
      break;
    case TagKind::Quote:
      indent_ = open.indent;
      SetGap(Gap::Blank);
      break;
    case TagKind::Heading1:
    case TagKind::Heading2:
    case TagKind::Heading:
      EndHeading();
      break;
    case TagKind::Table:
      EndTable();
      break;
    case TagKind::Row:
    case TagKind::Caption:
      if (tables_ == 1) {
        EndRow();
      }
      break;
    case TagKind::Cell:
      cellSpace_ = true;
      break;
    case TagKind::Other:
    case TagKind::Void:
      break;
    default:
      SetGap(Gap::Line);
      break;
  }
  // After what the end wrote, such as the last line of a pre the item is in.
  while (!markers_.empty() && markers_.back().item >= open_.size()) {
    markers_.pop_back();
  }
}

std::size_t PageLayout::FindName(std::uint64_t name, TagKind kind) const {
  const bool tablePart = IsTablePart(kind);
  for (std::size_t i = open_.size(); i-- > 0;) {
    if (open_[i].name == name) {
      return i;
    }
    if (!tablePart && IsTablePart(open_[i].kind)) {
      return kNotFound;
    }
  }
  return kNotFound;
}

// An item or term in a table's cell is the cell's own: the search stops at the table, as it
// does in HTML.
std::size_t PageLayout::FindWithin(TagKind kind, TagKind bound, TagKind otherBound) const {
  const bool tablePart = IsTablePart(kind);
  for (std::size_t i = open_.size(); i-- > 0;) {
    if (open_[i].kind == kind) {
      return i;
    }
    if (open_[i].kind == bound || open_[i].kind == otherBound ||
        (!tablePart && IsTablePart(open_[i].kind))) {
      return kNotFound;
    }
  }
  return kNotFound;
}

bool PageLayout::InItem() const {
  for (const Open& open : open_) {
    if (open.kind == TagKind::Item || open.kind == TagKind::Definition) {
      return true;
    }
  }
  return false;
}

void PageLayout::StartList(TagKind kind, const TagAttributes& attributes) {
  SetGap(InItem() ? Gap::Line : Gap::Blank);
  if (kind != TagKind::OrderedList) {
    return;
  }
  const std::optional<long> start = ParseInteger(attributes.Start);
  // Counting down needs a start: the number of items is not known while they stream past.
  if (attributes.Reversed && start) {
    open_.back().step = -1;
  }
  open_.back().counter = start.value_or(1);
}

void PageLayout::StartItem(const TagAttributes& attributes) {
  SetGap(Gap::Line);
  std::string marker(1, '*');
  std::size_t list = FindWithin(TagKind::OrderedList, TagKind::List, TagKind::List);
  if (list != kNotFound) {
    Open& ordered = open_[list];
    const long number = ParseInteger(attributes.Value).value_or(ordered.counter);
    ordered.counter = number + ordered.step;
    marker = std::to_string(number) + ".";
  } else {
    list = FindWithin(TagKind::List, TagKind::OrderedList, TagKind::OrderedList);
  }
  // The items of a list follow each other line by line, whatever blocks they hold.
  if (list != kNotFound && open_[list].items++ > 0 && gap_ == Gap::Blank) {
    gap_ = Gap::Line;
  }
  itemFresh_ = true;
  const std::size_t width = DisplayWidth(marker);
  markers_.push_back({std::move(marker), indent_, open_.size() - 1});
  indent_ += width + 1;
}

void PageLayout::StartDefinition(TagKind kind) {
  if (kind == TagKind::Definitions) {
    SetGap(InItem() ? Gap::Line : Gap::Blank);
    return;
  }
  SetGap(Gap::Line);
  if (kind == TagKind::Definition) {
    indent_ += kQuoteIndent;
    itemFresh_ = true;
  }
}

void PageLayout::StartTableTag(TagKind kind) {
  if (kind == TagKind::Table) {
    if (tables_ == 0) {
      // A link open around the table is numbered after its text so far: its cells may hold
      // links of their own.
      if (inParagraph_) {
        EndLink();
      }
      SetGap(Gap::Blank);
      tableIndent_ = indent_;
      inRow_ = false;
    } else {
      cellSpace_ = true;
    }
    ++tables_;
    if (tables_ > 1) {
      MarkNestedCell(true);
    }
    return;
  }
  if (tables_ != 1) {
    // A row or cell of a nested table joins the cell it is in; one outside a table is a line.
    if (tables_ == 0) {
      SetGap(Gap::Line);
      return;
    }
    cellSpace_ = true;
    if (kind == TagKind::Row || kind == TagKind::Caption) {
      MarkNestedCell(true);
    }
    if (kind == TagKind::Cell || kind == TagKind::Caption) {
      MarkNestedCell(false);
    }
    return;
  }
  if (kind == TagKind::Row || kind == TagKind::Caption) {
    EndRow();
  }
  if (kind == TagKind::Cell || kind == TagKind::Caption) {
    if (!inRow_) {
      StartRow();
    }
    cells_.emplace_back();
    cellSpace_ = false;
    cellParagraph_ = CellParagraph::None;
    marks_.clear();
  }
}

void PageLayout::StartPre(TagKind kind) {
  SetGap(Gap::Blank);
  ++pre_;
  // As HTML says, the line break right after these start tags is not content.
  preStart_ = kind == TagKind::Pre || kind == TagKind::Textarea;
  preIndent_ = indent_;
}

void PageLayout::StartHeading(TagKind kind) {
  SetGap(Gap::Blank);
  if (tables_ > 0 || pre_ > 0) {
    return;
  }
  headingLevel_ = kind == TagKind::Heading1 ? 1 : kind == TagKind::Heading2 ? 2 : 3;
  headingWidth_ = 0;
  headingText_.clear();
  headingIndent_ = indent_;
}

// The heading's text is measured whole, as a character can join the next one into a cluster
// across pieces of text. A long heading is measured in parts cut between two ASCII characters,
// where a cluster always ends; one with no such place is measured as it is, to bound memory.
void PageLayout::KeepHeadingText(std::string_view text) {
  headingText_ += text;
  if (headingText_.size() < kHeadingPart) {
    return;
  }
  std::size_t cut = headingText_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(headingText_[cut]) >= 0x80 ||
                     static_cast<unsigned char>(headingText_[cut - 1]) >= 0x80)) {
    --cut;
  }
  cut = cut > 0 ? cut : headingText_.size();
  headingWidth_ += HeadingWidth(std::string_view(headingText_).substr(0, cut));
  headingText_.erase(0, cut);
}

void PageLayout::EndHeading() {
  const std::size_t level = headingLevel_;
  headingLevel_ = 0;
  headingWidth_ += HeadingWidth(headingText_);
  headingText_.clear();
  EndParagraph();
  if (level > 0 && level <= 2 && headingWidth_ > 0) {
    BeforeBlockOutput();
    lines_.PreformattedLine(std::string(headingWidth_, level == 1 ? '=' : '-'), headingIndent_);
  }
  SetGap(Gap::Blank);
}

void PageLayout::LineBreakTag() {
  if (hidden_ > 0) {
    return;
  }
  if (tables_ > 0) {
    cellSpace_ = true;
  } else if (pre_ > 0) {
    preStart_ = false;
    WritePreLine();
  } else if (inParagraph_) {
    // Held until more text comes, so that breaks at a paragraph's end add no empty line; two
    // or more in a row leave one empty line.
    pendingBreaks_ = std::min<std::size_t>(pendingBreaks_ + 1, 2);
    pendingSpace_ = false;
  }
}

void PageLayout::Image(const TagAttributes& attributes) {
  if (attributes.HasAlt && attributes.Alt.find_first_not_of(" \t\n\f\r") != std::string::npos) {
    CollapsedText("[" + attributes.Alt + "]");
  }
}

void PageLayout::CollapsedText(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsAsciiSpace(text[i])) {
      Text(text.substr(start, i - start));
      if (i < text.size()) {
        Whitespace(' ');
      }
      start = i + 1;
    }
  }
}

void PageLayout::StartLink(const TagAttributes& attributes) {
  if (!showLinks_ || !attributes.HasHref) {
    return;
  }
  std::string target;
  for (const char c : attributes.Href) {
    // URLs lose their tabs, line breaks and form feeds, and the blanks around them.
    if (c != '\t' && c != '\n' && c != '\r' && c != '\f') {
      target += c;
    }
  }
  const std::size_t first = target.find_first_not_of(' ');
  if (first == std::string::npos) {
    return;
  }
  target = target.substr(first, target.find_last_not_of(' ') - first + 1);
  if (targets_.size() + target.size() + 1 > kLinkListBytes) {
    ++unlisted_;
    return;
  }
  targets_ += target;
  targets_ += '\n';
  link_ = ++links_;
}

void PageLayout::EndLink() {
  if (link_ == 0) {
    return;
  }
  std::string number(1, '[');
  number += std::to_string(link_);
  number += ']';
  link_ = 0;
  if (hidden_ > 0) {
    return;
  }
  if (tables_ > 0) {
    CellText(number, true);
  } else if (pre_ > 0) {
    PreText(number);
  } else {
    WriteWords(number, true);
  }
}

void PageLayout::SetGap(Gap gap) {
  if (hidden_ > 0) {
    return;
  }
  if (tables_ > 0) {
    cellSpace_ = true;
    return;
  }
  if (pre_ > 0) {
    if (!preLine_.empty()) {
      WritePreLine();
    }
    return;
  }
  EndParagraph();
  if (itemFresh_ && gap == Gap::Blank) {
    gap = Gap::Line;
  }
  if (gap > gap_) {
    gap_ = gap;
  }
}

void PageLayout::BeforeBlockOutput() {
  if (gap_ == Gap::Blank) {
    lines_.BlankLine();
  }
  gap_ = Gap::None;
  itemFresh_ = false;
}

void PageLayout::EnsureParagraph() {
  if (inParagraph_) {
    return;
  }
  WriteMarker();
  BeforeBlockOutput();
  lines_.BeginParagraph({indent_, indent_});
  inParagraph_ = true;
  lineHasText_ = false;
  pendingSpace_ = false;
  pendingBreaks_ = 0;
}

void PageLayout::EndParagraph() {
  if (inParagraph_) {
    lines_.EndParagraph();
    inParagraph_ = false;
  }
  pendingSpace_ = false;
  pendingBreaks_ = 0;
}

// The pending markers go to the writer for the line about to be written, each at its item's
// column.
void PageLayout::WriteMarker() {
  if (markers_.empty()) {
    return;
  }
  BeforeBlockOutput();
  const std::size_t at = markers_.front().column;
  std::string text;
  for (const PendingMarker& marker : markers_) {
    text.append(marker.column - std::min(marker.column, at + DisplayWidth(text)), ' ');
    text += marker.text;
  }
  markers_.clear();
  lines_.Marker(text, at);
}

void PageLayout::WriteWords(std::string_view text, bool linkNumber) {
  EnsureParagraph();
  for (; pendingBreaks_ > 0; --pendingBreaks_) {
    lines_.LineBreak();
    lineHasText_ = false;
  }
  // A link's number goes right after its text; the blank before it comes after the number.
  if (pendingSpace_ && lineHasText_ && !linkNumber) {
    lines_.Words(" ");
    if (headingLevel_ > 0) {
      KeepHeadingText(" ");
    }
    pendingSpace_ = false;
  }
  if (linkNumber) {
    lines_.Unbreakable(text);
  } else {
    lines_.Words(text);
    pendingSpace_ = false;
  }
  lineHasText_ = true;
  if (headingLevel_ > 0) {
    KeepHeadingText(text);
  }
}

void PageLayout::PreText(std::string_view text) {
  preStart_ = false;
  if (preLine_.size() + text.size() > kRowBytes) {
    WritePreLine();
  }
  preLine_ += text;
}

void PageLayout::WritePreLine() {
  BeforeBlockOutput();
  // An item's marker goes on its first line that holds text; blank lines before it stay.
  if (preLine_.find_first_not_of(" \t") == std::string::npos) {
    preLine_.clear();
  } else {
    WriteMarker();
  }
  lines_.PreformattedLine(preLine_, preIndent_);
  preLine_.clear();
}

void PageLayout::CellText(std::string_view text, bool linkNumber) {
  if (!inRow_) {
    StartRow();
  }
  if (cells_.empty() || rowBytes_ + text.size() > kRowBytes) {
    if (!cells_.empty()) {
      EndRow();
      StartRow();
    }
    cells_.emplace_back();
  }
  std::string& cell = cells_.back();
  // A link's number goes right after its text; the blank before it comes after the number.
  if (!linkNumber) {
    if (cellSpace_ && !cell.empty()) {
      cell += ' ';
    }
    cellSpace_ = false;
  }
  cell += text;
  rowBytes_ += text.size() + 1;
}

void PageLayout::StartRow() {
  inRow_ = true;
  cellParagraph_ = CellParagraph::None;
  cells_.clear();
  rowBytes_ = 0;
  cellSpace_ = false;
}

void PageLayout::EndRow() {
  if (!inRow_) {
    return;
  }
  inRow_ = false;
  marks_.clear();
  // Empty cells at a row's end would only leave tabs at the line's end.
  while (!cells_.empty() && cells_.back().empty()) {
    cells_.pop_back();
  }
  for (const std::string& cell : cells_) {
    if (!cell.empty()) {
      BeforeBlockOutput();
      WriteMarker();
      lines_.TableRow(cells_, tableIndent_);
      break;
    }
  }
  cells_.clear();
}

void PageLayout::EndTable() {
  if (tables_ == 0) {
    return;
  }
  if (--tables_ > 0) {
    cellSpace_ = true;
    std::erase_if(marks_, [&](const CellMark& mark) { return mark.depth > tables_; });
    return;
  }
  EndRow();
  lines_.EndTable();
  SetGap(Gap::Blank);
}

// A cell of the outermost table whose one paragraph is all it holds stays a data cell, as
// generated tables have them a paragraph a cell.
bool PageLayout::MakesCellBlocks(TagKind kind) {
  if (!StartsCellBlock(kind)) {
    return false;
  }
  if (kind != TagKind::Gap || tables_ != 1 || cellParagraph_ != CellParagraph::None ||
      cells_.empty() || !cells_.back().empty()) {
    return true;
  }
  cellParagraph_ = CellParagraph::Open;
  return false;
}

// A block inside a cell: the row it is in, and that of every table around it, is laid out
// as blocks from here to its end. The row's text so far goes first, a paragraph a cell, so
// that the output keeps the page's order; the rows before it stay table rows.
void PageLayout::RowToBlocks() {
  while (tables_ > 0) {
    const std::size_t from = blockRows_.empty() ? 0 : blockRows_.back() + 1;
    std::size_t table = kNotFound;
    std::size_t row = kNotFound;
    std::size_t cell = kNotFound;
    for (std::size_t i = from; i < open_.size() && cell == kNotFound; ++i) {
      const TagKind kind = open_[i].kind;
      if (table == kNotFound) {
        table = kind == TagKind::Table ? i : kNotFound;
      } else if (kind == TagKind::Table) {
        break;
      } else if (kind == TagKind::Row) {
        row = i;
      } else if (kind == TagKind::Cell || kind == TagKind::Caption) {
        cell = i;
      }
    }
    if (cell == kNotFound) {
      return;
    }
    // The nested tables' text at the end of the last cell goes on as their rows.
    std::vector<CellMark> marks;
    const std::string nested = TakeNestedTables(marks);
    WriteCellsAsBlocks();
    blockRows_.push_back(row != kNotFound ? row : table);
    --tables_;
    if (tables_ > 0) {
      StartNestedRows(nested, marks);
    }
  }
}

void PageLayout::WriteCellsAsBlocks() {
  const std::vector<std::string> cells = std::move(cells_);
  cells_.clear();
  const bool hadRow = inRow_;
  inRow_ = false;
  lines_.EndTable();
  gap_ = std::max(gap_, Gap::Line);
  if (!hadRow) {
    return;
  }
  // The last cell's text is its paragraph, with a blank line around it.
  const Gap around = cellParagraph_ == CellParagraph::None ? Gap::Line : Gap::Blank;
  cellParagraph_ = CellParagraph::None;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Gap gap = i + 1 == cells.size() ? around : Gap::Line;
    if (!cells[i].empty()) {
      gap_ = std::max(gap_, gap);
      WriteWords(cells[i], false);
      EndParagraph();
      gap_ = std::max(gap_, gap);
    }
  }
}

// The text of the nested tables at the end of the last cell, taken out of it, and their marks,
// now counted from the text's start and a table less deep.
std::string PageLayout::TakeNestedTables(std::vector<CellMark>& marks) {
  marks = std::move(marks_);
  marks_.clear();
  if (marks.empty() || cells_.empty()) {
    return {};
  }
  const std::size_t at = std::min(marks.front().offset, cells_.back().size());
  std::string nested = cells_.back().substr(at);
  cells_.back().resize(at);
  for (CellMark& mark : marks) {
    mark.offset -= std::min(mark.offset, at);
    --mark.depth;
  }
  return nested;
}

void PageLayout::MarkNestedCell(bool row) {
  const std::size_t offset = cells_.empty() ? 0 : cells_.back().size();
  if (!marks_.empty() && marks_.back().depth == tables_ && marks_.back().offset == offset) {
    // Rows and cells that hold no text: an empty row is left out, as are empty cells at a
    // row's end, while empty cells before a cell are counted.
    CellMark& last = marks_.back();
    if (row) {
      last = {tables_, offset, true, 0};
    } else {
      ++last.cells;
    }
    return;
  }
  marks_.push_back({tables_, offset, row, row ? 0U : 1U});
  // Counted with the row's text, which bounds them both.
  rowBytes_ += sizeof(CellMark);
}

// The rows of the nested table, out of the text its cells joined into, now that the table it
// is in is laid out as blocks: the rows before the last are written as table rows, the last
// is the open row of what is now the outermost table, its deeper tables' marks kept.
void PageLayout::StartNestedRows(std::string_view text, std::vector<CellMark>& marks) {
  StartRow();
  CellMark current{1, 0, true, 0};
  std::size_t from = 0;  // the marks after current's
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= marks.size(); ++i) {
    if (i < marks.size() && marks[i].depth > 1) {
      continue;
    }
    const std::size_t end = i < marks.size() ? std::min(marks[i].offset, text.size()) : text.size();
    std::string_view cell = text.substr(begin, end - begin);
    const std::size_t lead = std::min(cell.find_first_not_of(' '), cell.size());
    cell.remove_prefix(lead);
    if (current.cells > 0 || !cell.empty()) {
      const std::size_t cells = std::max<std::size_t>(current.cells, 1);
      cells_.resize(cells_.size() + cells - 1);
      cells_.emplace_back(cell);
      rowBytes_ += cell.size() + cells;
    }
    if (i == marks.size()) {
      marks_.assign(marks.begin() + static_cast<std::ptrdiff_t>(from), marks.end());
      rowBytes_ += marks_.size() * sizeof(CellMark);
      for (CellMark& mark : marks_) {
        mark.offset -= std::min(mark.offset, begin + lead);
      }
      break;
    }
    current = marks[i];
    from = i + 1;
    begin = end;
    if (current.row && !cells_.empty()) {
      EndRow();
      StartRow();
    }
  }
  inRow_ = true;
}

void PageLayout::WriteReferences() {
  if (links_ == 0 && unlisted_ == 0) {
    return;
  }
  lines_.BlankLine();
  lines_.BeginParagraph({0, 0});
  lines_.Words("References");
  lines_.EndParagraph();
  lines_.BlankLine();
  std::size_t number = 0;
  for (std::size_t at = 0; at < targets_.size();) {
    const std::size_t end = targets_.find('\n', at);
    const std::string label = std::to_string(++number) + ".";
    lines_.BeginParagraph({0, label.size() + 1});
    lines_.Unbreakable(label);
    lines_.Words(" ");
    lines_.Unbreakable(std::string_view(targets_).substr(at, end - at));
    lines_.EndParagraph();
    at = end + 1;
  }
  if (unlisted_ > 0) {
    lines_.BlankLine();
    lines_.BeginParagraph({0, 0});
    lines_.Words(std::to_string(unlisted_) +
                 " more links are not listed: the list holds 4 MiB of targets");
    lines_.EndParagraph();
  }
}

}  // namespace veskor
