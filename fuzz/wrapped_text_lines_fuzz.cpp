// The --width writer driven by any bytes: the first gives the width, the second the size of the
// output buffer, then each call is a byte that chooses it, a byte of length and that many bytes
// of text or cells. Whatever the calls, every byte of text comes out, blanks and line breaks
// aside, and the sanitizers see every step. The line breaks the writer finds without ICU are
// checked against ICU's on the whole input, and the rules for ASCII on its printable ASCII.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/html5/linebreaks.h"
#include "engine/html5/textlines.h"
#include "fuzz/fuzz_pass.h"
#include "tests/support/bytes.h"
#include "tests/support/iculinebreaks.h"

namespace {

bool IsLayoutByte(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

std::string Printed(std::string text) {
  std::erase_if(text, IsLayoutByte);
  std::sort(text.begin(), text.end());
  return text;
}

std::vector<std::size_t> FoundBreaks(std::string_view text) {
  std::vector<std::size_t> found;
  veskor::LineBreaks breaks;
  breaks.SetText(text);
  for (std::size_t pos = breaks.Following(0); !text.empty(); pos = breaks.Next()) {
    found.push_back(pos);
    if (pos >= text.size()) {
      break;
    }
  }
  return found;
}

std::vector<std::size_t> AsciiBreaks(std::string_view text) {
  std::vector<std::size_t> found;
  veskor::AsciiLineBreaks breaks;
  for (std::size_t pos = 0; pos < text.size();) {
    pos = breaks.NextBreak(text, pos);
    found.push_back(pos);
  }
  return found;
}

void CheckBreaks(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  veskor::fuzz::Check(FoundBreaks(text) == veskor::test::IcuLineBreaks(text),
                      "line breaks differ from ICU's");
  std::string ascii = text;
  std::erase_if(ascii, [](char c) { return c < ' ' || c > '~'; });
  veskor::fuzz::Check(AsciiBreaks(ascii) == veskor::test::IcuLineBreaks(ascii),
                      "ASCII line breaks differ from ICU's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  CheckBreaks(data, size);
  if (size < 2) {
    return 0;
  }
  const std::size_t width = 1 + data[0] % 100;
  test::MemorySink sink;
  std::string given;
  {
    // A small buffer, so that the output is written in many pieces.
    PassOutput out(sink, 1 + data[1] % 64);
    const std::unique_ptr<TextLines> lines = MakeWrappedTextLines(out, width);
    for (std::size_t pos = 2; pos + 1 < size;) {
      const std::uint8_t call = data[pos];
      const std::size_t length = std::min<std::size_t>(data[pos + 1] % 64, size - pos - 2);
      const std::string text(reinterpret_cast<const char*>(data + pos + 2), length);
      pos += 2 + length;
      const std::size_t indent = call >> 4;
      switch (call % 10) {
        case 0:
          lines->BeginParagraph({indent, static_cast<std::size_t>(call >> 5)});
          break;
        case 1:
        case 2:
          given += text;
          lines->Words(text);
          break;
        case 3:
          given += text;
          lines->Unbreakable(text);
          break;
        case 4:
          lines->LineBreak();
          break;
        case 5:
          lines->EndParagraph();
          break;
        case 6:
          given += text;
          lines->PreformattedLine(text, indent);
          break;
        case 7:
          lines->BlankLine();
          break;
        case 8: {
          // The text's bytes below 0x20 part its cells.
          std::vector<std::string> cells(1);
          for (const char c : text) {
            if (static_cast<unsigned char>(c) < 0x20) {
              cells.emplace_back();
            } else {
              cells.back() += c;
              given += c;
            }
          }
          lines->TableRow(cells, indent);
          break;
        }
        default:
          lines->EndTable();
          break;
      }
    }
    lines->Finish();
  }
  fuzz::Check(Printed(sink.Bytes()) == Printed(given), "text lost or added by the writer");
  return 0;
}
