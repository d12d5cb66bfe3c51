/*
 * Pins down what text remains when tags are stripped, with exact bytes for each rule. One table
 * covers the tags that leave something behind (breaks, list items, rules and, on request, links),
 * those that vanish, and input that stops inside a tag. Two further tests cover tags longer than
 * the text kept of them and the bytes that must pass through unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"

namespace veskor {
namespace {

using test::Printable;
using test::Strip;

// The text expected for one rule tag: 74 dashes with a line break on both sides, 78 bytes in all.
const std::string kRule = "\r\n" + std::string(74, '-') + "\r\n";

struct MarkupCase {
  const char* name;
  std::string input;
  // When set, a matching link tag leaves its own text in upper case and a line break; otherwise it
  // leaves nothing.
  bool showHref;
  std::string expected;
};

TEST(StripMarkup, TagRules) {
  // A printed link is the kept tag text less its last byte. That byte is normally the '>', but an
  // unclosed tag loses its closing quote instead. Here 255 bytes are kept and 254 printed: 8 for
  // "A HREF='" and 246 of the 300 x's.
  const std::string longLink = "<A HREF='" + std::string(300, 'x') + "'>";
  // The '<' that ends a title's text also opens the next tag, which is why "<TITLE>x<P>y" still
  // yields the paragraph's break. A rule needs one more byte after "HR", so "<HR" at the end of
  // the input gives nothing while "<HR " gives a rule.
  const std::vector<MarkupCase> cases = {
      {"empty source", "", false, ""},
      {"plain text with breaks", "a\r\nb\nc\rd", false, "a\r\nb\nc\rd"},
      {"unclosed tag at end", "a<b", false, "a"},
      {"paragraph", "<P>Text", false, "\r\nText"},
      {"two breaks", "<BR><BR>", false, "\r\n\r\n"},
      {"list items", "<LI>One<LI>Two", false, "\r\n * One\r\n * Two"},
      {"lower-case tags", "<p>a<br>b<li>c", false, "\r\na\r\nb\r\n * c"},
      {"rule", "<HR>", false, kRule},
      {"rule with attributes", "<HR SIZE=2>x<hr noshade>", false, kRule + "x" + kRule},
      {"unclosed rule at end", "<HR ", false, kRule},
      {"two-byte rule tag at end", "<HR", false, ""},
      {"exact comparisons only", "<P ALIGN=CENTER>a</P>b<BR/>c<TITLE LANG=EN>d", false, "abcd"},
      {"title dropped", "<TITLE>My page</TITLE>Body", false, "Body"},
      {"lower-case title", "<title>My page</title>Body", false, "Body"},
      {"unclosed title", "<TITLE>My page", false, ""},
      {"title closing '<' is last byte", "<TITLE>My page<", false, ""},
      {"title skip starts the next tag", "<TITLE>x<P>y", false, "\r\ny"},
      {"references pass untouched", "&amp; &#214;", false, "&amp; &#214;"},
      {"comment dropped", "a<!-- a -->b", false, "ab"},
      {"'>' inside a comment ends it", "<!-- a > b -->c", false, " b -->c"},
      {"script text stays", "<SCRIPT>x=1;</SCRIPT>", false, "x=1;"},
      {"'>' outside a tag is text", "a > b", false, "a > b"},
      {"link off", "see <a href='next.htm'>next</a> page", false, "see next page"},
      {"link on", "see <a href='next.htm'>next</a> page", true,
       "see A HREF='NEXT.HTM'\r\nnext page"},
      {"anchor link dropped", "<a href='#top'>x", true, "x"},
      {"link with fragment dropped", "<a href='page.htm#part2'>x", true, "x"},
      {"name link dropped", "<a name='xyzzyx'>x", true, "x"},
      {"line break moves HREF", "<a\r\nhref='next.htm'>x", true, "x"},
      {"any two bytes before HREF", "<XYHREF=abc>", true, "XYHREF=ABC\r\n"},
      {"short link tag dropped", "<A HREF=>x", true, "x"},
      {"unclosed link at end", "<A HREF='abc'", true, "A HREF='ABC\r\n"},
      {"long link keeps 254 bytes", longLink, true, "A HREF='" + std::string(246, 'X') + "\r\n"},
      {"ctrl-z ends the source", std::string("a<P>b\x1A<P>c", 10), false, "a\r\nb"},
      {"ctrl-z inside a tag completes it", std::string("<P\x1A>c", 5), false, ""},
  };
  for (const MarkupCase& c : cases) {
    EXPECT_EQ(Printable(Strip(c.input, c.showHref)), Printable(c.expected)) << c.name;
  }
}

TEST(StripMarkup, LongTagsAreReadToTheirEnd) {
  // Bytes past the kept 255 are still read, and a '>' among them still ends the tag.
  const std::string tag = "<P" + std::string(400, ' ') + ">";
  EXPECT_EQ(Strip(tag + "after"), "after");
}

TEST(StripMarkup, AllBytesOutsideTagsSurvive) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    // '<' would open a tag and 0x1A would end the input. '>' stays in the set, since outside a tag
    // it is plain text.
    if (b != '<' && b != 0x1A) {
      all += static_cast<char>(b);
    }
  }
  EXPECT_EQ(Strip(all), all);
}

}  // namespace
}  // namespace veskor
