// Finding a byte pattern inside one paragraph, with or without regard to letter case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textmodel/textencoding.h"

namespace veskor {

// With match case the C library's memchr, memmem and memrchr; without it a Horspool search over a
// 256-entry skip table in which both sides are compared in Windows-1252 upper case.
class PatternFinder {
 public:
  // pattern must not be empty.
  PatternFinder(std::string_view pattern, bool matchCase);

  std::size_t Size() const { return pattern_.size(); }
  // Offset of the first occurrence in text at or after from.
  std::optional<std::size_t> First(std::string_view text, std::size_t from) const;
  // Offset of the last occurrence in text that ends at or before limit.
  std::optional<std::size_t> Last(std::string_view text, std::size_t limit) const;

 private:
  std::uint8_t Fold(char c) const { return fold_[static_cast<std::uint8_t>(c)]; }

  bool matchCase_;
  std::string pattern_;  // folded
  std::array<std::uint8_t, 256> fold_;
  std::array<std::size_t, 256> skipForward_;
  std::array<std::size_t, 256> skipBackward_;
};

// The characters outside ASCII whose simple case folding is an ASCII letter: the letter and the
// character's UTF-8 bytes.
extern const std::array<std::pair<char, std::string_view>, 2> kFoldedIntoAscii;

// Finding UTF-8 text in a paragraph by characters: with match case byte for byte, without it
// by Unicode's simple case folding (é finds É, ß stays ß, Greek and Cyrillic fold). A match
// starts and ends on character boundaries of the paragraph, never inside a cluster.
class CharacterFinder {
 public:
  // pattern must not be empty.
  CharacterFinder(std::string_view pattern, bool matchCase);

  using Match = std::pair<std::size_t, std::size_t>;  // the paragraph's bytes [first, second)
  // The first match that starts at or after from.
  std::optional<Match> First(std::string_view paragraph, std::size_t from) const;
  // The last match that ends at or before limit.
  std::optional<Match> Last(std::string_view paragraph, std::size_t limit) const;
  // Whether an all-ASCII paragraph was searched here, with found set, without folding it.
  bool SearchAscii(std::string_view paragraph, std::size_t at, bool last,
                   std::optional<Match>& found) const;

  // A search of the bytes alone, for text that holds none of Intruders(): there each of its
  // hits whose ends are character boundaries is a match, and there is no other. Null where
  // matching has to fold the text.
  const PatternFinder* ByteFinder() const { return byteFinder_ ? &*byteFinder_ : nullptr; }
  // The UTF-8 characters outside ASCII that fold into the pattern's ASCII letters.
  const std::vector<std::string_view>& Intruders() const { return intruders_; }
  // Whether the ByteFinder hit at offset of paragraph starts and ends on character boundaries.
  bool IsWholeCharacters(std::string_view paragraph, std::size_t offset) const;

 private:
  // Calls f(match) for each match from the start, in order, until f returns true.
  template <class F>
  void ForEachMatch(std::string_view paragraph, std::size_t from, F f) const;

  bool matchCase_;
  std::string pattern_;  // folded unless matchCase_
  // Without match case: whether the folded pattern is all ASCII, and then its search through
  // paragraphs that are all ASCII too (where folding is ASCII's); such a paragraph cannot hold
  // any other pattern.
  bool asciiPattern_ = false;
  std::optional<PatternFinder> asciiFinder_;
  std::optional<PatternFinder> byteFinder_;
  std::vector<std::string_view> intruders_;
};

}  // namespace veskor
