/*
 * Checks the functions that judge, complete and create directory names, each in a DOS and a POSIX
 * style where it has both. The rule for valid names looks at text alone, while the existence
 * check, relative names and creation work on a real temporary directory. Valid and stored names go
 * together: storing adds the closing separator, and the DOS style also turns letters to upper
 * case.
 */
#include "ui/dialogs/directorynames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/io/fileerror.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(DirectoryNameRule, DosStyleTakesThePartsExamples) {
  // A valid name starts with a letter, a colon and a backslash. A part closed by a backslash may
  // have 8 characters, so ABCDEFGH passes and ABCDEFGHI does not. Blanks, quotes, brackets and
  // bytes above ASCII are refused.
  const struct {
    const char* path;
    bool valid;
  } cases[] = {
      {"C:\\A.B\\C_1\\", true},
      {"c:\\dir", true},
      {"C:\\ABCDEFGH\\ABCDEFGH", true},
      {"C:\\ABCDEFGH\\ABCDEFGH\\", true},
      {"C:\\", true},
      {"C:\\!#$%&()\\-.^_{}~\\", true},
      {"C:\\MY DIR\\", false},
      {"C:\\ABCDEFGHI\\", false},
      {"C:\\ABCDEFGHI", true},  // a final part without a backslash after it is not measured
      {"C:\\A\\\\B", false},
      {"C:\\\\A\\", false},  // two backslashes in a row right after the drive
      {"C:\\A@B\\", false},
      {"C\\DIR\\", false},
      {"1:\\DIR\\", false},
      {"C:/DIR/", false},
      {"C:", false},
      {"\\", false},
      {"", false},
      {"C:\\A:B\\", false},
      {"C:\\A\"B\\", false},
      {"C:\\A'B\\", false},
      {"C:\\A[B]\\", false},
      {"C:\\A|B\\", false},
      {"C:\\\xE9T\xE9\\", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidDirectoryName(c.path, PathStyle::Dos), c.valid) << c.path;
  }
}

TEST(DirectoryNameRule, PosixStyleTakesAbsoluteNamesOfFittingComponents) {
  const std::string component255(255, 'c');
  std::string full;  // 4095 bytes in components the rule takes
  // 16 components of 255 bytes with their slash make 4080, and the last one adds 1 + 13 + 1 for
  // 4095. One more byte, as in full + "b", is too long.
  for (int i = 0; i < 16; ++i) {
    full += "/" + std::string(254, 'a');
  }
  full += "/" + std::string(13, 'a') + "/";
  // A component may have 255 bytes, not 256, and control characters are refused. The name with a
  // zero byte is built with its length of 5, since a plain C string would end at the zero.
  const struct {
    std::string path;
    bool valid;
  } cases[] = {
      {"/", true},
      {"/tmp/out/", true},
      {"/home/me/My Dir/", true},
      {"/home/me/caf\xC3\xA9/[x]@'\"|:*?/", true},
      {"/" + component255 + "/", true},
      {"/" + component255 + "c/", false},
      {full, true},
      {full + "b", false},
      {"", false},
      {"relative/", false},
      {"/a//b/", false},
      {"//", false},
      {"/a\tb/", false},
      {"/a\x7F/", false},
      {std::string("/a\0b/", 5), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidDirectoryName(c.path, PathStyle::Posix), c.valid) << c.path.substr(0, 40);
  }
}

TEST(NamesExistingDirectory, IgnoresOneTrailingSeparatorAndKnowsTheRoot) {
  TempDir tmp;
  fs::create_directory(tmp.File("Dir"));
  test::WriteFileBytes(tmp.File("file"), "x");
  // Dir is found with and without its slash, but dir is not: case counts. The root must not lose
  // its only slash, or it would become the empty name, which names nothing.
  const struct {
    std::string text;
    PathStyle style;
    bool exists;
  } cases[] = {
      {"/", PathStyle::Posix, true},
      {"", PathStyle::Posix, false},
      {tmp.File("Dir"), PathStyle::Posix, true},
      {tmp.File("Dir/"), PathStyle::Posix, true},
      {tmp.File("dir/"), PathStyle::Posix, false},
      {tmp.File("file"), PathStyle::Posix, false},
      {tmp.File("missing/"), PathStyle::Posix, false},
      {"", PathStyle::Dos, false},
      {"\\", PathStyle::Dos, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesExistingDirectory(c.text, c.style), c.exists) << c.text;
  }
}

TEST(DirectoryNames, StoredAndNewNamesInBothStyles) {
  EXPECT_EQ(StoredDirectoryName("c:\\temp", PathStyle::Dos), "C:\\TEMP\\");
  EXPECT_EQ(StoredDirectoryName("/tmp/Temp", PathStyle::Posix), "/tmp/Temp/");
  EXPECT_EQ(StoredDirectoryName("/tmp/Temp/", PathStyle::Posix), "/tmp/Temp/");
  EXPECT_EQ(NewDirectoryName("c:\\new", PathStyle::Dos), "C:\\NEW\\");
  // The empty name differs by style: DOS gives a lone backslash, POSIX stays empty.
  EXPECT_EQ(NewDirectoryName("", PathStyle::Dos), "\\");
  EXPECT_EQ(NewDirectoryName("/tmp/New", PathStyle::Posix), "/tmp/New/");
  EXPECT_EQ(NewDirectoryName("", PathStyle::Posix), "");
  // No room for the trailing slash: a cut name would be another directory.
  const std::string full = "/" + std::string(4094, 'a');
  // full has 4095 bytes, so a slash would make 4096. One byte shorter, the result is 4095 and
  // fits.
  EXPECT_EQ(NewDirectoryName(full, PathStyle::Posix), "");
  EXPECT_EQ(NewDirectoryName(full.substr(0, 4094), PathStyle::Posix), full.substr(0, 4094) + "/");
}

TEST(DirectoryNames, RelativeNamesBecomeAbsoluteInThePosixStyleOnly) {
  TempDir tmp;
  const fs::path saved = fs::current_path();
  fs::current_path(tmp.Path());
  // Read back instead of using tmp.Path(), because the system may report the directory with
  // symbolic links resolved.
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(AbsoluteDirectoryName("out"), cwd + "/out");
  EXPECT_EQ(AbsoluteDirectoryName("out/"), cwd + "/out/");
  EXPECT_EQ(AbsoluteDirectoryName("."), cwd);
  // No directory a exists here, so the dots are resolved in the text alone. The absolute name in
  // the next line keeps its dot: only relative names are rewritten.
  EXPECT_EQ(AbsoluteDirectoryName("./a/../b"), cwd + "/b");
  EXPECT_EQ(AbsoluteDirectoryName("/abs/./x"), "/abs/./x");
  EXPECT_EQ(AbsoluteDirectoryName(""), "");
  EXPECT_EQ(AbsoluteDirectoryName("c:\\out", PathStyle::Dos), "c:\\out");
  // The current directory belongs to the whole process, so it is put back for later tests, and
  // before tmp removes the directory.
  fs::current_path(saved);
}

TEST(DirectoryNames, ForceDirectoriesMakesParentsAndRaisesOnFailure) {
  TempDir tmp;
  ForceDirectories(tmp.File("a/b/c"));
  EXPECT_TRUE(fs::is_directory(tmp.File("a/b/c")));
  test::WriteFileBytes(tmp.File("plain"), "x");
  // plain is a file, so no directory can be made below it. The failure arrives as an exception,
  // not as a return value.
  EXPECT_THROW(ForceDirectories(tmp.File("plain/sub")), FileError);
}

}  // namespace
}  // namespace veskor
