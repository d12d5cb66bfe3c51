// Where lines of UTF-8 text may break by Unicode's line-breaking rules, as ICU's line-break
// iterator finds them, but without ICU in runs of printable ASCII, which most text is; and
// where the grapheme clusters of the commonest characters end, without ICU's cluster iterator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace veskor {

// The letters beyond ASCII that break as ASCII's do, those of the Latin, Greek and Cyrillic
// alphabets, and bytes that are no UTF-8, which ICU reads as U+FFFD, a letter to it: how many
// bytes the one at i takes, or 0 when it is none of them.
std::size_t PlainLetterLength(std::string_view text, std::size_t i);

// The end of the grapheme cluster that starts at pos where its character stands alone, as
// ASCII but CR, Latin-1, general punctuation, plain letters, kana, CJK ideographs and
// punctuation and fullwidth forms do, and the next character is no mark or joiner; 0 where ICU
// must tell.
std::size_t AloneClusterEnd(std::string_view text, std::size_t pos);

// The breaks in printable ASCII (0x20 to 0x7E) by the rules as ICU applies them to ASCII's
// classes: after spaces, after hyphens but one at a word's start, never before closing
// punctuation, '!', '?', ',' or '/', nor inside a number with its signs and separators. Bytes
// from 0x80 are taken as parts of plain letters (PlainLetterLength), which break as ASCII's do.
class AsciiLineBreaks {
 public:
  // The first break after from, which is a break or 0, in text; text.size() at its end.
  std::size_t NextBreak(std::string_view text, std::size_t from);

 private:
  static std::size_t JoinedEnd(std::string_view text, std::size_t end, bool& broken);
  void Reach(std::size_t end);
  void ApplyRules(std::size_t i, bool atBreak);
  void ReachNumber(std::size_t i);
  void ReachDigits(std::size_t i);

  std::string_view text_;
  std::size_t from_ = 0;
  std::size_t farthest_ = 0;
  std::size_t marked_ = 0;             // how much of reached_ is to clear
  std::vector<std::uint8_t> reached_;  // which ends past from_ the rules reach
};

// The breaks of a whole text: runs of plain text, printable ASCII and plain letters, by
// AsciiLineBreaks, the rest by ICU. A run ends only before a letter or digit after spaces that
// follow neither an opening bracket nor a quote, where a break falls whatever lies on either
// side.
class LineBreaks {
 public:
  LineBreaks();
  LineBreaks(const LineBreaks&) = delete;
  LineBreaks& operator=(const LineBreaks&) = delete;
  ~LineBreaks();

  // The text stays the caller's and must outlive its use here.
  void SetText(std::string_view text);
  // The first break after pos; the text's size at its end.
  std::size_t Following(std::size_t pos);
  // The break after the one Following or Next returned last.
  std::size_t Next();
  // The last break before pos, or 0.
  std::size_t Preceding(std::size_t pos);

 private:
  struct Icu;
  void FindRun(std::size_t begin);
  std::size_t IcuFollowing(std::size_t pos);

  std::unique_ptr<Icu> icu_;
  AsciiLineBreaks ascii_;
  std::string_view text_;
  std::size_t runBegin_ = 0;
  std::size_t runEnd_ = 0;
  bool runAscii_ = false;
  std::size_t last_ = 0;
};

}  // namespace veskor
