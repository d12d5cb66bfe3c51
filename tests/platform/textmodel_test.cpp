/*
 * Drives the text model through loading, saving, wrapping, selection, editing, undo, caret moves,
 * markers and search, and checks the text and positions that result. Text enters through SetText
 * or LoadFromFile, is held as paragraphs in a TextBuffer, and is read back through AllText, which
 * shows paragraph breaks as '|', or through Paragraphs. Two kinds of position appear: TextPos is a
 * paragraph and byte offset from 0, LineColumn a display line and column from 1, so the two differ
 * once word wrap is on. Saves that depend on file permissions run through RunUnprivileged and
 * report an outcome code. The random tests use fixed seeds and compare with a plain reference, or
 * with the text before and after undo.
 */
#include "platform/textmodel.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/fileerror.h"
#include "platform/cp1252.h"
#include "platform/textbuffer.h"
#include "platform/textsearch.h"
#include "tests/platform/alltext.h"
#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"
#include "tests/support/unprivileged.h"

namespace veskor {
namespace {

using test::AllText;

using test::RunUnprivileged;

using test::Printable;
using test::ReadFileBytes;
using test::TempDir;

// Copies the paragraphs out of the buffer one by one, so a test sees exactly where the breaks fell
// and which LF stayed inside a paragraph as data.
std::vector<std::string> Paragraphs(const TextModel& m) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < m.Buffer().ParagraphCount(); ++i) {
    out.emplace_back(m.Buffer().Paragraph(i));
  }
  return out;
}

// --- loading and saving ---

TEST(TextModel, LoadSplitsParagraphsAtCrLfAndLoneCr) {
  struct Case {
    std::string bytes;
    std::vector<std::string> paras;
  };
  // CR LF is one break and so is a CR by itself, while a lone LF is data: "a\r\r\nb" has a lone CR
  // and then a pair, which gives an empty paragraph in between. 0x1A ends the text, so in
  // "ab\r\x1A\n" the CR still breaks the line and the final LF is dropped.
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
  // byte of the second. A loader that looked for pairs within one chunk would see two separate
  // bytes here.
  bytes += "\r\nend";
  TempDir dir;
  TextModel m;
  m.LoadFromFile(dir.Write("big.txt", bytes));
  ASSERT_EQ(m.Buffer().ParagraphCount(), 2u);
  EXPECT_EQ(m.Buffer().Paragraph(1), "end");
  // A break counts as two bytes, so the size equals that of the file: 1048575 + 2 + 3.
  EXPECT_EQ(m.TextSize(), bytes.size());
}

TEST(TextModel, SaveWritesCrLfAndLeavesOutEmptyLastParagraph) {
  struct Case {
    std::string loaded;
    std::string saved;
  };
  // A paragraph is written with CR LF behind it, except an empty last one, so "abc" and "abc\r\n"
  // save alike. Just one empty paragraph is left out at the end: "b\r\n\r\n" keeps its blank line.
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
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != 0x1A) {  // the two bytes that structure a text file
      line.push_back(static_cast<char>(b));
    }
  }
  TempDir dir;
  // The first line holds 254 byte values, NUL and LF among them. A loader or saver that treated
  // either as a terminator would change the line.
  const std::string path = dir.Write("bytes.txt", line + "\r\nsecond\r\n");
  TextModel m;
  m.LoadFromFile(path);
  // Paragraph 1 is "second", six bytes long, so offset 6 is its end. The edit stays out of the
  // line with the special bytes.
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
  // Typing is what sets Modified; the caret stands at the start after SetText, hence "xabc" below.
  m.TypeChar('x');
  ASSERT_TRUE(m.Modified());
  m.SaveToFile("");
  EXPECT_TRUE(m.Modified());
  m.SaveToFile(dir.File("out.txt"));
  EXPECT_FALSE(m.Modified());
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), "xabc\r\n");
  // Saving unchanged text still rewrites the file.
  test::WriteFileBytes(dir.File("out.txt"), "other");
  m.SaveToFile(dir.File("out.txt"));
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), "xabc\r\n");
}

TEST(TextModel, SaveKeepsFileModeAndLeavesNoWorkFile) {
  TempDir dir;
  const std::string path = dir.Write("out.txt", "old");
  // Set explicitly, so that the expected mode does not depend on the umask of the test run.
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  TextModel m;
  m.SetText("new");
  m.SaveToFile(path);
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
  // Counts the directory's entries. A second one would be a work file that the save left behind.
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
  // Renaming a new file onto the link's own name would turn the link into a plain file and leave
  // the target with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadFileBytes(target), "new\r\n");
}

