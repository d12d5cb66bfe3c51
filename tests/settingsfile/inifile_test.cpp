/*
 * Exercises IniFile through what it leaves on disk: a test lays down a file, reads or writes it
 * through IniFile, and compares the values, the file's bytes and the names around it. The early
 * tests fix how values are read, cut and matched, the later ones what a write keeps, copies or
 * refuses. Writes that must fail mostly go through ExpectRefused, which takes a Snapshot of the
 * path and its directory, lets Refusal run the write and check the FileError, and then compares
 * again. Two tests change state of the whole process, the environment and the file size limit.
 */
#include "settingsfile/inifile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace veskor {
namespace {

using test::RunUnprivileged;

namespace fs = std::filesystem;
using test::FileExists;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The non-blank lines of a file, in order.
std::vector<std::string> Lines(const std::string& path) {
  // With blank lines dropped, a comparison fixes the order of the text but not where a write puts
  // empty lines between sections.
  std::vector<std::string> lines;
  std::string text = ReadFileBytes(path);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // A last line without a line break still counts; start then becomes size + 1, which ends the
      // loop.
      end = text.size();
    }
    if (end > start) {
      lines.push_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return lines;
}

// Names in the directory other than the ones given: leftovers of a write.
std::vector<std::string> OtherEntries(const std::string& dir,
                                      const std::vector<std::string>& known) {
  // The order of a directory_iterator is unspecified, so the callers compare the result only with
  // an empty list.
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      others.push_back(name);
    }
  }
  return others;
}

// The value goes in raw, without quotes or escapes, so blanks and quotes reach the reader exactly
// as the table gives them.
std::string Stored(const std::string& value) {
  return "[S]\nk=" + value + "\n";
}

struct IntegerCase {
  const char* stored;
  std::int32_t expected;
};

// No row of the integer table expects -777 from a valid text, so a refused text cannot pass for a
// parsed one.
constexpr std::int32_t kDef = -777;

TEST(IniFile, ReadIntegerFollowsTheValueRules) {
  // Hexadecimal may fill all 32 bits and is then taken as signed: $FFFFFFFF is -1 and 0x80000000
  // is INT32_MIN, while 0x100000000 needs a 33rd bit and gives the default. Decimal must fit the
  // signed range, so 2147483648 gives the default although the same number in hexadecimal does
  // not. A leading zero does not mean octal, and a sign stands before the prefix, as in -$10 for
  // -16.
  const IntegerCase cases[] = {
      {"0", 0},
      {"1", 1},
      {"-12", -12},
      {"+7", 7},
      {"007", 7},
      {"  42  ", 42},
      {"0x1", 1},
      {"0X1F", 31},
      {"0xff", 255},
      {"$ff", 255},
      {"$FFFF", 65535},
      {"$FFFFFFFF", -1},
      {"0x80000000", INT32_MIN},
      {"-$10", -16},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", kDef},
      {"-2147483649", kDef},
      {"0x100000000", kDef},
      {"yes", kDef},
      {"", kDef},
      {"12abc", kDef},
      {"1 2", kDef},
      {"0x", kDef},
      {"$", kDef},
      {"0x0x1", kDef},
      {"--1", kDef},
      {"-", kDef},
      {"1.5", kDef},
      {"0b1", kDef},
  };
  TempDir dir;
  // This object is made before the file exists and serves every row, so each read has to see the
  // file as it was last written, not as it was at construction.
  const IniFile ini(dir.File("a.ini"));
  for (const IntegerCase& c : cases) {
    WriteFileBytes(ini.FileName(), Stored(c.stored));
    EXPECT_EQ(ini.ReadInteger("S", "k", kDef), c.expected) << "stored: " << c.stored;
  }
}

struct BoolCase {
  const char* stored;
  bool def;
  bool expected;
};

