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

// Collects the tag after its '<'; a '>' past the kept bytes still ends the tag.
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

// Reads and drops bytes up to and including the next '<'; true if a '<' ended the skip.
bool SkipTitle(PassInput& in) {
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return false;
    }
    const std::size_t lt = IndexOf(ahead, '<');
    if (lt < ahead.size()) {
      in.Skip(lt + 1);
      return true;
    }
    in.Skip(ahead.size());
  }
}

bool IsLink(std::string_view t) {
  return t.size() >= 10 && t.substr(2, 4) == "HREF" && t.find('#') == std::string_view::npos;
}

}  // namespace

void StripMarkup(PassInput& in, PassOutput& out, bool showHref) {
  TagText tag;
  // A title skip ends on the '<' of the next tag, which starts that tag at once.
  bool pendingTag = false;
  while (!in.AtEnd()) {
    if (!pendingTag) {
      const std::span<const std::uint8_t> ahead = in.Peek();
      const std::size_t lt = IndexOf(ahead, '<');
      out.Write(ahead.first(lt));
      if (lt == ahead.size()) {
        in.Skip(lt);
        continue;
      }
      in.Skip(lt + 1);
    }
    pendingTag = false;

    CollectTag(in, tag);
    const std::string_view t = tag.View();
    if (t.size() > 2 && t[0] == 'H' && t[1] == 'R') {
      static const std::string kRule = "\r\n" + std::string(kRuleDashes, '-') + "\r\n";
      out.WriteText(kRule);
    } else if (t == "TITLE>") {
      pendingTag = SkipTitle(in);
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