TEST(TextModel, SaveToADeviceWritesIntoItRatherThanReplacingIt) {
  TextModel m;
  m.SetText("discarded");
  // With enough rights, renaming a work file over the device would replace it by a plain file, so
  // the text has to be written into the device itself.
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
  // The default action of SIGXFSZ would kill the test process; with the signal ignored, the write
  // returns an error that SaveToFile can turn into a FileError.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Lowers the soft limit and leaves the hard one alone, because raising a hard limit again needs
  // privileges.
  small.rlim_cur = 20000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(m.SaveToFile(path), FileError);
  // The limit holds for the whole process, so it is lifted before anything else is checked.
  // EXPECT_THROW does not leave the test when it fails, so this line is reached in that case too.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_TRUE(m.Modified());
  // The old content must survive although about 20000 bytes of new text could be written before
  // the error.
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
  SharedDir() : path_((std::filesystem::temp_directory_path() / "veskor-save-XXXXXX").string()) {
    // mkdtemp replaces the six X in path_ itself and creates the directory with mode 0700, which
    // the chmod below opens to other users. ADD_FAILURE is used because the ASSERT macros return
    // from the function, which a constructor does not allow.
    if (::mkdtemp(path_.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
    }
    ::chmod(path_.c_str(), 0755);
  }
  // A test may have taken away write access with SetMode. It has to come back first, as entries
  // cannot be removed from a directory without it, unless the process is privileged.
  ~SharedDir() {
    ::chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_);
  }
  // The object owns the directory on disk; a copy would remove it a second time, or while the
  // other still uses it.
  SharedDir(const SharedDir&) = delete;
  SharedDir& operator=(const SharedDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // To be called after the files are in place: with mode 0555 an ordinary user can no longer
  // create any.
  void SetMode(mode_t mode) const { ::chmod(path_.c_str(), mode); }
  // The iterator skips "." and "..", so a directory with one file counts 1.
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  std::string path_;
};

// Outcomes of a save run by an unprivileged user.
enum SaveOutcome { kSaved = 0, kRefused = 1, kNotRefused = 2, kWrongError = 3 };

// Types into a fresh model, saves it as the unprivileged user and folds exception, file name and
// Modified flag into one SaveOutcome. The caller then checks what is on disk. A sizeLimit other
// than RLIM_INFINITY makes the write fail part way.
int SaveAsUser(const std::string& text, const std::string& path, bool expectRefusal,
               rlim_t sizeLimit = RLIM_INFINITY) {
  return RunUnprivileged([&] {
    // Without this, running into the size limit would end the process by signal and no outcome
    // would be returned.
    std::signal(SIGXFSZ, SIG_IGN);
    if (sizeLimit != RLIM_INFINITY) {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = sizeLimit;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    TextModel m;
    m.SetText(text);
    // Sets Modified, so that its later state tells whether the save cleared it. The '!' goes in at
    // the start: "new" is saved as "!new".
    m.TypeChar('!');
    try {
      m.SaveToFile(path);
    } catch (const FileError& e) {
      if (!expectRefusal) {
        return kWrongError;
      }
      // A refusal counts just when the error names the path as passed in and the text is still
      // marked as modified.
      return e.FileName() == path && m.Modified() ? kRefused : kWrongError;
    }
    return expectRefusal ? kNotRefused : (m.Modified() ? kWrongError : kSaved);
  });
}

TEST(TextModel, SaveInADirectoryWithoutWriteAccessRewritesTheFileInPlace) {
  SharedDir dir;
  const std::string path = dir.File("out.txt");
  test::WriteFileBytes(path, "previous content");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  // Mode 0555 forbids new entries in the directory, so no work file can be created beside the
  // target. The file's own 0666 still lets the user write into it.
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
  // With the directory closed there is no work file to write first, so the old text itself is at
  // risk: the write stops at 20000 of 100003 bytes, and the 16 old bytes must be readable
  // afterwards.
  dir.SetMode(0555);
  // The limit stops the new text part way, as a full disk would.
  EXPECT_EQ(SaveAsUser(std::string(100000, 'x'), path, true, 20000), kRefused);
  EXPECT_EQ(ReadFileBytes(path), "previous content");
}

TEST(TextModel, SaveRefusesAReadOnlyFile) {
  SharedDir dir;
  const std::string path = dir.File("out.txt");
  test::WriteFileBytes(path, "protected");
  // The directory is opened to everyone below, so replacing the file by a rename would be
  // permitted. The refusal therefore has to come from the file's own mode.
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
  // Two different failures: a parent directory that does not exist, and a path that is itself a
  // directory.
  for (const std::string& path : {dir.File("missing/out.txt"), dir.Path()}) {
    try {
      m.SaveToFile(path);
      // Reached just when SaveToFile returns without an error, which would otherwise pass
      // unnoticed.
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
  m.SetFileName(dir.Write("in.txt", "one\r\ntwo\r\n"));
  // Setting the flag is what loads the file named before, so SetFileName has to come first. The
  // size is 3 + 2 + 3 + 2 = 10.
  m.SetIsOpen(true);
  EXPECT_TRUE(m.IsOpen());
  EXPECT_EQ(m.TextSize(), 10u);
  m.SetMarker(1);
  m.SetIsOpen(false);
  EXPECT_FALSE(m.IsOpen());
  EXPECT_EQ(m.TextSize(), 0u);
  EXPECT_EQ(m.MarkerLine(1), 0);

  m.SetFileName(dir.File("missing.txt"));
  // A failed open must not leave the model marked as open.
  EXPECT_THROW(m.SetIsOpen(true), FileError);
  EXPECT_FALSE(m.IsOpen());
  EXPECT_EQ(m.TextSize(), 0u);
}

TEST(TextModel, FailedLoadKeepsTheTextShown) {
  TempDir dir;
  TextModel m;
  m.SetText("keep me");
  // The file has to be opened before the present text is given up, or a wrong name would cost the
  // user the text shown.
  EXPECT_THROW(m.LoadFromFile(dir.File("missing.txt")), FileError);
  EXPECT_EQ(AllText(m), "keep me");
}

// --- layout ---

TEST(TextBuffer, WrapBreaksAfterBlanksAtTheColumn) {
  struct Case {
    std::string text;
    int column;
    std::vector<std::size_t> starts;
  };
  // The starts are byte offsets of the display lines; column 0 means no wrapping. "ab cdefghij" at
  // 4 breaks behind the blank, at 3; the next four bytes hold no blank, so the line breaks at the
  // column, at 7; the last four bytes fit. In "a\tb" the tab reaches column 8, past the limit, and
  // stays on the first line.
  const Case cases[] = {
      {"", 10, {0}},
      {"hello world", 0, {0}},
      {"hello world", 20, {0}},
      {"hello world", 5, {0, 6}},  // the blank hangs at the end of the first line
      {"hello world", 7, {0, 6}},
      {"abcdefghij", 4, {0, 4, 8}},  // no blank: broken at the column
      {"ab cdefghij", 4, {0, 3, 7}},
      {"a\tb", 4, {0, 2}},  // a tab that crosses the column hangs like a blank
      {"\tx", 4, {0, 1}},   // a line holds at least one byte
      {"aa bb cc dd", 5, {0, 6}},
      {"aa bb cc ddd", 5, {0, 6, 9}},
      {"aaaaa ", 5, {0}},  // a hanging blank at the end makes no empty line
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> starts;
    WrapParagraph(c.text, c.column, starts);
    EXPECT_EQ(starts, c.starts) << c.text << " at " << c.column;
    // The count is computed by a separate function and must agree with the list of starts.
    EXPECT_EQ(CountWrappedLines(c.text, c.column), c.starts.size());
  }
}

// The wrap rule spelled out byte by byte, to hold the fast path for texts without tabs to.
std::vector<std::size_t> ReferenceWrap(const std::string& text, std::size_t width) {
  std::vector<std::size_t> starts{0};
  std::size_t start = 0;
  // Start stays below the text's size because the loop ends before a break at the end is taken, so
  // the subtraction cannot underflow.
  while (text.size() - start > width) {
    std::size_t brk = start + width;
    // A blank just past the width hangs on the line: "hello world" at 5 has one at byte 5, so the
    // next line starts at 6.
    if (text[brk] == ' ') {
      ++brk;
    } else {
      // Searches back for the last blank within the width and breaks behind it. If there is none,
      // brk keeps its value and the word is cut at the column.
      for (std::size_t j = start + width; j > start; --j) {
        if (text[j - 1] == ' ') {
          brk = j;
          break;
        }
      }
    }
    // Nothing follows the hanging blank, as in "aaaaa " at 5, so no empty line is added.
    if (brk >= text.size()) {
      break;
    }
    starts.push_back(brk);
    start = brk;
  }
  return starts;
}

TEST(TextBuffer, WrapOfRandomTextsFollowsTheRule) {
  std::mt19937 gen(7);
  for (int round = 0; round < 500; ++round) {
    std::string text(gen() % 120, 'a');
    for (char& c : text) {
      // About one byte in four is a blank, which mixes words shorter and longer than the column.
      // Columns run from 1 to 20.
      c = gen() % 4 == 0 ? ' ' : static_cast<char>('a' + gen() % 3);
    }
    const int column = 1 + static_cast<int>(gen() % 20);
    std::vector<std::size_t> starts;
    WrapParagraph(text, column, starts);
    EXPECT_EQ(starts, ReferenceWrap(text, static_cast<std::size_t>(column)))
        << "\"" << text << "\" at " << column;
  }
}

// Random edits over several blocks against a plain vector of paragraphs.
TEST(TextBuffer, RandomEditsKeepParagraphsAndDisplayLinesInStep) {
  std::mt19937 gen(11);
  // Makes fewer than maxLen bytes, so maxLen must not be 0. Two draws in ten give a blank and, if
  // breaks is set, one gives kBreak, which Insert turns into a new paragraph.
  auto randomText = [&](std::size_t maxLen, bool breaks) {
    std::string t(gen() % maxLen, 'a');
    for (char& c : t) {
      const unsigned r = gen() % 10;
      c = r < 2 ? ' ' : (breaks && r == 2 ? TextBuffer::kBreak : static_cast<char>('a' + r));
    }
    return t;
  };
  TextBuffer buffer;
  buffer.SetWrap(true, 7);
  std::vector<std::string> ref{""};
  for (int i = 0; i < 5000; ++i) {
    ref.push_back(randomText(20, false));
  }
  // Reset leaves no paragraph behind, not even an empty one: the 5001 appended below must match
  // the count of ref.
  buffer.Reset();
  for (const std::string& p : ref) {
    buffer.AppendParagraph(p);
  }
  // The offset may equal the paragraph's length, so edits at its very end occur as well. At least
  // one paragraph remains in ref, which keeps the modulus above 0.
  auto randomPos = [&] {
    const std::size_t para = gen() % ref.size();
    return TextPos{para, gen() % (ref[para].size() + 1)};
  };
  for (int round = 0; round < 300; ++round) {
    TextPos a = randomPos();
    if (gen() % 2 == 0) {
      // About one insertion in three may reach 7999 bytes with hundreds of breaks, which makes the
      // buffer take in many paragraphs at once; the others stay below 30 bytes.
      std::string text = randomText(gen() % 3 == 0 ? 8000 : 30, true);
      buffer.Insert(a, text);
      // The text behind the insertion point moves to the end of the last piece: "x", break, "y"
      // put into "ab" at 1 gives "ax" and "yb".
      std::string tail = ref[a.para].substr(a.offset);
      ref[a.para].resize(a.offset);
      std::vector<std::string> pieces{""};
      for (char c : text) {
        if (c == TextBuffer::kBreak) {
          pieces.emplace_back();
        } else {
          pieces.back().push_back(c);
        }
      }
      // Must come before pieces[0] is appended: without a break the first piece is also the last,
      // and the tail would be lost.
      pieces.back() += tail;
      ref[a.para] += pieces[0];
      ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(a.para) + 1, pieces.begin() + 1,
                 pieces.end());
    } else {
      TextPos b = randomPos();
      // Cuts a range that reaches far forward, so that a few erasures do not use up the
      // paragraphs.
      if (b.para > a.para + 300) {
        b = {std::min(a.para + 300, ref.size() - 1), 0};
      }
      if (b < a) {
        std::swap(a, b);
      }
      buffer.Erase(a, b);
      if (a.para == b.para) {
        ref[a.para].erase(a.offset, b.offset - a.offset);
      } else {
        // Joins the head of the first paragraph and the tail of the last, and has to read the last
        // one before the erase below removes it.
        ref[a.para] = ref[a.para].substr(0, a.offset) + ref[b.para].substr(b.offset);
        ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(a.para) + 1,
                  ref.begin() + static_cast<std::ptrdiff_t>(b.para) + 1);
      }
    }
    // Comparing the whole buffer is slow, so it happens in 12 of the 300 rounds. Edits between two
    // checks add up, and an error in one shows at the next.
    if (round % 25 != 0) {
      continue;
    }
    ASSERT_EQ(buffer.ParagraphCount(), ref.size());
    std::size_t line = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
      ASSERT_EQ(buffer.Paragraph(i), ref[i]) << "paragraph " << i;
      bytes += ref[i].size();
      std::vector<std::size_t> starts;
      // Wraps the reference paragraph afresh at the buffer's column of 7. The running line number
      // must then agree with FirstLineOf, with LineAt, and with LineOf as its inverse, so stale
      // line counts after an edit would show here.
      WrapParagraph(ref[i], 7, starts);
      ASSERT_EQ(buffer.FirstLineOf(i), line);
      for (std::size_t k = 0; k < starts.size(); ++k, ++line) {
        const TextBuffer::Line l = buffer.LineAt(line);
        ASSERT_EQ(l.para, i);
        ASSERT_EQ(l.begin, starts[k]);
        ASSERT_EQ(buffer.LineOf({i, starts[k]}), line);
      }
    }
    ASSERT_EQ(buffer.LineCount(), line);
    ASSERT_EQ(buffer.ByteCount(), bytes);
  }
}

TEST(TextModel, WordWrapMakesDisplayLinesAndIgnoresColumnBelowOne) {
  TextModel m;
  m.SetText("aaaa bbbb cccc\r\nshort");
  EXPECT_EQ(m.LineCount(), 2);
  m.SetWrapColumn(5);
  EXPECT_EQ(m.LineCount(), 2);  // word wrap still off
  m.SetWordWrap(true);
  // At column 5 the first paragraph becomes "aaaa ", "bbbb " and "cccc"; "short" just fits, which
  // makes four lines.
  EXPECT_EQ(m.LineCount(), 4);
  m.SetWrapColumn(0);
  m.SetWrapColumn(-3);
  EXPECT_EQ(m.WrapColumn(), 5);
  EXPECT_EQ(m.LineCount(), 4);
  EXPECT_EQ(m.LineText(2, 100), "bbbb ");
  // Wrap points add nothing to the size: 14 + 2 + 5 bytes.
  EXPECT_EQ(m.TextSize(), 21u);
}

TEST(TextModel, TextSizeCountsLineBreaksTwice) {
  TextModel m;
  EXPECT_EQ(m.TextSize(), 0u);
  EXPECT_EQ(m.LineCount(), 1);
  m.SetText("\r\n");
  EXPECT_EQ(m.TextSize(), 2u);
  m.SetText("ab\r\ncd\r\n");
  // Two bytes for a break, as in a file: 2 + 2 + 2 + 2. The break at the end starts a third, empty
  // line.
  EXPECT_EQ(m.TextSize(), 8u);
  EXPECT_EQ(m.LineCount(), 3);
}

TEST(TextModel, LineTextExpandsTabsAndCutsToCapacity) {
  TextModel m;
  m.SetText("ab\tc\r\n\t\tx\r\nabcdef");
  // Tab stops are 8 columns apart, so the tab behind "ab" becomes six blanks. The capacity applies
  // to the expanded text: 5 leaves "ab" and three blanks.
  EXPECT_EQ(m.LineText(1, 100), "ab      c");
  EXPECT_EQ(m.LineText(2, 100), std::string(16, ' ') + "x");
  EXPECT_EQ(m.LineText(1, 5), "ab   ");
  EXPECT_EQ(m.LineText(3, 3), "abc");
  EXPECT_EQ(m.LineText(3, 0), "");
  // Lines count from 1, so 0 is outside, as is 4 in a text of three lines. LineText throws here,
  // whereas SelectRange clamps.
  EXPECT_THROW(m.LineText(0, 10), std::out_of_range);
  EXPECT_THROW(m.LineText(4, 10), std::out_of_range);
}

// --- selection ---

TEST(TextModel, SelectRangeClampsLinesAndColumns) {
  struct Case {
    long l1, c1, l2, c2;
    LineColumn start, end;
  };
  // Lines clamp to 1 to 3 and columns to 1 up to one behind the line's last character: 99,99
  // becomes 3,3 behind "ab". Ends given in reverse come back in text order.
  const Case cases[] = {
      {1, 2, 2, 3, {1, 2}, {2, 3}},  {0, -5, 1, 3, {1, 1}, {1, 3}}, {2, 1, 99, 99, {2, 1}, {3, 3}},
      {1, 50, 2, 1, {1, 6}, {2, 1}},  // past the end of a line: behind its last character
      {3, 1, 1, 1, {1, 1}, {3, 1}},
  };
  for (const Case& c : cases) {
    TextModel m;
    m.SetText("hello\r\nworld\r\nab");
    m.SelectRange(c.l1, c.c1, c.l2, c.c2);
    const SelectionInfo s = m.Selection();
    EXPECT_TRUE(s.exists);
    EXPECT_EQ(s.start, c.start) << c.l1 << "," << c.c1 << " " << c.l2 << "," << c.c2;
    EXPECT_EQ(s.end, c.end) << c.l1 << "," << c.c1 << " " << c.l2 << "," << c.c2;
  }
}

TEST(TextModel, SelectRangePutsCaretAtChosenEndAndNothingOnEmptyText) {
  TextModel m;
  m.SetText("hello\r\nworld");
  // The last argument picks the end for the caret: true the second position, false the first.
  m.SelectRange(1, 2, 2, 4, true);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 4}));
  m.SelectRange(1, 2, 2, 4, false);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 2}));
  TextModel empty;
  // In a new model both ends clamp to the same position, and a range of no length is no selection.
  empty.SelectRange(1, 1, 1, 5);
  EXPECT_FALSE(empty.Selection().exists);
}

