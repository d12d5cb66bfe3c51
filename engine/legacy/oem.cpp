#include "engine/legacy/oem.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/io/pieceoutput.h"
#include "engine/legacy/passes.h"
#include "engine/simd/scan.h"

namespace veskor {

// clang-format off
const std::array<std::uint8_t, 256> kAnsiToOem = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  // 0x00
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,  // 0x10
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // 0x20
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 0x30
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,  // 0x40
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,  // 0x50
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,  // 0x60
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,  // 0x70
    0x45, 0x3F, 0x2C, 0x9F, 0x22, 0x2E, 0x2B, 0x2B, 0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,  // 0x80
    0x3F, 0x27, 0x27, 0x22, 0x22, 0x2A, 0x2D, 0x2D, 0x7E, 0x54, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,  // 0x90
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,  // 0xA0
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,  // 0xB0
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,  // 0xC0
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,  // 0xD0
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  // 0xE0
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,  // 0xF0
};
// clang-format on

namespace {

// The length bytes of block mapped to o, each CR marked in lone followed by an LF; the end.
[[gnu::always_inline]] inline std::uint8_t* MapWithLoneCrs(std::uint8_t* o,
                                                           const std::uint8_t* block,
                                                           std::size_t length, std::uint64_t lone) {
  for (std::size_t i = 0; i < length; ++i) {
    *o++ = kAnsiToOem[block[i]];
    if ((lone >> i) & 1) {
      *o++ = kLF;
    }
  }
  return o;
}

// The length bytes of block copied to o, and those marked in high mapped; the end. The bytes
// are read no further than end.
[[gnu::always_inline]] inline std::uint8_t* MapHighBytes(std::uint8_t* o, const std::uint8_t* block,
                                                         std::size_t length, std::uint64_t high,
                                                         const std::uint8_t* end) {
  std::uint64_t bits = high;
  if (length == kMarkWord) {
    std::memcpy(o, block, kMarkWord);
    // The first few high bytes without a test, since most blocks have that many at most: with
    // none left the last byte is mapped, which changes nothing that was right.
    constexpr std::uint64_t kLast = std::uint64_t{1} << (kMarkWord - 1);
    for (int j = 0; j < 4; ++j) {
      const int i = std::countr_zero(bits | kLast);
      o[i] = kAnsiToOem[block[i]];
      bits &= bits - 1;
    }
  } else {
    CopyRun(o, block, length, end);
  }
  for (; bits != 0; bits &= bits - 1) {
    const int i = std::countr_zero(bits);
    o[i] = kAnsiToOem[block[i]];
  }
  return o + length;
}

}  // namespace

void ConvertToOem(PassInput& in, PassOutput& out) {
  // A piece of the buffered bytes at a time, so that its marks and bytes stay in the cache.
  constexpr std::size_t kPiece = 4096;
  constexpr std::size_t kWords = MarkWords(kPiece);
  std::uint64_t high[kWords];
  std::uint64_t cr[kWords];
  std::uint64_t lf[kWords];
  // Every byte may be a lone CR that gains an LF, and the LF of a CR before them may come first.
  std::uint8_t converted[1 + 2 * kPiece + kCopySlack];
  PieceOutput piece(out, converted, sizeof converted);
  // The last byte read was a CR; and whether the bytes after it were still to come, so that
  // its LF, if it has one, is the first of the next bytes.
  bool lastCr = false;
  bool lfToCome = false;
  // The last line read has no break yet.
  bool lineOpen = false;
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      break;
    }
    const std::size_t n = std::min(ahead.size(), kPiece);
    const std::uint8_t* const p = ahead.data();
    std::uint8_t* o = piece.Begin();
    // A break is CR LF already, and both map to themselves: the bytes map one to one, except
    // that a CR without its LF gains one.
    if (lfToCome && p[0] != kLF) {
      *o++ = kLF;
    }
    MarkHighAndTwo(p, n, kCR, kLF, high, cr, lf);
    for (std::size_t k = 0; k < MarkWords(n); ++k) {
      const std::uint8_t* const block = p + k * kMarkWord;
      const std::size_t length = std::min(kMarkWord, n - k * kMarkWord);
      const std::size_t after = k * kMarkWord + length;
      // Bit i: an LF follows byte i. A CR last of all waits for the next bytes.
      const bool lfNext = after == ahead.size() || p[after] == kLF;
      const std::uint64_t lfBehind = (lf[k] >> 1) | (std::uint64_t{lfNext} << (length - 1));
      const std::uint64_t lone = cr[k] & ~lfBehind;
      if (lone != 0) {
        o = MapWithLoneCrs(o, block, length, lone);
        continue;
      }
      o = MapHighBytes(o, block, length, high[k], p + ahead.size());
    }
    const std::uint8_t last = p[n - 1];
    const bool lfEndsBreak = last == kLF && (n >= 2 ? p[n - 2] == kCR : lastCr);
    lastCr = last == kCR;
    lfToCome = lastCr && n == ahead.size();
    lineOpen = !lastCr && !lfEndsBreak;
    piece.End(o);
    in.Skip(n);
  }
  if (lfToCome) {
    out.WriteChar(kLF);
  } else if (lineOpen) {
    out.WriteLineBreak();
  }
}

void ConvertToOem(const std::string& source, const std::string& destination) {
  RunFilePass(source, destination, [](PassInput& in, PassOutput& out) { ConvertToOem(in, out); });
}

}  // namespace veskor
