// Help in real windows: the program and Qt Assistant on their own Xvfb display with openbox,
// driven by keys as a user would. Each help command opens the viewer at its topic, and the viewer
// can be scrolled and closed while one of the program's modal dialogs stays open. The topic shown
// is read from the page the viewer remembers when its window is closed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <memory>

#include "platform/helpviewer.h"
#include "tests/support/tempdir.h"
#include "tests/ui/realdesktop.h"

namespace veskor::test {
namespace {

const QString kMainWindow = QStringLiteral("VESKOR 1.1");
const QString kViewer = QStringLiteral("VESKOR Help");

class HelpWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!desktop.Ready()) {
      GTEST_SKIP() << "no real desktop for this test: " << desktop.Missing().toStdString();
    }
    if (!QFileInfo(AssistantViewer::DefaultProgram()).isExecutable()) {
      GTEST_SKIP() << "Qt Assistant is not installed (assistant-qt6)";
    }
    std::filesystem::create_directories(tmp.File("home"));
    QProcessEnvironment env = desktop.Environment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(tmp.File("home")));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    // On a real display Qt loads D-Bus, whose library keeps a buffer to the end.
    const std::string suppressions = tmp.Write("lsan.supp", "leak:libdbus-1.so\n");
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               QStringLiteral("suppressions=") + QString::fromStdString(suppressions));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/veskor"), {});
    ASSERT_TRUE(program.waitForStarted(20000));
    main = desktop.WaitForWindow(kMainWindow);
    ASSERT_FALSE(main.isEmpty()) << "the main window did not show";
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished(10000);
    }
  }

  // Chooses an item of the main window's menu by its two letters and returns the window called
  // opens that the choice brings up. Keys typed before the menu is up are lost, so a slow machine
  // gets two more tries, with any half-open menu closed first.
  QString Choose(const char* menu, const char* item, const QString& opens) const {
    for (int attempt = 0; attempt < 3; ++attempt) {
      desktop.Keys(main, {QStringLiteral("alt+") + QString::fromLatin1(menu)});
      QThread::msleep(700);
      desktop.Type({QString::fromLatin1(item)});
      const QString window = desktop.WaitForWindow(opens, 10000);
      if (!window.isEmpty()) {
        return window;
      }
      desktop.Type({QStringLiteral("Escape"), QStringLiteral("Escape")});
    }
    return {};
  }
  // The page the viewer showed when its window was last closed.
  QString LastShownPage() const {
    QHelpEngineCore cache(
        QString::fromStdString(tmp.File("home/.local/share/veskor/help/veskor.qhc")));
    cache.setReadOnly(true);
    if (!cache.setupData()) {
      return QStringLiteral("(no viewer cache)");
    }
    return cache.customValue(QStringLiteral("LastShownPages")).toString().section(u'|', 0, 0);
  }
  static QString Page(const char* name) {
    return QStringLiteral("qthelp://org.veskor.help/doc/") + QString::fromLatin1(name);
  }
  // Closes the viewer as its close box does and gives the page it showed.
  QString CloseViewer(const QString& viewer) const {
    desktop.Close(viewer);
    EXPECT_TRUE(desktop.WaitUntilGone(kViewer)) << "the viewer did not close";
    // The viewer writes its pages as it ends.
    QThread::msleep(500);
    return LastShownPage();
  }

  RealDesktop desktop;
  TempDir tmp;
  QProcess program;
  QString main;
};

TEST_F(HelpWindowTest, ContentsCanBeReadScrolledAndClosedWhileTheAboutBoxIsOpen) {
  const QString viewer = Choose("h", "c", kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "Help > Contents opened no viewer";

  const QString about = Choose("h", "a", QStringLiteral("About"));
  ASSERT_FALSE(about.isEmpty()) << "the About box did not open";

  // The wheel over the page, while the program waits in its modal About box.
  desktop.Run(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), viewer});
  QThread::msleep(500);
  const QByteArray before = desktop.Grab(viewer);
  desktop.Run(
      QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), viewer, QStringLiteral("420"),
       QStringLiteral("400"), QStringLiteral("click"), QStringLiteral("--repeat"),
       QStringLiteral("6"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("5")});
  QThread::msleep(500);
  const QByteArray after = desktop.Grab(viewer);
  ASSERT_FALSE(before.isEmpty());
  EXPECT_NE(before, after) << "the viewer did not scroll";

  EXPECT_EQ(CloseViewer(viewer), Page("index.html"));
  EXPECT_FALSE(desktop.WaitForWindow(QStringLiteral("About"), 1000).isEmpty())
      << "closing the viewer closed the About box";
  desktop.Keys(about, {QStringLiteral("Return")});
  EXPECT_TRUE(desktop.WaitUntilGone(QStringLiteral("About")));
}

TEST_F(HelpWindowTest, TheUnknownFiletypeBoxsHelpButtonShowsItsTopicAndTheBoxStays) {
  const std::string oneLine = tmp.Write("oneline.htm", "<p>Just one line</p>");
  const QString open = Choose("f", "o", QStringLiteral("Open File ..."));
  ASSERT_FALSE(open.isEmpty());
  desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("type"), QString::fromStdString(oneLine)});
  desktop.Keys(open, {QStringLiteral("Return")});
  const QString box = desktop.WaitForWindow(QStringLiteral("Error"));
  ASSERT_FALSE(box.isEmpty()) << "no Unknown Filetype box";

  desktop.Keys(box, {QStringLiteral("alt+h")});
  const QString viewer = desktop.WaitForWindow(kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "the box's Help opened no viewer";
  EXPECT_EQ(CloseViewer(viewer), Page("unknowntype.html"));
  EXPECT_FALSE(desktop.WaitForWindow(QStringLiteral("Error"), 1000).isEmpty())
      << "the box closed with the viewer";
  desktop.Keys(box, {QStringLiteral("Escape")});
  EXPECT_TRUE(desktop.WaitUntilGone(QStringLiteral("Error")));
}

TEST_F(HelpWindowTest, F1ShowsTheMainWindowTopicAndClosingTheProgramEndsTheViewer) {
  desktop.Keys(main, {QStringLiteral("F1")});
  QString viewer = desktop.WaitForWindow(kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "F1 opened no viewer";
  EXPECT_EQ(CloseViewer(viewer), Page("mainwindow.html"));

  // The next request starts the viewer again; closing the program ends it.
  viewer = Choose("h", "t", kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "Topic Search opened no viewer";
  desktop.Keys(main, {QStringLiteral("alt+F4")});
  EXPECT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(desktop.WaitUntilGone(kViewer)) << "the viewer outlived the program";
}

}  // namespace
}  // namespace veskor::test
