/*
 * Finds a pattern in one paragraph, either as bytes or as characters with case folding. A byte
 * search maps both sides through a 256-entry fold table and skips ahead or back by precomputed
 * distances, or leaves exact matching to the C library. The character search answers all-ASCII
 * paragraphs through that byte search first. Otherwise it folds the whole paragraph, searches the
 * folded copy, translates hits back to offsets in the paragraph and drops those that do not lie on
 * character boundaries. The finders are set up once by their constructors, and the searches leave
 * their members unchanged.
 */
#include "textmodel/textsearch.h"

#include <string.h>

#include <cstring>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "engine/html5/encoding.h"
#include "textmodel/cp1252.h"

namespace veskor {

// Folds the pattern once and builds both skip tables over folded bytes, so a text byte has to go
// through Fold before it indexes them. The pattern needs at least one byte, since m - 1 would wrap
// for an empty one.
PatternFinder::PatternFinder(std::string_view pattern, bool matchCase) : matchCase_(matchCase) {
  for (std::size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    fold_[b] = matchCase ? byte : Cp1252Upper(byte);
  }
  pattern_.reserve(pattern.size());
  for (char c : pattern) {
    pattern_.push_back(static_cast<char>(Fold(c)));
  }
  const std::size_t m = pattern_.size();
  skipForward_.fill(m);
  skipBackward_.fill(m);
  // The last byte is left out, so every skip is at least 1 and the search always advances. Later
  // positions overwrite earlier ones, which keeps the smallest, safe distance: for "abcab" a gets
  // 1, c gets 2, b gets 3 and any other byte 5.
  for (std::size_t i = 0; i + 1 < m; ++i) {
    skipForward_[static_cast<std::uint8_t>(pattern_[i])] = m - 1 - i;
  }
  // The mirror image for searching backward: index 0 is left out and the leftmost remaining
  // position wins. For "abcab" this gives b 1, c 2 and a 3.
  for (std::size_t i = m - 1; i > 0; --i) {
    skipBackward_[static_cast<std::uint8_t>(pattern_[i])] = i;
  }
}

namespace {

// The first occurrence of pattern in text at or after from, byte for byte; text holds at least
// pattern's bytes from there. Candidates by the first byte through memchr, which outruns any
// table walk while they are rare; once they come thick the C library's memmem takes the rest.
[[gnu::always_inline]] inline std::optional<std::size_t> FindFirstSameCase(
    std::string_view text, std::size_t from, std::string_view pattern) {
  const std::size_t m = pattern.size();
  const std::size_t n = text.size();
  const char* h = text.data();
  const char* p = pattern.data();
  std::size_t pos = from;
  std::size_t candidates = 0;
  const std::size_t lastStart = n - m;
  // Eight failed candidates are allowed, and one more for each 64 bytes passed: after 640 bytes
  // the limit is 18. Sparse candidates therefore stay with memchr, while a dense run soon leaves
  // the loop.
  while (candidates < 8 + (pos - from) / 64) {
    // The length covers only the starts from which the whole pattern still fits, so the memcmp
    // below stays inside text.
    const void* c = std::memchr(h + pos, p[0], lastStart + 1 - pos);
    if (c == nullptr) {
      return std::nullopt;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(c) - h);
    if (std::memcmp(h + at + 1, p + 1, m - 1) == 0) {
      return at;
    }
    pos = at + 1;
    if (pos > lastStart) {
      return std::nullopt;
    }
    ++candidates;
  }
  // Every start before pos has been ruled out by now, so memmem can go on from there without
  // missing an earlier match.
  const void* at = memmem(h + pos, n - pos, p, m);
  if (at == nullptr) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(static_cast<const char*>(at) - h);
}

}  // namespace

std::optional<std::size_t> PatternFinder::First(std::string_view text, std::size_t from) const {
  const std::size_t m = pattern_.size();
  const std::size_t n = text.size();
  // The test of from against n comes first, because n - from would wrap if from lay behind the
  // end.
  if (from > n || n - from < m) {
    return std::nullopt;
  }
  if (matchCase_) {
    return FindFirstSameCase(text, from, pattern_);
  }
  const char* h = text.data();
  const char* p = pattern_.data();
  // Horspool: each window is judged, and skipped by, its last byte folded.
  for (std::size_t pos = from; pos + m <= n;) {
    const std::uint8_t lastByte = Fold(h[pos + m - 1]);
    if (lastByte == static_cast<std::uint8_t>(p[m - 1])) {
      std::size_t j = 0;
      while (j + 1 < m && Fold(h[pos + j]) == static_cast<std::uint8_t>(p[j])) {
        ++j;
      }
      if (j + 1 >= m) {
        return pos;
      }
    }
    // This skip also serves a window whose last byte matched but whose rest did not: it lines that
    // byte up with its previous occurrence in the pattern, or passes the window entirely.
    pos += skipForward_[lastByte];
  }
  return std::nullopt;
}

std::optional<std::size_t> PatternFinder::Last(std::string_view text, std::size_t limit) const {
  const std::size_t m = pattern_.size();
  if (limit > text.size()) {
    limit = text.size();
  }
  if (limit < m) {
    return std::nullopt;
  }
  const char* h = text.data();
  const char* p = pattern_.data();
  if (matchCase_) {  // candidates by the first byte, found from the end with memrchr
    // The number of starts whose match ends by limit: with limit 10 and three bytes it is 8, so
    // the last start is 7 and its match ends at 10.
    std::size_t span = limit - m + 1;
    while (const void* c = memrchr(h, p[0], span)) {
      const auto pos = static_cast<std::size_t>(static_cast<const char*>(c) - h);
      if (std::memcmp(h + pos, p, m) == 0) {
        return pos;
      }
      // Shrinking the span to pos leaves out the failed start and all behind it; at 0 memrchr
      // finds nothing and the loop ends.
      span = pos;
    }
    return std::nullopt;
  }
  for (std::size_t pos = limit - m;;) {
    const std::uint8_t firstByte = Fold(h[pos]);
    if (firstByte == static_cast<std::uint8_t>(p[0])) {
      std::size_t j = 1;
      while (j < m && Fold(h[pos + j]) == static_cast<std::uint8_t>(p[j])) {
        ++j;
      }
      if (j == m) {
        return pos;
      }
    }
    const std::size_t skip = skipBackward_[firstByte];
    // Offsets are unsigned, so this has to be tested before subtracting; a skip beyond the start
    // means that no window is left.
    if (pos < skip) {
      return std::nullopt;
    }
    pos -= skip;
  }
}

namespace {

// The code point at i and the offset behind it; an invalid byte stands for itself, negative.
std::pair<UChar32, std::size_t> CodePointAt(std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    return {byte, i + 1};
  }
  const Utf8Char c =
      DecodeUtf8(reinterpret_cast<const std::uint8_t*>(text.data()) + i, text.size() - i);
  // Advancing a single byte lets the callers resume at the very next one, so one bad byte does not
  // hide valid characters behind it.
  if (c.length == 0 || c.length == kUtf8Incomplete) {
    return {-1, i + 1};
  }
  return {static_cast<UChar32>(c.c), i + c.length};
}

// Appends text folded by simple case folding; invalid bytes as they are. Returns whether every
// code point kept its length, so that offsets into out are offsets into text.
bool AppendFolded(std::string_view text, std::string& out) {
  bool sameLength = true;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {  // ASCII folds to ASCII
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
      ++i;
      continue;
    }
    const auto [cp, next] = CodePointAt(text, i);
    if (cp < 0) {
      out.push_back(text[i]);
    } else {
      const UChar32 folded = u_foldCase(cp, U_FOLD_CASE_DEFAULT);
      const std::size_t before = out.size();
      AppendUtf8(out, static_cast<char32_t>(folded));
      // Compared per character and not over the total, because one that grows and one that shrinks
      // could cancel out and still shift the offsets between them.
      sameLength = sameLength && out.size() - before == next - i;
    }
    i = next;
  }
  return sameLength;
}

