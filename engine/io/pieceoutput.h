// How the passes that work in bulk write: copies of the runs between the bytes that matter in
// blocks, and the writer's buffer written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/io/passio.h"

namespace veskor {

// Room a CopyRun may write past the bytes it copies.
inline constexpr std::size_t kCopySlack = 64;

// Copies n bytes from src to dst and returns dst + n. Where src has the bytes, whole blocks of
// kCopySlack are copied, which is cheaper than an exact copy of a short run: dst needs that much
// room past the run whatever n is, and src is read no further than srcEnd.
inline std::uint8_t* CopyRun(std::uint8_t* dst, const std::uint8_t* src, std::size_t n,
                             const std::uint8_t* srcEnd) {
  if (static_cast<std::size_t>(srcEnd - src) >= n + kCopySlack) {
    std::size_t i = 0;
    do {
      std::memcpy(dst + i, src + i, kCopySlack);
      i += kCopySlack;
    } while (i < n);
  } else {
    std::memcpy(dst, src, n);
  }
  return dst + n;
}

// Where a pass puts the bytes it makes of one piece: in place in the writer's buffer when that
// has room bytes left, else in the pass's own scratch, then written, so that the writer's buffer
// is still handed on only when full.
class PieceOutput {
 public:
  PieceOutput(PassOutput& out, std::uint8_t* scratch, std::size_t room)
      : out_(out), scratch_(scratch), room_(room) {}

  // Where the piece's bytes go, room bytes at most.
  std::uint8_t* Begin() {
    std::uint8_t* const inPlace = out_.Room(room_);
    inPlace_ = inPlace != nullptr;
    start_ = inPlace_ ? inPlace : scratch_;
    return start_;
  }
  // The piece's bytes end at end.
  void End(const std::uint8_t* end) {
    const auto n = static_cast<std::size_t>(end - start_);
    if (inPlace_) {
      out_.Commit(n);
    } else {
      out_.Write(start_, n);
    }
  }

 private:
  PassOutput& out_;
  std::uint8_t* const scratch_;
  const std::size_t room_;
  bool inPlace_ = false;
  std::uint8_t* start_ = nullptr;
};

}  // namespace veskor
