/*
 * Tells the line-end style from the first break alone, and rewrites each LF as CR LF. Both loops
 * walk the spans Peek gives: an empty span ends the text, while a span without a hit only means
 * that more must be fetched.
 */
#include "engine/passes.h"

namespace veskor {

std::string ClassifyLineEnds(PassInput& in) {
  std::uint8_t c = 0;
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return "bad";
    }
    const std::size_t hit = IndexOfEither(ahead, kCR, kLF);
    in.Skip(hit);
    if (hit < ahead.size()) {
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
  // CR CR LF counts as a DOS break too; the third byte is read only after a second CR.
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

// A CR is copied like other bytes, so CR LF comes out as CR CR LF.
void ConvertUnixToDos(PassInput& in, PassOutput& out) {
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return;
    }
    const std::size_t run = IndexOf(ahead, kLF);
    out.Write(ahead.first(run));
    in.Skip(run);
    if (run < ahead.size()) {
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
