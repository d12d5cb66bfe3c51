// The help system: each request's topic found in the compiled collection and handed to the viewer;
// each failure one message; Qt Assistant's stand-in driven as a real process.
#include "desktop/helpsystem.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <functional>
#include <memory>

#include "desktop/helptopics.h"
#include "desktop/helpviewer.h"
#include "desktop/scripteddialogs.h"
#include "desktop/scriptedhelpviewer.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using test::ReadFileBytes;
using test::TempDir;

// The base of the page addresses in the compiled collection: the documentation's namespace, then
// its virtual folder.
const QString kPages = QStringLiteral("qthelp://org.veskor.help/doc/");

QString Page(const char* name) {
  return QStringLiteral("setSource ") + kPages + QString::fromLatin1(name);
}

// Spins the event loop until done() holds or twenty seconds have passed (a loaded machine is slow).
bool WaitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(20000);
  // The condition is tried before the deadline, so one that already holds returns without any
  // wait.
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    // Process notifications and timers are delivered only while events are processed, so a plain
    // sleep could wait in vain.
    QCoreApplication::processEvents();
    // The pause leaves processor time to the child process that is being waited for.
    QThread::msleep(10);
  }
  return true;
}

// Joins a real help system to a scripted viewer and scripted dialogs. Requests go in through
// Serve(), and what would have been shown is read from the viewer's deliveries or from the
// recorded messages.
class HelpSystemTest : public testing::Test {
 protected:
  void Make(const QString& collection) {
    auto scripted = std::make_unique<ScriptedHelpViewer>();
    // The plain pointer is taken before ownership moves into the help system. It stays usable only
    // as long as that help system, and a further Make() replaces both.
    viewer = scripted.get();
    help = std::make_unique<HelpSystem>(collection, std::move(scripted), dialogs);
  }
  void SetUp() override { Make(DefaultHelpCollection()); }

  // Declared before help and therefore destroyed after it, so the dialogs outlive the help system
  // that was given them.
  ScriptedDialogs dialogs;
  ScriptedHelpViewer* viewer = nullptr;
  std::unique_ptr<HelpSystem> help;
};

TEST_F(HelpSystemTest, TheBuiltCollectionIsFoundBesideTheProgram) {
  // Tests run from bin/ of the build tree, which has the installed layout.
  EXPECT_TRUE(QFileInfo(DefaultHelpCollection()).isFile()) << DefaultHelpCollection().toStdString();
  EXPECT_TRUE(DefaultHelpCollection().endsWith(QStringLiteral("/share/veskor/veskor.qhc")));
  // The collection file only refers to its pages; they are in a second file, which must lie in the
  // same directory.
  EXPECT_TRUE(
      QFileInfo(QFileInfo(DefaultHelpCollection()).dir(), QStringLiteral("veskor.qch")).isFile());
}

