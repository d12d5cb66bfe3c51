// The reference pass of --html5: every name of HTML5, numeric references with HTML5's
// replacements, legacy names and prefixes, recoding into each output, blank-line folding.
#include <gtest/gtest.h>

#include <string>

#include "engine/html5/entities.h"
#include "engine/html5/passes.h"
#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"

namespace veskor {
namespace {

std::string Refs(const std::string& input, TextEncoding source = TextEncoding::Utf8,
                 OutputEncoding output = OutputEncoding::Utf8, std::size_t chunk = SIZE_MAX,
                 std::size_t buffer = kPassBufferSize) {
  return test::RunPass(
      [=](PassInput& in, PassOutput& out) { Html5DecodeRefs(in, out, source, output); }, input,
      chunk, buffer);
}

std::string Utf8(char32_t a, char32_t b = 0) {
  std::string s;
  AppendUtf8(s, a);
  if (b != 0) {
    AppendUtf8(s, b);
  }
  return s;
}

TEST(Html5Refs, TheTableHoldsEveryNameOfHtml5) {
  EXPECT_EQ(std::size(kHtml5Entities), 2231u);
  std::size_t legacy = 0;
  for (const Html5Entity& e : kHtml5Entities) {
    legacy += e.name.back() != ';' ? 1u : 0u;
  }
  EXPECT_EQ(legacy, 106u);
  for (std::size_t i = 1; i < std::size(kHtml5Entities); ++i) {
    ASSERT_LT(kHtml5Entities[i - 1].name, kHtml5Entities[i].name) << "sorted for the search";
  }
}

// Each name alone, then followed by text that is no part of a longer name, fed one byte at a
// time and in one piece.
TEST(Html5Refs, EveryNameDecodes) {
  for (const Html5Entity& e : kHtml5Entities) {
    const std::string ref = "&" + std::string(e.name);
    const std::string expected = Utf8(e.first, e.second);
    ASSERT_EQ(test::Printable(Refs(ref)), test::Printable(expected)) << ref;
    ASSERT_EQ(
        test::Printable(Refs("x" + ref + " y", TextEncoding::Utf8, OutputEncoding::Utf8, 1, 3)),
        test::Printable("x" + expected + " y"))
        << ref;
  }
}

TEST(Html5Refs, NumericReferences) {
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"&#8212;", Utf8(0x2014)},
      {"&#x2014;", Utf8(0x2014)},
      {"&#X2014;", Utf8(0x2014)},
      {"&#x2014", Utf8(0x2014)},  // the ';' may be left out
      {"&#8212x", Utf8(0x2014) + "x"},
      {"&#65;&#x41;&#0065;", "AAA"},
      {"&#0;", Utf8(0xFFFD)},
      {"&#x0;", Utf8(0xFFFD)},
      {"&#xD800;", Utf8(0xFFFD)},
      {"&#xDFFF;", Utf8(0xFFFD)},
      {"&#x110000;", Utf8(0xFFFD)},
      {"&#x10FFFF;", Utf8(0x10FFFF)},
      {"&#99999999999999999999;", Utf8(0xFFFD)},
      {"&#x1F600;", Utf8(0x1F600)},
      {"&#128;", Utf8(0x20AC)},  // 0x80 to 0x9F are read as Windows-1252
      {"&#x92;", Utf8(0x2019)},
      {"&#x9F;", Utf8(0x0178)},
      {"&#x81;", Utf8(0x81)},  // undefined there, kept
      {"&#160;", Utf8(0xA0)},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#xg", "&#xg"},
      {"&#", "&#"},
      {"&#x", "&#x"},
      {"&#000000000000000000000065;", "A"},
      // The end-of-text byte would cut the text there: its reference stays.
      {"&#26;x&#x1a&#0026;", "&#26;x&#x1a&#0026;"},
      {"&#25;&#27;", "\x19\x1B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::Printable(Refs(c.in)), test::Printable(c.out)) << c.in;
    EXPECT_EQ(test::Printable(Refs(c.in, TextEncoding::Utf8, OutputEncoding::Utf8, 1, 1)),
              test::Printable(c.out))
        << c.in << " byte by byte";
  }
}

TEST(Html5Refs, LegacyNamesAndPrefixes) {
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"&amp", "&"},
      {"&amp;", "&"},
      {"&ampx", "&x"},
      {"AT&T", "AT&T"},
      {"&copy 2024", Utf8(0xA9) + " 2024"},
      {"&notin;", Utf8(0x2209)},
      {"&notit;", Utf8(0xAC) + "it;"},  // the legacy "not" and the rest as text
      {"&not", Utf8(0xAC)},
      {"&noti", Utf8(0xAC) + "i"},
      {"&lt;&ltx", "<<x"},
      {"&LT", "<"},
      {"&mdash", "&mdash"},  // only a name with its ';'
      {"&mdash;", Utf8(0x2014)},
      {"&hellip;&euro;&rarr;", Utf8(0x2026) + Utf8(0x20AC) + Utf8(0x2192)},
      {"&NotEqualTilde;", Utf8(0x2242, 0x0338)},
      {"&fjlig;", "fj"},
      {"&CounterClockwiseContourIntegral;", Utf8(0x2233)},
      {"&unknown;", "&unknown;"},
      {"& b", "& b"},
      {"&&amp;", "&&"},
      {"&", "&"},
      {"&;", "&;"},
      {"&Auml;&auml", Utf8(0xC4) + Utf8(0xE4)},
      {"&OUML;", "&OUML;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::Printable(Refs(c.in)), test::Printable(c.out)) << c.in;
    EXPECT_EQ(test::Printable(Refs(c.in, TextEncoding::Utf8, OutputEncoding::Utf8, 1, 1)),
              test::Printable(c.out))
        << c.in << " byte by byte";
  }
}

