#include "cli/html5mode.h"

#include <algorithm>
#include <array>

#include "cli/quoting.h"
#include "engine/simd/scan.h"

namespace veskor::cli {
namespace {

// A label as the page gives it: in double quotes, or quoted as a file name where it holds
// bytes that must not reach the terminal.
std::string ShownLabel(const std::string& label) {
  const std::string quoted = QuotedName(label);
  return quoted == label ? "\"" + label + "\"" : quoted;
}

}  // namespace

std::optional<Html5Settings> PlanHtml5(std::string_view head, bool wholeFile,
                                       std::optional<TextEncoding> named, Html5Settings chosen,
                                       const std::string& name, Reporter& reporter) {
  const EncodingChoice choice =
      named ? OverriddenEncodingOfHead(*named, head) : ChooseEncoding(head, wholeFile);
  if (!choice.encoding) {
    const std::string what = choice.how == "byte order mark"
                                 ? "starts with a " + choice.refusedName + " byte order mark"
                                 : "declares charset " + ShownLabel(choice.refusedName);
    const std::string from =
        choice.how == "byte order mark" ? "UTF-16" : QuotedName(choice.refusedName);
    reporter.FileMessage(name, what +
                                   ", which --html5 does not read: convert it to UTF-8 first "
                                   "(iconv -f " +
                                   from + " -t UTF-8), or name its encoding with --encoding");
    return std::nullopt;
  }
  chosen.encoding = *choice.encoding;
  chosen.bomLength = choice.bomLength;
  return chosen;
}

bool Html5WouldKeepUtf8(const std::string& source) {
  const EncodingChoice choice = ChooseEncoding(source);
  // A page of ASCII alone is as much Windows-1252 as UTF-8: the pages the default rules were
  // made for, which need no warning.
  return choice.encoding == TextEncoding::Utf8 && !choice.asciiOnly &&
         HoldsNonAsciiCharRefs(source);
}

void WarnHtml5KeepsUtf8(const std::string& name, Reporter& reporter) {
  reporter.Warning(name,
                   "a UTF-8 page whose references were decoded to single "
                   "Windows-1252 bytes, so the result is not valid UTF-8; --html5 keeps it "
                   "valid UTF-8");
}

namespace {

// HTML looks for a declared encoding in this many first bytes.
constexpr std::size_t kDeclarationBytes = 1024;
// The bytes marked at once.
constexpr std::size_t kScanBlock = 4096;

bool IsBlank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(std::uint8_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// Whether the tag name at bytes[at] may be script or style: false only when the bytes at hand
// say it is neither.
bool MayNameScriptOrStyle(std::span<const std::uint8_t> bytes, std::size_t at) {
  if ((bytes[at] | 0x20) != 's') {
    return false;
  }
  for (const std::string_view name : {std::string_view("script"), std::string_view("style")}) {
    if (at + name.size() >= bytes.size()) {
      return true;
    }
    bool same = true;
    for (std::size_t k = 1; k < name.size() && same; ++k) {
      same = Lower(bytes[at + k]) == name[k];
    }
    const std::uint8_t after = bytes[at + name.size()];
    if (same && (IsBlank(after) || after == '/' || after == '>')) {
      return true;
    }
  }
  return false;
}

}  // namespace

void Html5Signs::Scan(std::span<const std::uint8_t> bytes) {
  KeepHead(bytes);
  for (std::size_t pos = 0; pos < bytes.size() && !scriptText_;) {
    pos = ScanBlock(bytes, pos);
  }
}

// Text and the rest of a tag are skipped to the next '<' or '>', found a block at a time by the
// mark kernels: a call per tag would cost more than the conversion. Returns where the block's
// scan ended.
std::size_t Html5Signs::ScanBlock(std::span<const std::uint8_t> bytes, std::size_t pos) {
  std::array<std::uint64_t, MarkWords(kScanBlock)> opens{};
  std::array<std::uint64_t, MarkWords(kScanBlock)> closes{};
  const std::size_t n = std::min(kScanBlock, bytes.size() - pos);
  MarkTwo(bytes.data() + pos, n, '<', '>', opens.data(), closes.data());
  std::size_t i = 0;
  while (i < n && !scriptText_) {
    if (state_ == State::Text || state_ == State::Tag || state_ == State::ContentTag) {
      i = NextMark(state_ == State::Text ? opens.data() : closes.data(), n, i);
      if (i == n) {
        break;
      }
      // Other tags are told from script and style by their first bytes where those are at
      // hand, and skipped without reading their names.
      const std::size_t next = pos + i + 1;
      if (state_ == State::Text && next < bytes.size() && !MayNameScriptOrStyle(bytes, next)) {
        state_ = bytes[next] == '>' ? State::Text : State::Tag;
        i += 2;
        continue;
      }
    }
    Step(bytes[pos + i++]);
  }
  return pos + i;
}

void Html5Signs::KeepHead(std::span<const std::uint8_t> bytes) {
  if (headRead_) {
    return;
  }
  const std::size_t take = std::min(bytes.size(), kDeclarationBytes - head_.size());
  head_.append(reinterpret_cast<const char*>(bytes.data()), take);
  if (head_.size() == kDeclarationBytes) {
    End();
  }
}

void Html5Signs::End() {
  if (headRead_) {
    return;
  }
  headRead_ = true;
  const std::optional<std::string> declared = DeclaredCharset(head_);
  declaresUtf8_ = head_.starts_with("\xEF\xBB\xBF") ||
                  (declared && EncodingFromLabel(*declared) == TextEncoding::Utf8);
  head_ = std::string();
}

void Html5Signs::Step(std::uint8_t c) {
  switch (state_) {
    case State::Text:
      nameLength_ = 0;
      state_ = State::Name;
      break;
    case State::Tag:
      state_ = State::Text;
      break;
    case State::ContentTag:
      state_ = State::Content;
      break;
    case State::Name:
    case State::ContentName:
      if (nameLength_ < kNameMax &&
          (IsLetter(c) || (state_ == State::ContentName && nameLength_ == 0 && c == '/'))) {
        name_[nameLength_++] = Lower(c);
      } else if (state_ == State::Name) {
        EndName(c);
      } else {
        EndContentName(c);
      }
      break;
    case State::Content:
      if (c == '<') {
        nameLength_ = 0;
        state_ = State::ContentName;
      } else if (!IsBlank(c)) {
        scriptText_ = true;
      }
      break;
  }
}

// c follows the name of a tag in text.
void Html5Signs::EndName(std::uint8_t c) {
  const std::string_view name(name_, nameLength_);
  const bool delimited = IsBlank(c) || c == '/' || c == '>';
  if (delimited && (name == "script" || name == "style")) {
    element_ = name == "script" ? "script" : "style";
    state_ = c == '>' ? State::Content : State::ContentTag;
  } else {
    state_ = c == '>' ? State::Text : State::Tag;
  }
}

// c follows the name of a tag inside a script or style element.
void Html5Signs::EndContentName(std::uint8_t c) {
  const std::string_view name(name_, nameLength_);
  if (name.size() == element_.size() + 1 && name.substr(1) == element_) {
    state_ = c == '>' ? State::Text : State::Tag;
  } else {
    state_ = c == '>' ? State::Content : State::ContentTag;
  }
}

void WarnIfHtml5Wanted(const Html5Signs& signs, const std::string& name, Reporter& reporter) {
  std::string what;
  if (signs.DeclaresUtf8()) {
    what = "declares UTF-8, which the default rules were not made for";
  }
  if (signs.HasScriptText()) {
    what += what.empty() ? "" : ", and ";
    what += "has script or style text, which the default rules keep in the result";
  }
  if (!what.empty()) {
    reporter.Warning(name, what + "; --html5 converts such pages");
  }
}

}  // namespace veskor::cli
