// Loading and saving the text model's file.
#include "textmodel/textmodel.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"
#include "tests/textmodel/alltext.h"

namespace veskor {
namespace {

using test::AllText;
using test::Paragraphs;
using test::Printable;
using test::ReadFileBytes;
using test::RunUnprivileged;
using test::TempDir;

// --- loading and saving ---

TEST(TextModel, LoadSplitsParagraphsAtCrLfAndLoneCr) {
  struct Case {
    std::string bytes;
    std::vector<std::string> paras;
  };
  // In "a\r\r\nb" the first CR stands alone and the second pairs with the LF, which gives an empty
  // paragraph between them. The byte 0x1A ends the text wherever it stands, and nothing behind it
  // is loaded. One literal is written in two parts because a hex escape swallows each hex digit
  // that follows, and "c" and "d" are such digits.
  const Case cases[] = {
      {"", {""}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb", {"a\nb"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a\n", "b"}},
      {"a\r\n\nb", {"a", "\nb"}},
      {"ab\x1A"
       "cd\r\nef",
       {"ab"}},
      {"ab\r\x1A\n", {"ab", ""}},
      {"\x1A", {""}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    TextModel m;
    m.LoadFromFile(dir.Write("in.txt", c.bytes));
    EXPECT_EQ(Paragraphs(m), c.paras) << Printable(c.bytes);
    EXPECT_TRUE(m.IsOpen());
    EXPECT_FALSE(m.Modified());
  }
}

TEST(TextModel, LoadAcrossReadChunksKeepsCrLfPairs) {
  // A CR LF pair split by the 1 MiB read chunk is still one line break.
  std::string bytes((1 << 20) - 1, 'x');
  // The 1048575 bytes before it make the CR the last byte of the first chunk and the LF the first
  // byte of the second.
  bytes += "\r\nend";
  TempDir dir;
  TextModel m;
  m.LoadFromFile(dir.Write("big.txt", bytes));
  ASSERT_EQ(m.Buffer().ParagraphCount(), 2u);
  EXPECT_EQ(m.Buffer().Paragraph(1), "end");
  // TextSize counts a break as two bytes, so it equals the size of a file that uses only CR LF.
  EXPECT_EQ(m.TextSize(), bytes.size());
}

TEST(TextModel, SaveWritesCrLfAndLeavesOutEmptyLastParagraph) {
  struct Case {
    std::string loaded;
    std::string saved;
  };
  // Each paragraph is written with a CR LF behind it, except a last one that is empty. The fifth
  // case holds "a", "", "", "b", "" and "": the first five get their break and the sixth is
  // dropped, so the file comes back unchanged. "abc" gains a break it did not have.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc\r\n"},
      {"abc\r\n", "abc\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\r\n\r\n\r\nb\r\n\r\n", "a\r\n\r\n\r\nb\r\n\r\n"},
      {"a\nb", "a\nb\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    TextModel m;
    m.SetText(c.loaded);
    m.SaveToFile(dir.File("out.txt"));
    EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), c.saved) << Printable(c.loaded);
  }
}

TEST(TextModel, EveryByteSurvivesLoadEditElsewhereAndSave) {
  std::string line;
  // The counter is an int because a byte-sized one would wrap at 255 and never reach 256.
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != 0x1A) {  // the two bytes that structure a text file
      line.push_back(static_cast<char>(b));
    }
  }
  TempDir dir;
  const std::string path = dir.Write("bytes.txt", line + "\r\nsecond\r\n");
  TextModel m;
  m.LoadFromFile(path);
  // Offset 6 is the end of "second", so the line with all the byte values goes through load and
  // save without being edited itself.
  m.SetCaret({1, 6});
  m.TypeChar('!');
  m.SaveToFile(path);
  EXPECT_EQ(ReadFileBytes(path), line + "\r\nsecond!\r\n");
  EXPECT_FALSE(m.Modified());
}

TEST(TextModel, SaveClearsModifiedAndEmptyNameDoesNothing) {
  TempDir dir;
  TextModel m;
  m.SetText("abc");
  m.TypeChar('x');
  ASSERT_TRUE(m.Modified());
  // An empty name raises no error and writes nothing, so the text still counts as modified.
  m.SaveToFile("");
  EXPECT_TRUE(m.Modified());
  m.SaveToFile(dir.File("out.txt"));
  EXPECT_FALSE(m.Modified());
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), "xabc\r\n");
  // Saving unchanged text still rewrites the file.
  test::WriteFileBytes(dir.File("out.txt"), "other");
  // Modified is already false here, yet the save must not be skipped, since the file on disk has
  // changed meanwhile.
  m.SaveToFile(dir.File("out.txt"));
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), "xabc\r\n");
}

