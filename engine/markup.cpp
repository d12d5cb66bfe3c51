#include <algorithm>
#include <cstring>
#include <string>

#include "engine/passes.h"
#include "engine/paths.h"

namespace veskor {
namespace {

constexpr std::size_t kTagMax = kShortTextMax;
constexpr std::size_t kRuleDashes = 74;

std::uint8_t UpperAscii(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// Collects the tag after its '<' into t, upper-cased, up to and including the closing '>'.
// Bytes past the first 255 are read but not kept; a '>' among them still ends the tag.
void CollectTag(PassInput& in, std::string& t) {
  t.clear();
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return;
    }
    const auto gt = std::find(ahead.begin(), ahead.end(), '>');
    const bool closed = gt != ahead.end();
    const std::size_t take = static_cast<std::size_t>(gt - ahead.begin()) + (closed ? 1 : 0);
    for (std::size_t i = 0; i < take && t.size() < kTagMax; ++i) {
      t.push_back(static_cast<char>(UpperAscii(ahead[i])));
    }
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
    const auto lt = std::find(ahead.begin(), ahead.end(), '<');
    if (lt != ahead.end()) {
      in.Skip(static_cast<std::size_t>(lt - ahead.begin()) + 1);
      return true;
    }
    in.Skip(ahead.size());
  }
}

bool IsLink(const std::string& t) {
  return t.size() >= 10 && t.compare(2, 4, "HREF") == 0 && t.find('#') == std::string::npos;
}

}  // namespace

void StripMarkup(PassInput& in, PassOutput& out, bool showHref) {
  std::string t;
  t.reserve(kTagMax);
  // A title skip ends on the '<' of the next tag, which starts that tag at once.
  bool pendingTag = false;
  while (!in.AtEnd()) {
    if (!pendingTag) {
      const std::span<const std::uint8_t> ahead = in.Peek();
      const auto lt = std::find(ahead.begin(), ahead.end(), '<');
      const std::size_t run = static_cast<std::size_t>(lt - ahead.begin());
      out.Write(ahead.data(), run);
      if (lt == ahead.end()) {
        in.Skip(run);
        continue;
      }
      in.Skip(run + 1);
    }
    pendingTag = false;

    CollectTag(in, t);
    if (t.size() > 2 && t[0] == 'H' && t[1] == 'R') {
      out.WriteLineBreak();
      static const std::string kDashes(kRuleDashes, '-');
      out.WriteText(kDashes);
      out.WriteLineBreak();
    } else if (t == "TITLE>") {
      pendingTag = SkipTitle(in);
    } else if (t == "LI>") {
      out.WriteLineBreak();
      out.WriteText(" * ");
    } else if (t == "P>" || t == "BR>") {
      out.WriteLineBreak();
    } else if (showHref && IsLink(t)) {
      out.WriteText(std::string_view(t).substr(0, t.size() - 1));
      out.WriteLineBreak();
    }
  }
}

void StripMarkup(const std::string& source, const std::string& destination, bool showHref) {
  RunFilePass(source, destination,
              [showHref](PassInput& in, PassOutput& out) { StripMarkup(in, out, showHref); });
}

}  // namespace veskor