// The offset in text whose folded form starts at folded offset at (or the next one after it).
std::size_t UnfoldedOffset(std::string_view text, std::size_t at) {
  std::string one;
  std::size_t foldedPos = 0;
  std::size_t i = 0;
  while (i < text.size() && foldedPos < at) {
    const std::size_t next = CodePointAt(text, i).second;
    one.clear();
    AppendFolded(text.substr(i, next - i), one);
    foldedPos += one.size();
    i = next;
  }
  return i;
}

}  // namespace

const std::array<std::pair<char, std::string_view>, 2> kFoldedIntoAscii = {
    {{'s', "\xC5\xBF"}, {'k', "\xE2\x84\xAA"}}};

namespace {

bool IsAscii(std::string_view text) {
  // Or-ing all the bytes together keeps any high bit that was set, so one comparison at the end
  // decides; an empty text counts as ASCII.
  unsigned char any = 0;
  for (const char c : text) {
    any |= static_cast<unsigned char>(c);
  }
  return any < 0x80;
}

// Steps back to the start of the previous character and forward again: only a true boundary is hit
// exactly, while an offset inside a character is overshot.
bool IsBoundary(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset == text.size()) {
    return true;
  }
  const std::size_t start = PrevCharacterStart(TextEncoding::Utf8, text, offset);
  return NextCharacterStart(TextEncoding::Utf8, text, start) == offset;
}

}  // namespace

