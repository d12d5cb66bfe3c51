#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/html5/ahead.h"
#include "engine/html5/passes.h"
#include "engine/legacy/passes.h"

namespace veskor {
namespace {

constexpr std::size_t kRuleDashes = 74;
// Tag names longer than any the pass acts on are read but not kept.
constexpr std::size_t kNameMax = 16;
// A link's target is kept up to this size; the rest of a longer one is read but not written.
constexpr std::size_t kHrefMax = 4096;

bool IsSpace(int b) {
  return b == ' ' || b == '\t' || b == '\n' || b == '\f' || b == '\r';
}

bool IsAlpha(int b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// A blank, '/' or '>'.
bool EndsName(std::uint8_t b) {
  static constexpr auto kEnds = [] {
    std::array<bool, 256> ends{};
    for (const char c : {' ', '\t', '\n', '\f', '\r', '/', '>'}) {
      ends[static_cast<std::uint8_t>(c)] = true;
    }
    return ends;
  }();
  return kEnds[b];
}

// A blank, '/', '>' or '='.
bool EndsAttributeName(std::uint8_t b) {
  return EndsName(b) || b == '=';
}

char Lower(int b) {
  return static_cast<char>((b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b);
}

// What a tag stands for in the text.
enum class Kind { Other, Block, Table, Br, Hr, Li, Row, Cell, Link, Skipped };

// A name of up to 8 bytes and no NUL as one number, so that a tag's kind is one switch.
constexpr std::uint64_t Pack(std::string_view name) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < name.size() && i < 8; ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(name[i])) << (8 * i);
  }
  return name.size() <= 8 ? packed : 0;
}

Kind KindOf(std::string_view name) {
  // A NUL byte would pack like the end of a shorter name; no name the pass acts on holds one.
  if (name.find('\0') != std::string_view::npos) {
    return Kind::Other;
  }
  if (name.size() > 8) {
    // Elements that stand on lines of their own.
    return name == "blockquote" || name == "figcaption" ? Kind::Block : Kind::Other;
  }
  switch (Pack(name)) {
    case Pack("a"):
      return Kind::Link;
    case Pack("br"):
      return Kind::Br;
    case Pack("hr"):
      return Kind::Hr;
    case Pack("li"):
      return Kind::Li;
    case Pack("tr"):
      return Kind::Row;
    case Pack("td"):
    case Pack("th"):
      return Kind::Cell;
    case Pack("table"):
      return Kind::Table;
    case Pack("script"):
    case Pack("style"):
    case Pack("template"):
    case Pack("title"):
      return Kind::Skipped;
    case Pack("address"):
    case Pack("article"):
    case Pack("aside"):
    case Pack("caption"):
    case Pack("center"):
    case Pack("dd"):
    case Pack("details"):
    case Pack("dialog"):
    case Pack("div"):
    case Pack("dl"):
    case Pack("dt"):
    case Pack("fieldset"):
    case Pack("figure"):
    case Pack("footer"):
    case Pack("form"):
    case Pack("h1"):
    case Pack("h2"):
    case Pack("h3"):
    case Pack("h4"):
    case Pack("h5"):
    case Pack("h6"):
    case Pack("header"):
    case Pack("hgroup"):
    case Pack("legend"):
    case Pack("main"):
    case Pack("menu"):
    case Pack("nav"):
    case Pack("ol"):
    case Pack("p"):
    case Pack("pre"):
    case Pack("section"):
    case Pack("summary"):
    case Pack("ul"):
      return Kind::Block;
    default:
      return Kind::Other;
  }
}

class MarkupStripper {
 public:
  MarkupStripper(PassInput& in, PassOutput& out, bool showHref)
      : in_(in), out_(out), showHref_(showHref) {}

  void Run() {
    for (;;) {
      const std::span<const std::uint8_t> rest = in_.Rest();
      if (rest.empty()) {
        return;
      }
      const std::size_t lt = IndexOf(rest, '<');
      out_.Write(rest.first(lt));
      in_.Take(lt);
      if (lt < rest.size()) {
        in_.Take();
        Markup();
      }
    }
  }

 private:
  int ReadByte() {
    const int b = in_.Peek();
    if (b >= 0) {
      in_.Take();
    }
    return b;
  }

