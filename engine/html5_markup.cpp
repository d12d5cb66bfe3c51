#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/html5_passes.h"
#include "engine/passes.h"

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

char Lower(int b) {
  return static_cast<char>((b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b);
}

// Elements that stand on lines of their own.
bool IsBlock(std::string_view name) {
  static constexpr std::array<std::string_view, 36> kBlocks = {
      "address", "article", "aside", "blockquote", "caption",  "center",     "dd",     "details",
      "dialog",  "div",     "dl",    "dt",         "fieldset", "figcaption", "figure", "footer",
      "form",    "h1",      "h2",    "h3",         "h4",       "h5",         "h6",     "header",
      "hgroup",  "legend",  "main",  "menu",       "nav",      "ol",         "p",      "pre",
      "section", "summary", "table", "ul"};
  return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// Elements whose content is no text of the page.
bool IsSkipped(std::string_view name) {
  return name == "script" || name == "style" || name == "template" || name == "title";
}

struct Tag {
  std::string name;  // lower case, at most kNameMax bytes
  bool end = false;
  bool hasHref = false;
  char hrefQuote = 0;  // '"', '\'' or 0 for an unquoted value
  std::string href;
};

class MarkupStripper {
 public:
  MarkupStripper(PassInput& in, PassOutput& out, bool showHref)
      : in_(in), out_(out), showHref_(showHref) {}

  void Run() {
    for (;;) {
      const std::span<const std::uint8_t> ahead = in_.Peek();
      if (ahead.empty()) {
        return;
      }
      const std::size_t lt = IndexOf(ahead, '<');
      out_.Write(ahead.first(lt));
      in_.Skip(lt);
      if (lt < ahead.size()) {
        in_.Skip(1);
        Markup();
      }
    }
  }

 private:
  int PeekByte() {
    const std::span<const std::uint8_t> ahead = in_.Peek();
    return ahead.empty() ? -1 : ahead[0];
  }

  int ReadByte() { return in_.AtEnd() ? -1 : in_.ReadChar(); }

  // After a '<': a tag, a comment, a declaration, or a '<' that is text.
  void Markup() {
    const int b = PeekByte();
    if (IsAlpha(b)) {
      StartTag();
    } else if (b == '/') {
      in_.Skip(1);
      const int next = PeekByte();
      if (IsAlpha(next)) {
        EndTag();
      } else if (next == '>') {
        in_.Skip(1);
      } else if (next < 0) {
        out_.WriteText("</");
      } else {
        SkipPast('>');
      }
    } else if (b == '!') {
      in_.Skip(1);
      Declaration();
    } else if (b == '?') {
      SkipPast('>');
    } else {
      out_.WriteChar('<');
    }
  }

  void SkipPast(std::uint8_t end) {
    for (;;) {
      const std::span<const std::uint8_t> ahead = in_.Peek();
      if (ahead.empty()) {
        return;
      }
      const std::size_t at = IndexOf(ahead, end);
      if (at < ahead.size()) {
        in_.Skip(at + 1);
        return;
      }
      in_.Skip(ahead.size());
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
    int b = PeekByte();
    if (b == '>') {
      in_.Skip(1);
      return;
    }
    std::size_t dashes = 0;
    if (b == '-') {
      in_.Skip(1);
      if (PeekByte() == '>') {
        in_.Skip(1);
        return;
      }
      dashes = 1;
    }
    for (;;) {
      if (dashes == 0) {
        const std::span<const std::uint8_t> ahead = in_.Peek();
        if (ahead.empty()) {
          return;
        }
        const std::size_t dash = IndexOf(ahead, '-');
        in_.Skip(dash);
        if (dash == ahead.size()) {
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
      } else if (b == '!' && dashes >= 2 && PeekByte() == '>') {
        in_.Skip(1);
        return;
      } else {
        dashes = 0;
      }
    }
  }

  // The name of a tag, lower-cased, up to a blank, '/' or '>'.
  void ReadName(Tag& tag) {
    for (int b = PeekByte(); b >= 0 && !IsSpace(b) && b != '/' && b != '>'; b = PeekByte()) {
      if (tag.name.size() < kNameMax) {
        tag.name += Lower(b);
      }
      in_.Skip(1);
    }
  }

  void StartTag() {
    Tag tag;
    ReadName(tag);
    if (ReadAttributes(tag, showHref_ && tag.name == "a")) {
      Act(tag);
    }
    if (IsSkipped(tag.name)) {
      SkipContent(tag.name);
    }
  }

  void EndTag() {
    Tag tag;
    tag.end = true;
    ReadName(tag);
    if (ReadAttributes(tag, false)) {
      Act(tag);
    }
  }

  // Reads up to and including the '>' that ends the tag; a '>' in quotes does not end it.
  // With wantHref the first href attribute's value is kept. False when the source ends first:
  // such a tag is dropped.
  bool ReadAttributes(Tag& tag, bool wantHref) {
    enum class State { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted };
    State state = State::BeforeName;
    std::string attribute;
    char quote = 0;
    bool keep = false;
    for (;;) {
      if (state == State::Quoted) {
        // Values are read in bulk: they are the long part of most tags.
        const std::span<const std::uint8_t> ahead = in_.Peek();
        if (ahead.empty()) {
          return false;
        }
        const std::size_t end = IndexOf(ahead, static_cast<std::uint8_t>(quote));
        if (keep) {
          const std::size_t take = std::min(end, kHrefMax - tag.href.size());
          tag.href.append(reinterpret_cast<const char*>(ahead.data()), take);
        }
        in_.Skip(end);
        if (end < ahead.size()) {
          in_.Skip(1);
          state = State::BeforeName;
          keep = false;
        }
        continue;
      }
      const int b = ReadByte();
      if (b < 0) {
        return false;
      }
      if (b == '>') {
        return true;
      }
      switch (state) {
        case State::BeforeName:
          if (!IsSpace(b) && b != '/') {
            attribute.assign(1, Lower(b));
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
          } else if (attribute.size() < kNameMax) {
            attribute += Lower(b);
          }
          break;
        case State::AfterName:
          if (b == '=') {
            state = State::BeforeValue;
          } else if (!IsSpace(b) && b != '/') {
            attribute.assign(1, Lower(b));
            state = State::Name;
          } else if (b == '/') {
            state = State::BeforeName;
          }
          break;
        case State::BeforeValue:
          if (IsSpace(b)) {
            break;
          }
          keep = wantHref && !tag.hasHref && attribute == "href";
          if (keep) {
            tag.hasHref = true;
          }
          if (b == '"' || b == '\'') {
            quote = static_cast<char>(b);
            if (keep) {
              tag.hrefQuote = quote;
            }
            state = State::Quoted;
          } else {
            state = State::Unquoted;
            if (keep) {
              tag.href += static_cast<char>(b);
            }
          }
          break;
        case State::Unquoted:
          if (IsSpace(b)) {
            state = State::BeforeName;
            keep = false;
          } else if (keep && tag.href.size() < kHrefMax) {
            tag.href += static_cast<char>(b);
          }
          break;
        case State::Quoted:
          break;
      }
    }
  }

  void Act(const Tag& tag) {
    const std::string_view name = tag.name;
    if (name == "hr" && !tag.end) {
      static const std::string kRule = "\r\n" + std::string(kRuleDashes, '-') + "\r\n";
      out_.WriteText(kRule);
    } else if (name == "br") {
      out_.WriteLineBreak();
    } else if (name == "li") {
      if (!tag.end) {
        out_.WriteText("\r\n * ");
      }
    } else if (name == "tr") {
      // A row is a line.
      if (!tag.end) {
        out_.WriteLineBreak();
      }
      cellInRow_ = false;
    } else if (name == "td" || name == "th") {
      // Cells of a row stay apart.
      if (!tag.end && cellInRow_) {
        out_.WriteChar('\t');
      }
      cellInRow_ = true;
    } else if (IsBlock(name)) {
      out_.WriteLineBreak();
      if (name == "table") {
        cellInRow_ = false;
      }
    } else if (name == "a" && tag.hasHref && !tag.href.empty() &&
               tag.href.find('#') == std::string::npos) {
      out_.WriteText("A HREF=");
      if (tag.hrefQuote != 0) {
        out_.WriteChar(static_cast<std::uint8_t>(tag.hrefQuote));
      }
      out_.WriteText(tag.href);
      if (tag.hrefQuote != 0) {
        out_.WriteChar(static_cast<std::uint8_t>(tag.hrefQuote));
      }
      out_.WriteLineBreak();
    }
  }

  // Drops everything up to the end tag of name ("</script" and a blank, '/' or '>', in any
  // case), which is then read as a tag; an element never closed runs to the end.
  void SkipContent(const std::string& name) {
    std::size_t matched = 0;  // bytes of "</" + name matched so far
    for (;;) {
      if (matched == 0) {
        const std::span<const std::uint8_t> ahead = in_.Peek();
        if (ahead.empty()) {
          return;
        }
        const std::size_t lt = IndexOf(ahead, '<');
        in_.Skip(lt);
        if (lt == ahead.size()) {
          continue;
        }
        in_.Skip(1);
        matched = 1;
        continue;
      }
      const int b = PeekByte();
      if (b < 0) {
        return;
      }
      if (matched == name.size() + 2) {
        if (IsSpace(b) || b == '/' || b == '>') {
          Tag tag;
          tag.end = true;
          tag.name = name;
          ReadAttributes(tag, false);
          return;
        }
        matched = 0;
      } else if ((matched == 1 && b == '/') || (matched > 1 && Lower(b) == name[matched - 2])) {
        in_.Skip(1);
        ++matched;
      } else {
        matched = 0;
      }
    }
  }

  PassInput& in_;
  PassOutput& out_;
  const bool showHref_;
  bool cellInRow_ = false;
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
