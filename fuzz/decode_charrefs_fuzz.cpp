// DecodeCharRefs over any bytes.
#include "fuzz/fuzz_pass.h"
#include "tests/support/reference_passes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  // First bytes 0x83 and 0x04 give flag true, chunk 4 and buffer size 5.
  const auto input = fuzz::SplitInput(data, size);
  if (!input) {
    return 0;
  }
  const auto pass = [](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); };
  // This result is the baseline for the checks on the unrepeated bytes, so both comparisons
  // describe the same run.
  const std::string whole = fuzz::RunWhole(pass, input->bytes);
  fuzz::Check(fuzz::RunInPieces(pass, input->bytes, input->chunk, input->bufferSize) == whole,
              "output in pieces differs from output in one piece");
  fuzz::Check(whole == reference::DecodeCharRefs(input->bytes),
              "output differs from the byte-at-a-time rules");
  if (input->flag) {
    // Repeated across the edges of the pieces the pass works in, and read in place.
    const std::string stretched = fuzz::Stretched(input->bytes);
    // The reference must read the stretched bytes too, since references can form across the seams
    // of the repeats. Empty bytes stay empty.
    fuzz::Check(fuzz::RunInPlace(pass, stretched) == reference::DecodeCharRefs(stretched),
                "output of the repeated bytes differs from the byte-at-a-time rules");
  }
  // This covers a 0x1A made by decoding a reference as well as one copied.
  fuzz::Check(whole.find('\x1A') == std::string::npos, "a byte at or after 0x1A got through");
  return 0;
}
