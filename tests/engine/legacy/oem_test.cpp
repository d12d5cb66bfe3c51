/*
 * Checks the Windows-1252 to code page 850 table and the line-by-line pass that applies it. The
 * system's iconv serves as an independent judge for characters that both code pages hold, and a
 * fixed list covers the substitutes chosen for the others. The pass is then run on whole inputs to
 * check breaks, long lines, zero bytes and the end mark.
 */
#include "engine/legacy/oem.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"

namespace veskor {
namespace {

using test::Oem;
using test::Printable;

// The system's conversion of one Windows-1252 byte to code page 850, if both hold it.
std::optional<std::uint8_t> IconvAnsiToOem(iconv_t cd, std::uint8_t b) {
  // A call without buffers puts the descriptor back in its initial state, so a byte that failed
  // before cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in = static_cast<char>(b);
  // Room for more than one byte, so that a longer answer shows up as a wrong length and is turned
  // down below.
  char out[8];
  char* inp = &in;
  char* outp = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  // After success outLeft has dropped by the bytes written. One byte written leaves 7 of 8, and 8
  // - 7 = 1 is the only count accepted.
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) ||
      sizeof out - outLeft != 1) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(out[0]);
}

TEST(AnsiToOem, MatchesIconvForEveryCharacterBothCodePagesHold) {
  const iconv_t cd = iconv_open("CP850", "CP1252");
  // iconv_open reports failure as (iconv_t)-1.
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1))  // NOLINT(performance-no-int-to-ptr)
      << "iconv lacks CP1252 or CP850";
  // Counts the bytes really compared. Without it, an iconv that refused nearly every byte would
  // let the test pass with almost nothing checked.
  int compared = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if (const auto expected = IconvAnsiToOem(cd, static_cast<std::uint8_t>(b))) {
      EXPECT_EQ(kAnsiToOem[b], *expected) << "byte " << b;
      ++compared;
    }
  }
  iconv_close(cd);
  // Everything but the euro sign and the 0x80-0x9F punctuation exists in both.
  EXPECT_GE(compared, 225);
}

TEST(AnsiToOem, BestFitsArePlainAscii) {
  const std::pair<std::uint8_t, char> fits[] = {
      {0x80, 'E'}, {0x82, ','}, {0x84, '"'}, {0x85, '.'}, {0x91, '\''}, {0x92, '\''},
      {0x93, '"'}, {0x94, '"'}, {0x95, '*'}, {0x96, '-'}, {0x97, '-'},  {0x8A, 'S'},
      {0x9A, 's'}, {0x8E, 'Z'}, {0x9E, 'z'}, {0x9F, 'Y'}, {0x81, '?'},  {0x9D, '?'},
  };
  for (const auto& [ansi, oem] : fits) {
    // The cast to int makes a failure print the byte's number instead of a raw character.
    EXPECT_EQ(kAnsiToOem[ansi], static_cast<std::uint8_t>(oem)) << int(ansi);
  }
  EXPECT_EQ(kAnsiToOem[0xE4], 0x84);
  // The lower half maps to itself, control bytes included, so CR, LF and 0x1A keep their values
  // through the table.
  for (std::size_t b = 0; b < 0x80; ++b) {
    EXPECT_EQ(kAnsiToOem[b], static_cast<std::uint8_t>(b));
  }
}

struct OemCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(ConvertToOem, Lines) {
  const std::string longLine(3000, 'x');
  const std::string veryLong = std::string(5000, '\xE4') + "end";
  // The last line gets a CRLF even if the input has none, but an input that already ends in a
  // break gains no extra line. Only a CR ends a line, so a lone LF stays inside it as data. In
  // "K\xF6ln \xE4" just the two high bytes change, to 0x94 and 0x84.
  const std::vector<OemCase> cases = {
      {"empty source", "", ""},
      {"no final break", "abc", "abc\r\n"},
      {"final crlf adds nothing", "abc\r\n", "abc\r\n"},
      {"empty line stays", "\r\n", "\r\n"},
      {"lone cr ends a line", "a\rb", "a\r\nb\r\n"},
      {"lone lf is data", "a\nb\r\n", "a\nb\r\n"},
      {"converted", "K\xF6ln \xE4\r\n", "K\x94ln \x84\r\n"},
      {"ctrl-z ends the pass",
       std::string("a\r\nb\x1A"
                   "c\r\n",
                   8),
       "a\r\nb\r\n"},
      // Whole lines are converted, however long, zero bytes included.
      {"3000-byte line kept whole", longLine + "\r\n", longLine + "\r\n"},
      {"line of exactly one buffer", std::string(2048, 'y') + "\r\nz",
       std::string(2048, 'y') + "\r\nz\r\n"},
      {"long converted line", veryLong, std::string(5000, '\x84') + "end\r\n"},
      {"zero bytes are data", std::string("a\0b\r\nc", 6), std::string("a\0b\r\nc\r\n", 8)},
  };
  for (const OemCase& c : cases) {
    EXPECT_EQ(Printable(Oem(c.input)), Printable(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace veskor