TEST(TextModel, SelectAllLeavesCaretAtStart) {
  TextModel m;
  m.SetText("one\r\ntwo\r\nthree");
  m.SetCaret({2, 3});
  m.SelectAll();
  const SelectionInfo s = m.Selection();
  EXPECT_EQ(s.start, (LineColumn{1, 1}));
  EXPECT_EQ(s.end, (LineColumn{3, 6}));
  // The caret goes to the start, not to the end or back to where it was, so the view need not
  // scroll to the bottom.
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 1}));
  EXPECT_EQ(m.SelectedText(), "one\r\ntwo\r\nthree");
}

TEST(TextModel, SelectionOnWrappedLinesUsesDisplayLines) {
  TextModel m;
  m.SetWordWrap(true);
  m.SetWrapColumn(5);
  m.SetText("aaaa bbbb cccc");
  m.SelectRange(2, 1, 3, 3);
  // A wrap point is no line break, so the selected text runs on without CR LF.
  EXPECT_EQ(m.SelectedText(), "bbbb cc");
  EXPECT_EQ(m.Selection().start, (LineColumn{2, 1}));
}

// --- editing ---

TEST(TextModel, DeleteSelectionLeavesCaretAtStart) {
  TextModel m;
  m.SetText("hello\r\nworld");
  // Selects "llo", the break and "w". What remains, "he" and "orld", joins into one paragraph.
  m.SelectRange(1, 3, 2, 2, true);
  EXPECT_TRUE(m.DeleteSelection());
  EXPECT_EQ(AllText(m), "heorld");
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 3}));
  EXPECT_FALSE(m.HasSelection());
}

