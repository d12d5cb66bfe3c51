#include "engine/html5/linebreaks.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace veskor {
namespace {

// The line-break classes of printable ASCII; Other for anything else.
enum class Kind : std::uint8_t {
  Letter,       // AL: letters and most symbols
  Digit,        // NU
  Space,        // SP
  Exclamation,  // EX: ! ?
  Quote,        // QU: " '
  Prefix,       // PR: $ + backslash
  Postfix,      // PO: %
  Open,         // OP: ( [ {
  CloseParen,   // CP: ) ]
  Close,        // CL: }
  Infix,        // IS: , . : ;
  Hyphen,       // HY: -
  Slash,        // SY: /
  BreakAfter,   // BA: |
  Other,
};

constexpr std::array<Kind, 256> MakeKinds() {
  std::array<Kind, 256> kinds{};
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    // A byte from 0x80 is part of a letter, for the runs hold no other characters beyond
    // ASCII.
    kinds[c] = c > ' ' && c != 0x7F ? Kind::Letter : Kind::Other;
  }
  for (std::size_t c = '0'; c <= '9'; ++c) {
    kinds[c] = Kind::Digit;
  }
  const std::pair<std::string_view, Kind> marks[] = {
      {" ", Kind::Space},       {"!?", Kind::Exclamation}, {"\"'", Kind::Quote},
      {"$+\\", Kind::Prefix},   {"%", Kind::Postfix},      {"([{", Kind::Open},
      {")]", Kind::CloseParen}, {"}", Kind::Close},        {",.:;", Kind::Infix},
      {"-", Kind::Hyphen},      {"/", Kind::Slash},        {"|", Kind::BreakAfter},
  };
  for (const auto& [chars, kind] : marks) {
    for (const char c : chars) {
      kinds[static_cast<unsigned char>(c)] = kind;
    }
  }
  return kinds;
}

constexpr std::array<Kind, 256> kKinds = MakeKinds();

constexpr bool IsNumberSign(Kind kind) {
  return kind == Kind::Prefix || kind == Kind::Postfix;
}

constexpr Kind KindOf(char c) {
  return kKinds[static_cast<unsigned char>(c)];
}

Kind KindAt(std::string_view text, std::size_t i) {
  return i < text.size() ? KindOf(text[i]) : Kind::Other;
}

bool IsPrintableAscii(char c) {
  return c >= ' ' && c < 0x7F;
}

// Whether no break may fall between two characters of these kinds, by the rules of pairs.
constexpr bool IsJoined(Kind before, Kind after) {
  if (before == Kind::Other || after == Kind::Other) {
    return false;
  }
  switch (after) {
    case Kind::Space:
    case Kind::Close:
    case Kind::CloseParen:
    case Kind::Exclamation:
    case Kind::Slash:
      return true;
    case Kind::Infix:
    case Kind::Quote:
    case Kind::BreakAfter:
    case Kind::Hyphen:
      return before != Kind::Space;
    default:
      break;
  }
  switch (before) {
    case Kind::Quote:
    case Kind::Open:
      return true;
    case Kind::Letter:
      return after == Kind::Letter || after == Kind::Digit || IsNumberSign(after) ||
             after == Kind::Open;
    case Kind::Digit:
      return after == Kind::Letter || after == Kind::Open;
    case Kind::CloseParen:
      return after == Kind::Letter || after == Kind::Digit;
    case Kind::Prefix:
    case Kind::Postfix:
    case Kind::Infix:
      return after == Kind::Letter;
    default:
      return false;
  }
}

constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::Other) + 1;

constexpr std::array<std::array<bool, kKindCount>, kKindCount> MakeJoined() {
  std::array<std::array<bool, kKindCount>, kKindCount> joined{};
  for (std::size_t before = 0; before < kKindCount; ++before) {
    for (std::size_t after = 0; after < kKindCount; ++after) {
      joined[before][after] = IsJoined(static_cast<Kind>(before), static_cast<Kind>(after));
    }
  }
  return joined;
}

constexpr auto kJoined = MakeJoined();

bool Joined(Kind before, Kind after) {
  return kJoined[static_cast<std::size_t>(before)][static_cast<std::size_t>(after)];
}

