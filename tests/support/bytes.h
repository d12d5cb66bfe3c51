// Byte sources and sinks for pass tests: input a few bytes at a time, writes that fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/bytestream.h"

namespace veskor::test {

// Hands out its bytes at most chunk bytes per Read, so every buffer refill point is crossed.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string bytes, std::size_t chunk = SIZE_MAX)
      : bytes_(std::move(bytes)), chunk_(chunk == 0 ? 1 : chunk) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override;

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// Collects what is written; after failAfter bytes further writes throw "Disk full".
class MemorySink final : public ByteSink {
 public:
  explicit MemorySink(std::size_t failAfter = SIZE_MAX) : failAfter_(failAfter) {}
  void Write(const std::uint8_t* data, std::size_t n) override;
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t failAfter_;
};

// A readable rendering of bytes for failure messages: CR, LF and non-ASCII bytes spelled out.
std::string Printable(std::string_view bytes);

}  // namespace veskor::test
