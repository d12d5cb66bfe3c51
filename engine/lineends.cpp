#include <algorithm>

#include "engine/passes.h"

namespace veskor {

std::string ClassifyLineEnds(PassInput& in) {
  std::uint8_t c = 0;
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return "bad";
    }
    const auto hit = std::find_if(ahead.begin(), ahead.end(),
                                  [](std::uint8_t b) { return b == kCR || b == kLF; });
    in.Skip(static_cast<std::size_t>(hit - ahead.begin()));
    if (hit != ahead.end()) {
      c = in.ReadChar();
      break;
    }
  }
  if (c == kLF) {
    return "unix";
  }
  // After a CR the reads do not ask for the end: a read there yields 0x1A, which is "bad".
  c = in.ReadChar();
  if (c == kLF) {
    return "dos";
  }
  if (c == kCR && in.ReadChar() == kLF) {
    return "dos";
  }
  return "bad";
}

std::string ClassifyLineEnds(const std::string& source) {
  FileSource src(source);
  PassInput in(src);
  return ClassifyLineEnds(in);
}

void ConvertUnixToDos(PassInput& in, PassOutput& out) {
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return;
    }
    const auto lf = std::find(ahead.begin(), ahead.end(), kLF);
    const std::size_t run = static_cast<std::size_t>(lf - ahead.begin());
    out.Write(ahead.data(), run);
    in.Skip(run);
    if (lf != ahead.end()) {
      in.Skip(1);
      out.WriteLineBreak();
    }
  }
}

void ConvertUnixToDos(const std::string& source, const std::string& destination) {
  RunFilePass(source, destination,
              [](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); });
}

}  // namespace veskor
