// Html5Layout over any bytes, its links shown by the flag of the first input byte, the source
// read as UTF-8 or Windows-1252 by the parity of the chunk size: the same text in pieces as in
// one, valid UTF-8, no control but tab and line feed, no empty line at the start.
#include "engine/html5/encoding.h"
#include "engine/html5/passes.h"
#include "engine/html5/textlines.h"
#include "fuzz/fuzz_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const auto input = fuzz::SplitInput(data, size);
  if (!input) {
    return 0;
  }
  const bool links = input->flag;
  const TextEncoding encoding =
      input->chunk % 2 == 0 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  const auto pass = [links, encoding](PassInput& in, PassOutput& out) {
    const std::unique_ptr<TextLines> lines = MakeUnwrappedTextLines(out);
    Html5Layout(in, *lines, encoding, links);
  };
  const std::string whole = fuzz::RunWhole(pass, input->bytes);
  fuzz::Check(fuzz::RunInPieces(pass, input->bytes, input->chunk, input->bufferSize) == whole,
              "output in pieces differs from output in one piece");
  fuzz::Check(IsValidUtf8(whole), "output is not valid UTF-8");
  for (const char c : whole) {
    const auto b = static_cast<unsigned char>(c);
    fuzz::Check(b >= 0x20 || b == '\t' || b == '\n', "a control character in the output");
  }
  fuzz::Check(whole.empty() || whole.front() != '\n', "the output starts with an empty line");
  fuzz::Check(whole.empty() || whole.back() == '\n', "the last line has no line break");
  return 0;
}