TEST(TextModel, SaveKeepsFileModeAndLeavesNoWorkFile) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "old");
  // 0640 differs from the 0644 a new file gets under the common umask 022, so a save that swaps in
  // a new file without carrying the mode over would show.
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  TextModel m;
  m.SetText("new");
  m.SaveToFile(path);
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
  // One directory entry means that only out.txt is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(TextModel, SaveThroughSymlinkReplacesTheTarget) {
  TempDir dir;
  const std::string target = dir.Write("real.txt", "old");
  std::filesystem::create_symlink(target, dir.File("link.txt"));
  TextModel m;
  m.SetText("new");
  m.SaveToFile(dir.File("link.txt"));
  // Renaming a new file onto the link would turn it into a regular file and leave real.txt with
  // its old content; these two checks catch both.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadFileBytes(target), "new\r\n");
}

TEST(TextModel, SaveToADeviceWritesIntoItRatherThanReplacingIt) {
  TextModel m;
  m.SetText("discarded");
  m.SaveToFile("/dev/null");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(m.Modified());
}

TEST(TextModel, FailedSaveRaisesKeepsOldFileAndModifiedFlag) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "previous content");
  TextModel m;
  m.SetText(std::string(100000, 'x'));
  m.TypeChar('y');
  // A file size limit makes the write fail part way, like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, because an unprivileged process cannot raise a hard limit
  // again. 20000 bytes is well below the 100003 the save would write.
  small.rlim_cur = 20000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(m.SaveToFile(path), FileError);
  // The limit applies to the whole process, so it is lifted before anything else writes a file.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_TRUE(m.Modified());
  EXPECT_EQ(ReadFileBytes(path), "previous content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(m.TextSize(), 100001u);
}