TEST(TextModel, DeleteCharAndBackspace) {
  struct Case {
    const char* name;
    TextPos caret;
    bool backspace;
    std::string text;
    TextPos after;
  };
  // Positions are paragraph and offset from 0. A line break goes as one unit, which joins "abc"
  // and "de" with the caret at {0, 3}; at the outer ends of the text nothing changes.
  const Case cases[] = {
      {"del inside", {0, 1}, false, "ac|de", {0, 1}},
      {"del at line end joins", {0, 3}, false, "abcde", {0, 3}},
      {"del at text end", {1, 2}, false, "abc|de", {1, 2}},
      {"back inside", {0, 2}, true, "ac|de", {0, 1}},
      {"back at line start joins", {1, 0}, true, "abcde", {0, 3}},
      {"back at text start", {0, 0}, true, "abc|de", {0, 0}},
  };
  for (const Case& c : cases) {
    TextModel m;
    m.SetText("abc\r\nde");
    m.SetCaret(c.caret);
    if (c.backspace) {
      m.Backspace();
    } else {
      m.DeleteChar();
    }
    EXPECT_EQ(AllText(m), c.text) << c.name;
    EXPECT_EQ(m.Caret(), c.after) << c.name;
  }
}

TEST(TextModel, ReadOnlyRefusesChangesButBackspaceMovesLeft) {
  TextModel m;
  m.SetText("abc\r\nde");
  m.SetReadOnly(true);
  m.SetCaret({0, 2});
  EXPECT_FALSE(m.TypeChar('x'));
  EXPECT_FALSE(m.DeleteChar());
  EXPECT_FALSE(m.InsertTab());
  EXPECT_FALSE(m.Paste("zz"));
  // The return value tells of a change to the text, not of the caret: it is false although the
  // caret moves from 2 to 1.
  EXPECT_FALSE(m.Backspace());
  EXPECT_EQ(m.Caret(), (TextPos{0, 1}));
  m.SelectRange(1, 1, 1, 3);
  EXPECT_FALSE(m.DeleteSelection());
  EXPECT_EQ(AllText(m), "abc|de");
  EXPECT_FALSE(m.Modified());
  EXPECT_FALSE(m.CanUndo());
}

