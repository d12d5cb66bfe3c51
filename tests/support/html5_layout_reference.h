// A byte-at-a-time rendering of the --html5 layout for pages of running text: inline elements,
// links, images, line breaks, references, comments, script, style and title, over a whole
// string read by index. Its script data follows the states of HTML5's tokenizer one by one; its
// text is one paragraph, whitespace collapsed, with the list of links after it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/html5_reference.h"

namespace veskor::reference {

namespace layout {

using html5::Alpha;
using html5::Lower;
using html5::Space;

// The character reference at s[i], just after its '&', with i moved past it; in an attribute a
// legacy name before '=' or a letter or digit is no reference. Empty when there is none.
inline std::u32string Reference(const std::string& s, std::size_t& i, bool inAttribute) {
  const std::size_t n = s.size();
  if (i < n && s[i] == '#') {
    std::size_t k = i + 1;
    const bool hex = k < n && (s[k] == 'x' || s[k] == 'X');
    k += hex ? 1 : 0;
    const std::size_t first = k;
    std::uint64_t value = 0;
    while (k < n && (hex ? std::isxdigit(static_cast<unsigned char>(s[k]))
                         : std::isdigit(static_cast<unsigned char>(s[k])))) {
      const char d = Lower(s[k++]);
      value = std::min<std::uint64_t>(
          value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d <= '9' ? d - '0' : d - 'a' + 10),
          0x110000);
    }
    if (k == first) {
      return {};
    }
    if (k < n && s[k] == ';') {
      ++k;
    }
    auto u = static_cast<char32_t>(value);
    if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
      u = 0xFFFD;
    } else if (u >= 0x80 && u <= 0x9F) {
      u = Windows1252Char(static_cast<std::uint8_t>(u));
    }
    i = k;
    return std::u32string(1, u);
  }
  const Html5Entity* best = nullptr;
  for (const Html5Entity& e : kHtml5Entities) {
    if (s.compare(i, e.name.size(), e.name) == 0 && (!best || e.name.size() > best->name.size())) {
      best = &e;
    }
  }
  if (!best) {
    return {};
  }
  const std::size_t end = i + best->name.size();
  if (inAttribute && best->name.back() != ';' && end < n &&
      (s[end] == '=' || std::isalnum(static_cast<unsigned char>(s[end])))) {
    return {};
  }
  i = end;
  std::u32string chars(1, best->first);
  if (best->second != 0) {
    chars += best->second;
  }
  return chars;
}

// The character of the source text at s[i], with i moved past it.
inline char32_t SourceChar(const std::string& s, std::size_t& i, bool utf8) {
  const auto b = static_cast<std::uint8_t>(s[i]);
  char32_t c = 0;
  if (b >= 0x80 && utf8) {
    if (const std::size_t len = html5::Utf8Length(s, i, c); len > 0) {
      i += len;
      return c;
    }
  }
  ++i;
  return b < 0x80 ? b : Windows1252Char(b);
}

