// ConvertUnixToDos over any bytes.
#include <algorithm>

#include "fuzz/fuzz_pass.h"
#include "tests/support/reference_passes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const auto input = fuzz::SplitInput(data, size);
  if (!input) {
    return 0;
  }
  const auto pass = [](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); };
  const std::string whole = fuzz::RunWhole(pass, input->bytes);
  fuzz::Check(fuzz::RunInPieces(pass, input->bytes, input->chunk, input->bufferSize) == whole,
              "output in pieces differs from output in one piece");
  fuzz::Check(whole == reference::ConvertUnixToDos(input->bytes),
              "output differs from the byte-at-a-time rules");
  if (input->flag) {
    // Repeated across the edges of the pieces the pass works in, and read in place.
    const std::string stretched = fuzz::Stretched(input->bytes);
    fuzz::Check(fuzz::RunInPlace(pass, stretched) == reference::ConvertUnixToDos(stretched),
                "output of the repeated bytes differs from the byte-at-a-time rules");
  }
  // Every byte before the first 0x1A comes through, each LF with a CR in front of it.
  const std::string_view kept = input->bytes.substr(0, input->bytes.find('\x1A'));
  fuzz::Check(whole.size() == kept.size() + static_cast<std::size_t>(
                                                std::count(kept.begin(), kept.end(), '\n')),
              "output length is not the kept bytes plus one CR per LF");
  for (std::size_t i = 0; i < whole.size(); ++i) {
    fuzz::Check(whole[i] != '\n' || (i > 0 && whole[i - 1] == '\r'), "an LF without a CR");
  }
  return 0;
}
