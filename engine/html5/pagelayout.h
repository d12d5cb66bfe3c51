// The block structure of a page as the --html5 layout reads it: the tokenizer (layout.cpp)
// hands it text, whitespace and tags, and it writes paragraphs, preformatted lines, list items,
// headings, table rows and the list of links through TextLines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/html5/textlines.h"

namespace veskor {

// What a tag stands for in the layout.
enum class TagKind : std::uint8_t {
  Other,
  Void,  // an element without content or end tag (meta, input, wbr, ...)
  Line,  // a block that starts and ends a line (div, section, li's neighbours)
  Gap,   // a block with a blank line around it (p, figure, address)
  Heading1,
  Heading2,
  Heading,  // h3 to h6
  Pre,      // pre and listing
  Xmp,
  Textarea,
  Plaintext,
  List,
  OrderedList,
  Item,
  Definitions,
  Term,
  Definition,
  Quote,
  Table,
  Row,
  Cell,
  Caption,
  Br,
  Hr,
  Img,
  Link,
  Script,
  RawSkipped,  // style, iframe, noembed, noframes: raw text left out
  Title,
  Template,
};

TagKind KindOfTag(std::string_view lowerName);

// A lower-case tag name of any length as it is read, a byte at a time, kept as one number.
class TagName {
 public:
  static constexpr std::size_t kKept = 16;

  static TagName Of(std::string_view name) {
    TagName tagName;
    for (const char c : name) {
      tagName.Add(c);
    }
    return tagName;
  }
  void Add(char c) {
    key_ = (key_ ^ static_cast<std::uint8_t>(c)) * kPrime;
    if (length_ < kKept) {
      name_[length_] = c;
    }
    ++length_;
  }
  // The bytes of a name as the source has them, in lower case: the name of a tag held whole
  // in the buffer, in one go.
  void AddLowered(std::span<const std::uint8_t> bytes) {
    std::uint64_t key = key_;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const std::uint8_t b = bytes[i];
      const auto lower = static_cast<std::uint8_t>((b >= 'A' && b <= 'Z') ? b | 0x20 : b);
      key = (key ^ lower) * kPrime;
      if (length_ + i < kKept) {
        name_[length_ + i] = static_cast<char>(lower);
      }
    }
    key_ = key;
    length_ += bytes.size();
  }
  std::uint64_t Key() const { return key_ ^ length_; }
  // What the tag stands for; Other for a name longer than any the layout acts on.
  TagKind Kind() const { return length_ <= kKept ? KindOfTag({name_, length_}) : TagKind::Other; }
  bool Is(std::string_view name) const {
    return length_ == name.size() && std::string_view(name_, length_) == name;
  }

 private:
  static constexpr std::uint64_t kPrime = 0x100000001B3ULL;

  std::uint64_t key_ = 0xCBF29CE484222325ULL;
  char name_[kKept] = {};
  std::size_t length_ = 0;
};

// The attributes the layout reads, their references decoded.
struct TagAttributes {
  bool HasHref = false;
  std::string Href;
  bool HasAlt = false;
  std::string Alt;
  std::string Style;
  std::string Start;
  std::string Value;
  bool Reversed = false;
};

// A link's target is kept up to this many bytes, and the list of links holds targets up to
// kLinkListBytes bytes in all: links past it keep their text but get no number, and the list
// ends by saying how many they were.
inline constexpr std::size_t kAttributeMax = 4096;
inline constexpr std::size_t kLinkListBytes = 4 * 1024 * 1024;
// Elements nested deeper than this are laid out as the one they are in.
inline constexpr std::size_t kMaxDepth = 256;
// A table row, or a preformatted line, longer than this is written in parts; a row's length
// counts what it keeps of the nested tables' rows and cells in it too.
inline constexpr std::size_t kRowBytes = 1024 * 1024;

class PageLayout {
 public:
  PageLayout(TextLines& lines, bool showLinks) : lines_(lines), showLinks_(showLinks) {}

  // Text in UTF-8 that neither starts nor ends with whitespace and holds none but single
  // blanks.
  void Text(std::string_view text);
  // One of space, tab, LF and form feed.
  void Whitespace(char c);
  // True where whitespace between two pieces of text is one blank, as in running text outside
  // tables: there the reader may join the pieces with a blank itself.
  bool CollapsesWhitespace() const { return pre_ == 0 && tables_ == 0; }
  // True where a run of whitespace does what one blank does: anywhere but in preformatted text
  // that is written.
  bool JoinsWhitespace() const { return pre_ == 0 || tables_ > 0 || hidden_ > 0; }
  void StartTag(std::uint64_t name, TagKind kind, const TagAttributes& attributes);
  void EndTag(std::uint64_t name, TagKind kind);
  void Finish();