TEST(TextModel, NewLineBreaksInInsertModeAndMovesOtherwise) {
  TextModel m;
  m.SetText("abcd\r\nef");
  // The selected "b" is replaced by the break, and the caret ends at the start of the new line.
  m.SelectRange(1, 2, 1, 3);
  EXPECT_TRUE(m.NewLine());
  EXPECT_EQ(AllText(m), "a|cd|ef");
  EXPECT_EQ(m.Caret(), (TextPos{1, 0}));

  // In overwrite mode the key goes to the start of the next line and leaves the text alone.
  // Read-only mode below does the same, even with insert mode on.
  m.SetInsertMode(false);
  m.SetCaret({1, 1});
  m.NewLine();
  EXPECT_EQ(AllText(m), "a|cd|ef");
  EXPECT_EQ(m.Caret(), (TextPos{2, 0}));

  m.SetInsertMode(true);
  m.SetReadOnly(true);
  m.SetCaret({0, 1});
  EXPECT_FALSE(m.NewLine());
  EXPECT_EQ(m.Caret(), (TextPos{1, 0}));
  EXPECT_EQ(AllText(m), "a|cd|ef");
}

TEST(TextModel, TabReplacesSelection) {
  TextModel m;
  m.SetText("abcd");
  m.SelectRange(1, 2, 1, 4);
  m.InsertTab();
  EXPECT_EQ(AllText(m), "a\td");
  EXPECT_EQ(m.Caret(), (TextPos{0, 2}));
}

TEST(TextModel, OverwriteModeReplacesTheByteAtTheCaret) {
  TextModel m;
  m.SetText("abc");
  m.SetInsertMode(false);
  m.SetCaret({0, 1});
  m.TypeChar('X');
  m.TypeChar('Y');
  // X and Y replace "b" and "c"; at the line's end there is nothing left to replace, so Z is
  // added. One Undo takes back all three, including the replaced bytes.
  m.TypeChar('Z');
  EXPECT_EQ(AllText(m), "aXYZ");
  m.Undo();
  EXPECT_EQ(AllText(m), "abc");
}

TEST(TextModel, PasteTurnsCrLfIntoLineBreaksAndKeepsLoneLf) {
  TextModel m;
  m.SetText("[]");
  m.SetCaret({0, 1});
  // The CR LF and the lone CR break the line while the LF stays, which gives three paragraphs. The
  // caret ends behind the pasted text, before the "]".
  m.Paste("a\r\nb\nc\rd");
  EXPECT_EQ(Paragraphs(m), (std::vector<std::string>{"[a", "b\nc", "d]"}));
  EXPECT_EQ(m.Caret(), (TextPos{2, 1}));
  m.SelectRange(1, 2, 3, 2);
  // Copied text uses CR LF for a break, so the lone CR pasted above comes out as a pair.
  EXPECT_EQ(m.SelectedText(), "a\r\nb\nc\r\nd");
  m.Paste("");
  EXPECT_EQ(AllText(m), "[]");
}

TEST(TextModel, UndoRedoRestoreTextAndCaret) {
  TextModel m;
  m.SetText("hello world");
  m.SelectRange(1, 1, 1, 6);
  m.Paste("bye\r\nnow");
  EXPECT_EQ(AllText(m), "bye|now world");
  EXPECT_TRUE(m.CanUndo());
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(AllText(m), "hello world");
  // Undo brings back the selection that the paste replaced, while Redo below puts the caret behind
  // the pasted text again.
  EXPECT_EQ(m.SelectedText(), "hello");
  EXPECT_TRUE(m.CanRedo());
  EXPECT_TRUE(m.Redo());
  EXPECT_EQ(AllText(m), "bye|now world");
  EXPECT_EQ(m.Caret(), (TextPos{1, 3}));
  EXPECT_FALSE(m.Redo());
  m.Undo();
  m.TypeChar('x');  // a new change drops what could be redone
  EXPECT_FALSE(m.CanRedo());
}

TEST(TextModel, NothingToUndoAndReadOnlyUndoFail) {
  TextModel m;
  m.SetText("abc");
  EXPECT_FALSE(m.Undo());
  EXPECT_FALSE(m.Redo());
  m.TypeChar('x');
  m.SetReadOnly(true);
  // A step is recorded, but read-only mode withholds it, as undoing would change the text.
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.Undo());
  EXPECT_EQ(AllText(m), "xabc");
}

TEST(TextModel, TypedCharactersFormOneUndoStepUntilTheCaretMoves) {
  TextModel m;
  m.SetText("");
  for (char c : std::string("hello")) {
    m.TypeChar(static_cast<std::uint8_t>(c));
  }
  // The move closes the typing step, so the X starts one of its own: the first Undo removes just
  // the X, the second the whole "hello".
  m.MoveCaret(Move::Left, false);
  m.TypeChar('X');
  EXPECT_EQ(AllText(m), "hellXo");
  m.Undo();
  EXPECT_EQ(AllText(m), "hello");
  m.Undo();
  EXPECT_EQ(AllText(m), "");
  EXPECT_FALSE(m.CanUndo());
}

TEST(TextModel, UndoHistoryDropsOldestStepsBeyondItsSize) {
  TextModel m;
  m.SetUndoBufferSize(2000);
  m.SetText("");
  for (int i = 0; i < 5; ++i) {
    m.Paste(std::string(600, static_cast<char>('a' + i)));
  }
  // Five pastes of 600 bytes exceed 2000, so steps had to go. The bounds below are loose on
  // purpose, since a step's bookkeeping may count towards its size.
  EXPECT_LE(m.HistoryBytes(), 2000u);
  int undone = 0;
  while (m.Undo()) {
    ++undone;
  }
  EXPECT_GE(undone, 1);
  EXPECT_LT(undone, 5);
  // The oldest pastes stay: only the newest could be undone.
  EXPECT_EQ(m.Buffer().Paragraph(0).substr(0, 600), std::string(600, 'a'));

  // A step larger than the whole history cannot be kept at all.
  m.Paste(std::string(5000, 'z'));
  // With 5000 bytes against a limit of 2000, the step is dropped and the history ends up empty.
  EXPECT_FALSE(m.CanUndo());
  EXPECT_EQ(m.HistoryBytes(), 0u);
}

