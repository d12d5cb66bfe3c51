// What every pass target shares: the fuzz input split into its settings and its bytes, and a
// pass run from bytes into memory over the byte helpers of the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/legacy/passes.h"
#include "tests/support/bytes.h"

namespace veskor::fuzz {

struct PassCase {
  bool flag;               // the top bit of the first byte, for passes that take a flag or
                           // for a further check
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

// The output of body over bytes handed out chunk at a time through buffers of bufferSize.
template <typename Body>
std::string RunInPieces(Body&& body, std::string_view bytes, std::size_t chunk,
                        std::size_t bufferSize) {
  test::ViewSource source(bytes, chunk);
  test::MemorySink sink;
  PassInput in(source, bufferSize);
  PassOutput out(sink, bufferSize);
  body(in, out);
  out.Flush();
  return sink.Bytes();
}

// The output of body over bytes fed in one piece through the default buffers.
template <typename Body>
std::string RunWhole(Body&& body, std::string_view bytes) {
  test::ViewSource source(bytes, bytes.size() + 1);
  test::MemorySink sink;
  RunStreamPass(source, sink, body);
  return sink.Bytes();
}

// The bytes repeated until they pass 8,300 bytes, so that the passes that work in pieces of
// 4 KiB meet the edges of two of them with whatever stands there.
inline std::string Stretched(std::string_view bytes) {
  std::string s;
  while (!bytes.empty() && s.size() < 8300) {
    s += bytes;
  }
  return s;
}

// The output of body over bytes read in place from memory of exactly their size, so that a
// read past them is caught.
template <typename Body>
std::string RunInPlace(Body&& body, std::string_view bytes) {
  const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
  PassInput in{std::span<const std::uint8_t>(exact)};
  test::MemorySink sink;
  PassOutput out(sink);
  body(in, out);
  out.Flush();
  return sink.Bytes();
}

}  // namespace veskor::fuzz