inline bool Dropped(char32_t c) {
  return (c < 0x20 && !Space(static_cast<char>(c))) || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

struct Page {
  bool utf8 = true;
  bool links = false;
  std::string out;
  bool pendingSpace = false;
  bool lineHasText = false;
  bool inParagraph = false;
  int breaks = 0;
  std::vector<std::string> open;  // the open elements, innermost last
  std::size_t link = 0;           // the open link's number
  std::vector<std::string> targets;

  void Put(const std::string& text, bool number) {
    // Whitespace before the paragraph's first text is none of its text.
    if (!inParagraph) {
      pendingSpace = false;
      inParagraph = true;
    }
    for (; breaks > 0; --breaks) {
      out += '\n';
      lineHasText = false;
    }
    if (pendingSpace && lineHasText && !number) {
      out += ' ';
    }
    if (!number) {
      pendingSpace = false;
    }
    out += text;
    lineHasText = true;
  }
  void Char(char32_t c) {
    if (Space(static_cast<char>(c)) && c < 0x80) {
      pendingSpace = true;
    } else if (!Dropped(c)) {
      std::string utf8Text;
      AppendUtf8(utf8Text, c);
      Put(utf8Text, false);
    }
  }
  void Break() {
    if (inParagraph) {
      breaks = std::min(breaks + 1, 2);
      pendingSpace = false;
    }
  }
  void EndLink() {
    if (link != 0) {
      Put("[" + std::to_string(link) + "]", true);
      link = 0;
    }
  }
  // Closes the innermost open element named name and those inside it.
  void CloseTo(const std::string& name) {
    for (std::size_t k = open.size(); k-- > 0;) {
      if (open[k] == name) {
        for (std::size_t j = open.size(); j-- > k;) {
          if (open[j] == "a") {
            EndLink();
          }
        }
        open.resize(k);
        return;
      }
    }
  }
};

struct Attributes {
  std::string href, alt;
  bool hasHref = false, hasAlt = false;
};

// A value's text: references decoded, source bytes as characters, controls dropped.
inline std::string Value(const std::string& raw, bool utf8) {
  std::string text;
  for (std::size_t i = 0; i < raw.size();) {
    char32_t c = 0;
    if (raw[i] == '&') {
      std::size_t k = i + 1;
      const std::u32string chars = Reference(raw, k, true);
      if (!chars.empty()) {
        for (const char32_t r : chars) {
          if (!Dropped(r)) {
            AppendUtf8(text, r == '\r' ? U'\n' : r);
          }
        }
        i = k;
        continue;
      }
    }
    c = SourceChar(raw, i, utf8);
    if (!Dropped(c)) {
      AppendUtf8(text, c == '\r' ? U'\n' : c);
    }
  }
  return text;
}

// The attributes from s[i] up to and past the '>'; false when the source ends first.
inline bool ReadAttributes(const std::string& s, std::size_t& i, Attributes& a, bool utf8) {
  const std::size_t n = s.size();
  for (;;) {
    while (i < n && (Space(s[i]) || s[i] == '/')) {
      ++i;
    }
    if (i >= n) {
      return false;
    }
    if (s[i] == '>') {
      ++i;
      return true;
    }
    std::string name(1, Lower(s[i++]));
    while (i < n && !Space(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=') {
      name += Lower(s[i++]);
    }
    while (i < n && Space(s[i])) {
      ++i;
    }
    if (i >= n) {
      return false;
    }
    if (s[i] != '=') {
      continue;
    }
    ++i;
    while (i < n && Space(s[i])) {
      ++i;
    }
    std::string raw;
    if (i < n && (s[i] == '"' || s[i] == '\'')) {
      const std::size_t close = s.find(s[i], i + 1);
      if (close == std::string::npos) {
        return false;
      }
      raw = s.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < n && !Space(s[i]) && s[i] != '>') {
        raw += s[i++];
      }
    }
    if (name == "href") {
      a.hasHref = true;
      a.href = Value(raw, utf8);
    } else if (name == "alt") {
      a.hasAlt = true;
      a.alt = Value(raw, utf8);
    }
  }
}

// After "<script>": past the end tag that ends it, through the states of HTML5's script data.
inline std::size_t SkipScript(const std::string& s, std::size_t i) {
  enum State { Data, Escaped, EscapedDash, EscapedDashDash, Double, DoubleDash, DoubleDashDash };
  const std::size_t n = s.size();
  const auto word = [&](std::size_t k, std::size_t& end) {
    std::string w;
    for (end = k; end < n && Alpha(s[end]); ++end) {
      w += Lower(s[end]);
    }
    return w == "script" && end < n && (Space(s[end]) || s[end] == '/' || s[end] == '>');
  };
  State state = Data;
  while (i < n) {
    const char c = s[i++];
    std::size_t end = 0;
    if (c == '<') {
      const bool doubled = state >= Double;
      if (i < n && s[i] == '/') {
        if (!doubled && word(i + 1, end)) {
          Attributes ignored;
          i = end;
          return ReadAttributes(s, i, ignored, true) ? i : n;
        }
        if (doubled) {
          state = word(i + 1, end) ? Escaped : Double;
          i = word(i + 1, end) ? end : i + 1;
        } else if (state != Data) {
          state = Escaped;
        }
      } else if (state == Data) {
        if (s.compare(i, 3, "!--") == 0) {
          i += 3;
          state = EscapedDashDash;
        } else if (s.compare(i, 2, "!-") == 0) {
          i += 2;
        } else if (i < n && s[i] == '!') {
          ++i;
        }
      } else if (doubled) {
        state = Double;
      } else {
        state = i < n && Alpha(s[i]) && word(i, end) ? Double : Escaped;
        if (state == Double) {
          i = end;
        } else {
          while (i < n && Alpha(s[i])) {
            ++i;
          }
        }
      }
    } else if (state == Data) {
    } else if (c == '-') {
      state = state == Escaped  ? EscapedDash
              : state == Double ? DoubleDash
              : state >= Double ? DoubleDashDash
                                : EscapedDashDash;
    } else if (c == '>' && (state == EscapedDashDash || state == DoubleDashDash)) {
      state = Data;
    } else {
      state = state >= Double ? Double : Escaped;
    }
  }
  return n;
}

// Past the end tag "</name" and a blank, '/' or '>' that ends raw text, in any case.
inline std::size_t SkipRawText(const std::string& s, std::size_t i, const std::string& name) {
  for (std::size_t at = i; at < s.size(); ++at) {
    std::size_t k = at + 2;
    std::string w;
    for (; k < s.size() && Alpha(s[k]); ++k) {
      w += Lower(s[k]);
    }
    if (s[at] == '<' && at + 1 < s.size() && s[at + 1] == '/' && w == name && k < s.size() &&
        (Space(s[k]) || s[k] == '/' || s[k] == '>')) {
      Attributes ignored;
      return ReadAttributes(s, k, ignored, true) ? k : s.size();
    }
  }
  return s.size();
}

// A start or end tag at s[i]: what it does to page; the index after it, or the end when the
// source ends inside it.
inline std::size_t Tag(const std::string& s, std::size_t i, Page& page) {
  const std::size_t n = s.size();
  const bool end = s[i + 1] == '/';
  std::size_t k = i + (end ? 2 : 1);
  std::string name;
  while (k < n && !Space(s[k]) && s[k] != '/' && s[k] != '>') {
    name += Lower(s[k++]);
  }
  Attributes a;
  if (!ReadAttributes(s, k, a, page.utf8)) {
    return n;
  }
  if (name == "br") {
    page.Break();
  } else if (end) {
    page.CloseTo(name);
  } else if (name == "script") {
    return SkipScript(s, k);
  } else if (name == "style" || name == "title") {
    return SkipRawText(s, k, name);
  } else if (name == "img") {
    if (a.alt.find_first_not_of(" \t\n\f") != std::string::npos) {
      page.Char('[');
      for (std::size_t j = 0; j < a.alt.size();) {
        page.Char(SourceChar(a.alt, j, true));
      }
      page.Char(']');
    }
  } else {
    if (name == "a") {
      page.CloseTo("a");
    }
    page.open.push_back(name);
    std::string target;
    for (const char t : a.href) {
      if (t != '\t' && t != '\n' && t != '\r' && t != '\f') {
        target += t;
      }
    }
    const std::size_t first = target.find_first_not_of(' ');
    if (name == "a" && page.links && a.hasHref && first != std::string::npos) {
      page.targets.push_back(target.substr(first, target.find_last_not_of(' ') - first + 1));
      page.link = page.targets.size();
    }
  }
  return k;
}

// What starts with the '<' at s[i]: a tag, a comment, a declaration, or a '<' of the text; the
// index after it.
inline std::size_t Markup(const std::string& s, std::size_t i, Page& page) {
  const std::size_t n = s.size();
  if (i + 1 < n && (Alpha(s[i + 1]) || (s[i + 1] == '/' && i + 2 < n && Alpha(s[i + 2])))) {
    return Tag(s, i, page);
  }
  if (s.compare(i, 4, "<!--") == 0) {
    const std::size_t j = i + 4;
    if (j < n && s[j] == '>') {
      return j + 1;
    }
    if (s.compare(j, 2, "->") == 0) {
      return j + 2;
    }
    const std::size_t dashes = s.find("-->", j);
    const std::size_t bang = s.find("--!>", j);
    return std::min(dashes == std::string::npos ? n : dashes + 3,
                    bang == std::string::npos ? n : bang + 4);
  }
  if (s.compare(i, 2, "<!") == 0 || s.compare(i, 2, "<?") == 0 ||
      (s.compare(i, 2, "</") == 0 && i + 2 < n && s[i + 2] != '>')) {
    std::size_t k = i + 2;
    if (s[i + 1] == '!' && k < n && s[k] == '-') {
      ++k;
    }
    if (s[i + 1] == '!' && k < n && s[k] == '>') {
      return k + 1;
    }
    const std::size_t close = s.find('>', s[i + 1] == '!' ? k + 1 : k);
    return close == std::string::npos ? n : close + 1;
  }
  if (s.compare(i, 3, "</>") == 0) {
    return i + 3;
  }
  page.Char('<');
  return i + 1;
}

}  // namespace layout