  // After a '<': a tag, a comment, a declaration, or a '<' that is text.
  void Markup() {
    const int b = in_.Peek();
    if (IsAlpha(b)) {
      Tag(false);
    } else if (b == '/') {
      in_.Take();
      const int next = in_.Peek();
      if (IsAlpha(next)) {
        Tag(true);
      } else if (next == '>') {
        in_.Take();
      } else if (next < 0) {
        out_.WriteText("</");
      } else {
        SkipPast('>');
      }
    } else if (b == '!') {
      in_.Take();
      Declaration();
    } else if (b == '?') {
      SkipPast('>');
    } else {
      out_.WriteChar('<');
    }
  }

  void SkipPast(std::uint8_t end) {
    for (;;) {
      const std::span<const std::uint8_t> rest = in_.Rest();
      if (rest.empty()) {
        return;
      }
      const std::size_t at = IndexOf(rest, end);
      if (at < rest.size()) {
        in_.Take(at + 1);
        return;
      }
      in_.Take(rest.size());
    }
  }

  // "<!" read: a comment after "--", else a doctype or the like up to the next '>'.
  void Declaration() {
    int b = ReadByte();
    if (b == '-') {
      b = ReadByte();
      if (b == '-') {
        Comment();
        return;
      }
    }
    if (b >= 0 && b != '>') {
      SkipPast('>');
    }
  }

  // "<!--" read: up to "-->" or "--!>"; "<!-->" and "<!--->" end at once.
  void Comment() {
    int b = in_.Peek();
    if (b == '>') {
      in_.Take();
      return;
    }
    std::size_t dashes = 0;
    if (b == '-') {
      in_.Take();
      if (in_.Peek() == '>') {
        in_.Take();
        return;
      }
      dashes = 1;
    }
    for (;;) {
      if (dashes == 0) {
        const std::span<const std::uint8_t> rest = in_.Rest();
        if (rest.empty()) {
          return;
        }
        const std::size_t dash = IndexOf(rest, '-');
        in_.Take(dash);
        if (dash == rest.size()) {
          continue;
        }
      }
      b = ReadByte();
      if (b < 0) {
        return;
      }
      if (b == '-') {
        ++dashes;
      } else if (b == '>' && dashes >= 2) {
        return;
      } else if (b == '!' && dashes >= 2 && in_.Peek() == '>') {
        in_.Take();
        return;
      } else {
        dashes = 0;
      }
    }
  }

  // A start or end tag from its name's first letter.
  void Tag(bool end) {
    char name[kNameMax];
    std::size_t n = 0;
    for (std::span<const std::uint8_t> rest = in_.Rest(); !rest.empty(); rest = in_.Rest()) {
      std::size_t i = 0;
      for (; i < rest.size() && !EndsName(rest[i]); ++i, ++n) {
        if (n < kNameMax) {
          name[n] = Lower(rest[i]);
        }
      }
      in_.Take(i);
      if (i < rest.size()) {
        break;
      }
    }
    const Kind kind = n <= kNameMax ? KindOf({name, n}) : Kind::Other;
    const bool wantHref = showHref_ && !end && kind == Kind::Link;
    if (ReadAttributes(wantHref)) {
      Act(kind, end);
    }
    if (kind == Kind::Skipped && !end) {
      SkipContent({name, n});
    }
  }

  // Where ReadAttributes stands in a tag, and what each state reads:
  //
  //   state        reads                          goes to
  //   BeforeName   blanks and '/'                 Name at any other byte
  //   Name         the name's bytes               BeforeValue at '=', AfterName at a blank,
  //                                               BeforeName at '/'
  //   AfterName    blanks                         BeforeValue at '=', BeforeName at '/', Name
  //                                               at any other byte
  //   BeforeValue  blanks                         Quoted at a quote, else Unquoted
  //   Quoted       up to the closing quote        BeforeName
  //   Unquoted     up to a blank                  BeforeName
  //
  // A '>' outside quotes ends the tag in every state.
  enum class AttributeState { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted };
  struct AttributeScan {
    AttributeState state = AttributeState::BeforeName;
    // The attribute's name while it can still be "href".
    char attribute[4];
    std::size_t attributeLength = 0;
    std::uint8_t quote = 0;
    // The value read is the link's target.
    bool keep = false;
    bool wantHref = false;
  };