 private:
  enum class Gap : std::uint8_t { None, Line, Blank };
  struct Open {
    std::uint64_t name;
    TagKind kind;
    bool pre;
    std::size_t indent;  // the indent to go back to when the element ends
    long counter;        // a list's next number
    long step;
    std::size_t items;  // a list's items so far
  };
  // Where a nested table's row or cell starts in the text of the outermost row's last cell,
  // into which the nested table's cells join: should the row become blocks, the nested
  // table's rows and cells are found again from these.
  struct CellMark {
    std::size_t depth;  // the table's nesting, 2 for a table in a cell of the outermost
    std::size_t offset;
    bool row;           // a row starts here
    std::size_t cells;  // the cells that start here, all but the last of them empty
  };

  void StartBlock(std::uint64_t name, TagKind kind, const TagAttributes& attributes);
  void CloseSiblings(TagKind kind);
  bool Push(std::uint64_t name, TagKind kind, bool pre);
  void PopTo(std::size_t index);
  void Close(const Open& open);
  // The innermost open element of kind, unless one of the bounds is inside it.
  std::size_t FindWithin(TagKind kind, TagKind bound, TagKind otherBound) const;
  // The innermost open element named name. A table, its cells and its caption bound the search
  // for all but a table's own tags, as in HTML: an element left open around a table, such as
  // a link <a id="..."/> written as XML, is not ended from inside one of its cells.
  std::size_t FindName(std::uint64_t name, TagKind kind) const;
  bool InItem() const;

  void StartList(TagKind kind, const TagAttributes& attributes);
  void StartItem(const TagAttributes& attributes);
  void StartDefinition(TagKind kind);
  void StartTableTag(TagKind kind);
  void StartPre(TagKind kind);
  void StartHeading(TagKind kind);
  void EndHeading();
  void KeepHeadingText(std::string_view text);
  void LineBreakTag();
  void Image(const TagAttributes& attributes);
  void StartLink(const TagAttributes& attributes);
  void EndLink();
  void CollapsedText(std::string_view text);

  void SetGap(Gap gap);
  void BeforeBlockOutput();
  void EnsureParagraph();
  void EndParagraph();
  void WriteMarker();
  void WriteWords(std::string_view text, bool linkNumber);
  void PreText(std::string_view text);
  void WritePreLine();
  void CellText(std::string_view text, bool linkNumber = false);
  void StartRow();
  void EndRow();
  void EndTable();
  bool MakesCellBlocks(TagKind kind);
  void MarkNestedCell(bool row);
  std::string TakeNestedTables(std::vector<CellMark>& marks);
  void RowToBlocks();
  void WriteCellsAsBlocks();
  void StartNestedRows(std::string_view text, std::vector<CellMark>& marks);
  void WriteReferences();

  TextLines& lines_;
  const bool showLinks_;
  std::vector<Open> open_;
  // Elements past kMaxDepth, counted so that their end tags find nothing.
  std::size_t deeper_ = 0;
  std::size_t indent_ = 0;
  Gap gap_ = Gap::None;

  bool inParagraph_ = false;
  bool lineHasText_ = false;
  std::size_t pendingBreaks_ = 0;
  bool pendingSpace_ = false;
  // The markers of the items begun whose text has not come yet, outermost first: an item whose
  // first content is a list begins with that list's first item. They all go on the line of
  // the first text, whatever block it is in.
  struct PendingMarker {
    std::string text;
    std::size_t column;
    std::size_t item;  // the item's index in open_
  };
  std::vector<PendingMarker> markers_;
  // Nothing of the item or definition begun last has been written yet: its first block is no
  // reason for an empty line.
  bool itemFresh_ = false;

  std::size_t headingLevel_ = 0;
  std::size_t headingWidth_ = 0;
  std::string headingText_;
  std::size_t headingIndent_ = 0;

  std::size_t pre_ = 0;
  bool preStart_ = false;
  std::string preLine_;
  std::size_t preIndent_ = 0;

  std::size_t tables_ = 0;
  bool inRow_ = false;
  bool cellSpace_ = false;
  std::vector<std::string> cells_;
  std::size_t rowBytes_ = 0;
  std::size_t tableIndent_ = 0;
  // The open rows (or tables without rows) whose cells hold blocks: each is laid out as the
  // blocks of its cells one after the other, its table left out of tables_ until it ends.
  std::vector<std::size_t> blockRows_;
  // The rows and cells of the nested tables open in the outermost row's last cell.
  std::vector<CellMark> marks_;
  // A paragraph that is all a cell of the outermost table holds keeps the cell a data cell;
  // anything after it makes the row blocks.
  enum class CellParagraph : std::uint8_t { None, Open, Closed };
  CellParagraph cellParagraph_ = CellParagraph::None;

  std::size_t hidden_ = 0;

  std::size_t link_ = 0;  // the open link's number, 0 for none
  std::string targets_;   // the targets, each ended by '\n'
  std::size_t links_ = 0;
  std::size_t unlisted_ = 0;
};

}  // namespace veskor
