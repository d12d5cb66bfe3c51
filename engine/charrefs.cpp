#include "engine/charrefs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/passes.h"

namespace veskor {
namespace {

constexpr std::size_t kRefMax = 8;

// A reference text of at most 8 bytes packed into one number, for a compact sorted table.
std::uint64_t Pack(std::string_view text) {
  std::uint64_t key = 0;
  std::memcpy(&key, text.data(), text.size());
  return key;
}

struct RefEntry {
  std::uint64_t key;
  std::uint8_t byte;
  bool operator<(const RefEntry& other) const { return key < other.key; }
};

// The entries of the table strings sorted by packed text; of two equal texts the first counts.
std::vector<RefEntry> BuildRefIndex() {
  std::vector<RefEntry> index;
  for (const std::string_view table : kCharRefTable) {
    std::size_t i = 0;
    while (i + 1 < table.size()) {
      const std::size_t semicolon = table.find(';', i + 1);
      index.push_back(
          {Pack(table.substr(i + 1, semicolon - i)), static_cast<std::uint8_t>(table[i])});
      i = semicolon + 2;  // past the ';' and the blank between entries
    }
  }
  std::stable_sort(index.begin(), index.end());
  return index;
}

}  // namespace

std::optional<std::uint8_t> LookUpCharRef(std::string_view text) {
  static const std::vector<RefEntry> index = BuildRefIndex();
  if (text.empty() || text.size() > kRefMax || text.back() != ';') {
    return std::nullopt;
  }
  const RefEntry probe{Pack(text), 0};
  const auto hit = std::lower_bound(index.begin(), index.end(), probe);
  if (hit == index.end() || hit->key != probe.key) {
    return std::nullopt;
  }
  return hit->byte;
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
        const std::size_t run = IndexOfEither(ahead, '&', kCR);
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
