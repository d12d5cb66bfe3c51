// The buffered byte reader and writer that every conversion pass uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "engine/io/bytestream.h"
#include "engine/simd/scan.h"

namespace veskor {

inline constexpr std::uint8_t kCtrlZ = 0x1A;
inline constexpr std::uint8_t kCR = 0x0D;
inline constexpr std::uint8_t kLF = 0x0A;

inline constexpr std::size_t kPassBufferSize = 64 * 1024;

// Index of the first byte b in bytes, or bytes.size().
inline std::size_t IndexOf(std::span<const std::uint8_t> bytes, std::uint8_t b) {
  return ScanFor(bytes, b);
}

// Index of the first byte that is a or b, or bytes.size().
inline std::size_t IndexOfEither(std::span<const std::uint8_t> bytes, std::uint8_t a,
                                 std::uint8_t b) {
  return ScanForEither(bytes, a, b);
}

// A source whose bytes are read where they are: each Lend gives the next of them, which stay
// valid until the next call; an empty span is the end. Errors throw.
class LendingSource {
 public:
  virtual ~LendingSource() = default;
  virtual std::span<const std::uint8_t> Lend() = 0;
};

class PassInput {
 public:
  explicit PassInput(ByteSource& source, std::size_t bufferSize = kPassBufferSize);
  // Reads source through the caller's buffer, which outlives the reader: nothing is allocated.
  PassInput(ByteSource& source, std::span<std::uint8_t> buffer);
  // Reads the bytes that source lends, in place, with no buffer of its own.
  explicit PassInput(LendingSource& source);
  // Reads bytes the caller holds, in place, with no buffer of its own.
  explicit PassInput(std::span<const std::uint8_t> bytes);

  // True when no byte is left or the next byte is 0x1A.
  bool AtEnd() { return pos_ >= stop_ && Peek().empty(); }
  // The next byte, moving past it; at the physical end 0x1A, moving nowhere.
  std::uint8_t ReadChar() { return pos_ < end_ ? data_[pos_++] : ReadCharRefilling(); }

  struct LineChunk {
    std::size_t length;  // bytes copied into the buffer
    bool lineEnded;      // the line is complete: its break was consumed, or the input ended
  };
  // Copies bytes of the current line into buf until a CR, a 0x1A, the end or capacity bytes.
  // A CR ends the line and is consumed, with an LF right behind it; a lone LF is line data.
  // When capacity is reached first the line goes on, and the next call continues it.
  LineChunk ReadLine(std::uint8_t* buf, std::size_t capacity);

  // The buffered bytes ahead that can be read before AtEnd would hold, refilling when the
  // buffer is used up; empty exactly when AtEnd. Skip(n) moves past n of them.
  std::span<const std::uint8_t> Peek() {
    if (pos_ < stop_) {
      return {data_ + pos_, stop_ - pos_};
    }
    return PeekRefilling();
  }
  void Skip(std::size_t n) { pos_ += n; }
  // The buffered bytes ahead with a 0x1A as an ordinary byte, for formats in which it ends
  // nothing; empty only at the physical end. Skip(n) moves past n of them.
  std::span<const std::uint8_t> PeekThroughEnd() {
    if (pos_ < end_) {
      return {data_ + pos_, end_ - pos_};
    }
    return Fill() ? std::span<const std::uint8_t>{data_ + pos_, end_ - pos_}
                  : std::span<const std::uint8_t>{};
  }
  // How many times the buffer has been refilled: bytes seen through Peek stay where they are
  // until this changes.
  std::uint64_t Fills() const { return fills_; }

 private:
  std::span<const std::uint8_t> PeekRefilling();
  bool Fill();
  std::uint8_t ReadCharRefilling();

  ByteSource* source_ = nullptr;
  LendingSource* lender_ = nullptr;
  std::unique_ptr<std::uint8_t[]> owned_;
  std::uint8_t* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  // The bytes being read: the buffer, or the caller's bytes.
  const std::uint8_t* data_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // Position of the first 0x1A at or after pos_ in the buffer, or end_.
  std::size_t stop_ = 0;
  bool exhausted_ = false;
  std::uint64_t fills_ = 0;
};

class PassOutput {
 public:
  explicit PassOutput(ByteSink& sink, std::size_t bufferSize = kPassBufferSize);
  // Writes through the caller's buffer of at least 2 bytes, which outlives the writer.
  PassOutput(ByteSink& sink, std::span<std::uint8_t> buffer);

  void WriteChar(std::uint8_t c) {
    if (used_ == capacity_) {
      Flush();
    }
    buffer_[used_++] = c;
  }
  // Nothing for an empty text.
  void WriteText(std::string_view text) {
    Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  void Write(const std::uint8_t* data, std::size_t n) {
    if (n <= capacity_ - used_) {
      std::memcpy(buffer_ + used_, data, n);
      used_ += n;
      return;
    }
    WriteFlushing(data, n);
  }
  void Write(std::span<const std::uint8_t> bytes) { Write(bytes.data(), bytes.size()); }
  // CR LF.
  void WriteLineBreak();
  // For a pass that writes in place: where the next n bytes go in the buffer, or nullptr when
  // it has less room left. Commit(k) adds the first k of them.
  std::uint8_t* Room(std::size_t n) { return capacity_ - used_ >= n ? buffer_ + used_ : nullptr; }
  void Commit(std::size_t k) { used_ += k; }
  // Hands the buffered bytes to the sink; a failing write throws FileError.
  void Flush();

 private:
  void WriteFlushing(const std::uint8_t* data, std::size_t n);
  ByteSink& sink_;
  std::unique_ptr<std::uint8_t[]> owned_;
  std::uint8_t* buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace veskor
