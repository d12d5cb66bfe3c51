// What reaches the main window from outside it: FIFOs and devices named as files, the file size
// limit, and the end of the session by a signal or the display's loss.
#include "ui/mainwindow/mainwindow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QToolButton>
#include <string>
#include <vector>

#include "desktop/sessionendwatch.h"
#include "engine/io/paths.h"
#include "engine/io/safefile.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"

namespace veskor {
namespace {

using test::DirectoryNames;
using test::FileExists;
using test::kDosSource;
using test::LargeDosSource;
using test::MainWindowTest;
using test::ReadFileBytes;
using test::ScopedEnv;

// A soft file size limit while it lives.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered; the hard one stays, so an unprivileged process may raise the
  // soft limit again afterwards.
  explicit FileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
    rlimit small = old_;
    small.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  // The limit counts for the whole process, so it has to end with the scope, before the test or
  // the fixture writes anything larger.
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
  // A copy would put the old limit back a second time, perhaps while the first object still needs
  // the small one.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};

// mkfifo fails on a name that exists, so a regular file of that name must be unlinked first. The
// path is returned so that the call can stand in an initializer.
std::string MakeFifo(const std::string& path) {
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
  return path;
}

TEST_F(MainWindowTest, OpenRefusesAFifoOrADeviceWithoutWaitingForIt) {
  // Nobody writes to the FIFO, so a plain blocking open for reading would hang, and reading
  // /dev/zero to its end would never finish.
  const std::string sources[] = {MakeFifo(tmp.File("page.htm")), "/dev/zero"};
  std::size_t shown = 0;
  for (const std::string& source : sources) {
    Open(source);
    ASSERT_TRUE(ErrorBoxShown(++shown, QStringLiteral("not a regular file: ")));
    EXPECT_TRUE(LastMessage().Text.endsWith(QString::fromStdString(source)));
    EXPECT_FALSE(Viewer().IsOpen()) << source;
    EXPECT_FALSE(Child<QToolButton>("convertButton")->isEnabled()) << source;
  }
}

TEST_F(MainWindowTest, ConvertRefusesASourceThatBecameAFifo) {
  const std::string source = tmp.Write("page.htm", kDosSource);
  Open(source);
  ASSERT_TRUE(Viewer().IsOpen());
  // The window still has the page open from its first reading; only the name on disk now leads to
  // something else.
  ASSERT_EQ(::unlink(source.c_str()), 0);
  MakeFifo(source);
  Convert();
  ASSERT_TRUE(ErrorBoxShown(1, QStringLiteral("not a regular file: ")));
  EXPECT_FALSE(FileExists(form->Files().OutputFile));
  EXPECT_FALSE(Editor().IsOpen());
}

TEST_F(MainWindowTest, SaveAsOntoAFifoWithoutAReaderIsRefusedAtOnceAndKeepsTheText) {
  OpenAndConvert(tmp.Write("page.htm", kDosSource));
  Edit();
  const std::string text = EditorText();
  // A blocking open for writing waits until some process reads the FIFO, which here would freeze
  // the window.
  const std::string fifo = MakeFifo(tmp.File("out.txt"));
  dialogs.AnswerSave(fifo);
  Child<QAction>("saveAsItem")->trigger();
  ASSERT_TRUE(ErrorBoxShown(1, QStringLiteral("No process reads the FIFO: ")));
  EXPECT_TRUE(Editor().Modified());
  EXPECT_EQ(EditorText(), text);

  // With a reader the text goes to it.
  FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  // The open reader comes first, since it is what lets the second save through. O_NONBLOCK lets
  // this open return without a writer.
  ASSERT_TRUE(reader.IsOpen());
  dialogs.AnswerSave(fifo);
  Child<QAction>("saveAsItem")->trigger();
  // Still the one message of the refused save: the second one added none.
  EXPECT_EQ(dialogs.Messages().size(), 1u);
  std::string got;
  // The same thread reads only after the save returned, so the text waits in the pipe's buffer.
  // One byte more than the text is asked for, so that a surplus would show.
  ReadAll(reader.Get(), got, text.size() + 1, fifo);
  EXPECT_EQ(got, text);
  EXPECT_FALSE(Editor().Modified());
}

// Past the limit a write fails with EFBIG rather than the process ending by SIGXFSZ.
TEST_F(MainWindowTest, TheFileSizeLimitFailsTheWriteNamingTheFileAndLosesNothing) {
  // Lives through both limited scopes below, because the default action of SIGXFSZ would end the
  // test process.
  const SessionEndWatch watch(nullptr);
  form->Options().OutputDir.clear();
  Open(tmp.Write("page.htm", LargeDosSource()));
  {
    // Covers the conversion alone; the source, larger than this, was written before.
    const FileSizeLimit limit(50000);
    Convert();
  }
  const std::string workDir = DirectoryPart(form->Files().TempFile1);
  // The message names the work directory and not the output: the conversion fails while it still
  // writes its work files.
  ASSERT_TRUE(
      ErrorBoxShown(1, QStringLiteral("File too large: ") + QString::fromStdString(workDir)));
  // The partly written work files are gone, while their directory stays for the next conversion.
  EXPECT_EQ(DirectoryNames(workDir), std::vector<std::string>{});
  EXPECT_FALSE(Editor().IsOpen());

  // The same source converts once the limit is lifted, so the failure left nothing behind that
  // blocks it.
  Convert();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  Edit();
  const std::string text = EditorText();
  const std::string output = form->Files().OutputFile;
  const std::string saved = ReadFileBytes(output);
  {
    const FileSizeLimit limit(50000);
    Child<QAction>("saveItem")->trigger();
  }
  ASSERT_TRUE(
      ErrorBoxShown(2, QStringLiteral("File too large: ") + QString::fromStdString(output)));
  EXPECT_EQ(ReadFileBytes(output), saved);
  // The full listing would also show a partly written temporary file left beside the output.
  EXPECT_EQ(DirectoryNames(DirectoryPart(output)),
            (std::vector<std::string>{"home", "page.TXT", "page.htm"}));
  EXPECT_TRUE(Editor().Modified());
  EXPECT_EQ(EditorText(), text);
}

TEST_F(MainWindowTest, AnEndFromOutsideKeepsModifiedTextPrivatelyAndRemovesTheWorkFiles) {
  // Puts the kept text below the test's own directory instead of the user's state directory.
  const ScopedEnv state("XDG_STATE_HOME", tmp.File("state").c_str());
  // The unmodified round goes first: text kept by the other round would still lie there and be
  // announced at the next start.
  for (const bool modified : {false, true}) {
    // Each its own page, so that Convert asks nothing.
    OpenAndConvert(tmp.Write(modified ? "page.htm" : "kept.htm", kDosSource));
    if (modified) {
      Edit();
    }
    const std::string text = EditorText();
    const std::string workDir = DirectoryPart(form->Files().TempFile1);
    ASSERT_TRUE(FileExists(workDir));
    form->EndWithoutQuestions();
    EXPECT_FALSE(FileExists(workDir));
    EXPECT_EQ(dialogs.Messages().size(), 0u);
    const std::string kept = tmp.File("state/veskor/page.TXT");
    EXPECT_EQ(FileExists(kept), modified);
    if (modified) {
      EXPECT_EQ(ReadFileBytes(kept), text);
      struct stat st {};
      ASSERT_EQ(::stat(kept.c_str(), &st), 0);
      // The mask drops the file type bits and keeps the permissions with setuid, setgid and
      // sticky: only the owner may read or write.
      EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    // The next start names it.
    form.reset();
    // A second window plays the next start. The dialogs' records carry on from the first, so the
    // count of 1 below also covers the silent end.
    Create();
    form->TellOfRecoveredText();
    if (modified) {
      ASSERT_EQ(dialogs.Messages().size(), 1u);
      EXPECT_EQ(LastMessage().Type, MsgDlgType::Information);
      EXPECT_TRUE(LastMessage().Text.contains(QString::fromStdString(kept)));
    } else {
      EXPECT_EQ(dialogs.Messages().size(), 0u);
    }
  }
}

}  // namespace
}  // namespace veskor
