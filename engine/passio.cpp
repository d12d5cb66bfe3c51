/*
 * Buffers bytes between a source, a pass and a sink. Peek shows the unread bytes up to a 0x1A,
 * which ends the text, and Skip consumes them; the next refill overwrites the buffer, so a span
 * must not be kept across it. Output gathers until the buffer is full, and the remainder reaches
 * the sink only through Flush.
 */
#include "engine/passio.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veskor {

std::size_t IndexOfEither(std::span<const std::uint8_t> bytes, std::uint8_t a, std::uint8_t b) {
  const std::uint8_t* const data = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the ordinary text between two special bytes is usually long.
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  // Stops when fewer than 16 bytes remain, so no load reads past the span; the plain loop below
  // takes the tail.
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
    if (mask != 0) {
      // The lowest set bit is the earliest match: mask 0x0028 at i = 16 gives 19.
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  for (; i < n; ++i) {
    if (data[i] == a || data[i] == b) {
      return i;
    }
  }
  return n;
}

// At least one byte of room, since a zero-byte read would pass for the end of the source.
PassInput::PassInput(ByteSource& source, std::size_t bufferSize)
    : source_(source),
      buffer_(std::make_unique<std::uint8_t[]>(std::max<std::size_t>(bufferSize, 1))),
      capacity_(std::max<std::size_t>(bufferSize, 1)) {}

// Refills only once every byte is consumed, so nothing unread is lost.
bool PassInput::Fill() {
  if (pos_ < end_) {
    return true;
  }
  if (exhausted_) {
    return false;
  }
  pos_ = 0;
  stop_ = 0;
  end_ = source_.Read(buffer_.get(), capacity_);
  if (end_ == 0) {
    exhausted_ = true;
    return false;
  }
  stop_ = IndexOf({buffer_.get(), end_}, kCtrlZ);
  return true;
}

std::span<const std::uint8_t> PassInput::Peek() {
  if (!Fill()) {
    return {};
  }
  // A pass may have read a 0x1A with ReadChar without asking AtEnd; look beyond it.
  if (stop_ < pos_) {
    // The search starts at pos_, so its result is relative and pos_ is added back.
    stop_ = pos_ + IndexOf({buffer_.get() + pos_, end_ - pos_}, kCtrlZ);
  }
  return {buffer_.get() + pos_, stop_ - pos_};
}

std::uint8_t PassInput::ReadCharRefilling() {
  if (!Fill()) {
    return kCtrlZ;
  }
  return buffer_[pos_++];
}

// The flag is false when buf filled before a CR was met: with capacity 4, "abcd" CR LF gives {4,
// true} only after {4, false} is ruled out, so the first call returns {4, false} and the next {0,
// true}.
PassInput::LineChunk PassInput::ReadLine(std::uint8_t* buf, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity) {
    const std::span<const std::uint8_t> ahead = Peek();
    if (ahead.empty()) {
      return {length, true};
    }
    const std::size_t room = std::min(ahead.size(), capacity - length);
    const std::size_t cr = IndexOf(ahead.first(room), kCR);
    std::memcpy(buf + length, ahead.data(), cr);
    length += cr;
    Skip(cr);
    if (cr < room) {
      Skip(1);
      // Peeks afresh because the LF may lie in the next buffer.
      const std::span<const std::uint8_t> next = Peek();
      if (!next.empty() && next[0] == kLF) {
        Skip(1);
      }
      return {length, true};
    }
  }
  return {length, false};
}

// With no room at all, Write would loop forever.
PassOutput::PassOutput(ByteSink& sink, std::size_t bufferSize)
    : sink_(sink),
      buffer_(std::make_unique<std::uint8_t[]>(std::max<std::size_t>(bufferSize, 2))),
      capacity_(std::max<std::size_t>(bufferSize, 2)) {}

void PassOutput::Write(const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    if (used_ == capacity_) {
      Flush();
    }
    const std::size_t take = std::min(n, capacity_ - used_);
    std::memcpy(buffer_.get() + used_, data, take);
    used_ += take;
    data += take;
    n -= take;
  }
}

void PassOutput::WriteLineBreak() {
  static constexpr std::uint8_t kBreak[2] = {kCR, kLF};
  Write(kBreak, 2);
}

void PassOutput::Flush() {
  if (used_ == 0) {
    return;
  }
  const std::size_t n = used_;
  // Emptied first, so a failed write is not retried by a later flush on the way out.
  used_ = 0;
  sink_.Write(buffer_.get(), n);
}

}  // namespace veskor
