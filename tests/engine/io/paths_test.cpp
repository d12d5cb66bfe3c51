/*
 * Checks the path helpers against tables of literal inputs and results, under both the Dos and the
 * Posix style. Each table has a row struct, a PrintTo overload that labels its cases and a TEST_P
 * body that passes the row to the helper and compares the result. The plain tests at the end cover
 * what does not fit a table: all 256 byte values, the length limits and the program's own
 * directory.
 */
#include "engine/io/paths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace veskor {
namespace {

const char* StyleName(PathStyle style) {
  return style == PathStyle::Dos ? "Dos" : "Posix";
}

// Readable, stable case names in ctest instead of the raw bytes of the case.
template <typename Case>
void PrintCase(const Case& c, const char* first, std::ostream* os) {
  *os << StyleName(c.style) << ' ' << testing::PrintToString(first);
}

struct PathCase {
  PathStyle style;
  const char* input;
  const char* expected;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as the struct it prints.
void PrintTo(const PathCase& c, std::ostream* os) {
  PrintCase(c, c.input, os);
}

class AddTrailing : public testing::TestWithParam<PathCase> {};
TEST_P(AddTrailing, AddsOneSeparator) {
  EXPECT_EQ(AddTrailingBackslash(GetParam().input, GetParam().style), GetParam().expected);
}
// An empty path still gets a separator. A separator is added only where the style's own is
// missing: in Posix a backslash is an ordinary character, so "out\" becomes "out\/".
INSTANTIATE_TEST_SUITE_P(Paths, AddTrailing,
                         testing::Values(PathCase{PathStyle::Dos, "C:\\OUT\\", "C:\\OUT\\"},
                                         PathCase{PathStyle::Dos, "C:\\OUT", "C:\\OUT\\"},
                                         PathCase{PathStyle::Dos, "", "\\"},
                                         PathCase{PathStyle::Dos, "C:", "C:\\"},
                                         PathCase{PathStyle::Posix, "/home/u/out/", "/home/u/out/"},
                                         PathCase{PathStyle::Posix, "/home/u/out", "/home/u/out/"},
                                         PathCase{PathStyle::Posix, "", "/"},
                                         PathCase{PathStyle::Posix, "out\\", "out\\/"}));

class RemoveTrailing : public testing::TestWithParam<PathCase> {};
TEST_P(RemoveTrailing, RemovesAtMostOne) {
  EXPECT_EQ(RemoveTrailingBackslash(GetParam().input, GetParam().style), GetParam().expected);
}
// Just one separator goes, even when two stand at the end. The Posix root "/" therefore becomes an
// empty string, which no longer names the root.
INSTANTIATE_TEST_SUITE_P(Paths, RemoveTrailing,
                         testing::Values(PathCase{PathStyle::Dos, "C:\\OUT\\", "C:\\OUT"},
                                         PathCase{PathStyle::Dos, "C:\\OUT\\\\", "C:\\OUT\\"},
                                         PathCase{PathStyle::Dos, "C:\\OUT", "C:\\OUT"},
                                         PathCase{PathStyle::Dos, "", ""},
                                         PathCase{PathStyle::Posix, "/tmp/out/", "/tmp/out"},
                                         PathCase{PathStyle::Posix, "/tmp/out//", "/tmp/out/"},
                                         PathCase{PathStyle::Posix, "/", ""}));

struct SplitCase {
  PathStyle style;
  const char* path;
  const char* directory;
  const char* name;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
  PrintCase(c, c.path, os);
}

class Split : public testing::TestWithParam<SplitCase> {};
TEST_P(Split, DirectoryAndFileName) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(DirectoryPart(c.path, c.style), c.directory);
  EXPECT_EQ(FileNamePart(c.path, c.style), c.name);
  // The two parts must join up to the input again, so the separator, or the drive's colon, stays
  // with the directory and no byte is lost or doubled.
  EXPECT_EQ(DirectoryPart(c.path, c.style) + FileNamePart(c.path, c.style), c.path);
}
// Dos also splits after a colon, so "C:INDEX.HTM" gives "C:" and "INDEX.HTM". Posix splits at the
// slash alone, which leaves "a:b.html" whole as a name.
INSTANTIATE_TEST_SUITE_P(
    Paths, Split,
    testing::Values(SplitCase{PathStyle::Dos, "C:\\WEB\\INDEX.HTM", "C:\\WEB\\", "INDEX.HTM"},
                    SplitCase{PathStyle::Dos, "C:INDEX.HTM", "C:", "INDEX.HTM"},
                    SplitCase{PathStyle::Dos, "INDEX.HTM", "", "INDEX.HTM"},
                    SplitCase{PathStyle::Dos, "C:\\WEB\\", "C:\\WEB\\", ""},
                    SplitCase{PathStyle::Posix, "/srv/web/index.html", "/srv/web/", "index.html"},
                    SplitCase{PathStyle::Posix, "a:b.html", "", "a:b.html"},
                    SplitCase{PathStyle::Posix, "index.html", "", "index.html"},
                    SplitCase{PathStyle::Posix, "/", "/", ""}));

struct ExtCase {
  PathStyle style;
  const char* path;
  const char* ext;
  const char* expected;
};
void PrintTo(const ExtCase& c, std::ostream* os) {
  PrintCase(c, c.path, os);
}

class Extension : public testing::TestWithParam<ExtCase> {};
TEST_P(Extension, ReplacesOrAppends) {
  EXPECT_EQ(ReplaceExtension(GetParam().path, GetParam().ext, GetParam().style),
            GetParam().expected);
}
// The last dot counts, and only if it stands in the file name: "A.B.HTM" becomes "A.B.ASC", while
// the dot in "C:\V1.2\PAGE" is left alone and ".TXT" is appended. ".profile" is extension from its
// first character. The last Posix row has no slash, so all of it is the name and is cut at the dot
// in "v1.2".
INSTANTIATE_TEST_SUITE_P(
    Paths, Extension,
    testing::Values(ExtCase{PathStyle::Dos, "C:\\DOCS\\PAGE.HTML", ".TXT", "C:\\DOCS\\PAGE.TXT"},
                    ExtCase{PathStyle::Dos, "C:\\V1.2\\PAGE", ".TXT", "C:\\V1.2\\PAGE.TXT"},
                    ExtCase{PathStyle::Dos, "C:PAGE", ".TXT", "C:PAGE.TXT"},
                    ExtCase{PathStyle::Dos, "A.B.HTM", ".ASC", "A.B.ASC"},
                    ExtCase{PathStyle::Dos, "PAGE.", ".TXT", "PAGE.TXT"},
                    ExtCase{PathStyle::Posix, "/home/u/page.html", ".TXT", "/home/u/page.TXT"},
                    ExtCase{PathStyle::Posix, "/home/v1.2/page", ".TXT", "/home/v1.2/page.TXT"},
                    ExtCase{PathStyle::Posix, "/home/u/.profile", ".TXT", "/home/u/.TXT"},
                    ExtCase{PathStyle::Posix, "c:\\v1.2\\page", ".TXT", "c:\\v1.TXT"}));

struct OutputCase {
  PathStyle style;
  const char* dir;
  const char* source;
  const char* expected;
};
void PrintTo(const OutputCase& c, std::ostream* os) {
  PrintCase(c, c.source, os);
}

class OutputName : public testing::TestWithParam<OutputCase> {};
TEST_P(OutputName, IsBuiltFromDirectoryAndSourceName) {
  EXPECT_EQ(BuildOutputName(GetParam().dir, GetParam().source, GetParam().style),
            GetParam().expected);
}
// The source's directory is dropped, its name is put in upper case and its extension becomes .TXT.
// Dos puts the output directory in upper case as well. The byte \xe4 stays as it is, because only
// ASCII letters change; the p after it is no hex digit, so the escape ends there.
INSTANTIATE_TEST_SUITE_P(
    Paths, OutputName,
    testing::Values(
        OutputCase{PathStyle::Dos, "c:\\out", "c:\\web\\index.htm", "C:\\OUT\\INDEX.TXT"},
        OutputCase{PathStyle::Dos, "c:\\out\\", "page", "C:\\OUT\\PAGE.TXT"},
        OutputCase{PathStyle::Dos, "c:\\out", "a.b.htm", "C:\\OUT\\A.B.TXT"},
        OutputCase{PathStyle::Dos, "c:\\out", "c:\\\xe4pfel.htm", "C:\\OUT\\\xe4PFEL.TXT"},
        // Directories keep their case on a case-sensitive file system; only the name changes.
        OutputCase{PathStyle::Posix, "/home/u/out", "/srv/web/index.html", "/home/u/out/INDEX.TXT"},
        OutputCase{PathStyle::Posix, "/home/u/Out/", "page", "/home/u/Out/PAGE.TXT"},
        OutputCase{PathStyle::Posix, "/tmp", "a.b.htm", "/tmp/A.B.TXT"}));

TEST(Paths, CaseHelpersChangeOnlyAsciiLetters) {
  // Holds every byte value at the index equal to that value, zero included, so upper[b] and
  // lower[b] are the images of byte b.
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
  }
  const std::string upper = UpperCaseAscii(all);
  const std::string lower = LowerCaseAscii(all);
  for (std::size_t b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // For example b = 97, 'a', must become 65, 'A', while 123, just past 'z', must stay as it is.
    EXPECT_EQ(upper[b], (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : c) << b;
    EXPECT_EQ(lower[b], (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : c) << b;
  }
  EXPECT_TRUE(SameTextIgnoringCase("/Tmp/Page.HTM", "/tmp/PAGE.htm"));
  // The two bytes differ by 0x20, just as an ASCII letter pair does, yet must not be taken for the
  // same letter.
  EXPECT_FALSE(SameTextIgnoringCase("\xc4.htm", "\xe4.htm"));
  EXPECT_FALSE(SameTextIgnoringCase("a.htm", "a.htm "));
}

TEST(Paths, ResultsAreCutToTheStyleLimit) {
  // Exactly at the Dos limit: a separator would make 256 characters, and cutting back to 255 drops
  // it again, so the result equals the input.
  const std::string dos(255, 'A');
  EXPECT_EQ(AddTrailingBackslash(dos, PathStyle::Dos), dos);
  // With no dot in the name, ".TXT" is appended to make 259 characters, which are cut to 255.
  EXPECT_EQ(ReplaceExtension(dos, ".TXT", PathStyle::Dos).size(), 255u);

  // A Posix path is not cut at 255: that would name another file.
  const std::string longPath = "/" + std::string(300, 'd') + "/" + std::string(200, 'n') + ".html";
  // The input has 1 + 300 + 1 + 200 + 5 = 507 characters. Taking off the five of ".html" and
  // adding the four of ".TXT" leaves 506, all of which must survive.
  EXPECT_EQ(ReplaceExtension(longPath, ".TXT", PathStyle::Posix),
            longPath.substr(0, longPath.size() - 5) + ".TXT");
  // A path already at the limit has no room for a separator, and one that is two characters over
  // is cut back to the limit.
  const std::string full(kPosixPathMax, 'x');
  EXPECT_EQ(AddTrailingBackslash(full, PathStyle::Posix), full);
  EXPECT_EQ(AddTrailingBackslash(full + "yy", PathStyle::Posix), full);
}

TEST(Paths, ProgramDirectoryEndsWithSeparator) {
  const std::string dir = ProgramDirectory();
  // Has to stop the test here, because front() and back() are undefined on an empty string.
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
  EXPECT_EQ(dir.back(), '/');
}

}  // namespace
}  // namespace veskor
