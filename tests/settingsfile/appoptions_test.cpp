/*
 * Loads and stores the program's options through settings files in a temporary home directory and
 * checks both the values in memory and the exact bytes on disk. Word wrap is kept by the editor
 * and not in AppOptions, so each load and store also takes an Editor, here a small struct. The
 * fixture points HOME and XDG_CONFIG_HOME at the temporary directory before each test, because the
 * default directories and the settings file's own path come from them. The last test reads the
 * stored file back through a separate program, so that nothing held in this process can hide a
 * wrong write.
 */
#include "settingsfile/appoptions.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "settingsfile/inifile.h"
#include "tests/settingsfile/hex.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using test::Hex;
using test::ReadFileBytes;
using test::TempDir;

// Stands in for the editor and counts the calls, so that a test can tell a setting made once from
// one made repeatedly or not at all.
struct Editor : WordWrapAccess {
  bool wrap = false;
  int sets = 0;
  bool WordWrap() const override { return wrap; }
  void SetWordWrap(bool on) override {
    wrap = on;
    ++sets;
  }
};

// A temporary home and configuration directory for one test.
class AppOptionsTest : public testing::Test {
 protected:
  // The environment belongs to the whole process and is not put back afterwards. Setting both
  // variables before each test undoes what an earlier one changed, such as the removal of
  // XDG_CONFIG_HOME. Path() ends in a slash, hence "config" without one.
  void SetUp() override {
    ASSERT_EQ(::setenv("HOME", home_.Path().c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", (home_.Path() + "config").c_str(), 1), 0);
  }
  // Writes the same file name each time, so a second call in a test replaces the earlier settings.
  std::string Settings(const std::string& text) { return home_.Write("veskor.INI", text); }

  TempDir home_;
};

TEST_F(AppOptionsTest, BeforeLoadingBooleansAreOffAndTextsEmpty) {
  const AppOptions options;
  EXPECT_FALSE(options.ShowHints || options.SavePos || options.Oem || options.ShowHref ||
               options.SameDir);
  // The joined text is empty only if all three are.
  EXPECT_EQ(options.WorkDir + options.OutputDir + options.SavedOutputDir, "");
}

TEST_F(AppOptionsTest, WithoutASettingsFileTheDefaultsHold) {
  const IniFile ini(home_.File("missing.INI"));
  AppOptions options;
  Editor editor;
  LoadOptions(ini, options, editor);
  EXPECT_TRUE(editor.wrap);
  // Word wrap is handed over exactly once, even when its value is just the default.
  EXPECT_EQ(editor.sets, 1);
  EXPECT_TRUE(options.ShowHints);
  EXPECT_TRUE(options.SavePos);
  EXPECT_FALSE(options.Oem);
  EXPECT_FALSE(options.ShowHref);
  EXPECT_FALSE(options.SameDir);
  EXPECT_EQ(options.WorkDir, home_.Path());
  EXPECT_EQ(options.OutputDir, home_.Path());
  // Not a stored setting: a load without a file leaves it empty, though the two other directories
  // become the home directory.
  EXPECT_EQ(options.SavedOutputDir, "");
}

TEST_F(AppOptionsTest, StoredValuesFollowTheIntegerRules) {
  // Section and key names match in any case. A nonzero number such as 2 counts as on, and a text
  // that is no integer gives the key's default: "yes" leaves ShowHints on.
  const IniFile ini(
      Settings("[options]\n"
               "wordwrap=0\n"
               "SavePos=0x1\n"
               "OEM=2\n"
               "ShowHints=yes\n"
               "ShowHref=\n"
               "SameDir=$0\n"
               "WorkDir=/w/\n"
               "OutputDir=\n"));
  AppOptions options;
  // SameDir and word wrap start as on, so that an off after the load must have come from the load.
  options.SameDir = true;
  Editor editor;
  editor.wrap = true;
  LoadOptions(ini, options, editor);
  EXPECT_FALSE(editor.wrap);
  EXPECT_TRUE(options.SavePos);
  EXPECT_TRUE(options.Oem);
  EXPECT_TRUE(options.ShowHints);
  EXPECT_FALSE(options.ShowHref);
  EXPECT_FALSE(options.SameDir);
  EXPECT_EQ(options.WorkDir, "/w/");
  // An empty output directory is a value of its own: the source file's directory.
  EXPECT_EQ(options.OutputDir, "");

  // Loads into the same options, where OEM is still on from the first file, to show that a stored
  // 0 replaces it.
  const IniFile zero(Settings("[Options]\nOEM=0\n"));
  LoadOptions(zero, options, editor);
  EXPECT_FALSE(options.Oem);
}

TEST_F(AppOptionsTest, LongDirectoriesAreCutAtTheTextLimit) {
  const std::string dir300 = "/" + std::string(298, 'd') + "/";
  const std::string path = Settings("[Options]\nWorkDir=" + dir300 + "\n");
  AppOptions options;
  Editor editor;
  LoadOptions(IniFile(path, PathStyle::Dos), options, editor);
  // The directory has 1 + 298 + 1 = 300 bytes. The cut at 255 is by length alone, so what remains
  // is the slash and 254 letters, without the closing slash.
  EXPECT_EQ(options.WorkDir, dir300.substr(0, 255));
  // A path of this platform keeps up to 4095 bytes.
  LoadOptions(IniFile(path), options, editor);
  EXPECT_EQ(options.WorkDir, dir300);
}

TEST_F(AppOptionsTest, StoreWritesVersionAndEveryKeyInOrder) {
  IniFile ini(home_.File("new.INI"));
  AppOptions options;
  options.ShowHints = true;
  options.Oem = true;
  options.SameDir = true;
  options.WorkDir = "/home/u/html/";
  options.OutputDir = "/home/u/html/";
  options.SavedOutputDir = "/set/aside/";
  Editor editor;
  editor.wrap = true;
  // SavedOutputDir is set above but must not reach the file: OutputDir is written as it stands
  // even with SameDir on. Html5 is off and has no key yet, so none is added.
  StoreOptions(ini, options, editor);
  EXPECT_EQ(ReadFileBytes(ini.FileName()),
            "[Program]\n"
            "Version=VESKOR 1.1\n"
            "\n\n"
            "[Options]\n"
            "WordWrap=1\n"
            "OutputDir=/home/u/html/\n"
            "ShowHints=1\n"
            "SavePos=0\n"
            "OEM=1\n"
            "ShowHref=0\n"
            "SameDir=1\n"
            "WorkDir=/home/u/html/\n");
}

// Keys that exist are rewritten where they stand, in the file's order and not in the order of a
// new file. Sections come out two empty lines apart, and the comment line stays with the section
// after it.
TEST_F(AppOptionsTest, StoreRewritesAllKeysAndLeavesOtherSectionsAlone) {
  const std::string path = Settings(
      "[Program]\nVersion=old\n"
      "[Options]\nOEM=0\nShowHints=0\nWordWrap=0\nSavePos=0\nShowHref=0\nSameDir=0\n"
      "WorkDir=/a/\nOutputDir=/b/\n"
      "; placement\n[WindowsRestorer]\nTMainForm_Width=640\n");
  IniFile ini(path);
  AppOptions options;
  Editor editor;
  LoadOptions(ini, options, editor);
  StoreOptions(ini, options, editor);
  EXPECT_EQ(ReadFileBytes(path),
            "[Program]\nVersion=VESKOR 1.1\n\n\n"
            "[Options]\nOEM=0\nShowHints=0\nWordWrap=0\nSavePos=0\nShowHref=0\nSameDir=0\n"
            "WorkDir=/a/\nOutputDir=/b/\n\n\n"
            "; placement\n[WindowsRestorer]\nTMainForm_Width=640\n");
}

// Today's pages: off in a file without the key, which a store leaves without it until the option
// has been on; keys this program does not know stay where they are.
TEST_F(AppOptionsTest, TodaysPagesIsReadAsOffWhenAbsentAndStoredOnceItHasBeenOn) {
  const std::string older =
      "[Options]\nOEM=0\nShowHints=0\nWordWrap=0\nSavePos=0\nShowHref=0\nSameDir=0\n"
      "WorkDir=/a/\nOutputDir=/b/\nLater=7\n";
  const struct {
    const char* file;
    bool loaded;
    bool setTo;
    const char* stored;  // the key's value after the store; empty when absent
  } cases[] = {
      {"", false, false, ""},
      {"", false, true, "1"},
      {"Html5=1\n", true, false, "0"},
      {"Html5=0\n", false, false, "0"},
      {"Html5=yes\n", false, true, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Settings(older + c.file);
    IniFile ini(path);
    AppOptions options;
    // Starts as the opposite of the expected value, so a load that left the option alone would
    // fail.
    options.Html5 = !c.loaded;
    Editor editor;
    LoadOptions(ini, options, editor);
    EXPECT_EQ(options.Html5, c.loaded);
    options.Html5 = c.setTo;
    StoreOptions(ini, options, editor);
    // HasKey is needed beside ReadString, whose empty default would look the same as a key stored
    // without a value.
    EXPECT_EQ(ini.HasKey("Options", "Html5"), *c.stored != '\0');
    EXPECT_EQ(ini.ReadString("Options", "Html5", ""), c.stored);
    EXPECT_EQ(ini.ReadString("Options", "Later", ""), "7");
  }
  // With the option never on the file is byte for byte what the written rules store.
  const std::string path = Settings(older);
  IniFile ini(path);
  AppOptions options;
  Editor editor;
  LoadOptions(ini, options, editor);
  StoreOptions(ini, options, editor);
  // The file had no [Program] section, so that one is added at the end, and the lines before it
  // keep their bytes.
  EXPECT_EQ(ReadFileBytes(path), older + "\n\n[Program]\nVersion=VESKOR 1.1\n");
}

TEST_F(AppOptionsTest, RefusedWriteStopsTheRestAndChangesNothingInMemory) {
  // The third write, OutputDir, cannot be stored; the two before it are made, none after it.
  IniFile ini(home_.File("new.INI"));
  AppOptions options;
  // A value with a line break would spread over two lines of the file, so the write is refused.
  options.OutputDir = "/two\nlines/";
  options.WorkDir = "/w/";
  options.Oem = true;
  const AppOptions before = options;
  Editor editor;
  EXPECT_THROW(StoreOptions(ini, options, editor), FileError);
  EXPECT_EQ(ReadFileBytes(ini.FileName()),
            "[Program]\nVersion=VESKOR 1.1\n\n\n[Options]\nWordWrap=0\n");
  EXPECT_EQ(options.OutputDir, before.OutputDir);
  EXPECT_EQ(options.WorkDir, before.WorkDir);

  // A read-only file refuses the first write.
  const std::string path = Settings("[Options]\nOEM=0\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  IniFile readOnly(path);
  EXPECT_THROW(StoreOptions(readOnly, before, editor), FileError);
  // The version and word wrap come before the OutputDir that cannot be stored. Unchanged bytes
  // therefore show that the very first write was refused, and not just the third.
  EXPECT_EQ(ReadFileBytes(path), "[Options]\nOEM=0\n");
}

TEST_F(AppOptionsTest, SettingsFileLivesInTheConfigurationDirectory) {
  EXPECT_EQ(IniFileName(), home_.Path() + "config/settingsfile_appoptions_test.INI");
  // Without the variable the path falls back to .config under HOME. It stays unset until the next
  // SetUp.
  ASSERT_EQ(::unsetenv("XDG_CONFIG_HOME"), 0);
  EXPECT_EQ(IniFileName(), home_.Path() + ".config/settingsfile_appoptions_test.INI");
}

// What the reader program prints for the options: a new run's view of the file.
std::string ReadInNewProcess(const std::string& path) {
  // The command goes through the shell, and the single quotes keep blanks in either path from
  // splitting it. Neither path may itself contain a single quote.
  const std::string command = std::string("'") + VESKOR_OPTIONS_READER + "' '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string out;
  char buf[4096];
  // Reads until the pipe ends, before pclose waits for the reader. Bytes are appended by count, so
  // a zero byte would not cut the output.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) {
    out.append(buf, n);
  }
  EXPECT_EQ(::pclose(pipe), 0);
  return out;
}

TEST_F(AppOptionsTest, StoredOptionsReadBackInANewProcessIntact) {
  struct Case {
    bool wrap, hints, pos, oem, href, same;
    std::string work, output;
  };
  // The directories hold what a line-based format could mistake for its own syntax: '=', ';', '#',
  // brackets, quotes and a leading blank, besides bytes that are not valid UTF-8. The longest has
  // 1 + 4093 + 1 = 4095 bytes, the most that a path of this platform keeps.
  const std::vector<Case> cases = {
      {false, false, false, true, true, true, "/home/u/R\xC3\xA9pertoire \xC3\xA9t\xC3\xA9/",
       "/srv/a=b;c#d [x]/"},
      {true, true, true, false, false, false, "/", ""},
      {true, false, true, false, true, false, "\"/quoted/\"", "/trailing blank /"},
      {false, true, false, true, false, true, " /leading/\x81\xE9\xFF/",
       "/" + std::string(4093, 'p') + "/"},
  };
  for (const Case& c : cases) {
    const std::string path = home_.File("roundtrip.INI");
    // Each case starts without a file, so no key of the case before can make up for one that was
    // not written.
    std::remove(path.c_str());
    IniFile ini(path);
    AppOptions options;
    options.ShowHints = c.hints;
    options.SavePos = c.pos;
    options.Oem = c.oem;
    options.ShowHref = c.href;
    options.SameDir = c.same;
    options.WorkDir = c.work;
    options.OutputDir = c.output;
    options.SavedOutputDir = "/never/stored/";
    Editor editor;
    editor.wrap = c.wrap;
    StoreOptions(ini, options, editor);
    // Directories are compared in hexadecimal, which shows blanks and non-UTF-8 bytes plainly in a
    // failure. The last line must be empty although SavedOutputDir was set above.
    EXPECT_EQ(ReadInNewProcess(path),
              "WordWrap=" + std::to_string(c.wrap) + "\nShowHints=" + std::to_string(c.hints) +
                  "\nSavePos=" + std::to_string(c.pos) + "\nOem=" + std::to_string(c.oem) +
                  "\nShowHref=" + std::to_string(c.href) + "\nSameDir=" + std::to_string(c.same) +
                  "\nWorkDir=" + Hex(c.work) + "\nOutputDir=" + Hex(c.output) +
                  "\nSavedOutputDir=\n")
        << "work " << c.work;
  }
}

}  // namespace
}  // namespace veskor
