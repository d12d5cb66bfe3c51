/*
 * Checks QuotedName against a table: printable, well-formed UTF-8 names come back as they are,
 * while others become single-quoted pieces joined to $'...' pieces that hold the escaped bytes.
 */
#include "cli/quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace veskor::cli {
namespace {

TEST(QuotedName, ControlBytesAndBrokenCharactersAreQuoted) {
  struct Case {
    std::string name;
    std::string quoted;
  };
  // Byte 0xF6 alone is broken UTF-8 and becomes octal \366; C2 9B is well formed but encodes a
  // control character, so both bytes are escaped.
  const Case cases[] = {
      {"page.htm", "page.htm"},
      {"with space.htm", "with space.htm"},
      {"K\xC3\xB6ln.htm", "K\xC3\xB6ln.htm"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\n", "$'\\n'"},
      {"\x1b[31mred", "$'\\E''[31mred'"},
      {"tab\there", "'tab'$'\\t''here'"},
      {"cr\r", "'cr'$'\\r'"},
      {"bell\a\x7f", "'bell'$'\\a\\177'"},
      {"latin1 \xF6.htm", "'latin1 '$'\\366''.htm'"},
      {"c1 \xC2\x9B"
       "2J",
       "'c1 '$'\\302\\233''2J'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedName(c.name), c.quoted);
  }
}

}  // namespace
}  // namespace veskor::cli
