// The --html5 layout reads its source in bulk and across buffer refills; this test holds it to
// its byte-at-a-time rendering on random pages of running text rich in the bytes that matter to
// its tokenizer, fed in pieces of every small size and through larger buffers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/html5/passes.h"
#include "engine/html5/textlines.h"
#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"
#include "tests/support/html5_layout_reference.h"

namespace veskor {
namespace {

// A link whose target is longer than the sixteen bytes the tokenizer looks at at once, and than
// the few dozen it looks through before it searches.
const std::string kLongHref = "<a href='http://www.example.org/" + std::string(60, 'p') + ".html'>";

// Single delimiters can build the same tags as the whole entries do, as "<", "b", ">" gives "<b>",
// and unfinished entries such as "</script " leave the next piece to decide what they become. The
// zero byte needs the count constructor, because a string made from the literal "\0" would be
// empty. A tag added here must be one the inline reference also renders, or the comparison fails
// for a reason that has nothing to do with feeding. kLongHref has to stay defined above this list,
// since objects in one source file are initialised in order.
const std::vector<std::string> kPieces = {"<",
                                          ">",
                                          "/",
                                          "!",
                                          "-",
                                          "--",
                                          "'",
                                          "\"",
                                          "=",
                                          " ",
                                          "  ",
                                          "\t",
                                          "\r\n",
                                          "\r",
                                          "\n",
                                          "\f",
                                          std::string(1, '\0'),
                                          "\x01",
                                          "\x1A",
                                          "\x7F",
                                          "x",
                                          "text",
                                          "b",
                                          "\xE9",
                                          "\xC3\xA9",
                                          "\xC3",
                                          "\xE2\x82\xAC",
                                          "\xE2\x82",
                                          "\x81",
                                          "\xC2\x85",
                                          "<b>",
                                          "</b>",
                                          "<i class=x>",
                                          "</i>",
                                          "<span title='a>b'>",
                                          "</span>",
                                          "<br>",
                                          "<br/>",
                                          "</br>",
                                          "<a href='x.htm#f'>",
                                          "<a href=\"u?a=1&amp;b=2\">",
                                          "<a href=&copy=1>",
                                          "<A HREF=' y\n'>",
                                          "<a name=n>",
                                          "</a>",
                                          "<img alt='a  b'>",
                                          "<img alt=\"&lt;\xE9&gt;\">",
                                          "<img src=x>",
                                          "<script>",
                                          "</script>",
                                          "<SCRIPT type=x>",
                                          "</script ",
                                          "<!--",
                                          "-->",
                                          "--!>",
                                          "<!-->",
                                          "<!---",
                                          "<!doctype html>",
                                          "<?x?>",
                                          "</>",
                                          "</ 1>",
                                          "<style>",
                                          "</style>",
                                          "<title>",
                                          "</title>",
                                          "&amp;",
                                          "&lt;",
                                          "&nbsp;",
                                          "&#32;",
                                          "&#13;",
                                          "&#10;",
                                          "&#0;",
                                          "&#x1A;",
                                          "&#128;",
                                          "&#x110000;",
                                          "&notit;",
                                          "&ampx",
                                          "&",
                                          "&#",
                                          "&#x",
                                          ";",
                                          "running text of a page, in words",
                                          "\n        ",
                                          " \t \r\n  ",
                                          "se\xF1or r\xE9sum\xE9 caf\xC3\xA9 \xE2\x82\xAC",
                                          "<span class=\"pre\">",
                                          "<a class=\"reference\" href=\"#a\" title='Why'>",
                                          kLongHref,
                                          "<img alt=\"a picture, told in words\" src=x>",
                                          "<b\n   id=x\n  >",
                                          "</span\n>"};

// The length is a number of pieces, drawn once when the loop starts. Zero is possible, so the
// empty page is tested as well.
std::string RandomPage(std::mt19937& rng, std::size_t maxPieces) {
  std::uniform_int_distribution<std::size_t> count(0, maxPieces);
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::string s;
  for (std::size_t n = count(rng); n > 0; --n) {
    s += kPieces[pick(rng)];
  }
  return s;
}

// Uses the writer without a width, since the reference is given none and its lines are not
// wrapped. The chunk and buffer sizes should never show in the result; they are parameters so that
// the test can vary them for one page.
std::string Lay(const std::string& page, bool links, TextEncoding encoding, std::size_t chunk,
                std::size_t buffer) {
  return test::RunPass(
      [&](PassInput& in, PassOutput& out) {
        // The writer is built on out, so it is made inside the pass and destroyed before the pass
        // returns, and cannot outlive the output it was made from.
        const std::unique_ptr<TextLines> lines = MakeUnwrappedTextLines(out);
        Html5Layout(in, *lines, encoding, links);
      },
      page, chunk, buffer);
}

// Small pieces and buffers take every path a byte at a time and cut every construct; long
// pages in larger ones take the paths that read tags, text and whitespace where they lie whole,
// and cut them at the edges of the sixteen bytes the tokenizer looks at at once.
struct Feeding {
  const char* Name;
  // Counts pages, not comparisons. Each page is laid out for two encodings with links on and off,
  // so 3000 rounds make 12000 comparisons and 600 make 2400.
  int Rounds;
  std::size_t MaxPieces;
  // Chunk sizes are drawn from 1 up to this, independently of the buffer size, so a chunk may be
  // larger or smaller than the buffer it goes through.
  std::size_t MaxChunk;
  // Must not exceed MaxBuffer, as the distribution requires. With 16 a buffer can hold the sixteen
  // bytes the tokenizer looks at at once; the sizes of 1 to 7 in the other feeding never can.
  std::size_t MinBuffer;
  std::size_t MaxBuffer;
};

// One random engine serves both rows in turn, so changing the rounds or the piece limit of the
// first row also changes the pages that the second one gets.
const Feeding kFeedings[] = {
    {"small pieces", 3000, 40, 7, 1, 7},
    {"large buffers", 600, 160, 300, 16, 300},
};

TEST(Html5LayoutDifferential, RunningTextAsTheByteAtATimeRules) {
  // The constant seed repeats the same pages and sizes on each run with the same standard library,
  // so a failure can be met again.
  std::mt19937 rng(20270102);
  for (const Feeding& feeding : kFeedings) {
    // The lower end is 1, so an empty piece is never asked for.
    std::uniform_int_distribution<std::size_t> chunks(1, feeding.MaxChunk);
    std::uniform_int_distribution<std::size_t> buffers(feeding.MinBuffer, feeding.MaxBuffer);
    for (int round = 0; round < feeding.Rounds; ++round) {
      const std::string page = RandomPage(rng, feeding.MaxPieces);
      // The same bytes are read both ways: "\xC3\xA9" is one character in UTF-8 and two in
      // Windows-1252, and a lone "\xE9" is broken UTF-8 but an ordinary letter in the other.
      for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Windows1252}) {
        for (const bool links : {false, true}) {
          // Worked out again for each combination, because the encoding and the link setting both
          // change the text. The reference is told only whether the page is UTF-8, and it gets no
          // sizes, so one expected text must hold for any feeding.
          const std::string expected =
              reference::Html5InlineLayout(page, encoding == TextEncoding::Utf8, links);
          // Sizes are drawn anew for each comparison, so the four layouts of a page are usually
          // cut in different places. Drawing them into variables fixes the order of the two draws,
          // which C++ leaves open between the arguments of a call, and keeps the values for the
          // message.
          const std::size_t chunk = chunks(rng);
          const std::size_t buffer = buffers(rng);
          // Stops the test at the first mismatch. The message gives the page, links, encoding,
          // chunk and buffer, which are the five arguments of Lay, so the failing case can be run
          // alone without the random engine.
          ASSERT_EQ(test::Printable(Lay(page, links, encoding, chunk, buffer)),
                    test::Printable(expected))
              << feeding.Name << ": " << test::Printable(page) << (links ? " links" : "")
              << (encoding == TextEncoding::Utf8 ? " utf-8" : " windows-1252") << " chunk " << chunk
              << " buffer " << buffer;
        }
      }
    }
  }
}

}  // namespace
}  // namespace veskor
