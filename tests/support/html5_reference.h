// Byte-at-a-time renderings of the --html5 passes over whole strings: the markup read by index
// with plain searches, references matched as HTML defines it (the longest name of the table
// that the text begins with), none of the engine's bulk scanning or buffering.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/html5/encoding.h"
#include "engine/html5/entities.h"
#include "engine/legacy/oem.h"
#include "tests/support/reference_passes.h"

namespace veskor::reference {

namespace html5 {

inline bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
inline bool Alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

struct Tag {
  std::string name;
  bool end = false;
  bool hasHref = false;
  char quote = 0;
  std::string href;
};

// Reads the attributes at i up to and past the '>'; keeps the first href with a value. False
// when the source ends first.
inline bool Attributes(const std::string& s, std::size_t& i, Tag& tag, bool wantHref) {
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
    if (i >= n || s[i] != '=') {
      continue;
    }
    ++i;
    while (i < n && Space(s[i])) {
      ++i;
    }
    if (i >= n || s[i] == '>') {
      continue;
    }
    const bool keep = wantHref && !tag.hasHref && name == "href";
    std::string value;
    char quote = 0;
    if (s[i] == '"' || s[i] == '\'') {
      quote = s[i];
      const std::size_t close = s.find(quote, i + 1);
      value = s.substr(i + 1, (close == std::string::npos ? n : close) - i - 1);
      i = close == std::string::npos ? n : close + 1;
    } else {
      while (i < n && !Space(s[i]) && s[i] != '>') {
        value += s[i++];
      }
    }
    if (keep) {
      tag.hasHref = true;
      tag.quote = quote;
      tag.href = value.substr(0, 4096);
    }
  }
}

inline bool Block(const std::string& name) {
  for (const char* b :
       {"address", "article", "aside", "blockquote", "caption",  "center",     "dd",     "details",
        "dialog",  "div",     "dl",    "dt",         "fieldset", "figcaption", "figure", "footer",
        "form",    "h1",      "h2",    "h3",         "h4",       "h5",         "h6",     "header",
        "hgroup",  "legend",  "main",  "menu",       "nav",      "ol",         "p",      "pre",
        "section", "summary", "table", "ul"}) {
    if (name == b) {
      return true;
    }
  }
  return false;
}

// What a whole tag writes.
inline void Act(const Tag& tag, std::string& out, bool& cell) {
  const std::string& name = tag.name;
  if (name == "hr") {
    if (!tag.end) {
      out += "\r\n" + std::string(74, '-') + "\r\n";
    }
  } else if (name == "br") {
    out += "\r\n";
  } else if (name == "li") {
    if (!tag.end) {
      out += "\r\n * ";
    }
  } else if (name == "tr") {
    if (!tag.end) {
      out += "\r\n";
    }
    cell = false;
  } else if (name == "td" || name == "th") {
    if (!tag.end && cell) {
      out += '\t';
    }
    cell = true;
  } else if (Block(name)) {
    out += "\r\n";
    if (name == "table") {
      cell = false;
    }
  } else if (name == "a" && tag.hasHref && !tag.href.empty() &&
             tag.href.find('#') == std::string::npos) {
    const std::string q = tag.quote ? std::string(1, tag.quote) : std::string();
    out += "A HREF=" + q + tag.href + q + "\r\n";
  }
}

}  // namespace html5

inline std::string Html5StripMarkup(std::string_view source, bool showHref) {
  using namespace html5;
  const std::string s = BeforeCtrlZ(source);
  const std::size_t n = s.size();
  std::string out;
  bool cell = false;
  std::size_t i = 0;
  while (i < n) {
    if (s[i] != '<') {
      out += s[i++];
      continue;
    }
    ++i;
    if (i >= n) {
      out += '<';
      break;
    }
    Tag tag;
    if (s[i] == '!') {
      if (s.compare(i + 1, 2, "--") == 0) {
        i += 3;
        if (i < n && s[i] == '>') {
          ++i;
        } else if (s.compare(i, 2, "->") == 0) {
          i += 2;
        } else {
          const std::size_t a = s.find("-->", i), b = s.find("--!>", i);
          i = std::min(a == std::string::npos ? n : a + 3, b == std::string::npos ? n : b + 4);
        }
      } else {
        const std::size_t gt = s.find('>', i);
        i = gt == std::string::npos ? n : gt + 1;
      }
      continue;
    }
    if (s[i] == '?' || (s[i] == '/' && i + 1 < n && !Alpha(s[i + 1]))) {
      const std::size_t gt = s.find('>', i + 1);
      i = (s[i] == '/' && s[i + 1] == '>') ? i + 2 : (gt == std::string::npos ? n : gt + 1);
      continue;
    }
    if (s[i] == '/' && i + 1 >= n) {
      out += "</";
      break;
    }
    if (!Alpha(s[i]) && s[i] != '/') {
      out += '<';
      continue;
    }
    tag.end = s[i] == '/';
    i += tag.end ? 1 : 0;
    while (i < n && !Space(s[i]) && s[i] != '/' && s[i] != '>') {
      tag.name += Lower(s[i++]);
    }
    const bool closed = Attributes(s, i, tag, showHref && !tag.end && tag.name == "a");
    const std::string& name = tag.name;
    if (closed) {
      Act(tag, out, cell);
    }
    if (!tag.end &&
        (name == "script" || name == "style" || name == "template" || name == "title")) {
      // The first "</name" in any case with a blank, '/' or '>' behind it.
      std::size_t at = n;
      for (std::size_t j = i; j + name.size() + 2 < n; ++j) {
        bool match = s[j] == '<' && s[j + 1] == '/';
        for (std::size_t k = 0; match && k < name.size(); ++k) {
          match = Lower(s[j + 2 + k]) == name[k];
        }
        const char after = s[j + 2 + name.size()];
        if (match && (Space(after) || after == '/' || after == '>')) {
          at = j + 2 + name.size();
          break;
        }
      }
      i = at;
      if (i < n) {
        Tag closing;
        Attributes(s, i, closing, false);
      }
    }
  }
  return out;
}

