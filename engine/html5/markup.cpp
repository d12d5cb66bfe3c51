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

  // Reads up to and including the '>' that ends the tag; a '>' in quotes does not end it.
  // With wantHref the first href attribute's value is kept in href_. False when the source
  // ends first: such a tag is dropped.
  bool ReadAttributes(bool wantHref) {
    enum class State { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted };
    State state = State::BeforeName;
    // The attribute's name while it can still be "href".
    char attribute[4];
    std::size_t attributeLength = 0;
    std::uint8_t quote = 0;
    bool keep = false;
    hasHref_ = false;
    href_.clear();
    hrefQuote_ = 0;
    for (;;) {
      const std::span<const std::uint8_t> rest = in_.Rest();
      if (rest.empty()) {
        return false;
      }
      if (state == State::Quoted) {
        // Values are read in bulk: they are the long part of most tags.
        const std::size_t end = IndexOf(rest, quote);
        if (keep) {
          href_.append(reinterpret_cast<const char*>(rest.data()),
                       std::min(end, kHrefMax - href_.size()));
        }
        in_.Take(end);
        if (end < rest.size()) {
          in_.Take();
          state = State::BeforeName;
          keep = false;
        }
        continue;
      }
      std::size_t i = 0;
      for (; i < rest.size() && state != State::Quoted; ++i) {
        const std::uint8_t b = rest[i];
        if (b == '>') {
          in_.Take(i + 1);
          return true;
        }
        switch (state) {
          case State::BeforeName:
          case State::AfterName:
            if (b == '=' && state == State::AfterName) {
              state = State::BeforeValue;
            } else if (b == '/') {
              state = State::BeforeName;
            } else if (!IsSpace(b)) {
              attribute[0] = Lower(b);
              attributeLength = 1;
              state = State::Name;
            }
            break;
          case State::Name:
            if (b == '=') {
              state = State::BeforeValue;
            } else if (IsSpace(b)) {
              state = State::AfterName;
            } else if (b == '/') {
              state = State::BeforeName;
            } else {
              // The rest of the name at once.
              std::size_t j = i;
              for (; j < rest.size() && !EndsAttributeName(rest[j]); ++j, ++attributeLength) {
                if (attributeLength < sizeof attribute) {
                  attribute[attributeLength] = Lower(rest[j]);
                }
              }
              i = j - 1;
            }
            break;
          case State::BeforeValue:
            if (IsSpace(b)) {
              break;
            }
            keep = wantHref && !hasHref_ && attributeLength == 4 &&
                   std::memcmp(attribute, "href", 4) == 0;
            hasHref_ = hasHref_ || keep;
            if (b == '"' || b == '\'') {
              quote = b;
              if (keep) {
                hrefQuote_ = static_cast<char>(b);
              }
              state = State::Quoted;
            } else {
              state = State::Unquoted;
              if (keep) {
                href_ += static_cast<char>(b);
              }
            }
            break;
          case State::Unquoted:
            if (IsSpace(b)) {
              state = State::BeforeName;
              keep = false;
            } else if (keep) {
              if (href_.size() < kHrefMax) {
                href_ += static_cast<char>(b);
              }
            } else {
              // The rest of the value at once, up to a blank or '>'.
              std::size_t j = i;
              while (j < rest.size() && !IsSpace(rest[j]) && rest[j] != '>') {
                ++j;
              }
              i = j - 1;
            }
            break;
          case State::Quoted:
            break;
        }
      }
      in_.Take(i);
    }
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
