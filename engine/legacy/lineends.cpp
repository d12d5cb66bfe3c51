#include "engine/legacy/passes.h"

#include <algorithm>

#include "engine/io/pieceoutput.h"
#include "engine/simd/scan.h"

namespace veskor {

FileKind ClassifyLineEnds(PassInput& in) {
  std::uint8_t c = 0;
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return FileKind::Unknown;
    }
    const std::size_t hit = IndexOfEither(ahead, kCR, kLF);
    in.Skip(hit);
    if (hit < ahead.size()) {
      c = in.ReadChar();
      break;
    }
  }
  if (c == kLF) {
    return FileKind::Unix;
  }
  // After a CR the reads do not ask for the end: a read there yields 0x1A, which is of neither
  // kind.
  c = in.ReadChar();
  if (c == kLF) {
    return FileKind::Dos;
  }
  if (c == kCR && in.ReadChar() == kLF) {
    return FileKind::Dos;
  }
  return FileKind::Unknown;
}

FileKind ClassifyLineEnds(const std::string& source) {
  FileSource src(source);
  PassInput in(src);
  return ClassifyLineEnds(in);
}

void ConvertUnixToDos(PassInput& in, PassOutput& out) {
  // A piece of the buffered bytes at a time, so that its marks and bytes stay in the cache.
  constexpr std::size_t kPiece = 4096;
  std::uint64_t marks[MarkWords(kPiece)];
  // Every byte may be an LF that doubles.
  std::uint8_t converted[2 * kPiece + kCopySlack];
  PieceOutput piece(out, converted, sizeof converted);
  for (;;) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) {
      return;
    }
    const std::size_t n = std::min(ahead.size(), kPiece);
    const std::uint8_t* const p = ahead.data();
    MarkEither(p, n, kLF, kLF, marks);
    std::uint8_t* o = piece.Begin();
    std::size_t pos = 0;
    while (pos < n) {
      const std::size_t lf = NextMark(marks, n, pos);
      o = CopyRun(o, p + pos, lf - pos, p + ahead.size());
      if (lf == n) {
        break;
      }
      *o++ = kCR;
      *o++ = kLF;
      pos = lf + 1;
    }
    piece.End(o);
    in.Skip(n);
  }
}

void ConvertUnixToDos(const std::string& source, const std::string& destination) {
  RunFilePass(source, destination,
              [](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); });
}

}  // namespace veskor