TEST(IniFile, ReadBoolIsAnyNonZeroIntegerElseTheDefault) {
  // The rows with a valid integer have a default opposite to the expected result, so returning the
  // default would fail them. The text yes stands twice, once with each default, to show that it
  // gives the default and not a fixed value.
  const BoolCase cases[] = {
      {"1", false, true},  {"0", true, false},  {"0x1", false, true},   {"2", false, true},
      {"-1", false, true}, {"$0", true, false}, {"yes", true, true},    {"yes", false, false},
      {"", true, true},    {"", false, false},  {"true", false, false},
  };
  TempDir dir;
  const IniFile ini(dir.File("a.ini"));
  for (const BoolCase& c : cases) {
    WriteFileBytes(ini.FileName(), Stored(c.stored));
    EXPECT_EQ(ini.ReadBool("S", "k", c.def), c.expected)
        << "stored: " << c.stored << " default " << c.def;
  }
}

struct StringCase {
  std::string stored;
  std::string expected;
};

TEST(IniFile, ReadStringTrimsBlanksAndOnePairOfQuotes) {
  // These bytes are not valid UTF-8, and a backslash follows them: the reader must neither convert
  // text nor treat the backslash as an escape.
  const std::string high = "\x80\xA0\xE9\xFF C:\\x";
  // Quotes go only when the same kind opens and closes the value and they are two separate
  // characters: "a"b" loses its outer pair, while a lone quote or a mixed pair stays. Blanks
  // inside the pair survive, since trimming comes before unquoting. A key with nothing after its
  // '=' is present, so it gives an empty text and not the default.
  const StringCase cases[] = {
      {"abc", "abc"},
      {"  padded\t ", "padded"},
      {"\"  quoted  \"", "  quoted  "},
      {"'single'", "single"},
      {"\"a\"b\"", "a\"b"},
      {"\"\"", ""},
      {"\"", "\""},
      {"\"open", "\"open"},
      {"'mixed\"", "'mixed\""},
      {"a=b=c", "a=b=c"},
      {";not a comment", ";not a comment"},
      {"[x]", "[x]"},
      {"/home/u/My Files/", "/home/u/My Files/"},
      {high, high},
      {"", ""},
  };
  TempDir dir;
  const IniFile ini(dir.File("a.ini"));
  for (const StringCase& c : cases) {
    WriteFileBytes(ini.FileName(), Stored(c.stored));
    EXPECT_EQ(ini.ReadString("S", "k", "def"), c.expected) << "stored: " << c.stored;
  }
}

TEST(IniFile, TextsAreCutAtTheLimitOfTheirStyle) {
  TempDir dir;
  const std::string v300(300, 'd');
  const std::string v5000(5000, 'e');
  // Both objects name one file and differ only in style, so the same stored text shows both
  // limits: 255 characters for Dos and 4095 for the default style.
  const IniFile posix(dir.File("a.ini"));
  const IniFile dos(dir.File("a.ini"), PathStyle::Dos);
  WriteFileBytes(posix.FileName(), "[S]\nd=" + v300 + "\ne=" + v5000 + "\n");
  EXPECT_EQ(dos.ReadString("S", "d", ""), v300.substr(0, 255));
  EXPECT_EQ(posix.ReadString("S", "d", ""), v300);
  EXPECT_EQ(posix.ReadString("S", "e", ""), v5000.substr(0, 4095));

  IniFile writer(dir.File("b.ini"), PathStyle::Dos);
  writer.WriteString("S", "d", v300);
  // Read in the default style, which would return all 300 characters, so a length of 255 proves
  // that the cut was made when writing.
  EXPECT_EQ(IniFile(writer.FileName()).ReadString("S", "d", ""), v300.substr(0, 255));
}

