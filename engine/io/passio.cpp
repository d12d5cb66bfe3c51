/*
 * Moves a pass's bytes in and out in blocks, so that the inline calls of the header touch only
 * memory until a block is used up or full. On the reading side those calls fall through to the
 * refilling methods, which all go through Fill; it keeps pos_, stop_ and end_ in step, stop_
 * marking where a 0x1A ends the text. On the writing side bytes gather until the buffer is full.
 * Nothing is flushed on destruction, so a pass has to end with Flush.
 */
#include "engine/io/passio.h"

#include <algorithm>
#include <cstring>

namespace veskor {

PassInput::PassInput(ByteSource& source, std::size_t bufferSize)
    : source_(&source),
      owned_(std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(bufferSize, 1))),
      buffer_(owned_.get()),
      capacity_(std::max<std::size_t>(bufferSize, 1)),
      data_(buffer_) {}

PassInput::PassInput(ByteSource& source, std::span<std::uint8_t> buffer)
    : source_(&source), buffer_(buffer.data()), capacity_(buffer.size()), data_(buffer_) {}

PassInput::PassInput(LendingSource& source) : lender_(&source) {}

// Starting exhausted keeps Fill from reaching for a source, as both source pointers are null here.
PassInput::PassInput(std::span<const std::uint8_t> bytes)
    : data_(bytes.data()), end_(bytes.size()), stop_(IndexOf(bytes, kCtrlZ)), exhausted_(true) {}

bool PassInput::Fill() {
  if (pos_ < end_) {
    return true;
  }
  if (exhausted_) {
    return false;
  }
  pos_ = 0;
  stop_ = 0;
  ++fills_;
  if (lender_ != nullptr) {
    const std::span<const std::uint8_t> lent = lender_->Lend();
    data_ = lent.data();
    end_ = lent.size();
  } else {
    end_ = source_->Read(buffer_, capacity_);
  }
  // An empty read is final: later calls return false without asking the source again.
  if (end_ == 0) {
    exhausted_ = true;
    return false;
  }
  stop_ = IndexOf({data_, end_}, kCtrlZ);
  return true;
}

std::span<const std::uint8_t> PassInput::PeekRefilling() {
  if (!Fill()) {
    return {};
  }
  // A pass may have read a 0x1A with ReadChar without asking AtEnd; look beyond it.
  if (stop_ < pos_) {
    // With bytes 41 1A 42, two ReadChar calls leave pos_ at 2 and stop_ at 1; the new search sets
    // stop_ to 3, and 42 is returned.
    stop_ = pos_ + IndexOf({data_ + pos_, end_ - pos_}, kCtrlZ);
  }
  return {data_ + pos_, stop_ - pos_};
}

std::uint8_t PassInput::ReadCharRefilling() {
  if (!Fill()) {
    return kCtrlZ;
  }
  return data_[pos_++];
}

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
      // This Peek may refill, so an LF that begins the next block is still taken with its CR;
      // ahead must not be used after it.
      const std::span<const std::uint8_t> next = Peek();
      if (!next.empty() && next[0] == kLF) {
        Skip(1);
      }
      return {length, true};
    }
  }
  // A line that exactly fills buf ends here too: "AB" CR LF with capacity 2 gives {2, false}, then
  // {0, true}.
  return {length, false};
}

PassOutput::PassOutput(ByteSink& sink, std::size_t bufferSize)
    : sink_(sink),
      owned_(std::make_unique<std::uint8_t[]>(std::max<std::size_t>(bufferSize, 2))),
      buffer_(owned_.get()),
      capacity_(std::max<std::size_t>(bufferSize, 2)) {}

PassOutput::PassOutput(ByteSink& sink, std::span<std::uint8_t> buffer)
    : sink_(sink), buffer_(buffer.data()), capacity_(buffer.size()) {}

void PassOutput::WriteFlushing(const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    // Flushing waits until more bytes need the room, so a buffer filled exactly stays unsent until
    // the next write or Flush.
    if (used_ == capacity_) {
      Flush();
    }
    const std::size_t take = std::min(n, capacity_ - used_);
    std::memcpy(buffer_ + used_, data, take);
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
  sink_.Write(buffer_, n);
}

}  // namespace veskor
