// What every pass target shares: the fuzz input split into its settings and its bytes, a
// source that hands the bytes out a few at a time, and a pass run from bytes into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/passes.h"

namespace veskor::fuzz {

struct PassCase {
  bool flag;               // the top bit of the first byte, for passes that take a flag
  std::size_t chunk;       // bytes per Read of the source, 1 to 128
  std::size_t bufferSize;  // buffer size of PassInput and PassOutput, 1 to 256
  std::string_view bytes;  // the rest of the input: what the pass reads
};

// The settings from the first two bytes and the bytes behind them; nothing for shorter input.
inline std::optional<PassCase> SplitInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return std::nullopt;
  }
  return PassCase{(data[0] & 0x80) != 0, static_cast<std::size_t>(data[0] & 0x7F) + 1,
                  static_cast<std::size_t>(data[1]) + 1,
                  std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2)};
}

// Hands out the bytes it was given, at most chunk per Read, straight from the caller's memory,
// so a read past them is a read past the fuzzer's input and ASan reports it.
class PieceSource final : public ByteSource {
 public:
  PieceSource(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override;

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

class StringSink final : public ByteSink {
 public:
  void Write(const std::uint8_t* data, std::size_t n) override {
    bytes_.append(reinterpret_cast<const char*>(data), n);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Stops the run with a message; libFuzzer keeps the input that caused it.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "pass check failed: %s\n", what);
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (!holds) {
    Fail(what);
  }
}

inline std::size_t PieceSource::Read(std::uint8_t* buf, std::size_t max) {
  // A zero-byte request would read as the end of the input.
  Check(max > 0, "Read asked for no bytes");
  std::size_t n = bytes_.size() - pos_;
  n = n < max ? n : max;
  n = n < chunk_ ? n : chunk_;
  for (std::size_t i = 0; i < n; ++i) {
    buf[i] = static_cast<std::uint8_t>(bytes_[pos_ + i]);
  }
  pos_ += n;
  return n;
}

// The output of body over bytes handed out chunk at a time through buffers of bufferSize.
template <typename Body>
std::string RunInPieces(Body&& body, std::string_view bytes, std::size_t chunk,
                        std::size_t bufferSize) {
  PieceSource source(bytes, chunk);
  StringSink sink;
  PassInput in(source, bufferSize);
  PassOutput out(sink, bufferSize);
  body(in, out);
  out.Flush();
  return sink.Bytes();
}

// The output of body over bytes fed in one piece through the default buffers.
template <typename Body>
std::string RunWhole(Body&& body, std::string_view bytes) {
  PieceSource source(bytes, bytes.size() + 1);
  StringSink sink;
  RunStreamPass(source, sink, body);
  return sink.Bytes();
}

}  // namespace veskor::fuzz
