/*
 * Checks two ways of making a message line: one fills a caller's buffer and puts '?' for control
 * bytes, the other writes to a stream and quotes an awkward name in shell style. Either way a
 * message with such a name stays on one line.
 */
#include "cli/reporter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

namespace veskor::cli {
namespace {

TEST(FormatLineWithoutMemory, MakesTheLineOfAMessageInTheRoomGiven) {
  struct Case {
    // At most 256, the size of buffer below. With 20, the 16 bytes up to the name leave three for
    // it and one for the line break.
    std::size_t room;
    std::string_view name;
    std::string_view text;
    std::string_view line;
  };
  const Case cases[] = {
      {256, "page.htm", "Out of memory", "veskor-convert: page.htm: Out of memory\n"},
      // A terminal never gets a control byte of a name or a text.
      {256, "x\x1b]0;pwned\a.htm", "Out\rof memory",
       "veskor-convert: x?]0;pwned?.htm: Out?of memory\n"},
      // Cut short, the line still ends.
      {20, "page.htm", "Out of memory", "veskor-convert: pag\n"},
      {1, "page.htm", "Out of memory", "\n"},
      {0, "page.htm", "Out of memory", ""},
  };
  for (const Case& c : cases) {
    char buffer[256];
    const std::size_t n = FormatLineWithoutMemory({buffer, c.room}, c.name, c.text);
    EXPECT_EQ(std::string_view(buffer, n), c.line) << c.room;
  }
}

TEST(Reporter, AFileMessageIsOneWholeLineWithItsNameQuoted) {
  std::ostringstream err;
  Reporter reporter(err);
  reporter.FileMessage("page.htm", "Out of memory");
  reporter.FileMessage("bad\nname", "Disk full");
  EXPECT_EQ(err.str(),
            "veskor-convert: page.htm: Out of memory\n"
            "veskor-convert: 'bad'$'\\n''name': Disk full\n");
}

}  // namespace
}  // namespace veskor::cli
