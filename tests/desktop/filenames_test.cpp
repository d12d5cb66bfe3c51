/*
 * Checks that file names convert between UTF-8 bytes and displayed text in both directions without
 * loss.
 */
#include "desktop/filenames.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

// Names as the platform holds them (UTF-8 bytes) and as a label shows them.
struct NameRow {
  std::string bytes;
  QString shown;
};

// The rows cover an empty name, plain ASCII and characters of two, three and four bytes.
const NameRow kNames[] = {
    {"", QString()},
    {"/home/user/page.htm", QStringLiteral("/home/user/page.htm")},
    {"/tmp/my pages/Caf\xC3\xA9.TXT", QString::fromUtf8("/tmp/my pages/Caf\xC3\xA9.TXT")},
    {"/tmp/\xE2\x82\xAC/\xF0\x9F\x98\x80.htm",
     QString::fromUtf8("/tmp/\xE2\x82\xAC/\xF0\x9F\x98\x80.htm")},
};

TEST(FileNames, DecodeShowsTheCharactersOfTheBytes) {
  for (const NameRow& row : kNames) {
    EXPECT_EQ(DecodeFileName(row.bytes), row.shown) << row.bytes;
  }
  // Ten bytes make nine characters, because the last letter takes two bytes.
  EXPECT_EQ(DecodeFileName("/tmp/Caf\xC3\xA9").size(), 9);
}

TEST(FileNames, EncodeGivesTheBytesBack) {
  for (const NameRow& row : kNames) {
    EXPECT_EQ(EncodeFileName(row.shown), row.bytes) << row.bytes;
    EXPECT_EQ(EncodeFileName(DecodeFileName(row.bytes)), row.bytes) << row.bytes;
  }
}

}  // namespace
}  // namespace veskor
