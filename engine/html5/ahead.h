// A cursor over the bytes ahead of a PassInput for the --html5 passes, which look at one byte
// at a time inside tags and references: it reads from the buffered piece and tells the input
// how far it got only when the piece is used up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/io/passio.h"

namespace veskor {

class Ahead {
 public:
  // With throughEnd a 0x1A is read as an ordinary byte.
  explicit Ahead(PassInput& in, bool throughEnd = false) : in_(in), throughEnd_(throughEnd) {}
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;
  ~Ahead() { in_.Skip(i_); }

  // The next byte without taking it, or -1 at the end.
  int Peek() {
    if (i_ == piece_.size() && !Refill()) {
      return -1;
    }
    return piece_[i_];
  }
  // The bytes of the current piece not yet taken; empty only at the end.
  std::span<const std::uint8_t> Rest() {
    if (i_ == piece_.size() && !Refill()) {
      return {};
    }
    return piece_.subspan(i_);
  }
  // Takes n bytes of Rest() (one after a Peek that gave a byte).
  void Take(std::size_t n = 1) { i_ += n; }

 private:
  bool Refill() {
    in_.Skip(i_);
    i_ = 0;
    piece_ = throughEnd_ ? in_.PeekThroughEnd() : in_.Peek();
    return !piece_.empty();
  }

  PassInput& in_;
  const bool throughEnd_;
  std::span<const std::uint8_t> piece_;
  std::size_t i_ = 0;
};

}  // namespace veskor