  // Reads up to and including the '>' that ends the tag; a '>' in quotes does not end it.
  // With wantHref the first href attribute's value is kept in href_. False when the source
  // ends first: such a tag is dropped.
  bool ReadAttributes(bool wantHref) {
    AttributeScan scan;
    scan.wantHref = wantHref;
    hasHref_ = false;
    href_.clear();
    hrefQuote_ = 0;
    for (;;) {
      const std::span<const std::uint8_t> rest = in_.Rest();
      if (rest.empty()) {
        return false;
      }
      if (scan.state == AttributeState::Quoted) {
        ReadQuotedValue(scan, rest);
      } else if (ReadUnquoted(scan, rest)) {
        return true;
      }
    }
  }

  // Values are read in bulk: they are the long part of most tags.
  [[gnu::always_inline]] void ReadQuotedValue(AttributeScan& scan,
                                              std::span<const std::uint8_t> rest) {
    const std::size_t end = IndexOf(rest, scan.quote);
    if (scan.keep) {
      href_.append(reinterpret_cast<const char*>(rest.data()),
                   std::min(end, kHrefMax - href_.size()));
    }
    in_.Take(end);
    if (end < rest.size()) {
      in_.Take();
      scan.state = AttributeState::BeforeName;
      scan.keep = false;
    }
  }

  // The bytes of rest outside quotes, up to a quote that opens a value; true when a '>' ended
  // the tag.
  [[gnu::always_inline]] bool ReadUnquoted(AttributeScan& scan,
                                           std::span<const std::uint8_t> rest) {
    std::size_t i = 0;
    for (; i < rest.size() && scan.state != AttributeState::Quoted; ++i) {
      const std::uint8_t b = rest[i];
      if (b == '>') {
        in_.Take(i + 1);
        return true;
      }
      switch (scan.state) {
        case AttributeState::BeforeName:
        case AttributeState::AfterName:
          BetweenAttributes(scan, b);
          break;
        case AttributeState::Name:
          i = InName(scan, rest, i);
          break;
        case AttributeState::BeforeValue:
          BeforeValue(scan, b);
          break;
        case AttributeState::Unquoted:
          i = InUnquotedValue(scan, rest, i);
          break;
        case AttributeState::Quoted:
          break;
      }
    }
    in_.Take(i);
    return false;
  }

  [[gnu::always_inline]] static void BetweenAttributes(AttributeScan& scan, std::uint8_t b) {
    if (b == '=' && scan.state == AttributeState::AfterName) {
      scan.state = AttributeState::BeforeValue;
    } else if (b == '/') {
      scan.state = AttributeState::BeforeName;
    } else if (!IsSpace(b)) {
      scan.attribute[0] = Lower(b);
      scan.attributeLength = 1;
      scan.state = AttributeState::Name;
    }
  }

  // The name's byte at i, or the rest of the name at once; the index of the last byte read.
  [[gnu::always_inline]] static std::size_t InName(AttributeScan& scan,
                                                   std::span<const std::uint8_t> rest,
                                                   std::size_t i) {
    const std::uint8_t b = rest[i];
    if (b == '=') {
      scan.state = AttributeState::BeforeValue;
    } else if (IsSpace(b)) {
      scan.state = AttributeState::AfterName;
    } else if (b == '/') {
      scan.state = AttributeState::BeforeName;
    } else {
      std::size_t j = i;
      for (; j < rest.size() && !EndsAttributeName(rest[j]); ++j, ++scan.attributeLength) {
        if (scan.attributeLength < sizeof scan.attribute) {
          scan.attribute[scan.attributeLength] = Lower(rest[j]);
        }
      }
      return j - 1;
    }
    return i;
  }

  // The byte after '=': the value starts here unless it is a blank.
  [[gnu::always_inline]] void BeforeValue(AttributeScan& scan, std::uint8_t b) {
    if (IsSpace(b)) {
      return;
    }
    scan.keep = scan.wantHref && !hasHref_ && scan.attributeLength == 4 &&
                std::memcmp(scan.attribute, "href", 4) == 0;
    hasHref_ = hasHref_ || scan.keep;
    if (b == '"' || b == '\'') {
      scan.quote = b;
      if (scan.keep) {
        hrefQuote_ = static_cast<char>(b);
      }
      scan.state = AttributeState::Quoted;
    } else {
      scan.state = AttributeState::Unquoted;
      if (scan.keep) {
        href_ += static_cast<char>(b);
      }
    }
  }

