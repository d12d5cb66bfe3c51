#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/io/paths.h"
#include "engine/legacy/passes.h"

namespace veskor {
namespace {

constexpr std::size_t kTagMax = kShortTextMax;
constexpr std::size_t kRuleDashes = 74;

// The tag text after its '<', upper-cased, up to and including the closing '>'.
class TagText {
 public:
  void Clear() { size_ = 0; }
  // Keeps what fits of bytes; the rest of a longer tag is read but not kept.
  void Append(std::span<const std::uint8_t> bytes) {
    const std::size_t take = std::min(bytes.size(), kTagMax - size_);
    for (std::size_t i = 0; i < take; ++i) {
      const std::uint8_t c = bytes[i];
      text_[size_ + i] = static_cast<char>((c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c);
    }
    size_ += take;
  }
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[kTagMax];
  std::size_t size_ = 0;
};

// Collects the tag after its '<', across refills; a '>' past the kept bytes still ends the tag.
void CollectTag(PassInput& in, TagText& t) {
  t.Clear();
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return;
    }
    const std::size_t gt = IndexOf(ahead, '>');
    const bool closed = gt < ahead.size();
    const std::size_t take = gt + (closed ? 1 : 0);
    t.Append(ahead.first(take));
    in.Skip(take);
    if (closed) {
      return;
    }
  }
}

constexpr std::uint8_t Upper(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

// Whether the tag that starts ahead may be one that writes something, judged by its first
// bytes: every rule but the link one needs HR, TI (TITLE), LI, P> or BR first, and a link has
// "HREF" from its third byte on. False only when the tag surely writes nothing.
bool MayMatter(std::span<const std::uint8_t> ahead, bool showHref) {
  if (ahead.size() < 2) {
    return true;
  }
  const std::uint8_t first = Upper(ahead[0]);
  const std::uint8_t second = Upper(ahead[1]);
  switch (first) {
    case 'H':
    case 'B':
      if (second == 'R') {
        return true;
      }
      break;
    case 'T':
    case 'L':
      if (second == 'I') {
        return true;
      }
      break;
    case 'P':
      if (second == '>') {
        return true;
      }
      break;
    default:
      break;
  }
  if (!showHref) {
    return false;
  }
  if (ahead.size() < 6) {
    return true;
  }
  return Upper(ahead[2]) == 'H' && Upper(ahead[3]) == 'R' && Upper(ahead[4]) == 'E' &&
         Upper(ahead[5]) == 'F';
}

// What a tag's first byte may start and what its second may end, as bits that meet for the
// tags MayMatter names: 1 for HR and BR, 2 for TI and LI, 4 for P>.
struct PairClasses {
  std::uint8_t first[256] = {};
  std::uint8_t second[256] = {};
  constexpr PairClasses() {
    Set(first, "HBhb", 1);
    Set(first, "TLtl", 2);
    Set(first, "Pp", 4);
    Set(second, "Rr", 1);
    Set(second, "Ii", 2);
    Set(second, ">", 4);
  }

 private:
  static constexpr void Set(std::uint8_t* table, std::string_view bytes, std::uint8_t bit) {
    for (const char c : bytes) {
      table[static_cast<std::uint8_t>(c)] = bit;
    }
  }
};
constexpr PairClasses kPairClasses;

// kPairClasses by the halves of each byte, for the marking of whole windows: the first byte's
// classes are HR/BR 1, TI 2, LI 4, P> 8, and the second byte's are those it completes.
constexpr NibbleClasses MakeClasses(std::initializer_list<std::pair<int, std::uint8_t>> lows,
                                    std::initializer_list<std::pair<int, std::uint8_t>> highs) {
  NibbleClasses classes{};
  for (const auto& [nibble, bits] : lows) {
    classes.low[nibble] |= bits;
  }
  for (const auto& [nibble, bits] : highs) {
    classes.high[nibble] |= bits;
  }
  return classes;
}
constexpr NibbleClasses kFirstNibbles =
    MakeClasses({{0x2, 1}, {0x8, 1}, {0x4, 2}, {0xC, 4}, {0x0, 8}},
                {{0x4, 1 | 4}, {0x6, 1 | 4}, {0x5, 2 | 8}, {0x7, 2 | 8}});
constexpr NibbleClasses kSecondNibbles = MakeClasses(
    {{0x2, 1}, {0x9, 2 | 4}, {0xE, 8}}, {{0x5, 1}, {0x7, 1}, {0x4, 2 | 4}, {0x6, 2 | 4}, {0x3, 8}});

constexpr bool NibblesAgreeWithPairClasses() {
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      const bool byNibbles = (kFirstNibbles.low[a & 15] & kFirstNibbles.high[a >> 4] &
                              kSecondNibbles.low[b & 15] & kSecondNibbles.high[b >> 4]) != 0;
      if (byNibbles != ((kPairClasses.first[a] & kPairClasses.second[b]) != 0)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(NibblesAgreeWithPairClasses());

// MayMatter for a tag with six bytes readable at p, without branches on the bytes. Setting
// bit 5 of each of bytes 2 to 5 folds the letters' cases; the other bytes it changes only make
// a tag look like a link, which is then judged in full.
inline bool MayMatterQuick(const std::uint8_t* p, bool showHref) {
  const bool named = (kPairClasses.first[p[0]] & kPairClasses.second[p[1]]) != 0;
  const std::uint32_t four =
      (p[2] | static_cast<std::uint32_t>(p[3]) << 8 | static_cast<std::uint32_t>(p[4]) << 16 |
       static_cast<std::uint32_t>(p[5]) << 24) |
      0x20202020;
  constexpr std::uint32_t kHref =
      'h' | 'r' << 8 | 'e' << 16 | static_cast<std::uint32_t>('f') << 24;
  return named | (showHref & (four == kHref));
}

bool IsLink(std::string_view t) {
  return t.size() >= 10 && t.substr(2, 4) == "HREF" && t.find('#') == std::string_view::npos;
}

// The output on its way to the PassOutput, gathered here so that it is written in fixed-size
// blocks: a text run is copied kRunCopy bytes at a time, a whole 64-byte block's text at once,
// each storing a little past its end.
class TextStage {
 public:
  static constexpr std::size_t kRunCopy = 32;

  explicit TextStage(PassOutput& out) : out_(out) {}

  // The n bytes at p, where kRunCopy bytes from p may be read.
  void PutFromRoom(const std::uint8_t* p, std::size_t n) {
    if (n > kRunCopy) {
      Put(p, n);
      return;
    }
    std::memcpy(buffer_ + used_, p, kRunCopy);
    used_ += n;
    if (used_ >= kSize) {
      Flush();
    }
  }
  // Those of the 64 bytes at p whose bits are set in keep.
  void PutKept(const std::uint8_t* p, std::uint64_t keep) {
    used_ += KeepBytes(p, keep, buffer_ + used_);
    if (used_ >= kSize) {
      Flush();
    }
  }
  void Put(const std::uint8_t* p, std::size_t n) {
    if (n > kSize - used_) {
      Flush();
      if (n >= kSize) {
        out_.Write(p, n);
        return;
      }
    }
    std::memcpy(buffer_ + used_, p, n);
    used_ += n;
  }
  void Put(std::string_view text) {
    Put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  void Flush() {
    out_.Write(buffer_, used_);
    used_ = 0;
  }

 private:
  // Every put starts with at most kSize bytes held, and stores at most kSlack past its start.
  static constexpr std::size_t kSize = 4096;
  static constexpr std::size_t kSlack = 64;
  PassOutput& out_;
  std::size_t used_ = 0;
  std::uint8_t buffer_[kSize + kSlack];
};

// Writes what the tag t (its kept text, upper-cased) stands for; true for TITLE, whose text
// up to the next '<' is then dropped.
bool WriteTag(std::string_view t, TextStage& out, bool showHref) {
  static constexpr std::string_view kBreak = "\r\n";
  if (t.size() > 2 && t[0] == 'H' && t[1] == 'R') {
    static const std::string kRule = "\r\n" + std::string(kRuleDashes, '-') + "\r\n";
    out.Put(kRule);
  } else if (t == "TITLE>") {
    return true;
  } else if (t == "LI>") {
    out.Put("\r\n * ");
  } else if (t == "P>" || t == "BR>") {
    out.Put(kBreak);
  } else if (showHref && IsLink(t)) {
    out.Put(t.substr(0, t.size() - 1));
    out.Put(kBreak);
  }
  return false;
}

// Bytes looked at per round: their marks and the bytes themselves stay in the first-level cache.
constexpr std::size_t kWindow = 8 * 1024;
constexpr std::size_t kWords = kWindow / 64 + 1;

// Where the walk stands between rounds: in text, inside a tag that writes nothing, or in a
// title's text.
enum class Place { Text, Tag, Title };

// The marks of '<' and '>' of a window, with one more bit set in each at the window's end, so
// that every search stops there at the latest.
struct WindowMarks {
  std::uint64_t lt[kWords];
  std::uint64_t gt[kWords];
  // The '<' of whole blocks whose tags may write something, when marked ahead.
  std::uint64_t named[kWords];

  void Mark(const std::uint8_t* p, std::size_t n) {
    MarkTwo(p, n, '<', '>', lt, gt);
    if (n % 64 == 0) {
      lt[n / 64] = 0;
      gt[n / 64] = 0;
    }
    lt[n / 64] |= std::uint64_t{1} << (n % 64);
    gt[n / 64] |= std::uint64_t{1} << (n % 64);
  }
};

// Bit i tells whether an odd number of bits up to and including bit i are set.
constexpr std::uint64_t PrefixXor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// Those '<' marked in lt, of the 64-byte block at p, whose tags may write something, one at a
// time; six bytes past each '<' are read. With links on, each '<' is looked at here anyway, so
// the names are not marked ahead then.
inline std::uint64_t MayMatterMarks(const std::uint8_t* p, std::uint64_t lt, bool showHref) {
  std::uint64_t matter = 0;
  for (; lt != 0; lt &= lt - 1) {
    const int at = __builtin_ctzll(lt);
    matter |= static_cast<std::uint64_t>(MayMatterQuick(p + at + 1, showHref)) << at;
  }
  return matter;
}

// The walk of StripMarkup over the buffered bytes, one window a round. Between steps it stands
// in a place (place_: Text, Tag or Title); its steps:
//
//   step        from       reads                              goes to
//   StripBlock  Text, Tag  the rest of a 64-byte block whose  Text or Tag by the block's end;
//                          '<' and '>' take turns, and its    Title after a title; the mark
//                          tags that may write something      walk for a mixed block or a tag
//                                                             that runs past the window
//   LeaveTag    Tag        up to the next '>'                 Text; the round's end
//   PutTextTo   Text       up to the next '<' (passed over    ReadTagAt; the round's end
//               Title      unwritten in a title)
//   ReadTagAt   any        the tag's first bytes, then the    Text or Title; Tag at the
//                          tag if it may write something      round's end; the next round from
//                                                             its '<'; CollectTag
//   CollectTag  -          a tag that fills the window,       Text or Title; the next round
//                          across refills
//
// StripBlock is tried at each block before blocksEnd_ unless in a title; the mark walk
// (WalkToNextTag: LeaveTag, PutTextTo, ReadTagAt) does the rest.
class MarkupWalk {
 public:
  // How a step of the mark walk ended: the walk goes on, the round is over, or the round is
  // over and its bytes were skipped while a tag was collected.
  enum class Step { Next, WindowEnd, Collected };

  MarkupWalk(PassInput& in, TextStage& stage, TagText& tag, WindowMarks& marks, bool showHref)
      : in_(in), stage_(stage), tag_(tag), marks_(marks), showHref_(showHref) {}

  // One round: marks a window of ahead and walks it; true when the bytes walked are skipped
  // already.
  [[gnu::always_inline]] bool StripWindow(std::span<const std::uint8_t> ahead) {
    ahead_ = ahead;
    p_ = ahead.data();
    n_ = std::min(ahead.size(), kWindow);
    marks_.Mark(p_, n_);
    // Blocks that end before this are whole, and the tags they open can be judged quickly.
    blocksEnd_ = ahead.size() < 6 ? 0 : std::min(n_, ahead.size() - 6) / 64 * 64;
    named_ = !showHref_ &&
             MarkPairsAfter(p_, blocksEnd_, marks_.lt, kFirstNibbles, kSecondNibbles, marks_.named);
    pos_ = 0;
    for (;;) {
      if (pos_ < blocksEnd_ && place_ != Place::Title && StripBlock()) {
        continue;
      }
      const Step step = WalkToNextTag();
      if (step != Step::Next) {
        return step == Step::Collected;
      }
    }
  }

  std::size_t Pos() const { return pos_; }

 private:
  // The rest of the block at once, up to its first tag that may write something, when its '<'
  // and '>' take turns, so that each byte is plainly inside a tag or not; false when the mark
  // walk has to go on from pos_.
  [[gnu::always_inline]] bool StripBlock() {
    const std::size_t k = pos_ / 64;
    const std::uint64_t from = ~std::uint64_t{0} << (pos_ % 64);
    const std::uint64_t lt = marks_.lt[k] & from;
    const std::uint64_t gt = marks_.gt[k] & from;
    std::uint64_t inside = PrefixXor(lt | gt);
    if (place_ == Place::Tag) {
      inside = ~inside;
    }
    inside &= from;
    if ((lt & ~inside) != 0 || (gt & inside) != 0) {
      return false;
    }
    const std::uint64_t matter =
        named_ ? marks_.named[k] & from : MayMatterMarks(p_ + 64 * k, lt, showHref_);
    std::uint64_t keep = ~(inside | gt) & from;
    switch (WriteBlockTags(k, matter, keep)) {
      case BlockEnd::LeftBlock:
        return true;
      case BlockEnd::PastWindow:
        return false;
      case BlockEnd::Whole:
        break;
    }
    stage_.PutKept(p_ + 64 * k, keep);
    place_ = (inside >> 63) != 0 ? Place::Tag : Place::Text;
    pos_ = 64 * k + 64;
    return true;
  }

  // Where WriteBlockTags left the block k: past its end or at a title, at a tag that runs past
  // the window (pos_ at its '<'), or with the block's text after the last tag still to keep.
  enum class BlockEnd { LeftBlock, PastWindow, Whole };

  // Text up to each tag that may matter, then that tag, while the tags end in the block; keep
  // loses the bits of what is written.
  [[gnu::always_inline]] BlockEnd WriteBlockTags(std::size_t k, std::uint64_t matter,
                                                 std::uint64_t& keep) {
    while (matter != 0) {
      const int cut = __builtin_ctzll(matter);
      stage_.PutKept(p_ + 64 * k, keep & ((std::uint64_t{1} << cut) - 1));
      place_ = Place::Text;
      pos_ = 64 * k + static_cast<std::size_t>(cut);
      const std::size_t end = NextMark(marks_.gt, n_, pos_ + 1);
      if (end == n_) {
        return BlockEnd::PastWindow;
      }
      tag_.Clear();
      tag_.Append(ahead_.subspan(pos_ + 1, end - pos_));
      const bool title = WriteTag(tag_.View(), stage_, showHref_);
      pos_ = end + 1;
      if (title || pos_ >= 64 * k + 64) {
        place_ = title ? Place::Title : Place::Text;
        return BlockEnd::LeftBlock;
      }
      const std::uint64_t after = ~std::uint64_t{0} << (pos_ % 64);
      keep &= after;
      matter &= after;
    }
    return BlockEnd::Whole;
  }

  // From pos_ to the next '<' and on through its tag.
  [[gnu::always_inline]] Step WalkToNextTag() {
    if (place_ == Place::Tag && !LeaveTag()) {
      return Step::WindowEnd;
    }
    const std::size_t lt = NextMark(marks_.lt, n_, pos_);
    if (place_ == Place::Text) {
      PutTextTo(lt);
    }
    if (lt == n_) {
      pos_ = n_;
      return Step::WindowEnd;
    }
    place_ = Place::Text;
    return ReadTagAt(lt);
  }

  // Past the '>' that ends the tag the walk is in; false when the tag goes on past the window.
  [[gnu::always_inline]] bool LeaveTag() {
    const std::size_t gt = NextMark(marks_.gt, n_, pos_);
    if (gt == n_) {
      pos_ = n_;
      return false;
    }
    pos_ = gt + 1;
    place_ = Place::Text;
    return true;
  }

  [[gnu::always_inline]] void PutTextTo(std::size_t lt) {
    if (pos_ + TextStage::kRunCopy <= ahead_.size()) {
      stage_.PutFromRoom(p_ + pos_, lt - pos_);
    } else {
      stage_.Put(p_ + pos_, lt - pos_);
    }
  }

  // The tag whose '<' is at lt: passed over by its first bytes when it writes nothing, else
  // read and written.
  [[gnu::always_inline]] Step ReadTagAt(std::size_t lt) {
    const std::size_t start = lt + 1;
    const bool mayMatter = start + 6 <= ahead_.size() ? MayMatterQuick(p_ + start, showHref_)
                                                      : MayMatter(ahead_.subspan(start), showHref_);
    const std::size_t gt = NextMark(marks_.gt, n_, start);
    if (!mayMatter) {
      if (gt == n_) {
        place_ = Place::Tag;
        pos_ = n_;
        return Step::WindowEnd;
      }
      pos_ = gt + 1;
      return Step::Next;
    }
    if (gt < n_) {
      tag_.Clear();
      tag_.Append(ahead_.subspan(start, gt + 1 - start));
      place_ = WriteTag(tag_.View(), stage_, showHref_) ? Place::Title : Place::Text;
      pos_ = gt + 1;
      return Step::Next;
    }
    if (lt > 0) {
      // The next round starts at this '<', with the tag's bytes at the front of its window.
      pos_ = lt;
      return Step::WindowEnd;
    }
    stage_.Flush();
    in_.Skip(start);
    CollectTag(in_, tag_);
    place_ = WriteTag(tag_.View(), stage_, showHref_) ? Place::Title : Place::Text;
    return Step::Collected;
  }

  PassInput& in_;
  TextStage& stage_;
  TagText& tag_;
  WindowMarks& marks_;
  const bool showHref_;
  Place place_ = Place::Text;
  std::span<const std::uint8_t> ahead_;
  const std::uint8_t* p_ = nullptr;
  std::size_t n_ = 0;
  std::size_t blocksEnd_ = 0;
  bool named_ = false;
  std::size_t pos_ = 0;
};

}  // namespace

// Each round marks the '<' and '>' of a window of the buffered bytes. A 64-byte block whose
// '<' and '>' take turns is done at once: its text is kept by mask, and only its tags that may
// write something are read. Elsewhere the walk goes from mark to mark, and a tag that writes
// nothing is passed over by its first bytes. Only a tag that may write something and does not
// end inside the window is read on across refills, a byte run at a time. The stage is empty
// whenever the input may refill, so that what was read before a failing read still reaches
// the output.
void StripMarkup(PassInput& in, PassOutput& out, bool showHref) {
  TagText tag;
  WindowMarks marks;
  TextStage stage(out);
  MarkupWalk walk(in, stage, tag, marks, showHref);
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return;
    }
    const bool collected = walk.StripWindow(ahead);
    stage.Flush();
    if (!collected) {
      in.Skip(walk.Pos());
    }
  }
}

void StripMarkup(const std::string& source, const std::string& destination, bool showHref) {
  RunFilePass(source, destination,
              [showHref](PassInput& in, PassOutput& out) { StripMarkup(in, out, showHref); });
}

}  // namespace veskor