TEST(TextModel, RandomEditsUndoToTheStartAndRedoToTheEnd) {
  std::mt19937 gen(3);
  TextModel m;
  // Large enough to keep the whole history: if an early step were dropped, undoing could not get
  // back to the original text.
  m.SetUndoBufferSize(1 << 30);
  std::string start;
  for (int i = 0; i < 300; ++i) {
    start += "line " + std::to_string(i) + " with some words\r\n";
  }
  m.SetText(start);
  m.SetWordWrap(true);
  m.SetWrapColumn(9);
  const std::string original = AllText(m);
  for (int round = 0; round < 400; ++round) {
    const long line = 1 + static_cast<long>(gen() % static_cast<unsigned>(m.LineCount()));
    // Line and column may lie past the end and rely on the clamping in SelectRange. Where both
    // ends meet there is no selection, so the edits below act at the caret.
    m.SelectRange(line, 1 + gen() % 12, line + gen() % 3, 1 + gen() % 12, gen() % 2 == 0);
    switch (gen() % 6) {
      case 0:
        m.TypeChar(static_cast<std::uint8_t>('a' + gen() % 26));
        break;
      case 1:
        m.Paste("x\r\ny");
        break;
      case 2:
        m.DeleteSelection();
        break;
      case 3:
        m.Backspace();
        break;
      case 4:
        m.NewLine();
        break;
      default:
        m.DeleteChar();
        break;
    }
  }
  const std::string edited = AllText(m);
  // Had the edits changed nothing, the undo check below would pass without testing anything.
  ASSERT_NE(edited, original);
  // Undo returns false once no step is left, which ends the loop; Redo works the same way below.
  while (m.Undo()) {
  }
  EXPECT_EQ(AllText(m), original);
  while (m.Redo()) {
  }
  EXPECT_EQ(AllText(m), edited);
}

TEST(TextModel, EditorHistoryOf64000Bytes) {
  TextModel m;
  // The deleted 50000 bytes must fit into the history, or the deletion could not be undone.
  m.SetUndoBufferSize(64000);
  m.SetText(std::string(50000, 'x'));
  m.SelectAll();
  m.DeleteSelection();
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(m.TextSize(), 50000u);
}

// --- caret movement ---

TEST(TextModel, CaretMovements) {
  // Blanks belong to the word before them, so WordRight goes from 0 to 4. The comma at 7 is a word
  // of its own: WordRight stops at 7 and then at 8. Leading blanks are a stop too, as WordLeft
  // from {2, 2} reaches {2, 0}. At the outer ends of the text the caret stays put.
  struct Case {
    Move move;
    TextPos from;
    TextPos to;
  };
  // "one two,three" / "" / "  four"
  const Case cases[] = {
      {Move::Left, {0, 0}, {0, 0}},      {Move::Left, {1, 0}, {0, 13}},
      {Move::Right, {0, 13}, {1, 0}},    {Move::Right, {2, 6}, {2, 6}},
      {Move::WordRight, {0, 0}, {0, 4}}, {Move::WordRight, {0, 4}, {0, 7}},
      {Move::WordRight, {0, 7}, {0, 8}}, {Move::WordRight, {0, 13}, {1, 0}},
      {Move::WordLeft, {0, 13}, {0, 8}}, {Move::WordLeft, {0, 7}, {0, 4}},
      {Move::WordLeft, {2, 2}, {2, 0}},  {Move::WordLeft, {2, 0}, {1, 0}},
      {Move::WordLeft, {2, 6}, {2, 2}},  {Move::Home, {0, 5}, {0, 0}},
      {Move::End, {0, 5}, {0, 13}},      {Move::Up, {0, 5}, {0, 5}},
      {Move::Down, {0, 5}, {1, 0}},      {Move::Down, {2, 3}, {2, 3}},
      {Move::TextStart, {2, 3}, {0, 0}}, {Move::TextEnd, {0, 3}, {2, 6}},
  };
  for (const Case& c : cases) {
    TextModel m;
    m.SetText("one two,three\r\n\r\n  four");
    m.SetCaret(c.from);
    m.MoveCaret(c.move, false);
    EXPECT_EQ(m.Caret(), c.to) << static_cast<int>(c.move) << " from " << c.from.para << ","
                               << c.from.offset;
    EXPECT_FALSE(m.HasSelection());
  }
}

TEST(TextModel, VerticalMovesKeepTheGoalColumn) {
  TextModel m;
  m.SetText("abcdefgh\r\nab\r\nabcdefgh\r\n\tx");
  // Column 6 is remembered through the short line "ab", where the caret has to stop at 2, and is
  // taken up again below it.
  m.SetCaret({0, 6});
  m.MoveCaret(Move::Down, false);
  EXPECT_EQ(m.Caret(), (TextPos{1, 2}));
  m.MoveCaret(Move::Down, false);
  EXPECT_EQ(m.Caret(), (TextPos{2, 6}));
  m.MoveCaret(Move::Down, false);  // column 6 lies inside the tab
  // The tab fills columns 0 to 7, and the caret comes to rest behind it, at offset 1.
  EXPECT_EQ(m.Caret(), (TextPos{3, 1}));
}

TEST(TextModel, ExtendingMovesGrowTheSelection) {
  TextModel m;
  m.SetText("one two\r\nthree");
  m.SetCaret({0, 4});
  m.MoveCaret(Move::End, true);
  // Moves from offset 7 into "three", which has five bytes, so the selection ends at its end.
  m.MoveCaret(Move::Down, true);
  EXPECT_EQ(m.SelectedText(), "two\r\nthree");
  m.MoveCaret(Move::Left, false);
  EXPECT_FALSE(m.HasSelection());
}

TEST(TextModel, EndOfWrappedLineStopsBeforeTheWrapPoint) {
  TextModel m;
  m.SetWordWrap(true);
  m.SetWrapColumn(5);
  m.SetText("aaaa bbbb");
  m.MoveCaret(Move::End, false);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 5}));
  m.MoveCaret(Move::Right, false);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 1}));
  m.MoveCaret(Move::End, false);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{2, 5}));
}