TEST(IniFile, AbsentKeySectionOrFileGivesTheDefaults) {
  TempDir dir;
  const IniFile missing(dir.File("none.ini"));
  EXPECT_EQ(missing.ReadString("S", "k", "fallback"), "fallback");
  EXPECT_EQ(missing.ReadInteger("S", "k", 9), 9);
  EXPECT_TRUE(missing.ReadBool("S", "k", true));

  const IniFile ini(dir.Write("a.ini", "[S]\nk=v\n"));
  EXPECT_EQ(ini.ReadString("S", "other", "d1"), "d1");
  EXPECT_EQ(ini.ReadString("T", "k", "d2"), "d2");
  // Reading must leave no trace: the reads above may not create the file.
  EXPECT_FALSE(FileExists(missing.FileName()));
}

TEST(IniFile, WritesReadBackExactly) {
  // Most of these would change if written bare, because reading trims blanks and strips a pair of
  // quotes: " leading blank" would lose its blank and "quoted" its quotes. The writer has to
  // protect such values so that the reader's rules give them back. The last one is as long as the
  // default style allows.
  const std::vector<std::string> values = {
      "plain",
      "",
      " leading blank",
      "trailing blank ",
      "\ttab\t",
      "\"quoted\"",
      "'single'",
      "\"",
      "a=b",
      ";semicolon",
      "#hash",
      "[bracket]",
      "<<<END",
      "\x81\x8D\x8F\x90\x9D\xFF",
      "/home/u/\xC3\xA4 dir with blanks/",
      std::string(4095, 'p'),
  };
  TempDir dir;
  IniFile ini(dir.File("a.ini"));
  for (std::size_t i = 0; i < values.size(); ++i) {
    ini.WriteString("S", "k" + std::to_string(i), values[i]);
  }
  // Reading begins only after the last write, so it also shows that no later rewrite damaged a
  // value stored earlier.
  const IniFile fresh(ini.FileName());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(fresh.ReadString("S", "k" + std::to_string(i), "def"), values[i]) << i;
  }
}

TEST(IniFile, WritesBooleansAsOneAndZeroAndIntegersInDecimal) {
  TempDir dir;
  IniFile ini(dir.File("a.ini"));
  ini.WriteBool("Options", "On", true);
  ini.WriteBool("Options", "Off", false);
  ini.WriteInteger("Options", "Neg", -32768);
  ini.WriteInteger("Options", "Big", 305419896);
  // The whole file is compared, which also fixes the form of a line: no blanks around '=', a line
  // break after each, and keys in the order they were written.
  EXPECT_EQ(ReadFileBytes(ini.FileName()), "[Options]\nOn=1\nOff=0\nNeg=-32768\nBig=305419896\n");
}

TEST(IniFile, SectionsAndKeysMatchWithoutRegardToCase) {
  TempDir dir;
  IniFile ini(dir.Write("a.ini", "[Options]\nWordWrap=0\n"));
  EXPECT_FALSE(ini.ReadBool("OPTIONS", "wordwrap", true));
  ini.WriteBool("options", "WORDWRAP", true);
  ini.WriteString("oPtIoNs", "Extra", "x");
  EXPECT_TRUE(ini.ReadBool("Options", "WordWrap", false));
  // One section, one WordWrap line: the write changed the key that was there.
  EXPECT_EQ(Lines(ini.FileName()),
            (std::vector<std::string>{"[Options]", "WordWrap=1", "Extra=x"}));
  // Only A to Z fold: other bytes must match exactly.
  ini.WriteString("S", "\xC4", "upper");
  // In Latin-1 0xC4 and 0xE4 are one letter in two cases, and they differ by 0x20 just as A and a
  // do, so a fold that took in high bytes would wrongly find the value.
  EXPECT_EQ(ini.ReadString("S", "\xE4", "none"), "none");
}

TEST(IniFile, NamesAreCutAt127Characters) {
  TempDir dir;
  IniFile ini(dir.File("a.ini"));
  // The cut applies to the name stored and to the name looked up. Both key + "tail" and key +
  // "other" shrink to the same 127 characters and so meet in one entry.
  const std::string key(127, 'k');
  ini.WriteString("S", key + "tail", "v");
  EXPECT_EQ(ini.ReadString("S", key, ""), "v");
  EXPECT_EQ(ini.ReadString("S", key + "other", ""), "v");
  // With 126 characters this is a different name: names must match over their whole cut length,
  // not as a prefix.
  EXPECT_EQ(ini.ReadString("S", key.substr(1), "none"), "none");
  const std::string section(127, 's');
  ini.WriteString(section + "x", "k", "w");
  EXPECT_EQ(ini.ReadString(section + "y", "k", ""), "w");
}

