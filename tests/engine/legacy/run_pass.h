// Runs a stream pass over bytes in memory, the source handed out chunk bytes at a time.
#pragma once

#include <string>

#include "engine/legacy/passes.h"
#include "tests/support/bytes.h"

namespace veskor::test {

// A chunk of SIZE_MAX sets no limit on a read; a small one cuts tags and references apart between
// two reads. The pass need not flush, as RunPass does so itself.
template <typename Pass>
std::string RunPass(Pass&& pass, const std::string& input, std::size_t chunk = SIZE_MAX,
                    std::size_t bufferSize = kPassBufferSize) {
  MemorySource source(input, chunk);
  MemorySink sink;
  PassInput in(source, bufferSize);
  PassOutput out(sink, bufferSize);
  pass(in, out);
  // Bytes the pass left in the output buffer reach the sink only here, so sink.Bytes() has to come
  // after.
  out.Flush();
  return sink.Bytes();
}

inline std::string Strip(const std::string& input, bool showHref = false) {
  return RunPass([&](PassInput& in, PassOutput& out) { StripMarkup(in, out, showHref); }, input);
}
inline std::string Decode(const std::string& input) {
  return RunPass([](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); }, input);
}
inline std::string Oem(const std::string& input) {
  return RunPass([](PassInput& in, PassOutput& out) { ConvertToOem(in, out); }, input);
}
inline std::string UnixToDos(const std::string& input) {
  return RunPass([](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); }, input);
}
// Reads through a PassInput as a pass does but has no output to flush; chunk lets a test split a
// line break between two reads.
inline FileKind Classify(const std::string& input, std::size_t chunk = SIZE_MAX) {
  MemorySource source(input, chunk);
  PassInput in(source);
  return ClassifyLineEnds(in);
}

}  // namespace veskor::test
