#include <algorithm>
#include <cstring>
#include <string>

#include "engine/passes.h"
#include "engine/paths.h"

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

// Finds the next '<' or '>' ahead of the input, 64 bytes at a time, keeping the marks of the
// block it looked at last: text and tags are short, and one block serves several of them.
class AngleFinder {
 public:
  explicit AngleFinder(PassInput& in) : in_(in) {}

  // Index in ahead, which in.Peek() gave, of the first c ('<' or '>'), or ahead.size().
  std::size_t Find(std::span<const std::uint8_t> ahead, std::uint8_t c) {
    if (in_.Fills() != fills_) {
      fills_ = in_.Fills();
      count_ = 0;
    }
    const std::uint8_t* p = ahead.data();
    const std::uint8_t* const end = p + ahead.size();
    while (p < end) {
      if (p < base_ || p >= base_ + count_) {
        base_ = p;
        count_ = std::min<std::size_t>(64, static_cast<std::size_t>(end - p));
        MarkBytes(p, count_, '<', '>', lt_, gt_);
      }
      const std::uint64_t marks = (c == '<' ? lt_ : gt_) >> (p - base_);
      if (marks != 0) {
        const auto at = static_cast<std::size_t>(p - ahead.data()) +
                        static_cast<std::size_t>(__builtin_ctzll(marks));
        return std::min(at, ahead.size());
      }
      p = base_ + count_;
    }
    return ahead.size();
  }

 private:
  PassInput& in_;
  std::uint64_t fills_ = 0;
  const std::uint8_t* base_ = nullptr;
  std::size_t count_ = 0;
  std::uint64_t lt_ = 0;
  std::uint64_t gt_ = 0;
};

// Collects the tag after its '<'; a '>' past the kept bytes still ends the tag.
void CollectTag(PassInput& in, AngleFinder& finder, TagText& t) {
  t.Clear();
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return;
    }
    const std::size_t gt = finder.Find(ahead, '>');
    const bool closed = gt < ahead.size();
    const std::size_t take = gt + (closed ? 1 : 0);
    t.Append(ahead.first(take));
    in.Skip(take);
    if (closed) {
      return;
    }
  }
}

// Reads and drops bytes up to and including the next '<'; true if a '<' ended the skip.
bool SkipTitle(PassInput& in, AngleFinder& finder) {
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return false;
    }
    const std::size_t lt = finder.Find(ahead, '<');
    if (lt < ahead.size()) {
      in.Skip(lt + 1);
      return true;
    }
    in.Skip(ahead.size());
  }
}

// Reads and drops bytes up to and including the next '>'.
void SkipTag(PassInput& in, AngleFinder& finder) {
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return;
    }
    const std::size_t gt = finder.Find(ahead, '>');
    if (gt < ahead.size()) {
      in.Skip(gt + 1);
      return;
    }
    in.Skip(ahead.size());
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

bool IsLink(std::string_view t) {
  return t.size() >= 10 && t.substr(2, 4) == "HREF" && t.find('#') == std::string_view::npos;
}

}  // namespace

void StripMarkup(PassInput& in, PassOutput& out, bool showHref) {
  TagText tag;
  AngleFinder finder(in);
  // A title skip ends on the '<' of the next tag, which starts that tag at once.
  bool pendingTag = false;
  while (!in.AtEnd()) {
    if (!pendingTag) {
      const std::span<const std::uint8_t> ahead = in.Peek();
      const std::size_t lt = finder.Find(ahead, '<');
      out.Write(ahead.first(lt));
      if (lt == ahead.size()) {
        in.Skip(lt);
        continue;
      }
      in.Skip(lt + 1);
    }
    pendingTag = false;

    // Most tags write nothing: those are passed over without keeping their text.
    if (!MayMatter(in.Peek(), showHref)) {
      SkipTag(in, finder);
      continue;
    }
    CollectTag(in, finder, tag);
    const std::string_view t = tag.View();
    if (t.size() > 2 && t[0] == 'H' && t[1] == 'R') {
      static const std::string kRule = "\r\n" + std::string(kRuleDashes, '-') + "\r\n";
      out.WriteText(kRule);
    } else if (t == "TITLE>") {
      pendingTag = SkipTitle(in, finder);
    } else if (t == "LI>") {
      out.WriteText("\r\n * ");
    } else if (t == "P>" || t == "BR>") {
      out.WriteLineBreak();
    } else if (showHref && IsLink(t)) {
      out.WriteText(t.substr(0, t.size() - 1));
      out.WriteLineBreak();
    }
  }
}

void StripMarkup(const std::string& source, const std::string& destination, bool showHref) {
  RunFilePass(source, destination,
              [showHref](PassInput& in, PassOutput& out) { StripMarkup(in, out, showHref); });
}

}  // namespace veskor
