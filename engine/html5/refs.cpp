/*
 * Finds HTML entities by name and rewrites line ends. The entity names sit in a hash table of
 * indexes into kHtml5Entities, built once on the first lookup and only read after that.
 * EndLinesWithCrLf is independent of it and copies its input span by span.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/html5/entities.h"
#include "engine/html5/passes.h"

namespace veskor {

namespace {

// The first 8 bytes of a name as one number.
std::uint64_t Prefix(std::string_view name) {
  // Names under 8 bytes leave the remaining bytes zero; the length mixed in by Slot helps to tell
  // such keys apart.
  std::uint64_t key = 0;
  std::memcpy(&key, name.data(), std::min<std::size_t>(name.size(), 8));
  return key;
}

// The names in an open-addressing hash table: a reference is found in one or two probes.
class NameIndex {
 public:
  NameIndex() {
    slots_.fill(kEmpty);
    for (std::size_t i = 0; i < std::size(kHtml5Entities); ++i) {
      std::size_t slot = Slot(kHtml5Entities[i].name);
      while (slots_[slot] != kEmpty) {
        slot = (slot + 1) & kMask;
      }
      slots_[slot] = static_cast<std::uint16_t>(i);
    }
  }

  const Html5Entity* Find(std::string_view name) const {
    // Ends for unknown names too: the assertion below keeps over half the slots empty, so each
    // probe run meets kEmpty.
    for (std::size_t slot = Slot(name);; slot = (slot + 1) & kMask) {
      const std::uint16_t i = slots_[slot];
      if (i == kEmpty) {
        return nullptr;
      }
      if (kHtml5Entities[i].name == name) {
        return &kHtml5Entities[i];
      }
    }
  }

 private:
  static constexpr std::size_t kBits = 13;
  static constexpr std::size_t kMask = (std::size_t{1} << kBits) - 1;
  static constexpr std::uint16_t kEmpty = 0xFFFF;
  static_assert(std::size(kHtml5Entities) * 2 < kMask && std::size(kHtml5Entities) < kEmpty);

  static std::size_t Slot(std::string_view name) {
    std::uint64_t h = Prefix(name) ^ (name.size() * 0x9E3779B97F4A7C15ULL);
    // Longer names add their last 8 bytes, which overlap the first 8 up to length 15. Beyond 16
    // the middle is not hashed, so Find must compare whole names.
    if (name.size() > 8) {
      h ^= Prefix(name.substr(name.size() - 8)) * 0xC2B2AE3D27D4EB4FULL;
    }
    h *= 0xBF58476D1CE4E5B9ULL;
    return static_cast<std::size_t>(h >> (64 - kBits));
  }

  std::array<std::uint16_t, kMask + 1> slots_;
};

}  // namespace

const Html5Entity* FindHtml5Entity(std::string_view name) {
  static const NameIndex index;
  return index.Find(name);
}

void EndLinesWithCrLf(PassInput& in, PassOutput& out) {
  while (!in.AtEnd()) {
    for (;;) {
      const std::span<const std::uint8_t> ahead = in.Peek();
      if (ahead.empty()) {
        break;
      }
      const std::size_t cr = IndexOf(ahead, kCR);
      out.Write(ahead.first(cr));
      in.Skip(cr);
      if (cr < ahead.size()) {
        in.Skip(1);
        // Peeked again after the CR is skipped, so a CR LF pair split between two spans still
        // makes one break.
        const std::span<const std::uint8_t> next = in.Peek();
        if (!next.empty() && next[0] == kLF) {
          in.Skip(1);
        }
        break;
      }
    }
    out.WriteLineBreak();
  }
}

}  // namespace veskor