// A directory the unprivileged user can reach (the private test directory is not), removed
// with its contents afterwards.
class SharedDir {
 public:
  // mkdtemp overwrites the six X characters in the string's own buffer, so path_ holds the real
  // name from then on.
  SharedDir() : path_((std::filesystem::temp_directory_path() / "veskor-save-XXXXXX").string()) {
    // mkdtemp creates the directory with mode 0700, which shuts out other users; the chmod that
    // follows opens it for them.
    if (::mkdtemp(path_.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
    }
    ::chmod(path_.c_str(), 0755);
  }
  // A test may have left the directory at 0555, where an owner other than root cannot remove
  // entries, so write access comes back first.
  ~SharedDir() {
    ::chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_);
  }
  // A copy would remove the same directory a second time.
  SharedDir(const SharedDir&) = delete;
  SharedDir& operator=(const SharedDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void SetMode(mode_t mode) const { ::chmod(path_.c_str(), mode); }
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  std::string path_;
};

// Outcomes of a save run by an unprivileged user.
enum SaveOutcome { kSaved = 0, kRefused = 1, kNotRefused = 2, kWrongError = 3 };

// Types '!' in front of the text and saves it as the unprivileged user, which is why a successful
// save of "new" leaves "!new". The result is one of the SaveOutcome values.
int SaveAsUser(const std::string& text, const std::string& path, bool expectRefusal,
               rlim_t sizeLimit = RLIM_INFINITY) {
  return RunUnprivileged([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    if (sizeLimit != RLIM_INFINITY) {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = sizeLimit;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    TextModel m;
    m.SetText(text);
    m.TypeChar('!');
    try {
      m.SaveToFile(path);
    } catch (const FileError& e) {
      if (!expectRefusal) {
        return kWrongError;
      }
      // A refusal only counts if the error carries the path as it was given and the text is still
      // marked as modified.
      return e.FileName() == path && m.Modified() ? kRefused : kWrongError;
    }
    // Reached when nothing was thrown. That is wrong if a refusal was expected; otherwise the save
    // must also have cleared the modified flag.
    return expectRefusal ? kNotRefused : (m.Modified() ? kWrongError : kSaved);
  });
}

TEST(TextModel, SaveInADirectoryWithoutWriteAccessRewritesTheFileInPlace) {
  SharedDir dir;
  const std::string path = dir.File("out.txt");
  test::WriteFileBytes(path, "previous content");
  // Mode 0666 lets the other user write the file itself, while 0555 on the directory keeps any new
  // file from being created beside it. Writing in place is the only way left.
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  dir.SetMode(0555);
  EXPECT_EQ(SaveAsUser("new", path, false), kSaved);
  EXPECT_EQ(ReadFileBytes(path), "!new\r\n");
  EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(TextModel, FailedSaveInPlaceKeepsTheOldFile) {
  SharedDir dir;
  const std::string path = dir.File("out.txt");
  test::WriteFileBytes(path, "previous content");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  dir.SetMode(0555);
  // The limit stops the new text part way, as a full disk would.
  EXPECT_EQ(SaveAsUser(std::string(100000, 'x'), path, true, 20000), kRefused);
  EXPECT_EQ(ReadFileBytes(path), "previous content");
}

TEST(TextModel, SaveRefusesAReadOnlyFile) {
  SharedDir dir;
  const std::string path = dir.File("out.txt");
  test::WriteFileBytes(path, "protected");
  // The directory is opened to everyone next, so the file could be replaced by a rename despite
  // its mode 0444. The save has to respect the file's own mode.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ::chmod(dir.File("").c_str(), 0777);
  EXPECT_EQ(SaveAsUser("new", path, true), kRefused);
  EXPECT_EQ(ReadFileBytes(path), "protected");
  EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(TextModel, SaveErrorsNameTheFile) {
  TempDir dir;
  TextModel m;
  m.SetText("abc");
  m.TypeChar('x');
  // The first path lies in a directory that does not exist, the second is itself a directory.
  for (const std::string& path : {dir.File("missing/out.txt"), dir.Path()}) {
    try {
      m.SaveToFile(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const FileError& e) {
      EXPECT_EQ(e.FileName(), path);
    }
    EXPECT_TRUE(m.Modified());
  }
}

TEST(TextModel, IsOpenLoadsFileNameAndFalseEmpties) {
  TempDir dir;
  TextModel m;
  // Naming the file does not read it; SetIsOpen(true) does. This is why the missing name further
  // down raises its error only there.
  m.SetFileName(dir.Write("in.txt", "one\r\ntwo\r\n"));
  m.SetIsOpen(true);
  EXPECT_TRUE(m.IsOpen());
  EXPECT_EQ(m.TextSize(), 10u);
  // Set so that closing has something to clear. MarkerLine gives 0 for a marker that is not set.
  m.SetMarker(1);
  m.SetIsOpen(false);
  EXPECT_FALSE(m.IsOpen());
  EXPECT_EQ(m.TextSize(), 0u);
  EXPECT_EQ(m.MarkerLine(1), 0);

  m.SetFileName(dir.File("missing.txt"));
  // After a failed opening the model stays closed and empty.
  EXPECT_THROW(m.SetIsOpen(true), FileError);
  EXPECT_FALSE(m.IsOpen());
  EXPECT_EQ(m.TextSize(), 0u);
}

TEST(TextModel, FailedLoadKeepsTheTextShown) {
  TempDir dir;
  TextModel m;
  m.SetText("keep me");
  // Unlike a failed SetIsOpen(true), which follows a close, a failed LoadFromFile must leave the
  // present text alone.
  EXPECT_THROW(m.LoadFromFile(dir.File("missing.txt")), FileError);
  EXPECT_EQ(AllText(m), "keep me");
}

TEST(TextModel, SaveThroughAnotherUsersLinkToADirectoryInAStickyDirectoryIsRefused) {
  if (!test::CanRunAsOtherUsers()) {
    GTEST_SKIP() << "links of other users need root";
  }
  const test::PlantedDirectoryLink planted(test::kAlice, test::kMallory);
  ASSERT_TRUE(planted.Ok());
  // The link is a directory in the middle of the path and not its last part, so a check of the
  // final name alone would miss it.
  const std::string path = planted.Link() + "/NOTES.TXT";
  const int result = test::RunAsUser(test::kAlice, test::kAlice, {}, [&] {
    TextModel m;
    m.SetText("typed");
    try {
      m.SaveToFile(path);
    } catch (const FileError& e) {
      // The message is compared word for word, so changing its wording means changing it here too.
      return e.ErrorText() == "Symbolic link of another user in a shared directory, not followed" &&
                     e.FileName() == path
                 ? 0
                 : 2;
    }
    return 1;
  });
  EXPECT_EQ(result, 0) << "1: saved through the link, 2: another error";
  EXPECT_EQ(planted.Notes(), planted.kNotes);
}

}  // namespace
}  // namespace veskor