// With match case the byte finder is all that is set up. Without it the finders exist only if the
// folded pattern is ASCII; otherwise ByteFinder() stays null and callers have to use First and
// Last.
CharacterFinder::CharacterFinder(std::string_view pattern, bool matchCase) : matchCase_(matchCase) {
  if (matchCase) {
    pattern_ = pattern;
    byteFinder_.emplace(pattern_, true);
    return;
  }
  AppendFolded(pattern, pattern_);
  // Tested after folding, since a pattern with a character outside ASCII can still fold to ASCII
  // letters alone.
  asciiPattern_ = IsAscii(pattern_);
  if (asciiPattern_) {
    // Windows-1252's upper case keeps bytes from 0x80 on above ASCII, so its search for ASCII
    // finds ASCII alone, folded as here.
    asciiFinder_.emplace(pattern_, false);
    byteFinder_ = asciiFinder_;
    for (const auto& [letter, intruder] : kFoldedIntoAscii) {
      if (pattern_.find(letter) != std::string::npos) {
        intruders_.push_back(intruder);
      }
    }
  }
}

// The meaning of at depends on last: the limit for a backward search, the start for a forward one.
// True with found empty is a final answer, so callers must not search again; false means that
// nothing was decided.
bool CharacterFinder::SearchAscii(std::string_view paragraph, std::size_t at, bool last,
                                  std::optional<Match>& found) const {
  if (matchCase_ || !IsAscii(paragraph)) {
    return false;
  }
  found.reset();
  if (asciiPattern_) {
    const std::optional<std::size_t> hit =
        last ? asciiFinder_->Last(paragraph, at) : asciiFinder_->First(paragraph, at);
    if (hit) {
      found = Match{*hit, *hit + pattern_.size()};
    }
  }
  return true;
}

bool CharacterFinder::IsWholeCharacters(std::string_view paragraph, std::size_t offset) const {
  return IsBoundary(paragraph, offset) && IsBoundary(paragraph, offset + pattern_.size());
}

template <class F>
void CharacterFinder::ForEachMatch(std::string_view paragraph, std::size_t from, F f) const {
  // Kept between calls to reuse its memory. The haystack may point into it, so f must not start
  // the same search again on this thread.
  thread_local std::string folded;
  std::string_view haystack = paragraph;
  bool sameLength = true;
  if (!matchCase_) {
    folded.clear();
    sameLength = AppendFolded(paragraph, folded);
    haystack = folded;
  }
  const std::size_t m = pattern_.size();
  // Once lengths differ, from is no offset into the folded text, so the search starts at 0 and the
  // test of match.first below drops the early hits.
  std::size_t at = sameLength ? from : 0;
  while (at + m <= haystack.size()) {
    const void* hit = memmem(haystack.data() + at, haystack.size() - at, pattern_.data(), m);
    if (hit == nullptr) {
      return;
    }
    const auto pos = static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
    const Match match =
        sameLength ? Match{pos, pos + m}
                   : Match{UnfoldedOffset(paragraph, pos), UnfoldedOffset(paragraph, pos + m)};
    if (match.first >= from && IsBoundary(paragraph, match.first) &&
        IsBoundary(paragraph, match.second) && f(match)) {
      return;
    }
    // One byte on, not m, so overlapping matches are reported too: "aa" in "aaa" gives 0 and 1.
    at = pos + 1;
  }
}

std::optional<CharacterFinder::Match> CharacterFinder::First(std::string_view paragraph,
                                                             std::size_t from) const {
  std::optional<Match> found;
  if (SearchAscii(paragraph, from, false, found)) {
    return found;
  }
  ForEachMatch(paragraph, from, [&](Match m) {
    found = m;
    return true;
  });
  return found;
}

std::optional<CharacterFinder::Match> CharacterFinder::Last(std::string_view paragraph,
                                                            std::size_t limit) const {
  std::optional<Match> found;
  if (SearchAscii(paragraph, limit, true, found)) {
    return found;
  }
  // Runs forward and keeps overwriting found. Matches come in order, so the first one that ends
  // behind limit stops the walk, and found holds the one before it.
  ForEachMatch(paragraph, 0, [&](Match m) {
    if (m.second > limit) {
      return true;
    }
    found = m;
    return false;
  });
  return found;
}

}  // namespace veskor
