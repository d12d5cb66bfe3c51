// ClassifyLineEnds over any bytes.
#include "fuzz/fuzz_pass.h"
#include "tests/support/reference_passes.h"

namespace {

// Chunk limits each read from the source and bufferSize the reader's buffer, so together they
// decide where the input is broken up.
veskor::FileKind Classify(std::string_view bytes, std::size_t chunk, std::size_t bufferSize) {
  veskor::test::ViewSource source(bytes, chunk);
  veskor::PassInput in(source, bufferSize);
  return veskor::ClassifyLineEnds(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const auto input = fuzz::SplitInput(data, size);
  if (!input) {
    return 0;
  }
  // One more than the length lets a single read take everything, and keeps the chunk nonzero for
  // empty input.
  const FileKind whole = Classify(input->bytes, input->bytes.size() + 1, kPassBufferSize);
  fuzz::Check(whole == FileKind::Unix || whole == FileKind::Dos || whole == FileKind::Unknown,
              "not one of the three kinds");
  // Leading bytes 0x04 0x01 give chunk 5 and buffer 2, so a CR LF pair may straddle a refill.
  fuzz::Check(Classify(input->bytes, input->chunk, input->bufferSize) == whole,
              "kind read in pieces differs from kind read in one piece");
  fuzz::Check(whole == reference::ClassifyLineEnds(input->bytes),
              "kind differs from the byte-at-a-time rules");
  return 0;
}