  // The value's byte at i, or, when it is not kept, the rest of the value at once up to a
  // blank or '>'; the index of the last byte read.
  [[gnu::always_inline]] std::size_t InUnquotedValue(AttributeScan& scan,
                                                     std::span<const std::uint8_t> rest,
                                                     std::size_t i) {
    const std::uint8_t b = rest[i];
    if (IsSpace(b)) {
      scan.state = AttributeState::BeforeName;
      scan.keep = false;
    } else if (scan.keep) {
      if (href_.size() < kHrefMax) {
        href_ += static_cast<char>(b);
      }
    } else {
      std::size_t j = i;
      while (j < rest.size() && !IsSpace(rest[j]) && rest[j] != '>') {
        ++j;
      }
      return j - 1;
    }
    return i;
  }

  void Act(Kind kind, bool end) {
    switch (kind) {
      case Kind::Hr:
        if (!end) {
          static const std::string kRule = "\r\n" + std::string(kRuleDashes, '-') + "\r\n";
          out_.WriteText(kRule);
        }
        break;
      case Kind::Br:
        out_.WriteLineBreak();
        break;
      case Kind::Li:
        if (!end) {
          out_.WriteText("\r\n * ");
        }
        break;
      case Kind::Row:
        // A row is a line.
        if (!end) {
          out_.WriteLineBreak();
        }
        cellInRow_ = false;
        break;
      case Kind::Cell:
        // Cells of a row stay apart.
        if (!end && cellInRow_) {
          out_.WriteChar('\t');
        }
        cellInRow_ = true;
        break;
      case Kind::Table:
        cellInRow_ = false;
        out_.WriteLineBreak();
        break;
      case Kind::Block:
        out_.WriteLineBreak();
        break;
      case Kind::Link:
        if (hasHref_ && !href_.empty() && href_.find('#') == std::string::npos) {
          out_.WriteText("A HREF=");
          if (hrefQuote_ != 0) {
            out_.WriteChar(static_cast<std::uint8_t>(hrefQuote_));
          }
          out_.WriteText(href_);
          if (hrefQuote_ != 0) {
            out_.WriteChar(static_cast<std::uint8_t>(hrefQuote_));
          }
          out_.WriteLineBreak();
        }
        break;
      case Kind::Other:
      case Kind::Skipped:
        break;
    }
  }

  // Drops everything up to the end tag of name ("</script" and a blank, '/' or '>', in any
  // case), which is then read as a tag; an element never closed runs to the end.
  void SkipContent(std::string_view name) {
    std::size_t matched = 0;  // bytes of "</" + name matched so far
    for (;;) {
      if (matched == 0) {
        const std::span<const std::uint8_t> rest = in_.Rest();
        if (rest.empty()) {
          return;
        }
        const std::size_t lt = IndexOf(rest, '<');
        in_.Take(lt);
        if (lt == rest.size()) {
          continue;
        }
        in_.Take();
        matched = 1;
        continue;
      }
      const int b = in_.Peek();
      if (b < 0) {
        return;
      }
      if (matched == name.size() + 2) {
        if (IsSpace(b) || b == '/' || b == '>') {
          ReadAttributes(false);
          return;
        }
        matched = 0;
      } else if ((matched == 1 && b == '/') || (matched > 1 && Lower(b) == name[matched - 2])) {
        in_.Take();
        ++matched;
      } else {
        matched = 0;
      }
    }
  }

  Ahead in_;
  PassOutput& out_;
  const bool showHref_;
  bool cellInRow_ = false;
  // The link target of the last tag read, when links are shown.
  bool hasHref_ = false;
  char hrefQuote_ = 0;
  std::string href_;
};

}  // namespace

void Html5StripMarkup(PassInput& in, PassOutput& out, bool showHref) {
  MarkupStripper(in, out, showHref).Run();
}

void Html5StripMarkup(const std::string& source, const std::string& destination, bool showHref,
                      std::size_t skipBytes) {
  RunFilePass(source, destination, [=](PassInput& in, PassOutput& out) {
    for (std::size_t n = 0; n < skipBytes && !in.AtEnd(); ++n) {
      in.ReadChar();
    }
    Html5StripMarkup(in, out, showHref);
  });
}

}  // namespace veskor