TEST_F(HelpSystemTest, EachRequestReachesTheViewerAsItsTopic) {
  // The command lists show the three forms: contents opens the start page and brings up the
  // contents tree, a partial key shows only the index, and a context opens its page and moves the
  // tree to it. The help file name picks the start page.
  const struct {
    const char* helpFile;
    HelpCommand command;
    int data;
    QStringList commands;
  } cases[] = {
      {"VESKOR11.HLP",
       HelpCommand::Contents,
       0,
       {Page("index.html"), QStringLiteral("show contents"), QStringLiteral("expandToc 1"),
        QStringLiteral("syncContents")}},
      {"winhelp.hlp",
       HelpCommand::Contents,
       0,
       {Page("usinghelp.html"), QStringLiteral("show contents"), QStringLiteral("expandToc 1"),
        QStringLiteral("syncContents")}},
      {"VESKOR11.HLP", HelpCommand::PartialKey, 0, {QStringLiteral("show index")}},
      {"VESKOR11.HLP",
       HelpCommand::Context,
       kHelpMainWindow,
       {Page("mainwindow.html"), QStringLiteral("syncContents")}},
      {"VESKOR11.HLP",
       HelpCommand::Context,
       kHelpOptions,
       {Page("options.html"), QStringLiteral("syncContents")}},
      {"VESKOR11.HLP",
       HelpCommand::Context,
       kHelpDirectoryBrowser,
       {Page("dirbrowser.html"), QStringLiteral("syncContents")}},
      {"VESKOR11.HLP",
       HelpCommand::Context,
       kHelpFind,
       {Page("find.html"), QStringLiteral("syncContents")}},
      {"VESKOR11.HLP",
       HelpCommand::Context,
       kHelpUnknownFileType,
       {Page("unknowntype.html"), QStringLiteral("syncContents")}},
  };
  for (const auto& c : cases) {
    // The count is taken before each request, so that exactly one new delivery can be required;
    // back() is then sure to belong to this request.
    const std::size_t before = viewer->Deliveries().size();
    help->Serve({QString::fromLatin1(c.helpFile), c.command, c.data});
    ASSERT_EQ(viewer->Deliveries().size(), before + 1) << c.helpFile << " " << c.data;
    EXPECT_EQ(viewer->Deliveries().back().Commands, c.commands) << c.helpFile << " " << c.data;
    EXPECT_EQ(viewer->Deliveries().back().Collection, DefaultHelpCollection());
  }
  EXPECT_TRUE(dialogs.Messages().empty());
  // One viewer serves them all.
  EXPECT_EQ(viewer->Starts(), 1);
}

TEST_F(HelpSystemTest, QuitEndsOnlyAViewerThatRuns) {
  // With no viewer running, Quit must neither start one nor be passed on, so both the quit count
  // and the deliveries stay empty.
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Quit, 0});
  EXPECT_EQ(viewer->Quits(), 0);
  EXPECT_TRUE(viewer->Deliveries().empty());
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Contents, 0});
  ASSERT_TRUE(viewer->Running());
  // Now that a viewer runs, the same request reaches it and is counted once.
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Quit, 0});
  EXPECT_FALSE(viewer->Running());
  EXPECT_EQ(viewer->Quits(), 1);
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(HelpSystemTest, AViewerClosedByTheUserIsStartedAgain) {
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Contents, 0});
  // The help system is not told by any request that the window is gone. The next request has to
  // find that out and start a second viewer.
  viewer->CloseByUser();
  // 31 is the context of the find page, which the expected commands show.
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Context, 31});
  EXPECT_EQ(viewer->Starts(), 2);
  EXPECT_EQ(viewer->Deliveries().back().Commands,
            (QStringList{Page("find.html"), QStringLiteral("syncContents")}));
}

// Each failure: one error box whose text names what is missing; nothing reaches the viewer, and
// the next request is served afresh.
TEST_F(HelpSystemTest, AMissingCollectionIsNamedOncePerRequest) {
  TempDir tmp;
  // Only a path is formed here; no file is written to it.
  const QString missing = QString::fromStdString(tmp.File("share/veskor/veskor.qhc"));
  // Replaces the help system that SetUp() made for the built collection.
  Make(missing);
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Contents, 0});
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Error);
  EXPECT_EQ(dialogs.Messages()[0].Buttons, MsgDlgButtons{mbOK});
  EXPECT_EQ(dialogs.Messages()[0].Text, QStringLiteral("Help is not available. The help file ") +
                                            missing + QStringLiteral(" is missing."));
  // The failure is not remembered: the second request looks again and reports again, so the count
  // goes to 2. A collection put in place meanwhile would thus have its chance.
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Context, 29});
  EXPECT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_TRUE(viewer->Deliveries().empty());
  EXPECT_EQ(viewer->Starts(), 0);
}

TEST_F(HelpSystemTest, ABrokenCollectionIsNamed) {
  TempDir tmp;
  // The file exists but is no collection, so the message must say that it cannot be read, not that
  // it is missing.
  const std::string broken = tmp.Write("veskor.qhc", "this is not a help collection\n");
  Make(QString::fromStdString(broken));
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::PartialKey, 0});
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text, QStringLiteral("Help is not available. The help file ") +
                                            QString::fromStdString(broken) +
                                            QStringLiteral(" cannot be read."));
  EXPECT_TRUE(viewer->Deliveries().empty());
}

