// ConvertToOem over any bytes.
#include "engine/legacy/oem.h"
#include "fuzz/fuzz_pass.h"
#include "tests/support/reference_passes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const auto input = fuzz::SplitInput(data, size);
  if (!input) {
    return 0;
  }
  const auto pass = [](PassInput& in, PassOutput& out) { ConvertToOem(in, out); };
  const std::string whole = fuzz::RunWhole(pass, input->bytes);
  fuzz::Check(fuzz::RunInPieces(pass, input->bytes, input->chunk, input->bufferSize) == whole,
              "output in pieces differs from output in one piece");
  fuzz::Check(whole == reference::ConvertToOem(input->bytes, kAnsiToOem),
              "output differs from the byte-at-a-time rules");
  if (input->flag) {
    // Repeated across the edges of the pieces the pass works in, and read in place.
    const std::string stretched = fuzz::Stretched(input->bytes);
    fuzz::Check(fuzz::RunInPlace(pass, stretched) == reference::ConvertToOem(stretched, kAnsiToOem),
                "output of the repeated bytes differs from the byte-at-a-time rules");
  }
  // Every line ends with CR LF, the last one included.
  fuzz::Check(whole.empty() || whole.ends_with("\r\n"), "output does not end with CR LF");
  // Nothing behind the first 0x1A counts, and no byte maps to 0x1A.
  const std::string_view kept = input->bytes.substr(0, input->bytes.find('\x1A'));
  fuzz::Check(fuzz::RunWhole(pass, kept) == whole, "bytes after 0x1A changed the output");
  fuzz::Check(whole.find('\x1A') == std::string::npos, "a 0x1A in the output");
  fuzz::Check(whole.empty() == kept.empty(), "text lost or invented");
  return 0;
}
