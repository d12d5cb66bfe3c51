/*
 * Turns UTF-8 text into single-byte output as it streams through. RecodeUtf8 copies ASCII straight
 * across and gathers the bytes of longer characters in a small buffer that outlives each Peek, so
 * a character split between two spans is still decoded whole. WriteCharacter then picks its byte
 * or its replacement.
 */
#include <string>

#include "engine/html5/passes.h"
#include "engine/legacy/oem.h"

namespace veskor {
namespace {

// The bytes a UTF-8 character takes, from its first byte.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  return lead >= 0xC0 ? 2 : 1;
}

void WriteCharacter(PassOutput& out, char32_t c, OutputEncoding output) {
  if (output == OutputEncoding::Cp850) {
    // The kAnsiToOem table is asked only when code page 850 has no byte of its own.
    if (const int b = Cp850Byte(c); b >= 0) {
      out.WriteChar(static_cast<std::uint8_t>(b));
    } else if (const int w = Windows1252Byte(c); w >= 0) {
      out.WriteChar(kAnsiToOem[static_cast<std::uint8_t>(w)]);
    } else {
      out.WriteChar('?');
    }
    return;
  }
  if (const int b = Windows1252Byte(c); b >= 0) {
    out.WriteChar(static_cast<std::uint8_t>(b));
  } else {
    // A character the code page lacks stays readable as its reference.
    out.WriteText("&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";");
  }
}

}  // namespace

void RecodeUtf8(PassInput& in, PassOutput& out, OutputEncoding output) {
  const bool crLf = output == OutputEncoding::Cp850;
  std::uint8_t held[4];
  std::size_t heldLength = 0;
  for (std::span<const std::uint8_t> ahead = in.Peek(); !ahead.empty(); ahead = in.Peek()) {
    std::size_t i = 0;
    while (i < ahead.size()) {
      const std::uint8_t b = ahead[i++];
      if (heldLength == 0 && b < 0x80) {
        if (b == '\n' && crLf) {
          out.WriteLineBreak();
        } else {
          out.WriteChar(b);
        }
        continue;
      }
      held[heldLength++] = b;
      // The first byte sets the count: E2 82 AC waits for its third byte. When the decoder's
      // length differs from the bytes held, they all become one '?'.
      if (heldLength == SequenceLength(held[0]) || heldLength == sizeof held) {
        const Utf8Char u = DecodeUtf8(held, heldLength);
        WriteCharacter(out, u.length == heldLength ? u.c : U'?', output);
        heldLength = 0;
      }
    }
    in.Skip(ahead.size());
  }
}

}  // namespace veskor
