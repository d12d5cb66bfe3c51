// Finding a byte pattern inside one paragraph, with or without regard to letter case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace veskor
