// Html5DecodeRefs over any bytes: a UTF-8 or a Windows-1252 source by the first input byte,
// code page 850 output by the top bit of the second, and then EndLinesWithCrLf as in the OEM
// chain.
#include "engine/html5/passes.h"
#include "fuzz/fuzz_pass.h"
#include "tests/support/html5_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const auto input = fuzz::SplitInput(data, size);
  if (!input) {
    return 0;
  }
  const TextEncoding source = input->flag ? TextEncoding::Windows1252 : TextEncoding::Utf8;
  const OutputEncoding output = OutputFor(source, (data[1] & 0x80) != 0);
  const auto pass = [=](PassInput& in, PassOutput& out) {
    Html5DecodeRefs(in, out, source, output);
  };
  const std::string whole = fuzz::RunWhole(pass, input->bytes);
  fuzz::Check(fuzz::RunInPieces(pass, input->bytes, input->chunk, input->bufferSize) == whole,
              "output in pieces differs from output in one piece");
  fuzz::Check(whole == reference::Html5DecodeRefs(input->bytes, source, output),
              "output differs from the byte-at-a-time rules");
  fuzz::Check(output != OutputEncoding::Utf8 || IsValidUtf8(whole),
              "UTF-8 output that is not valid UTF-8");
  fuzz::Check(whole.find('\x1A') == std::string::npos, "a 0x1A byte in the output would end it");
  if (output == OutputEncoding::Cp850) {
    // The OEM chain's last pass, over what this one wrote.
    const auto lines = [](PassInput& in, PassOutput& out) { EndLinesWithCrLf(in, out); };
    const std::string ended = fuzz::RunWhole(lines, whole);
    fuzz::Check(fuzz::RunInPieces(lines, whole, input->chunk, input->bufferSize) == ended,
                "line ends in pieces differ from line ends in one piece");
    fuzz::Check(ended == reference::EndLinesWithCrLf(whole),
                "line ends differ from the byte-at-a-time rules");
  }
  return 0;
}