TEST(IniFile, RewriteKeepsOtherSectionsTheirKeysOrderAndComments) {
  TempDir dir;
  // Each kind of line that a rewrite must carry over is here: comments before and inside sections,
  // a key with blanks around its '=', and sections the writes below do not touch.
  const std::string original =
      "; settings of VESKOR\n"
      "\n"
      "[Program]\n"
      "Version=VESKOR 1.1\n"
      "; the user's own note\n"
      "[Options]\n"
      "; wrap the result\n"
      "WordWrap=1\n"
      "OEM = 0\n"
      "WorkDir=/home/u/\n"
      "[WindowsRestorer]\n"
      "TMainForm_Width=640\n"
      "TMainForm_Height=480\n";
  IniFile ini(dir.Write("a.ini", original));
  // The key keeps its place and spelling but its line is written anew, so "OEM = 0" becomes
  // "OEM=1".
  ini.WriteBool("Options", "OEM", true);
  // A new key goes to the end of its own section, ahead of [WindowsRestorer], not to the end of
  // the file.
  ini.WriteString("Options", "OutputDir", "/out/");
  EXPECT_EQ(Lines(ini.FileName()), (std::vector<std::string>{
                                       "; settings of VESKOR",
                                       "[Program]",
                                       "Version=VESKOR 1.1",
                                       "; the user's own note",
                                       "[Options]",
                                       "; wrap the result",
                                       "WordWrap=1",
                                       "OEM=1",
                                       "WorkDir=/home/u/",
                                       "OutputDir=/out/",
                                       "[WindowsRestorer]",
                                       "TMainForm_Width=640",
                                       "TMainForm_Height=480",
                                   }));
  // This text survives a rewrite apart from blank lines, so no copy of the old file is due.
  EXPECT_FALSE(FileExists(ini.FileName() + ".bak"));
}

TEST(IniFile, EveryWriteReachesTheFileAndObjectsNeverUndoEachOther) {
  TempDir dir;
  // Two objects share one file. A write must start from what the file holds now: if first worked
  // from its own earlier view, storing C would drop the B that second has just added.
  IniFile first(dir.File("a.ini"));
  IniFile second(dir.File("a.ini"));
  first.WriteString("Options", "A", "1");
  EXPECT_EQ(second.ReadString("Options", "A", ""), "1");
  second.WriteString("WindowsRestorer", "B", "2");
  first.WriteString("Options", "C", "3");
  EXPECT_EQ(Lines(dir.File("a.ini")),
            (std::vector<std::string>{"[Options]", "A=1", "C=3", "[WindowsRestorer]", "B=2"}));
  // A helper file used during a write must be gone once the write returns.
  EXPECT_EQ(OtherEntries(dir.Path(), {"a.ini"}), std::vector<std::string>{});
}

