// StripMarkup over any bytes, the ShowHref flag from the first input byte.
#include "fuzz/fuzz_pass.h"
#include "tests/support/reference_passes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const auto input = fuzz::SplitInput(data, size);
  if (!input) {
    return 0;
  }
  const bool showHref = input->flag;
  const auto pass = [showHref](PassInput& in, PassOutput& out) { StripMarkup(in, out, showHref); };
  const std::string whole = fuzz::RunWhole(pass, input->bytes);
  fuzz::Check(fuzz::RunInPieces(pass, input->bytes, input->chunk, input->bufferSize) == whole,
              "output in pieces differs from output in one piece");
  fuzz::Check(whole == reference::StripMarkup(input->bytes, showHref),
              "output differs from the byte-at-a-time rules");
  // Every '<' starts a tag, and without links no tag is ever written.
  fuzz::Check(showHref || whole.find('<') == std::string::npos, "a '<' got through");
  return 0;
}