namespace html5 {

inline int ByteIn(OutputEncoding output, char32_t c) {
  return output == OutputEncoding::Windows1252 ? Windows1252Byte(c) : Cp850Byte(c);
}

// 0x1A would end the text: its reference stays as it came.
inline bool Holds(OutputEncoding output, char32_t c) {
  return c != 0x1A && (output == OutputEncoding::Utf8 || ByteIn(output, c) >= 0);
}

inline void Put(std::string& out, OutputEncoding output, char32_t c) {
  if (output == OutputEncoding::Utf8) {
    AppendUtf8(out, c);
  } else {
    out += static_cast<char>(ByteIn(output, c));
  }
}

// A UTF-8 character at s[i] by the table of well-formed sequences; its length, or 0.
inline std::size_t Utf8Length(const std::string& s, std::size_t i, char32_t& c) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const std::uint8_t lead = b(0);
  struct Form {
    std::uint8_t lo, hi, lo2, hi2;
    std::size_t len;
  };
  static constexpr Form kForms[] = {{0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
                                    {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3},
                                    {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
                                    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4}};
  for (const Form& f : kForms) {
    if (lead < f.lo || lead > f.hi) {
      continue;
    }
    if (left < f.len || b(1) < f.lo2 || b(1) > f.hi2) {
      return 0;
    }
    c = lead & (f.len == 2 ? 0x1F : f.len == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < f.len; ++k) {
      if (k > 1 && (b(k) < 0x80 || b(k) > 0xBF)) {
        return 0;
      }
      c = (c << 6) | (b(k) & 0x3F);
    }
    return f.len;
  }
  return 0;
}

}  // namespace html5

inline std::string Html5DecodeRefs(std::string_view source, TextEncoding encoding,
                                   OutputEncoding output) {
  using namespace html5;
  const std::string s = BeforeCtrlZ(source);
  const std::size_t n = s.size();
  std::string out;
  const auto literal = [&](char32_t c) {
    if (output != OutputEncoding::Cp850) {
      Put(out, output, c);
    } else if (Cp850Byte(c) >= 0) {
      out += static_cast<char>(Cp850Byte(c));
    } else if (Windows1252Byte(c) >= 0) {
      out += static_cast<char>(kAnsiToOem[static_cast<std::uint8_t>(Windows1252Byte(c))]);
    } else {
      out += '?';
    }
  };
  std::size_t i = 0;
  while (i < n) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    if (c == '\r') {
      out += '\r';
      ++i;
      if (i < n && (s[i] == '\n' || s[i] == '\r')) {
        if (s[i] == '\n') {
          out += '\n';
        }
        ++i;
        if (i < n && s[i] == '\r') {
          out += "\r\n";
          while (i < n && (s[i] == '\n' || s[i] == '\r' || s[i] == ' ')) {
            ++i;
          }
        }
      }
      continue;
    }
    if (c != '&') {
      char32_t u = 0;
      if (encoding == TextEncoding::Windows1252) {
        out += static_cast<char>(output == OutputEncoding::Cp850 ? kAnsiToOem[c] : c);
        ++i;
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++i;
      } else if (const std::size_t len = Utf8Length(s, i, u); len > 0) {
        literal(u);
        i += len;
      } else {
        if (output == OutputEncoding::Cp850) {
          out += static_cast<char>(kAnsiToOem[c]);
        } else {
          Put(out, output, Windows1252Char(c));
        }
        ++i;
      }
      continue;
    }
    const std::size_t amp = i++;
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
        out += s.substr(amp, k - amp);
        i = k;
        continue;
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
      if (Holds(output, u)) {
        Put(out, output, u);
      } else {
        out += s.substr(amp, k - amp);
      }
      i = k;
      continue;
    }
    // The longest name that the text after the '&' begins with.
    const Html5Entity* best = nullptr;
    for (const Html5Entity& e : kHtml5Entities) {
      if (s.compare(i, e.name.size(), e.name) == 0 &&
          (!best || e.name.size() > best->name.size())) {
        best = &e;
      }
    }
    if (!best) {
      out += '&';
      continue;
    }
    if (Holds(output, best->first) && (best->second == 0 || Holds(output, best->second))) {
      Put(out, output, best->first);
      if (best->second != 0) {
        Put(out, output, best->second);
      }
    } else {
      out += '&' + std::string(best->name);
    }
    i += best->name.size();
  }
  return out;
}

// Every line ends with CR LF, as the OEM pass ends them, with no recoding.
inline std::string EndLinesWithCrLf(std::string_view source) {
  std::array<std::uint8_t, 256> identity{};
  for (int b = 0; b < 256; ++b) {
    identity[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  }
  return ConvertToOem(source, identity);
}

}  // namespace veskor::reference