TEST(IniFile, BareNameLivesInTheConfigurationDirectoryWhichAWriteCreates) {
  TempDir dir;
  // Neither cfg nor nested exists yet, so the write has to create both levels.
  const std::string config = dir.File("cfg/nested");
  // The environment belongs to the whole process, so a test that uses a bare file name has to set
  // this variable itself first.
  ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
  EXPECT_EQ(ConfigDirectory(), config + "/");
  IniFile ini("prog.INI");
  EXPECT_EQ(ini.FileName(), config + "/prog.INI");
  ini.WriteBool("Options", "SavePos", false);
  EXPECT_EQ(ReadFileBytes(config + "/prog.INI"), "[Options]\nSavePos=0\n");
  // The directory made by the write is open to its owner alone.
  EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, fs::perms::owner_all);
  // A directory that ends in a slash gets no second one.
  ASSERT_EQ(::setenv("XDG_CONFIG_HOME", (config + "/").c_str(), 1), 0);
  EXPECT_EQ(IniFile("prog.INI").FileName(), config + "/prog.INI");

  // A relative value is not a configuration directory.
  ASSERT_EQ(::setenv("XDG_CONFIG_HOME", "relative/dir", 1), 0);
  ASSERT_EQ(::setenv("HOME", dir.Path().c_str(), 1), 0);
  // TempDir's path already ends in a slash, so .config/ is appended directly.
  EXPECT_EQ(ConfigDirectory(), dir.Path() + ".config/");
  // An unset variable falls back to HOME just as a relative one does.
  ASSERT_EQ(::unsetenv("XDG_CONFIG_HOME"), 0);
  EXPECT_EQ(ConfigDirectory(), dir.Path() + ".config/");
  EXPECT_EQ(HomeDirectory(), dir.Path());
}