TEST(TextModel, PageMovesGoVisibleLinesLessOne) {
  TextModel m;
  std::string text;
  for (int i = 0; i < 50; ++i) {
    text += "line " + std::to_string(i + 1) + "\r\n";
  }
  m.SetText(text);
  m.SetVisibleLines(10);
  m.MoveCaret(Move::PageDown, false);
  EXPECT_EQ(m.CaretPosition().line, 10);
  EXPECT_EQ(m.TopLine(), 9);
  m.MoveCaret(Move::BottomOfPage, false);
  EXPECT_EQ(m.CaretPosition().line, 19);
  m.MoveCaret(Move::TopOfPage, false);
  EXPECT_EQ(m.CaretPosition().line, 10);
  m.MoveCaret(Move::PageUp, true);
  EXPECT_EQ(m.CaretPosition().line, 1);
  EXPECT_EQ(m.TopLine(), 0);
  EXPECT_TRUE(m.HasSelection());
  m.SetVisibleLines(1);  // a page is at least one line
  m.MoveCaret(Move::PageDown, false);
  EXPECT_EQ(m.CaretPosition().line, 2);
  m.MoveCaret(Move::TextEnd, false);
  EXPECT_EQ(m.CaretPosition().line, 51);
  EXPECT_EQ(m.TopLine(), 50);
}

TEST(TextModel, SelectWordAtPicksTheWordUnderThePosition) {
  TextModel m;
  m.SetText("say h\xE9llo, world");
  // Offset 6 is the first "l". The word reaches back over the 0xE9 byte, which counts as a letter,
  // and ends before the comma.
  m.SelectWordAt({0, 6});
  EXPECT_EQ(m.SelectedText(), "h\xE9llo");
}

// --- markers ---

TEST(TextModel, MarkersFollowTheText) {
  std::string text;
  for (int i = 1; i <= 12; ++i) {
    text += "line " + std::to_string(i) + "\r\n";
  }
  TextModel m;
  m.SetText(text);
  m.SetCaret({9, 2});
  m.SetMarker(3);
  EXPECT_EQ(m.MarkerLine(3), 10);
  m.SetCaret({0, 0});
  m.Paste("new\r\nnew\r\n");
  EXPECT_EQ(m.MarkerLine(3), 12);
  m.SetCaret({0, 0});
  m.GotoMarker(3);
  EXPECT_EQ(m.CaretPosition(), (LineColumn{12, 3}));
  EXPECT_FALSE(m.HasSelection());
  // Text inserted before it in its own line shifts it along.
  m.SetCaret({11, 0});
  m.Paste("ab");
  EXPECT_EQ(m.Marker(3), (TextPos{11, 4}));
  // Joining its line with the one above moves it up.
  m.SetCaret({11, 0});
  m.Backspace();
  EXPECT_EQ(m.Marker(3), (TextPos{10, 10}));
  EXPECT_EQ(m.MarkerLine(3), 11);
}

TEST(TextModel, MarkerWhoseCharacterIsDeletedBecomesUnset) {
  TextModel m;
  m.SetText("alpha beta gamma");
  // Offset 8 is the "t" inside "beta", which goes from 6 to 10; the second marker at 12 lies
  // behind it and moves back by four, to 8.
  m.SetCaret({0, 8});
  m.SetMarker(0);
  m.SetCaret({0, 12});
  m.SetMarker(1);
  m.SelectRange(1, 7, 1, 11);  // "beta"
  m.DeleteSelection();
  EXPECT_EQ(m.MarkerLine(0), 0);
  EXPECT_FALSE(m.MarkerPosition(0));
  EXPECT_EQ(m.Marker(1), (TextPos{0, 8}));
  m.Undo();  // the text comes back, the marker does not
  EXPECT_FALSE(m.Marker(0));
}

TEST(TextModel, MarkerNumbersOutsideZeroToNine) {
  TextModel m;
  m.SetText("abc");
  m.SetMarker(10);
  m.SetMarker(-1);
  // A number outside the range gives -1, while a valid marker that is not set gives 0.
  EXPECT_EQ(m.MarkerLine(10), -1);
  EXPECT_EQ(m.MarkerLine(-1), -1);
  for (int n = 0; n < kMarkerCount; ++n) {
    EXPECT_EQ(m.MarkerLine(n), 0);
  }
  m.SetCaret({0, 2});
  m.SetMarker(5);
  m.SetCaret({0, 0});
  m.SetMarker(5);  // setting again moves it
  EXPECT_EQ(m.Marker(5), (TextPos{0, 0}));
  m.ClearMarker(5);
  EXPECT_EQ(m.MarkerLine(5), 0);
  m.GotoMarker(5);  // unset: nothing happens
  EXPECT_EQ(m.Caret(), (TextPos{0, 0}));
}

TEST(TextModel, MarkerOnSecondDisplayLineOfWrappedParagraph) {
  TextModel m;
  m.SetWordWrap(true);
  m.SetWrapColumn(5);
  m.SetText("aaaa bbbb cccc");
  m.SetCaret({0, 6});
  m.SetMarker(2);
  // The second display line starts at offset 5, so offset 6 is its column 2, although both lie in
  // paragraph 0.
  EXPECT_EQ(m.MarkerLine(2), 2);
  EXPECT_EQ(m.MarkerPosition(2), (LineColumn{2, 2}));
}

TEST(TextModel, LoadingUnsetsMarkers) {
  TextModel m;
  m.SetText("abc");
  m.SetMarker(4);
  // Positions from the old text mean nothing in the new one, so SetText drops the marker.
  m.SetText("other");
  EXPECT_EQ(m.MarkerLine(4), 0);
}

// --- search ---

TEST(TextModel, SearchForwardSelectsAndRepeats) {
  TextModel m;
  m.SetText("x abc y abc z");
  EXPECT_TRUE(m.Search("abc", 0));
  EXPECT_EQ(m.Selection().start, (LineColumn{1, 3}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 6}));
  // Resumes behind the first match, from the caret in column 6, and finds the one at byte 8,
  // column 9.
  EXPECT_TRUE(m.Search("abc", 0));
  EXPECT_EQ(m.Selection().start, (LineColumn{1, 9}));
  EXPECT_FALSE(m.Search("abc", 0));
  EXPECT_EQ(m.Selection().start, (LineColumn{1, 9}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 12}));
  // Backward from there finds the same occurrence again, then the one before.
  EXPECT_TRUE(m.Search("abc", kSearchBackward));
  // The caret goes to the start of a backward find, which keeps the next backward search from
  // finding it again.
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 9}));
  EXPECT_TRUE(m.Search("abc", kSearchBackward));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{1, 3}));
  EXPECT_FALSE(m.Search("abc", kSearchBackward));
}