// Whether a break before pos is certain whatever comes before the spaces ahead of it or after
// it: no rule reaches over spaces into a letter or digit but from an opening bracket or quote.
bool IsRunBoundary(std::string_view text, std::size_t pos) {
  if (pos == 0 || pos >= text.size() || text[pos - 1] != ' ') {
    return false;
  }
  const Kind next = KindOf(text[pos]);
  if (!IsPrintableAscii(text[pos]) || (next != Kind::Letter && next != Kind::Digit)) {
    return false;
  }
  std::size_t before = pos - 1;
  while (before > 0 && text[before - 1] == ' ') {
    --before;
  }
  if (before == 0 || !IsPrintableAscii(text[before - 1])) {
    return false;
  }
  const Kind last = KindOf(text[before - 1]);
  return last != Kind::Open && last != Kind::Quote;
}

}  // namespace

std::size_t PlainLetterLength(std::string_view text, std::size_t i) {
  constexpr UChar32 kAlphabetsEnd = 0x0530;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto next = static_cast<std::int32_t>(i);
  UChar32 c = 0;
  U8_NEXT(bytes, next, static_cast<std::int32_t>(text.size()), c);
  const bool letter = c < 0 || (c < kAlphabetsEnd && (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0 &&
                                u_getIntPropertyValue(c, UCHAR_LINE_BREAK) == U_LB_ALPHABETIC);
  return letter ? static_cast<std::size_t>(next) - i : 0;
}

namespace {

// Whether the character c at pos ends its cluster before anything but a mark or joiner: ASCII
// but CR, Latin-1 and the spacing modifiers but the soft hyphen, general punctuation, kana, CJK
// ideographs and punctuation, fullwidth forms, plain letters, bytes that are no UTF-8.
bool StandsAlone(std::string_view text, std::size_t pos, UChar32 c) {
  constexpr std::pair<UChar32, UChar32> kRanges[] = {
      {0x00, 0x0C},     {0x0E, 0xAC},     {0xAE, 0x02FF},   {0x2010, 0x2027},
      {0x2030, 0x205E}, {0x3001, 0x3029}, {0x3030, 0x303F}, {0x3041, 0x3096},
      {0x309D, 0x30FF}, {0x4E00, 0x9FFF}, {0xFF01, 0xFF60},
  };
  if (c < 0 || std::any_of(std::begin(kRanges), std::end(kRanges), [c](const auto& range) {
        return c >= range.first && c <= range.second;
      })) {
    return true;
  }
  return PlainLetterLength(text, pos) > 0;
}

}  // namespace

std::size_t AloneClusterEnd(std::string_view text, std::size_t pos) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto size = static_cast<std::int32_t>(text.size());
  auto next = static_cast<std::int32_t>(pos);
  UChar32 c = 0;
  U8_NEXT(bytes, next, size, c);
  if (!StandsAlone(text, pos, c)) {
    return 0;
  }
  if (next < size && bytes[next] >= 0x80) {
    auto after = next;
    U8_NEXT(bytes, after, size, c);
    if (!StandsAlone(text, static_cast<std::size_t>(next), c)) {
      return 0;
    }
  }
  return static_cast<std::size_t>(next);
}

namespace {

// Where the plain text from begin ends: printable ASCII and plain letters.
std::size_t PlainEnd(std::string_view text, std::size_t begin) {
  std::size_t i = begin;
  while (i < text.size()) {
    if (IsPrintableAscii(text[i])) {
      ++i;
      continue;
    }
    const std::size_t length =
        static_cast<unsigned char>(text[i]) >= 0x80 ? PlainLetterLength(text, i) : 0;
    if (length == 0) {
      break;
    }
    i += length;
  }
  return i;
}

void ThrowIfFailed(UErrorCode status) {
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("line breaking: ") + u_errorName(status));
  }
}

}  // namespace

// ICU places a break at the end of the longest chain of rule matches from the last break, each
// match after the first starting on the last character of the one before; the rules reached
// from each end are applied in turn and the farthest end is the next break.
std::size_t AsciiLineBreaks::NextBreak(std::string_view text, std::size_t from) {
  if (from >= text.size()) {
    return text.size();
  }
  text_ = text;
  from_ = from;
  // Only rules of pairs start on a letter, and no break is anchored before one.
  farthest_ = from + 1;
  if (KindOf(text[from]) != Kind::Letter) {
    ApplyRules(from, true);
  }
  for (std::size_t end = from + 1; end <= farthest_ && end < text.size(); ++end) {
    if (end < farthest_ && reached_[end - from] == 0) {
      continue;
    }
    if (end == farthest_) {
      bool broken = false;
      end = farthest_ = JoinedEnd(text, end, broken);
      if (broken) {
        break;
      }
    }
    ApplyRules(end - 1, false);
  }
  if (marked_ > 0) {
    std::fill(reached_.begin(), reached_.begin() + static_cast<std::ptrdiff_t>(marked_),
              std::uint8_t{0});
    marked_ = 0;
  }
  return std::min(farthest_, text.size());
}