TEST(IniFile, KeepsTheModeOfTheFileAndTheLinkToIt) {
  TempDir dir;
  const std::string target = dir.Write("real.ini", "[S]\nk=1\n");
  // 0640 differs from the 0600 that a new file gets, so a write that replaces the file without
  // carrying its mode over is noticed.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_symlink(target, dir.File("link.ini"));
  // The write goes through the link. Renaming a new file onto the link's own name would turn the
  // link into a regular file and leave the target old.
  IniFile ini(dir.File("link.ini"));
  ini.WriteString("S", "k", "2");
  EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(ReadFileBytes(target), "[S]\nk=2\n");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A new file is the user's own.
  IniFile fresh(dir.File("new.ini"));
  fresh.WriteBool("S", "k", true);
  EXPECT_EQ(fs::status(fresh.FileName()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(IniFile, KeepsAByteOrderMark) {
  TempDir dir;
  // The mark stands directly before the first header; unless the reader skips it, [Options] is not
  // recognised as a section.
  IniFile ini(dir.Write("a.ini", "\xEF\xBB\xBF[Options]\nOEM=1\n"));
  EXPECT_TRUE(ini.ReadBool("Options", "OEM", false));
  ini.WriteBool("Options", "OEM", false);
  // The mark must come back once, at the very start, and it is no reason to keep a copy.
  EXPECT_EQ(ReadFileBytes(ini.FileName()), "\xEF\xBB\xBF[Options]\nOEM=0\n");
  EXPECT_FALSE(FileExists(ini.FileName() + ".bak"));
}

// The bytes of a regular file, the names of a directory's entries, else nothing.
std::vector<std::string> Snapshot(const std::string& path) {
  // These checks follow links, so a link to a file yields the bytes of its target. A path with
  // nothing there yields an empty list.
  if (fs::is_regular_file(path)) {
    return {ReadFileBytes(path)};
  }
  std::vector<std::string> names;
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::directory_iterator(path)) {
      names.push_back(entry.path().filename().string());
    }
    // The iteration order may differ between two calls, and only sorted lists can be compared.
    std::sort(names.begin(), names.end());
  }
  return names;
}

// Runs write, which must be refused with errorText, and returns the error's full text.
std::string Refusal(const std::function<void()>& write, const std::string& path,
                    const std::string& errorText) {
  // Only a FileError counts as a refusal; any other exception leaves this function and fails the
  // test.
  try {
    write();
  } catch (const FileError& e) {
    EXPECT_EQ(e.ErrorText(), errorText);
    EXPECT_EQ(e.FileName(), path);
    return e.what();
  }
  // Reached when the write returns normally. The failure is not fatal, so the caller goes on with
  // an empty text and can still report what the write changed.
  ADD_FAILURE() << "the write was not refused";
  return {};
}

// Expects write to be refused with errorText, leaving what stands at path and the entries of
// its directory as they were.
void ExpectRefused(const std::function<void()>& write, const std::string& path,
                   const std::string& errorText) {
  // The directory's names are compared as well as the target, so a leftover temporary file or an
  // unneeded .bak copy counts as a change.
  const std::string dir = fs::path(path).parent_path().string();
  const std::vector<std::string> before = Snapshot(path);
  const std::vector<std::string> entries = Snapshot(dir);
  // The full text of the error is its reason, a colon and the path, so a message reads "Is a
  // directory: " and then the path.
  EXPECT_EQ(Refusal(write, path, errorText), errorText + ": " + path);
  EXPECT_EQ(Snapshot(path), before);
  EXPECT_EQ(Snapshot(dir), entries);
}

TEST(IniFile, ReadOnlyFileRefusesWrites) {
  TempDir dir;
  IniFile ini(dir.Write("a.ini", "[Options]\nOEM=0\n"));
  // The directory stays writable, so a rename over the file would succeed in spite of its mode;
  // the refusal has to come from a check of the file itself.
  ASSERT_EQ(::chmod(ini.FileName().c_str(), 0444), 0);
  ExpectRefused([&] { ini.WriteBool("Options", "OEM", true); }, ini.FileName(),
                "File access denied");
  // The default is the opposite of what is stored, so false can only come from the file, which is
  // still readable.
  EXPECT_FALSE(ini.ReadBool("Options", "OEM", true));
}

TEST(IniFile, PathThroughARegularFileRefusesWrites) {
  TempDir dir;
  dir.Write("plain", "not a directory");
  // A path that goes on below a regular file cannot be opened. Reading treats that like an absent
  // file and gives the default, but a write has to report it.
  IniFile ini(dir.File("plain/a.ini"));
  EXPECT_EQ(ini.ReadInteger("S", "k", 3), 3);
  try {
    ini.WriteInteger("S", "k", 4);
    ADD_FAILURE() << "the write was not refused";
  } catch (const FileError& e) {
    EXPECT_EQ(e.ErrorText(), "Path not found");
  }
  EXPECT_EQ(ReadFileBytes(dir.File("plain")), "not a directory");
}

TEST(IniFile, ReadOnlyDirectoryRefusesWrites) {
  // Not under the private test directory: the unprivileged user must reach it.
  std::string base = (fs::temp_directory_path() / "veskor-rodir-XXXXXX").string();
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  const std::string ro = base + "/ro";
  fs::create_directory(ro);
  const std::string path = ro + "/a.ini";
  WriteFileBytes(path, "[Options]\nOEM=0\n");
  // The file is writable for everyone, so only the directory's mode can be the cause of the
  // refusal. chmod is used because the umask does not apply to it.
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  // mkdtemp creates the directory with mode 0700, which would stop the other user before the
  // directory under test is reached.
  ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
  // This comes after the file is in place, since nothing can be created in the directory without
  // privileges once it is read-only.
  ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);

  // Root is not bound by directory modes, so the write has to run without privileges. The outcome
  // comes back as a number, and the message below tells what each one means.
  const int result = RunUnprivileged([&] {
    try {
      IniFile(path).WriteBool("Options", "OEM", true);
      return 1;
    } catch (const FileError& e) {
      return e.ErrorText() == "File access denied" && e.FileName() == path ? 0 : 2;
    }
  });
  EXPECT_EQ(result, 0) << "1: not refused, 2: wrong error, 100: could not drop privileges";
  EXPECT_EQ(ReadFileBytes(path), "[Options]\nOEM=0\n");
  EXPECT_EQ(OtherEntries(ro, {"a.ini"}), std::vector<std::string>{});
  ::chmod(ro.c_str(), 0755);
  // Deleting a.ini needs write permission on its directory, so the mode has to be restored before
  // this.
  fs::remove_all(base);
}