// A character that the output encoding lacks is written back as the reference came.
TEST(Html5Refs, SingleByteOutputsWriteBackWhatTheyLack) {
  const struct {
    const char* in;
    OutputEncoding output;
    const char* out;
  } cases[] = {
      {"&euro;&eacute;&#233;&#xE9;", OutputEncoding::Windows1252, "\x80\xE9\xE9\xE9"},
      {"&mdash;&#8212;&#x2014;", OutputEncoding::Windows1252, "\x97\x97\x97"},
      {"&rarr;&#8594;&#x2192", OutputEncoding::Windows1252, "&rarr;&#8594;&#x2192"},
      {"&#0;&#xD800;", OutputEncoding::Windows1252, "&#0;&#xD800;"},
      {"&#99999999999999999999;", OutputEncoding::Windows1252, "&#99999999999999999999;"},
      {"&#000000000000000009999999999;", OutputEncoding::Cp850, "&#000000000000000009999999999;"},
      {"&notit;", OutputEncoding::Windows1252, "\xACit;"},
      {"&NotEqualTilde;", OutputEncoding::Windows1252, "&NotEqualTilde;"},
      {"&eacute;&auml;&boxh;", OutputEncoding::Cp850, "\x82\x84\xC4"},
      {"&euro;&mdash;&#8364;", OutputEncoding::Cp850, "&euro;&mdash;&#8364;"},
      {"&#x81;", OutputEncoding::Windows1252, "\x81"},
  };
  for (const auto& c : cases) {
    const TextEncoding source =
        c.output == OutputEncoding::Cp850 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
    EXPECT_EQ(test::Printable(Refs(c.in, source, c.output)), test::Printable(c.out)) << c.in;
    EXPECT_EQ(test::Printable(Refs(c.in, source, c.output, 1, 2)), test::Printable(c.out))
        << c.in << " in pieces";
  }
}

// Literal text is recoded: UTF-8 stays, stray bytes of a UTF-8 source are read as
// Windows-1252, code page 850 takes the OEM table's best fit or '?'.
TEST(Html5Refs, LiteralText) {
  const struct {
    std::string in;
    TextEncoding source;
    OutputEncoding output;
    std::string out;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", TextEncoding::Utf8, OutputEncoding::Utf8,
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"caf\xE9", TextEncoding::Utf8, OutputEncoding::Utf8, "caf\xC3\xA9"},
      {"\xE2\x82&amp;", TextEncoding::Utf8, OutputEncoding::Utf8, "\xC3\xA2\xE2\x80\x9A&"},
      {"\xC3", TextEncoding::Utf8, OutputEncoding::Utf8, "\xC3\x83"},
      {"\xED\xA0\x80", TextEncoding::Utf8, OutputEncoding::Utf8, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"\xC0\xAF", TextEncoding::Utf8, OutputEncoding::Utf8, "\xC3\x80\xC2\xAF"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xE2\x94\x80 \xE4\xB8\xAD", TextEncoding::Utf8,
       OutputEncoding::Cp850, "caf\x82 E \xC4 ?"},
      {"caf\xE9 \x80", TextEncoding::Windows1252, OutputEncoding::Windows1252, "caf\xE9 \x80"},
      {"caf\xE9 \x80", TextEncoding::Windows1252, OutputEncoding::Cp850, "caf\x82 E"},
      {"caf\xE9", TextEncoding::Utf8, OutputEncoding::Cp850, "caf\x82"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::Printable(Refs(c.in, c.source, c.output)), test::Printable(c.out))
        << test::Printable(c.in);
    for (std::size_t chunk = 1; chunk <= 4; ++chunk) {
      EXPECT_EQ(test::Printable(Refs(c.in, c.source, c.output, chunk, chunk)),
                test::Printable(c.out))
          << test::Printable(c.in) << " chunk " << chunk;
    }
  }
}

// Without references and with ASCII text the pass folds lines exactly as DecodeCharRefs.
TEST(Html5Refs, LineBreaksAsTheDefaultPass) {
  for (const char* in : {"a\r\n\r\n\r\n   b", "a\r\n   b", "a\r\n", "a\rxb", "a\r\r\nb",
                         "a\r\n\r\n", "\r\n\r\n \r\n x", "a\r", "a\r\n \r\n\tb", "x\x1Ay"}) {
    EXPECT_EQ(test::Printable(Refs(in)), test::Printable(test::Decode(in))) << test::Printable(in);
    EXPECT_EQ(test::Printable(Refs(in, TextEncoding::Windows1252, OutputEncoding::Windows1252)),
              test::Printable(test::Decode(in)))
        << test::Printable(in);
  }
  EXPECT_EQ(Refs("&amp;\r\n\r\n\r\n&amp;"), "&\r\n\r\n&");
}

TEST(Html5Refs, EndLinesWithCrLf) {
  const auto run = [](const std::string& s) {
    return test::RunPass([](PassInput& in, PassOutput& out) { EndLinesWithCrLf(in, out); }, s);
  };
  EXPECT_EQ(run("a\r\nb"), "a\r\nb\r\n");
  EXPECT_EQ(run("a\rb\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(run(""), "");
  EXPECT_EQ(run("\x82\n\x1A"
                "b"),
            "\x82\n\r\n");
}

}  // namespace
}  // namespace veskor