// The text of a page of running text as the --html5 layout writes it without a width.
inline std::string Html5InlineLayout(const std::string& s, bool utf8, bool links) {
  using namespace layout;
  Page page;
  page.utf8 = utf8;
  page.links = links;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (c == '\r') {
      page.Char('\n');
      i += i + 1 < n && s[i + 1] == '\n' ? std::size_t{2} : std::size_t{1};
    } else if (c == '&') {
      std::size_t k = i + 1;
      const std::u32string chars = Reference(s, k, false);
      for (const char32_t r : chars.empty() ? std::u32string(1, U'&') : chars) {
        page.Char(r == '\r' ? U'\n' : r);
      }
      i = chars.empty() ? i + 1 : k;
    } else if (c != '<') {
      page.Char(SourceChar(s, i, utf8));
    } else {
      i = Markup(s, i, page);
    }
  }
  for (std::size_t k = page.open.size(); k-- > 0;) {
    if (page.open[k] == "a") {
      page.EndLink();
    }
  }
  std::string out = page.out;
  if (page.inParagraph) {
    out += '\n';
  }
  if (!page.targets.empty()) {
    out += out.empty() ? "" : "\n";
    out += "References\n\n";
    for (std::size_t k = 0; k < page.targets.size(); ++k) {
      out += std::to_string(k + 1) + ". " + page.targets[k] + "\n";
    }
  }
  return out;
}

}  // namespace veskor::reference