TEST(IniFile, WriteThatFailsHalfWayLeavesTheOldFile) {
  // A file size limit makes the write of the new file fail part way, as a full disk does.
  TempDir dir;
  IniFile ini(dir.Write("a.ini", "[S]\nk=old\n"));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead, which
  // is the error expected below.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // The old file has 10 bytes and the new text over 200, so the write passes 64 bytes and then
  // fails. Only the soft limit is lowered, because raising it back to the hard limit needs no
  // privileges.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string text;
  // The message is only kept here and checked after the limit is restored, because the limit would
  // also hit test output that goes to a file.
  try {
    ini.WriteString("S", "k", std::string(200, 'n'));
  } catch (const FileError& e) {
    text = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(text, "File too large: " + ini.FileName());
  // The old bytes survive only if the new text is never written over them in place; the next check
  // wants the unfinished file gone too.
  EXPECT_EQ(ReadFileBytes(ini.FileName()), "[S]\nk=old\n");
  EXPECT_EQ(OtherEntries(dir.Path(), {"a.ini"}), std::vector<std::string>{});
  EXPECT_EQ(ini.ReadString("S", "k", ""), "old");
}

TEST(IniFile, LineBreaksAndBadNamesAreRefused) {
  TempDir dir;
  IniFile ini(dir.Write("a.ini", "[S]\nk=v\n"));
  // A stored line break would start a new line that reads as an entry of its own, so such a value
  // is refused instead of altered.
  ExpectRefused([&] { ini.WriteString("S", "k", "two\nlines"); }, ini.FileName(),
                "Cannot store a line break or NUL byte in key k");
  ExpectRefused([&] { ini.WriteString("S", "k", "cr\rhere"); }, ini.FileName(),
                "Cannot store a line break or NUL byte in key k");
  // The length is given because a plain literal would end at its NUL byte and leave the valid name
  // k.
  ExpectRefused([&] { ini.WriteString("S", std::string("k\0x", 3), "v"); }, ini.FileName(),
                "Invalid section or key name");
  // Stored as "a=b=v", this would read back as key a with the value "b=v".
  ExpectRefused([&] { ini.WriteString("S", "a=b", "v"); }, ini.FileName(),
                "Invalid section or key name");
  ExpectRefused([&] { ini.WriteString("S]", "k", "v"); }, ini.FileName(),
                "Invalid section or key name");
  ExpectRefused([&] { ini.WriteString("S", "  ", "v"); }, ini.FileName(),
                "Invalid section or key name");
  // A name that cannot be stored is no error when reading; it is simply not found.
  EXPECT_EQ(ini.ReadString("S", "a=b", "def"), "def");
}

TEST(IniFile, BinaryFileReadsAsDefaultsAndIsKeptBesideTheNewOne) {
  TempDir dir;
  std::string binary;
  // Four rounds of all byte values make 1024 bytes, with a NUL as the very first.
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) {
      binary.push_back(static_cast<char>(b));
    }
  }
  // Text that would parse follows the NUL bytes: the file still is not an ini file.
  binary += "\n[Options]\nOEM=1\n";
  IniFile ini(dir.Write("a.ini", binary));
  EXPECT_FALSE(ini.ReadBool("Options", "OEM", false));
  EXPECT_EQ(ini.ReadString("Options", "WorkDir", "/def/"), "/def/");
  // There is nothing to merge the new key into, so the old bytes are kept as a.ini.bak and the new
  // file holds this key alone.
  ini.WriteBool("Options", "OEM", true);
  EXPECT_EQ(ReadFileBytes(dir.File("a.ini.bak")), binary);
  EXPECT_EQ(ReadFileBytes(ini.FileName()), "[Options]\nOEM=1\n");
  // The new file is whole: later writes keep no further copies.
  ini.WriteBool("Options", "OEM", false);
  EXPECT_EQ(OtherEntries(dir.Path(), {"a.ini", "a.ini.bak"}), std::vector<std::string>{});
}