TEST_F(HelpSystemTest, ACollectionWithoutItsPagesNamesThePagesFile) {
  TempDir tmp;
  const QString copy = QString::fromStdString(tmp.File("veskor.qhc"));
  // Only the collection is copied. It looks for its pages beside itself, so the message has to
  // name veskor.qch in the temporary directory rather than the collection that was opened.
  ASSERT_TRUE(QFile::copy(DefaultHelpCollection(), copy));
  Make(copy);
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Context, 1});
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text, QStringLiteral("Help is not available. The help file ") +
                                            QString::fromStdString(tmp.File("veskor.qch")) +
                                            QStringLiteral(" is missing."));
  EXPECT_TRUE(viewer->Deliveries().empty());
}

TEST_F(HelpSystemTest, AContextOrHelpFileWithoutATopicIsNamed) {
  // Neither 99 nor OTHER.HLP has a topic in the collection. The two messages differ: a context is
  // named by its number, a contents request by its help file.
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Context, 99});
  help->Serve({QStringLiteral("OTHER.HLP"), HelpCommand::Contents, 0});
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(dialogs.Messages()[0].Text, QStringLiteral("Help is not available. The help file ") +
                                            DefaultHelpCollection() +
                                            QStringLiteral(" has no topic for context 99."));
  EXPECT_EQ(dialogs.Messages()[1].Text, QStringLiteral("Help is not available. The help file ") +
                                            DefaultHelpCollection() +
                                            QStringLiteral(" has no contents for OTHER.HLP."));
  EXPECT_TRUE(viewer->Deliveries().empty());
}

TEST_F(HelpSystemTest, AViewerThatCannotStartIsNamed) {
  // The viewer supplies its own sentence, and the help system only puts "Help is not available."
  // in front of it.
  viewer->FailToStart(QStringLiteral("The help viewer /nowhere/assistant could not be started."));
  help->Serve({QStringLiteral("VESKOR11.HLP"), HelpCommand::Contents, 0});
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text,
            QStringLiteral(
                "Help is not available. The help viewer /nowhere/assistant could not be started."));
}

// A stand-in for Qt Assistant: records its arguments and process id, then appends every command
// line it is sent to a file until it is ended.
class FakeAssistant {
 public:
  FakeAssistant() {
    // The script writes into its own directory. args is overwritten at each start, while pids and
    // commands are appended to, so they tell of several starts in order. exec turns the shell into
    // cat under the same process id, so the recorded id is that of the process reading the
    // commands, and ending it leaves no child behind.
    program = tmp.Write("assistant",
                        "#!/bin/sh\n"
                        "dir=$(dirname \"$0\")\n"
                        "printf '%s\\n' \"$@\" > \"$dir/args\"\n"
                        "echo $$ >> \"$dir/pids\"\n"
                        "exec cat >> \"$dir/commands\"\n");
    // The file has to be executable, or it could not be started as a program.
    chmod(program.c_str(), 0755);
  }
  std::string Read(const char* name) const {
    // The files appear only once the script has got that far. Until then the text is empty, which
    // lets a waiting test simply ask again.
    return std::filesystem::exists(tmp.File(name)) ? ReadFileBytes(tmp.File(name)) : "";
  }
  // The process id of the nth start (from 0).
  pid_t Pid(int n) const {
    // Drops n lines and reads the number that starts the next one: with "100\n200\n" and n = 1 the
    // result is 200. At least n + 1 starts must have been recorded, because std::stol throws on an
    // empty text.
    std::string pids = Read("pids");
    for (int i = 0; i < n; ++i) {
      pids = pids.substr(pids.find('\n') + 1);
    }
    return static_cast<pid_t>(std::stol(pids));
  }