TEST(TextModel, SearchCaseRules) {
  struct Case {
    std::string text;
    std::string pattern;
    unsigned options;
    bool found;
  };
  // Folding by a fixed distance would fail here: ÿ at 0xFF pairs with 0x9F, and ÷ at 0xF7 must not
  // pair with 0xD7 although they are 0x20 apart. ß is not expanded to "SS".
  const Case cases[] = {
      {"x abc", "ABC", kSearchMatchCase, false},
      {"x abc", "ABC", 0, true},
      {"x ABC", "abc", 0, true},
      {"caf\xE9", "CAF\xC9", 0, true},  // é and É
      {"caf\xE9", "CAF\xC9", kSearchMatchCase, false},
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", 0, true},  // š œ ž ÿ
      {"stra\xDF"
       "e",
       "STRASSE", 0, false},  // no letter expands
      {"a\xF7"
       "b",
       "A\xD7"
       "B",
       0, false},  // ÷ is not the small ×
      {"abc", "abcd", 0, false},
  };
  for (const Case& c : cases) {
    TextModel m;
    m.SetText(c.text);
    EXPECT_EQ(m.Search(c.pattern, c.options), c.found)
        << Printable(c.text) << " / " << Printable(c.pattern);
  }
}

TEST(PatternFinder, FirstAndLastInBothCaseModes) {
  struct Case {
    std::string text;
    std::string pattern;
    bool matchCase;
    std::size_t from;   // First from here
    std::size_t limit;  // Last ending at or before here
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
  };
  const std::optional<std::size_t> none;
  // First takes a start at or behind from, Last an end at or before limit. In the "ABC" case the
  // match covers 4 to 7, so from 5 it starts too early and for limit 6 it ends too late.
  const Case cases[] = {
      {"abc ABC abc", "abc", true, 0, 11, 0, 8},  {"abc ABC abc", "abc", true, 1, 10, 8, 0},
      {"abc ABC abc", "abc", false, 1, 10, 4, 4}, {"abc ABC abc", "ABC", true, 5, 6, none, none},
      {"aaaa", "aa", true, 1, 3, 1, 1},           {"aaaa", "AA", false, 3, 1, none, none},
      {"x", "xy", true, 0, 1, none, none},        {"\xE9t\xE9", "\xC9T\xC9", false, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    const PatternFinder finder(c.pattern, c.matchCase);
    EXPECT_EQ(finder.First(c.text, c.from), c.first) << c.text << " / " << c.pattern;
    EXPECT_EQ(finder.Last(c.text, c.limit), c.last) << c.text << " / " << c.pattern;
  }
}

// Both scans and both case modes against a plain byte-by-byte search.
TEST(PatternFinder, RandomTextsAgreeWithAPlainSearch) {
  std::mt19937 gen(5);
  static constexpr char kAlphabet[] = "aAbB\xE9\xC9 ";
  auto randomText = [&](std::size_t length) {
    std::string t(length, ' ');
    for (char& c : t) {
      c = kAlphabet[gen() % (sizeof(kAlphabet) - 1)];
    }
    return t;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = randomText(gen() % 30);
    const std::string pattern = randomText(1 + gen() % 4);
    const bool matchCase = gen() % 2 == 0;
    // May be one past the end of the text, where First has to report no match; limit gets the same
    // range for Last.
    const std::size_t from = gen() % (text.size() + 2);
    const std::size_t limit = gen() % (text.size() + 2);
    auto matchesAt = [&](std::size_t pos) {
      for (std::size_t j = 0; j < pattern.size(); ++j) {
        // Where char is signed, a byte such as 0xE9 would be negative; the cast makes it a code
        // from 0 to 255 before it is folded.
        const auto a = static_cast<std::uint8_t>(text[pos + j]);
        const auto b = static_cast<std::uint8_t>(pattern[j]);
        if (matchCase ? a != b : Cp1252Upper(a) != Cp1252Upper(b)) {
          return false;
        }
      }
      return true;
    };
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    for (std::size_t pos = 0; pos + pattern.size() <= text.size(); ++pos) {
      if (matchesAt(pos)) {
        if (pos >= from && !first) {
          first = pos;
        }
        if (pos + pattern.size() <= limit) {
          // Overwritten by later hits, so the highest fitting position remains, whereas first
          // keeps the lowest.
          last = pos;
        }
      }
    }
    const PatternFinder finder(pattern, matchCase);
    ASSERT_EQ(finder.First(text, from), first) << Printable(text) << " / " << Printable(pattern);
    ASSERT_EQ(finder.Last(text, limit), last) << Printable(text) << " / " << Printable(pattern);
  }
}

TEST(TextModel, SearchGlobalStartsAtTextStartOrEnd) {
  TextModel m;
  m.SetText("abc one\r\nabc two\r\nabc");
  m.MoveCaret(Move::TextEnd, false);
  EXPECT_FALSE(m.Search("abc", 0));
  EXPECT_TRUE(m.Search("abc", kSearchGlobal));
  EXPECT_EQ(m.Selection().start, (LineColumn{1, 1}));
  EXPECT_TRUE(m.Search("abc", 0));
  EXPECT_EQ(m.Selection().start, (LineColumn{2, 1}));
  m.SetCaret({0, 0});
  EXPECT_TRUE(m.Search("abc", kSearchGlobal | kSearchBackward));
  EXPECT_EQ(m.Selection().start, (LineColumn{3, 1}));
  EXPECT_EQ(m.CaretPosition(), (LineColumn{3, 1}));
}

TEST(TextModel, SearchNeverSpansALineBreakAndKeepsStateWhenNotFound) {
  TextModel m;
  m.SetText("ab\r\ncd");
  m.SelectRange(2, 1, 2, 2);
  EXPECT_FALSE(m.Search("b\r\nc", kSearchGlobal));
  EXPECT_FALSE(m.Search("bc", kSearchGlobal));
  // The two failed searches left the earlier selection in place.
  EXPECT_EQ(m.SelectedText(), "c");
  EXPECT_TRUE(m.Search("", 0));
  EXPECT_EQ(m.SelectedText(), "c");
}

TEST(TextModel, SearchFindsLoneLfAsData) {
  TextModel m;
  m.SetText("a\nb");
  // The LF is ordinary data within one paragraph, so a pattern that contains it can match.
  EXPECT_TRUE(m.Search("a\nb", 0));
}

TEST(TextModel, SearchScrollsToTheFind) {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text += "filler\r\n";
  }
  TextModel m;
  m.SetText(text + "needle\r\n");
  m.SetVisibleLines(10);
  EXPECT_TRUE(m.Search("needle", 0));
  EXPECT_EQ(m.TopLine(), 91);
}

// --- change notification ---

TEST(TextModel, ListenerHearsChanges) {
  TextModel m;
  int calls = 0;
  m.SetChangeListener([&] { ++calls; });
  m.SetText("abc");
  m.TypeChar('x');
  m.SetMarker(1);
  // One call each for the text, the typed character and the marker would already reach 3; more are
  // allowed.
  EXPECT_GE(calls, 3);
}

}  // namespace
}  // namespace veskor