TEST(IniFile, EarlierCopiesAreNotReplaced) {
  TempDir dir;
  dir.Write("a.ini.bak", "first copy");
  // The length keeps the leading NUL in the text, which makes this a file that must be copied
  // before it is replaced.
  IniFile ini(dir.Write("a.ini", std::string("\0\1\2", 3)));
  ini.WriteBool("S", "k", true);
  EXPECT_EQ(ReadFileBytes(dir.File("a.ini.bak")), "first copy");
  // With a.ini.bak taken, the copy moves on to the next name, .bak2.
  EXPECT_EQ(ReadFileBytes(dir.File("a.ini.bak2")), std::string("\0\1\2", 3));
}

TEST(IniFile, TextThatARewriteWouldNotKeepWholeIsCopiedFirst) {
  TempDir dir;
  // One line has no '=' and is neither a section nor a comment. Unlike the binary file, this one
  // still reads as an ini file, so its keys survive the write while the copy keeps the full text.
  const std::string original = "[Options]\nOEM=1\nnot an ini line\n; closing remark\n";
  IniFile ini(dir.Write("a.ini", original));
  EXPECT_TRUE(ini.ReadBool("Options", "OEM", false));
  ini.WriteBool("Options", "SameDir", true);
  EXPECT_EQ(ReadFileBytes(dir.File("a.ini.bak")), original);
  EXPECT_TRUE(ini.ReadBool("Options", "OEM", false));
  EXPECT_TRUE(ini.ReadBool("Options", "SameDir", false));
}

TEST(IniFile, HugeFileReadsAsDefaultsAndIsKept) {
  TempDir dir;
  const std::string path = dir.Write("a.ini", "[Options]\nOEM=1\n");
  // The file grows to one byte over the limit, filled up with zero bytes. The valid lines at its
  // start must then count for nothing.
  fs::resize_file(path, kIniFileMax + 1);
  IniFile ini(path);
  EXPECT_FALSE(ini.ReadBool("Options", "OEM", false));
  ini.WriteBool("Options", "OEM", false);
  EXPECT_EQ(fs::file_size(dir.File("a.ini.bak")), kIniFileMax + 1);
  EXPECT_EQ(ReadFileBytes(path), "[Options]\nOEM=0\n");
}

TEST(IniFile, DirectoryOfThatNameReadsAsDefaultsAndRefusesWrites) {
  TempDir dir;
  const std::string path = dir.File("a.ini");
  fs::create_directory(path);
  // With an entry inside, Snapshot of this path has a name to compare, and anything that cleared
  // the directory away would show.
  dir.Write("a.ini/inside", "x");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Options", "WorkDir", "/d/"), "/d/");
  ExpectRefused([&] { ini.WriteString("Options", "WorkDir", "/w/"); }, path, "Is a directory");
  EXPECT_EQ(ReadFileBytes(dir.File("a.ini/inside")), "x");
}

TEST(IniFile, WriteThroughAnotherUsersLinkToADirectoryInAStickyDirectoryIsRefused) {
  if (!test::CanRunAsOtherUsers()) {
    GTEST_SKIP() << "links of other users need root";
  }
  const test::PlantedDirectoryLink planted(test::kAlice, test::kMallory);
  ASSERT_TRUE(planted.Ok());
  const std::string path = planted.Link() + "/NOTES.TXT";
  // The write runs as kAlice, because the rule under test depends on who follows the link. As
  // above, 0 stands for the expected refusal.
  const int result = test::RunAsUser(test::kAlice, test::kAlice, {}, [&] {
    try {
      IniFile(path).WriteBool("Options", "OEM", true);
      return 1;
    } catch (const FileError& e) {
      return e.ErrorText() == "Symbolic link of another user in a shared directory, not followed" &&
                     e.FileName() == path
                 ? 0
                 : 2;
    }
  });
  EXPECT_EQ(result, 0) << "1: written through the link, 2: another error";
  // An error alone does not show that nothing was written first, so the notes are compared too.
  EXPECT_EQ(planted.Notes(), planted.kNotes);
}

}  // namespace
}  // namespace veskor