// Where nothing is reached past end and only rules of pairs start on the character before it,
// as on letters and most spaces, the chain grows by pairs alone: how far it does, and whether
// it stops there at a pair that the rules part.
std::size_t AsciiLineBreaks::JoinedEnd(std::string_view text, std::size_t end, bool& broken) {
  Kind before = KindOf(text[end - 1]);
  while (end < text.size()) {
    if (before == Kind::Letter) {
      // Letters after letters, the most of any text, in one go.
      while (end < text.size() && KindOf(text[end]) == Kind::Letter) {
        ++end;
      }
      if (end == text.size()) {
        return end;
      }
    }
    const Kind after = KindOf(text[end]);
    if (before != Kind::Letter && (before != Kind::Space || after == Kind::Infix)) {
      return end;
    }
    if (!Joined(before, after)) {
      broken = true;
      return end;
    }
    before = after;
    ++end;
  }
  return end;
}

void AsciiLineBreaks::Reach(std::size_t end) {
  const std::size_t index = end - from_;
  if (index >= reached_.size()) {
    reached_.resize(std::max<std::size_t>(64, 2 * index), 0);
  }
  reached_[index] = 1;
  marked_ = std::max(marked_, index + 1);
  farthest_ = std::max(farthest_, end);
}

// The rules that start on the character at i; those anchored at a break only when atBreak.
void AsciiLineBreaks::ApplyRules(std::size_t i, bool atBreak) {
  const Kind kind = KindAt(text_, i);
  const Kind next = KindAt(text_, i + 1);
  Reach(i + 1);
  // A hyphen after a break stays with the letter after it: "-a" as in "an -ism".
  if (Joined(kind, next) || (atBreak && kind == Kind::Hyphen && next == Kind::Letter)) {
    Reach(i + 2);
  }
  if (kind == Kind::Open || kind == Kind::Quote) {
    // No break after an opening bracket, even after spaces, nor between a quote, spaces and
    // an opening bracket.
    std::size_t after = i + 1;
    while (KindAt(text_, after) == Kind::Space) {
      ++after;
    }
    if (kind == Kind::Open ? after < text_.size() : KindAt(text_, after) == Kind::Open) {
      Reach(after + 1);
    }
  }
  if (kind == Kind::Space && next == Kind::Infix) {
    // A separator after a space stays with it but where a number starts with it: " .5".
    const Kind third = KindAt(text_, i + 2);
    if (i + 2 == text_.size()) {
      Reach(i + 2);
    } else if (third != Kind::Digit && third != Kind::Other && !IsNumberSign(third) &&
               third != Kind::Open) {
      Reach(i + 3);
    } else if (IsNumberSign(third) || third == Kind::Open) {
      Reach(i + 2);
    }
  }
  if (kind != Kind::Letter && kind != Kind::Space) {
    ReachNumber(i);
  }
}

// A number: (PR|PO)? (OP|HY)? IS? NU (NU|SY|IS)* (CL|CP)? (PR|PO)?, so its digits may start
// after each of the optional parts that are there.
void AsciiLineBreaks::ReachNumber(std::size_t i) {
  const auto open = [](Kind k) { return k == Kind::Open || k == Kind::Hyphen; };
  for (const std::size_t sign : {i, i + 1}) {
    if (sign != i && !IsNumberSign(KindAt(text_, i))) {
      continue;
    }
    for (const std::size_t opened : {sign, sign + 1}) {
      if (opened != sign && !open(KindAt(text_, sign))) {
        continue;
      }
      ReachDigits(opened);
      if (KindAt(text_, opened) == Kind::Infix) {
        ReachDigits(opened + 1);
      }
    }
  }
}

