/*
 * Checks the packed table of character references and the decoder that uses it. The table strings
 * are split into entries, which are counted, looked up one by one and decoded back to their bytes.
 * Literal cases then fix what the decoder does with unknown or broken references, with line breaks
 * and with Ctrl-Z. The last test sends the remaining byte values through unchanged.
 */
#include "engine/legacy/charrefs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"

namespace veskor {
namespace {

using test::Decode;
using test::Printable;

// The text leaves out the ampersand but keeps the semicolon, so the entry for "&amp;" holds
// "amp;".
struct Entry {
  std::uint8_t byte;
  std::string text;
};

// An entry is its byte, its text up to a semicolon, and one separator. In "&amp; <lt;" the first
// semicolon is at 4, so the text is the 4 characters from 1 and the next entry starts at 6. Each
// entry must have its semicolon, since the loop relies on find succeeding.
std::vector<Entry> EntriesOf(std::string_view table) {
  std::vector<Entry> entries;
  std::size_t i = 0;
  while (i < table.size()) {
    const std::size_t semicolon = table.find(';', i);
    entries.push_back(
        {static_cast<std::uint8_t>(table[i]), std::string(table.substr(i + 1, semicolon - i))});
    i = semicolon + 2;
  }
  return entries;
}

TEST(CharRefTable, HasTheSevenTableStrings) {
  const std::size_t lengths[] = {227, 218, 199, 221, 220, 228, 213};
  const std::size_t counts[] = {32, 32, 26, 29, 28, 30, 28};
  for (std::size_t j = 0; j < kCharRefTable.size(); ++j) {
    EXPECT_EQ(kCharRefTable[j].size(), lengths[j]) << j;
    EXPECT_EQ(EntriesOf(kCharRefTable[j]).size(), counts[j]) << j;
    // The first six strings end in a blank and the last does not, so joined in order they keep one
    // separator between entries.
    EXPECT_EQ(kCharRefTable[j].back() == ' ', j < 6) << j;
  }
}

TEST(CharRefTable, EveryEntryDecodesToItsByte) {
  std::set<std::string> texts;
  for (const std::string_view table : kCharRefTable) {
    for (const Entry& e : EntriesOf(table)) {
      // The set spans all the strings, so no reference can stand for two bytes.
      EXPECT_TRUE(texts.insert(e.text).second) << "duplicate " << e.text;
      EXPECT_EQ(LookUpCharRef(e.text), e.byte) << e.text;
      EXPECT_EQ(Decode("&" + e.text), std::string(1, static_cast<char>(e.byte))) << e.text;
    }
  }
}

TEST(CharRefTable, EveryHighByteHasANamedAndANumericEntry) {
  // An int counter can pass 0xFF and end the loop, where an eight-bit one would wrap to 0.
  for (int b = 0xA0; b <= 0xFF; ++b) {
    bool named = false, numeric = false;
    for (const std::string_view table : kCharRefTable) {
      for (const Entry& e : EntriesOf(table)) {
        if (e.byte == b) {
          (e.text[0] == '#' ? numeric : named) = true;
          if (e.text[0] == '#') {
            // stoi stops at the semicolon, so "#160;" gives 160.
            EXPECT_EQ(std::stoi(e.text.substr(1)), b) << e.text;
          }
        }
      }
    }
    EXPECT_TRUE(named && numeric) << b;
  }
}

struct DecodeCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(DecodeCharRefs, References) {
  // A failed reference comes out as text. In "&abcdefg&amp;" the second ampersand appears twice:
  // once as the byte that ends the failed attempt, and once as the decoded "&amp;".
  const std::vector<DecodeCase> cases = {
      {"named", "K&ouml;ln", "K\xF6ln"},
      {"case-sensitive", "&Ouml;&ouml;&OUML;", "\xD6\xF6&OUML;"},
      {"nbsp", "&nbsp;", "\xA0"},
      {"angle brackets stay text", "&lt;B&gt;", "<B>"},
      {"two spellings", "&#38;&#038;&#34;&#034;&#60;&#060;&#62;&#062;", "&&\"\"<<>>"},
      {"two names", "&ETH;&Dstrok;&#208;", "\xD0\xD0\xD0"},
      {"die", "&die;", "\xA8"},
      {"unknown 8 bytes", "AT&T rules", "AT&T rules"},
      {"8th byte starts the next", "&abcdefg&amp;", "&abcdefg&&"},
      {"lone final ampersand", "x&", "x&"},
      {"not in the table", "&#39;&euro;", "&#39;&euro;"},
      {"unterminated at end", "a&amp", "a&amp"},
      {"line breaks inside a reference", "&\r\n\r\nx", "&\r\n\r\nx"},
      // A reference is found only when it is a whole entry of the table.
      {"tail of an entry", "&uml;", "&uml;"},
      {"tail of a number", "&60;", "&60;"},
      {"bare semicolon", "&;", "&;"},
      {"inner text", "&mp;&ou", "&mp;&ou"},
      {"text that spans two entries", "&Ouml; \xF6ouml;", "\xD6 \xF6ouml;"},
      {"entry with its byte", "&\"quot;", "&\"quot;"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(Printable(Decode(c.input)), Printable(c.expected)) << c.name;
  }
}

TEST(DecodeCharRefs, LineBreaks) {
  // Two or more breaks shrink to two, and blanks after them are dropped; after a single break
  // blanks stay. A carriage return directly before another is dropped, so "\r\r\n" becomes "\r\n".
  // Ctrl-Z cuts off the rest, and a reference begun before it stays as text.
  const std::vector<DecodeCase> cases = {
      {"run of breaks folds", "a\r\n\r\n\r\n   b", "a\r\n\r\nb"},
      {"single break keeps blanks", "a\r\n   b", "a\r\n   b"},
      {"blank-only lines inside a run fold", "a\r\n\r\n  \r\n \r\nb", "a\r\n\r\nb"},
      {"tabs are never dropped", "a\r\n\r\n\tb", "a\r\n\r\n\tb"},
      {"ends with a break", "a\r\n", "a\r\n"},
      {"ends with a run", "a\r\n\r\n\r\n", "a\r\n\r\n"},
      {"ends with a lone cr", "a\r", "a\r"},
      {"lone cr keeps the next byte", "a\rxb", "a\rxb"},
      {"lone crs", "a\rb\rc", "a\rb\rc"},
      {"cr cr lf is one break", "a\r\r\nb", "a\r\nb"},
      {"cr cr at end", "a\r\r", "a\r"},
      {"lone lf is data", "a\nb\n\nc", "a\nb\n\nc"},
      {"reference after a break", "a\r\n&amp;b", "a\r\n&b"},
      {"reference after a run", "a\r\n\r\n  &lt;b", "a\r\n\r\n<b"},
      {"final ampersand after a break", "a\r\n&", "a\r\n&"},
      {"final ampersand after a run", "a\r\n\r\n&", "a\r\n\r\n&"},
      {"final ampersand after a lone cr", "a\r&", "a\r&"},
      {"ctrl-z ends the source", std::string("a&amp;\x1A&amp;", 12), "a&"},
      {"ctrl-z inside a reference", std::string("&am\x1Ap;", 6), "&am"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(Printable(Decode(c.input)), Printable(c.expected)) << c.name;
  }
}

TEST(DecodeCharRefs, BytesOtherThanAmpersandAndCrSurvive) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    // These three are left out because the decoder acts on them: an ampersand opens a reference, a
    // carriage return a break, and 0x1A ends the source. The other 253 values, zero and line feed
    // included, must pass unchanged.
    if (b != '&' && b != '\r' && b != 0x1A) {
      all += static_cast<char>(b);
    }
  }
  EXPECT_EQ(Decode(all), all);
}

}  // namespace
}  // namespace veskor
