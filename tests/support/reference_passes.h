// Byte-at-a-time renderings of the pass rules over whole strings, with none of the bulk
// scanning or buffering of the engine. Tests and fuzzers compare the engine against them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/legacy/charrefs.h"
#include "engine/legacy/filekind.h"

namespace veskor::reference {

// Every guarded read stops at the first 0x1A, so the passes see only the bytes before it.
inline std::string BeforeCtrlZ(std::string_view s) {
  return std::string(s.substr(0, s.find('\x1A')));
}

inline char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline std::string StripMarkup(std::string_view source, bool showHref) {
  const std::string s = BeforeCtrlZ(source);
  std::string out, t;
  std::size_t i = 0;
  char c = 0;
  bool leftover = false;
  while (i < s.size()) {
    if (!leftover) {
      c = s[i++];
    }
    leftover = false;
    if (c != '<') {
      out += c;
      continue;
    }
    t.clear();
    while (i < s.size()) {
      c = s[i++];
      if (t.size() < 255) {
        t += Upper(c);
      }
      if (c == '>') {
        break;
      }
    }
    if (t.size() > 2 && t[0] == 'H' && t[1] == 'R') {
      out += "\r\n" + std::string(74, '-') + "\r\n";
    } else if (t == "TITLE>") {
      while (i < s.size()) {
        c = s[i++];
        if (c == '<') {
          leftover = true;
          break;
        }
      }
    } else if (t == "LI>") {
      out += "\r\n * ";
    } else if (t == "P>" || t == "BR>") {
      out += "\r\n";
    } else if (showHref && t.size() >= 10 && t.substr(2, 4) == "HREF" &&
               t.find('#') == std::string::npos) {
      out += t.substr(0, t.size() - 1) + "\r\n";
    }
  }
  return out;
}

// The table lookup as a substring search that only accepts a match standing at the start of
// an entry's reference text and ending with its ';'.
inline int LookUp(std::string_view r) {
  if (r.empty() || r.back() != ';') {
    return -1;
  }
  for (const std::string_view table : kCharRefTable) {
    for (std::size_t p = table.find(r); p != std::string_view::npos; p = table.find(r, p + 1)) {
      if (p >= 1 && (p == 1 || table[p - 2] == ' ')) {
        return static_cast<std::uint8_t>(table[p - 1]);
      }
    }
  }
  return -1;
}

inline std::string DecodeCharRefs(std::string_view source) {
  const std::string s = BeforeCtrlZ(source);
  std::string out, r;
  std::size_t i = 0;
  char c = 0;
  bool leftoverAmp = false;
  bool ampNow = false;
  for (;;) {
    if (!ampNow) {
      if (i >= s.size()) {
        return out;
      }
      if (!leftoverAmp) {
        c = s[i++];
      }
    }
    leftoverAmp = ampNow = false;
    if (c == '&') {
      r.clear();
      while (i < s.size()) {
        c = s[i++];
        r += c;
        if (c == ';' || r.size() == 8) {
          break;
        }
      }
      const int byte = LookUp(r);
      if (byte >= 0) {
        out += static_cast<char>(byte);
      } else {
        out += '&' + r;
        leftoverAmp = c == '&';
      }
      continue;
    }
    if (c != '\r') {
      out += c;
      continue;
    }
    out += '\r';
    if (i >= s.size()) {
      return out;
    }
    c = s[i++];
    if (c == '\n' || c == '\r') {
      if (c == '\n') {
        out += '\n';
      }
      if (i >= s.size()) {
        return out;
      }
      c = s[i++];
    }
    if (c == '\r') {
      out += "\r\n";
      do {
        if (i >= s.size()) {
          return out;
        }
        c = s[i++];
      } while (c == '\n' || c == '\r' || c == ' ');
    }
    if (c == '&') {
      ampNow = true;
    } else {
      out += c;
    }
  }
}

inline FileKind ClassifyLineEnds(std::string_view s) {
  std::size_t i = 0;
  auto read = [&]() -> char { return i < s.size() ? s[i++] : '\x1A'; };
  char c = 0;
  do {
    if (i >= s.size() || s[i] == '\x1A') {
      return FileKind::Unknown;
    }
    c = read();
  } while (c != '\r' && c != '\n');
  if (c == '\n') {
    return FileKind::Unix;
  }
  c = read();
  if (c == '\n' || (c == '\r' && read() == '\n')) {
    return FileKind::Dos;
  }
  return FileKind::Unknown;
}

inline std::string ConvertUnixToDos(std::string_view source) {
  std::string out;
  for (const char c : BeforeCtrlZ(source)) {
    out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return out;
}

// Lines end at CR (with an LF right behind it); each is mapped by table and ends with CR LF.
template <typename Table>
std::string ConvertToOem(std::string_view source, const Table& table) {
  const std::string s = BeforeCtrlZ(source);
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] != '\r') {
      out += static_cast<char>(table[static_cast<std::uint8_t>(s[i++])]);
    }
    if (i < s.size()) {
      ++i;
      if (i < s.size() && s[i] == '\n') {
        ++i;
      }
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace veskor::reference
