// What veskor-convert does for today's pages: the encoding choice of --html5, and the warnings
// without it for a page that --html5 would convert better.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/reporter.h"
#include "engine/html5/encoding.h"
#include "engine/pipeline/conversion.h"

namespace veskor::cli {

// The settings of the --html5 chain for a source, its encoding chosen from head, its first
// kSniffWindow bytes (wholeFile when the source ends there), unless named, with the other
// settings of chosen; nothing, after one message naming the file, for an encoding the passes do
// not read.
std::optional<Html5Settings> PlanHtml5(std::string_view head, bool wholeFile,
                                       std::optional<TextEncoding> named, Html5Settings chosen,
                                       const std::string& name, Reporter& reporter);

// After a default conversion whose result is not valid UTF-8: true when the source declares
// UTF-8 or holds UTF-8 characters and references decoded to single non-ASCII bytes are why.
bool Html5WouldKeepUtf8(const std::string& source);
// The warning for such a result.
void WarnHtml5KeepsUtf8(const std::string& name, Reporter& reporter);

// The signs, found in a source's bytes as the default conversion reads them, that a page was
// written for --html5: a UTF-8 byte order mark or declaration, or a script or style element
// with text, which the default rules write into the result as they strip tags (each '<' to the
// next '>').
class Html5Signs {
 public:
  void Scan(std::span<const std::uint8_t> bytes);
  // The source has ended.
  void End();
  // Nothing more to find: what is left of the source need not be scanned.
  bool Complete() const { return headRead_ && scriptText_; }
  bool DeclaresUtf8() const { return declaresUtf8_; }
  bool HasScriptText() const { return scriptText_; }

 private:
  enum class State : std::uint8_t { Text, Name, Tag, Content, ContentName, ContentTag };
  std::size_t ScanBlock(std::span<const std::uint8_t> bytes, std::size_t pos);
  void KeepHead(std::span<const std::uint8_t> bytes);
  void Step(std::uint8_t c);
  void EndName(std::uint8_t c);
  void EndContentName(std::uint8_t c);

  std::string head_;
  bool headRead_ = false;
  bool declaresUtf8_ = false;
  bool scriptText_ = false;
  State state_ = State::Text;
  // The tag name being read after '<', lower-cased, up to kNameMax bytes.
  static constexpr std::size_t kNameMax = 8;
  char name_[kNameMax] = {};
  std::size_t nameLength_ = 0;
  // The element whose text is being read: "script" or "style".
  std::string_view element_;
};

// After a default conversion, unless the warning on its bytes came: one warning naming --html5
// for the signs found.
void WarnIfHtml5Wanted(const Html5Signs& signs, const std::string& name, Reporter& reporter);

}  // namespace veskor::cli
