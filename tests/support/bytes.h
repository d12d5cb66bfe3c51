// Byte sources and sinks in memory for pass tests and fuzz targets: input a few bytes at a
// time, writes that fail. No GoogleTest here: the fuzz targets link it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/bytestream.h"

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

// Hands out bytes it does not own, at most chunk per Read, straight from the caller's memory,
// so that a read past them is a read past the caller's buffer and ASan reports it. A request
// for no bytes would read as the end of the input: it is a fault of the reader and aborts.
class ViewSource final : public ByteSource {
 public:
  ViewSource(std::string_view bytes, std::size_t chunk = SIZE_MAX)
      : bytes_(bytes), chunk_(chunk == 0 ? 1 : chunk) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override;

 private:
  std::string_view bytes_;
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