void AsciiLineBreaks::ReachDigits(std::size_t i) {
  if (KindAt(text_, i) != Kind::Digit) {
    return;
  }
  std::size_t end = i + 1;
  Reach(end);
  while (KindAt(text_, end) == Kind::Digit || KindAt(text_, end) == Kind::Slash ||
         KindAt(text_, end) == Kind::Infix) {
    Reach(++end);
  }
  if (KindAt(text_, end) == Kind::Close || KindAt(text_, end) == Kind::CloseParen) {
    Reach(++end);
  }
  if (IsNumberSign(KindAt(text_, end))) {
    Reach(end + 1);
  }
}

struct LineBreaks::Icu {
  Icu() {
    UErrorCode status = U_ZERO_ERROR;
    lines.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    ThrowIfFailed(status);
  }
  Icu(const Icu&) = delete;
  Icu& operator=(const Icu&) = delete;
  ~Icu() { utext_close(&utext); }

  // The iterator on the slice [begin, end) of text; set again only when the slice changes.
  icu::BreakIterator& Lines(std::string_view text, std::size_t begin, std::size_t end) {
    if (!set || begin != sliceBegin || end != sliceEnd) {
      UErrorCode status = U_ZERO_ERROR;
      utext_openUTF8(&utext, text.data() + begin, static_cast<std::int64_t>(end - begin), &status);
      ThrowIfFailed(status);
      lines->setText(&utext, status);
      ThrowIfFailed(status);
      set = true;
      sliceBegin = begin;
      sliceEnd = end;
    }
    return *lines;
  }

  std::unique_ptr<icu::BreakIterator> lines;
  UText utext = UTEXT_INITIALIZER;
  bool set = false;
  std::size_t sliceBegin = 0;
  std::size_t sliceEnd = 0;
};

LineBreaks::LineBreaks() : icu_(std::make_unique<Icu>()) {}
LineBreaks::~LineBreaks() = default;

void LineBreaks::SetText(std::string_view text) {
  text_ = text;
  icu_->set = false;
  runBegin_ = 0;
  runEnd_ = 0;
  runAscii_ = false;
  last_ = 0;
}

// The run that starts at the break begin: plain text up to the last run boundary before
// anything else, or else ICU's up to the first boundary after it.
void LineBreaks::FindRun(std::size_t begin) {
  const std::size_t size = text_.size();
  runBegin_ = begin;
  const std::size_t first = PlainEnd(text_, begin);
  runAscii_ = true;
  runEnd_ = first;
  while (runEnd_ > begin && !(runEnd_ == size || IsRunBoundary(text_, runEnd_))) {
    --runEnd_;
  }
  if (runEnd_ > begin) {
    return;
  }
  runAscii_ = false;
  runEnd_ = first + 1;
  while (runEnd_ < size && !IsRunBoundary(text_, runEnd_)) {
    ++runEnd_;
  }
  runEnd_ = std::min(runEnd_, size);
}

std::size_t LineBreaks::Following(std::size_t pos) {
  if (pos >= text_.size()) {
    last_ = text_.size();
    return last_;
  }
  FindRun(0);
  while (runEnd_ <= pos) {
    FindRun(runEnd_);
  }
  if (!runAscii_) {
    last_ = IcuFollowing(pos);
    return last_;
  }
  last_ = runBegin_;
  while (last_ <= pos) {
    last_ = ascii_.NextBreak(text_.substr(0, runEnd_), last_);
  }
  return last_;
}

std::size_t LineBreaks::Next() {
  if (last_ >= text_.size()) {
    return text_.size();
  }
  if (last_ >= runEnd_) {
    FindRun(last_);
  }
  last_ = runAscii_ ? ascii_.NextBreak(text_.substr(0, runEnd_), last_) : IcuFollowing(last_);
  return last_;
}

std::size_t LineBreaks::Preceding(std::size_t pos) {
  const std::int32_t index =
      icu_->Lines(text_, 0, text_.size()).preceding(static_cast<std::int32_t>(pos));
  return index == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(index);
}

// ICU is given the run alone, which its boundaries make the same as the whole text, and
// walks its breaks forward quickest one after the other.
std::size_t LineBreaks::IcuFollowing(std::size_t pos) {
  icu::BreakIterator& lines = icu_->Lines(text_, runBegin_, runEnd_);
  const auto index = static_cast<std::int32_t>(pos - runBegin_);
  const std::int32_t next = lines.current() == index ? lines.next() : lines.following(index);
  return next == icu::BreakIterator::DONE ? runEnd_ : runBegin_ + static_cast<std::size_t>(next);
}

}  // namespace veskor
