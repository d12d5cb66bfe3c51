// Html5StripMarkup over any bytes, the ShowHref flag from the first input byte.
#include "engine/html5/passes.h"
#include "fuzz/fuzz_pass.h"
#include "tests/support/html5_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const auto input = fuzz::SplitInput(data, size);
  if (!input) {
    return 0;
  }
  // The flag shares its byte with the chunk size: 0x83 turns links on and gives chunk 4.
  const bool showHref = input->flag;
  const auto pass = [showHref](PassInput& in, PassOutput& out) {
    Html5StripMarkup(in, out, showHref);
  };
  const std::string whole = fuzz::RunWhole(pass, input->bytes);
  // Tags may be cut at any byte here, so state the pass loses between refills shows up as a
  // difference.
  fuzz::Check(fuzz::RunInPieces(pass, input->bytes, input->chunk, input->bufferSize) == whole,
              "output in pieces differs from output in one piece");
  // Catches mistakes that both runs make alike, which the comparison above cannot.
  fuzz::Check(whole == reference::Html5StripMarkup(input->bytes, showHref),
              "output differs from the byte-at-a-time rules");
  return 0;
}