  // Holds the script and its records, so the object has to live as long as the process it stands
  // for.
  TempDir tmp;
  std::string program;
};

// Signal 0 is not delivered; kill() only checks that the process exists. A child that has ended
// but has not been waited for still counts as existing, so false means that it has been collected
// too.
bool Alive(pid_t pid) {
  return kill(pid, 0) == 0;
}

TEST(AssistantViewer, StartsWithTheCollectionAtItsSizeAndSendsEachRequestOnOneLine) {
  // Declared before the viewer, here and in the tests below, so the viewer is destroyed and its
  // process ended while the script's directory still exists.
  FakeAssistant fake;
  AssistantViewer viewer(QString::fromStdString(fake.program));
  EXPECT_FALSE(viewer.Running());
  QString error;
  ASSERT_TRUE(viewer.Send(
      QStringLiteral("/some/veskor.qhc"),
      {QStringLiteral("setSource qthelp://x/doc/a.html"), QStringLiteral("show contents")}, error))
      << error.toStdString();
  // The second request goes to the process that already runs, so its line follows the first in the
  // same file.
  ASSERT_TRUE(
      viewer.Send(QStringLiteral("/some/veskor.qhc"), {QStringLiteral("show index")}, error));
  EXPECT_TRUE(viewer.Running());
  ASSERT_TRUE(WaitFor([&] { return fake.Read("commands").size() >= 53; }));
  const QRect bounds = AssistantViewer::StartBounds();
  // The script writes one argument per line. The geometry has the form width x height + x + y, so
  // a window of 800 by 600 at 100, 50 would be passed as 800x600+100+50.
  EXPECT_EQ(fake.Read("args"),
            QStringLiteral("-collectionFile\n/some/veskor.qhc\n-enableRemoteControl\n"
                           "-qwindowgeometry\n%1x%2+%3+%4\n")
                .arg(bounds.width())
                .arg(bounds.height())
                .arg(bounds.x())
                .arg(bounds.y())
                .toStdString());
  // The start size is taken inside the primary screen's available area, so the window must not
  // open partly off the screen.
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(bounds));
  // The commands of one request are joined by semicolons and ended by a newline. Two requests
  // therefore make two lines, however many commands each has.
  EXPECT_EQ(fake.Read("commands"), "setSource qthelp://x/doc/a.html;show contents\nshow index\n");
}

TEST(AssistantViewer, TheFirstRequestComesOnceMoreWhenTheViewerHasBuiltItsContents) {
  FakeAssistant fake;
  AssistantViewer viewer(QString::fromStdString(fake.program));
  QString error;
  ASSERT_TRUE(viewer.Send(
      QStringLiteral("/some/veskor.qhc"),
      {QStringLiteral("setSource qthelp://x/doc/a.html"), QStringLiteral("syncContents")}, error));
  const std::string line = "setSource qthelp://x/doc/a.html;syncContents\n";
  // The first request is written once at the start and once more after a delay, so the same line
  // must appear twice. The wait runs the event loop, which the delayed sending needs.
  ASSERT_TRUE(WaitFor([&] { return fake.Read("commands") == line + line; }))
      << fake.Read("commands");
  // Not again, and a running viewer's requests come once.
  ASSERT_TRUE(
      viewer.Send(QStringLiteral("/some/veskor.qhc"), {QStringLiteral("show index")}, error));
  // Waits half a second beyond the repeat delay, so that a wrongly repeated line would be in the
  // file by the time it is read.
  QTest::qWait(AssistantViewer::kRepeatFirstRequestMs + 500);
  EXPECT_EQ(fake.Read("commands"), line + line + "show index\n");
}

