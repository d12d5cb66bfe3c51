#include "engine/charrefs.h"

#include <string>
#include <unordered_map>

#include "engine/passes.h"

namespace veskor {
namespace {

constexpr std::size_t kRefMax = 8;

using RefMap = std::unordered_map<std::string_view, std::uint8_t>;

// Splits the table strings into their entries; the first of two equal texts would win.
RefMap BuildRefMap() {
  RefMap map;
  for (const std::string_view table : kCharRefTable) {
    std::size_t i = 0;
    while (i + 1 < table.size()) {
      const std::size_t semicolon = table.find(';', i + 1);
      map.emplace(table.substr(i + 1, semicolon - i), static_cast<std::uint8_t>(table[i]));
      i = semicolon + 2;  // past the ';' and the blank between entries
    }
  }
  return map;
}

// Bytes that stop the bulk copy: a reference start and a line break.
constexpr bool IsSpecial(std::uint8_t c) {
  return c == '&' || c == kCR;
}

}  // namespace

std::optional<std::uint8_t> LookUpCharRef(std::string_view text) {
  static const RefMap map = BuildRefMap();
  if (text.empty() || text.back() != ';') {
    return std::nullopt;
  }
  const auto hit = map.find(text);
  if (hit == map.end()) {
    return std::nullopt;
  }
  return hit->second;
}

void DecodeCharRefs(PassInput& in, PassOutput& out) {
  // Read: step to the next byte. AmpAfterEnd: c is an '&' that closed an unfound reference
  // and starts the next one unless the source has ended. AmpNow: c is an '&' after a line
  // break, which starts a reference even at the end (a final "&" is then written as it is).
  enum class Next { Read, AmpAfterEnd, AmpNow };
  Next next = Next::Read;
  std::uint8_t c = 0;
  std::string r;
  r.reserve(kRefMax);

  for (;;) {
    if (next != Next::AmpNow) {
      if (in.AtEnd()) {
        return;
      }
      if (next == Next::Read) {
        const std::span<const std::uint8_t> ahead = in.Peek();
        std::size_t run = 0;
        while (run < ahead.size() && !IsSpecial(ahead[run])) {
          ++run;
        }
        out.Write(ahead.data(), run);
        in.Skip(run);
        if (run == ahead.size()) {
          continue;
        }
        c = in.ReadChar();
      }
    }
    next = Next::Read;

    if (c == '&') {
      r.clear();
      while (!in.AtEnd()) {
        c = in.ReadChar();
        r.push_back(static_cast<char>(c));
        if (c == ';' || r.size() == kRefMax) {
          break;
        }
      }
      if (const std::optional<std::uint8_t> byte = LookUpCharRef(r)) {
        out.WriteChar(*byte);
      } else {
        out.WriteChar('&');
        out.WriteText(r);
        if (!r.empty() && c == '&') {
          next = Next::AmpAfterEnd;
        }
      }
      continue;
    }

    // c is a CR: the line break, then the byte after it.
    out.WriteChar(kCR);
    if (in.AtEnd()) {
      return;
    }
    const std::uint8_t afterCr = in.ReadChar();
    if (afterCr == kLF || afterCr == kCR) {
      // An LF completes the break; a second CR (CR CR LF) is dropped so the break stays one.
      if (afterCr == kLF) {
        out.WriteChar(kLF);
      }
      if (in.AtEnd()) {
        return;
      }
      c = in.ReadChar();
    } else {
      // After a lone CR, the byte that followed it is already the byte after the break.
      c = afterCr;
    }
    if (c == kCR) {
      // An empty line: one blank line stands for the whole run, up to the next real byte.
      out.WriteLineBreak();
      do {
        if (in.AtEnd()) {
          return;
        }
        c = in.ReadChar();
      } while (c == kLF || c == kCR || c == ' ');
    }
    if (c == '&') {
      next = Next::AmpNow;
    } else {
      out.WriteChar(c);
    }
  }
}

void DecodeCharRefs(const std::string& source, const std::string& destination) {
  RunFilePass(source, destination, [](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); });
}

}  // namespace veskor