TEST(AssistantViewer, QuitEndsTheViewerItStarted) {
  FakeAssistant fake;
  AssistantViewer viewer(QString::fromStdString(fake.program));
  viewer.Quit();  // none runs: nothing to do
  QString error;
  ASSERT_TRUE(viewer.Send(QStringLiteral("c.qhc"), {QStringLiteral("show index")}, error));
  // Send() can return before the script has written its process id, so the test waits until there
  // is one to read.
  ASSERT_TRUE(WaitFor([&] { return !fake.Read("pids").empty(); }));
  const pid_t pid = fake.Pid(0);
  ASSERT_TRUE(Alive(pid));
  viewer.Quit();
  EXPECT_FALSE(viewer.Running());
  // No events are processed between Quit() and this check, so Quit() itself has to wait until the
  // process has ended.
  EXPECT_FALSE(Alive(pid));
}

TEST(AssistantViewer, DestroyingTheViewerEndsIt) {
  FakeAssistant fake;
  pid_t pid = 0;
  {
    AssistantViewer viewer(QString::fromStdString(fake.program));
    QString error;
    ASSERT_TRUE(viewer.Send(QStringLiteral("c.qhc"), {QStringLiteral("show index")}, error));
    ASSERT_TRUE(WaitFor([&] { return !fake.Read("pids").empty(); }));
    // Read inside the block, while the process runs; after the block only the number is left to
    // ask about.
    pid = fake.Pid(0);
  }
  // The end of the block destroys the viewer without a Quit(), and no process may be left over
  // from it.
  EXPECT_FALSE(Alive(pid));
}

TEST(AssistantViewer, AViewerThatWasClosedIsStartedAnew) {
  FakeAssistant fake;
  AssistantViewer viewer(QString::fromStdString(fake.program));
  QString error;
  ASSERT_TRUE(viewer.Send(QStringLiteral("c.qhc"), {QStringLiteral("show index")}, error));
  // The first viewer has taken its command before it goes.
  ASSERT_TRUE(WaitFor([&] { return fake.Read("commands") == "show index\n"; }));
  // As when the user closes the viewer's window.
  kill(fake.Pid(0), SIGTERM);
  // The wait keeps processing events, which gives the viewer the chance to notice that its process
  // is gone.
  ASSERT_TRUE(WaitFor([&] { return !viewer.Running(); }));
  ASSERT_TRUE(viewer.Send(QStringLiteral("c.qhc"), {QStringLiteral("show contents")}, error))
      << error.toStdString();
  // Both processes append to the same file, so the line of the first one stays and the new one
  // follows it.
  ASSERT_TRUE(WaitFor([&] { return fake.Read("commands") == "show index\nshow contents\n"; }));
  // The script records its id before it turns into cat, so once the second command has arrived the
  // second id is there to read.
  EXPECT_NE(fake.Pid(1), fake.Pid(0));
  EXPECT_TRUE(Alive(fake.Pid(1)));
}

TEST(AssistantViewer, AProgramThatCannotStartIsNamed) {
  TempDir tmp;
  const QString missing = QString::fromStdString(tmp.File("no-such-assistant"));
  AssistantViewer viewer(missing);
  QString error;
  EXPECT_FALSE(viewer.Send(QStringLiteral("c.qhc"), {QStringLiteral("show index")}, error));
  EXPECT_FALSE(viewer.Running());
  // The start and the end of the message are fixed. What stands between them is the reason for the
  // failure, which is left open here.
  EXPECT_TRUE(error.startsWith(QStringLiteral("The help viewer ") + missing +
                               QStringLiteral(" could not be started: ")))
      << error.toStdString();
  EXPECT_TRUE(error.endsWith(QStringLiteral("It is Qt Assistant, from the package assistant-qt6.")))
      << error.toStdString();
}

TEST(AssistantViewer, TheDefaultIsQtAssistantFromQtsBinaries) {
  EXPECT_TRUE(AssistantViewer::DefaultProgram().endsWith(QStringLiteral("/assistant")));
  // Needs Qt Assistant installed on the machine that runs the tests; the tests above use the
  // script in its place.
  EXPECT_TRUE(QFileInfo(AssistantViewer::DefaultProgram()).isExecutable())
      << "install assistant-qt6 (scripts/deps.sh does)";
}

}  // namespace
}  // namespace veskor
