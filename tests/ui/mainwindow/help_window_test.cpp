// Help in real windows: the program and Qt Assistant on the private Xvfb display with openbox
// that the window-manager test main starts, driven by keys as a user would. Each help command and
// Help button opens the viewer at its topic, and the viewer can be scrolled and closed while one of
// the program's modal dialogs stays open. The topic shown is read from the page the viewer
// remembers when its window is closed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEngineCore>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <filesystem>
#include <memory>

#include "desktop/helpviewer.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowmanager.h"
#include "tests/ui/mainwindow/realdesktop.h"

namespace veskor::test {
namespace {

const QString kMainWindow = QStringLiteral("VESKOR 1.1");
const QString kViewer = QStringLiteral("VESKOR Help");

class HelpWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    VESKOR_WINDOW_MANAGER_OR_SKIP();
    if (!desktop.Ready()) {
      GTEST_SKIP() << "cannot drive the windows: " << desktop.Missing().toStdString();
    }
    if (!QFileInfo(AssistantViewer::DefaultProgram()).isExecutable()) {
      GTEST_SKIP() << "Qt Assistant is not installed (assistant-qt6)";
    }
    std::filesystem::create_directories(tmp.File("home"));
    QProcessEnvironment env = desktop.Environment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(tmp.File("home")));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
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
      QString window = desktop.WaitForWindow(opens, 10000);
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
  // What the viewer shows once it stands still (two pictures alike, 300 ms apart), or after
  // ten seconds: a loaded machine may still be drawing the page.
  QByteArray Settled(const QString& viewer) const {
    const QDeadlineTimer deadline(10000);
    QByteArray last = desktop.Grab(viewer);
    for (;;) {
      QThread::msleep(300);
      QByteArray now = desktop.Grab(viewer);
      if (now == last || deadline.hasExpired()) {
        return now;
      }
      last = now;
    }
  }
  // Whether the mouse wheel over the viewer's page changes what the viewer shows, within 20
  // seconds: the viewer may be slow to scroll and redraw on a loaded machine.
  bool Scrolls(const QString& viewer) const {
    desktop.Keys(viewer, {});
    const QByteArray before = Settled(viewer);
    if (before.isEmpty()) {
      return false;
    }
    desktop.Wheel(viewer, 420, 400, 6);
    const QDeadlineTimer deadline(20000);
    while (desktop.Grab(viewer) == before) {
      if (deadline.hasExpired()) {
        return false;
      }
      QThread::msleep(100);
    }
    return true;
  }
  // Closes the viewer as its close box does; whether the page it showed last is page. The
  // viewer writes its pages as it ends, which a loaded machine may take a while to do: the
  // page is read again until it is the one expected or 20 seconds have passed.
  testing::AssertionResult ClosesOn(const QString& viewer, const QString& page) const {
    desktop.Close(viewer);
    if (!desktop.WaitUntilGone(kViewer)) {
      return testing::AssertionFailure() << "the viewer did not close";
    }
    const QDeadlineTimer deadline(20000);
    QString shown = LastShownPage();
    while (shown != page && !deadline.hasExpired()) {
      QThread::msleep(100);
      shown = LastShownPage();
    }
    if (shown != page) {
      return testing::AssertionFailure()
             << "the viewer last showed " << shown.toStdString() << ", not " << page.toStdString();
    }
    return testing::AssertionSuccess();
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
  EXPECT_TRUE(Scrolls(viewer)) << "the viewer did not scroll";

  EXPECT_TRUE(ClosesOn(viewer, Page("index.html")));
  EXPECT_FALSE(desktop.WaitForWindow(QStringLiteral("About"), 1000).isEmpty())
      << "closing the viewer closed the About box";
  desktop.Keys(about, {QStringLiteral("Return")});
  EXPECT_TRUE(desktop.WaitUntilGone(QStringLiteral("About")));
}

// Help > Contents shows the contents page with its entry marked on the Contents tab, whatever
// the request before it left in the side panel; the viewer opens whole on the screen, as wide
// as its pages need.
TEST_F(HelpWindowTest, ContentsLooksTheSameAfterTopicSearchAndHowToUseHelp) {
  const QString viewer = Choose("h", "c", kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "Help > Contents opened no viewer";
  // The viewer has its contents built by the time the first request comes once more.
  QThread::msleep(AssistantViewer::kRepeatFirstRequestMs + 1000);
  const QByteArray contents = Settled(viewer);
  ASSERT_FALSE(contents.isEmpty());
  const auto ask = [&](const char* item) {
    desktop.Keys(main, {QStringLiteral("alt+h")});
    QThread::msleep(700);
    desktop.Type({QString::fromLatin1(item)});
  };
  for (const char* before : {"t", "h"}) {
    SCOPED_TRACE(before);
    // The request before shows something else; keys lost on a slow machine are typed again.
    bool changed = false;
    for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
      ask(before);
      changed = Settled(viewer) != contents;
    }
    ASSERT_TRUE(changed) << "Help > " << before << " changed nothing in the viewer";
    ask("c");
    EXPECT_EQ(Settled(viewer), contents) << "Contents showed another tab, entry or page";
  }
  const QString info = desktop.Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), viewer});
  const auto value = [&](const char* label) {
    const QString key = QString::fromLatin1(label);
    return info.mid(info.indexOf(key) + key.size()).section(u'\n', 0, 0).trimmed().toInt();
  };
  const QRect shown(value("Absolute upper-left X:"), value("Absolute upper-left Y:"),
                    value("Width:"), value("Height:"));
  EXPECT_EQ(shown.size(), AssistantViewer::StartBounds().size());
  EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(shown))
      << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
  EXPECT_TRUE(ClosesOn(viewer, Page("index.html")));
}

TEST_F(HelpWindowTest, TheOptionsDialogAndTheBrowserShowTheirTopicsAndStayOpen) {
  const QString options = Choose("o", "m", QStringLiteral("Options"));
  ASSERT_FALSE(options.isEmpty()) << "Options > More... opened no dialog";

  // The Help button; the viewer is scrolled and closed while the dialog waits.
  desktop.Keys(options, {QStringLiteral("alt+h")});
  QString viewer = desktop.WaitForWindow(kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "the Options dialog's Help opened no viewer";
  EXPECT_TRUE(Scrolls(viewer)) << "the viewer did not scroll";
  EXPECT_TRUE(ClosesOn(viewer, Page("options.html")));
  ASSERT_FALSE(desktop.WaitForWindow(QStringLiteral("Options"), 1000).isEmpty())
      << "the Options dialog closed with the viewer";

  // Browse... follows the output directory field in the tab order; F1 in the browser.
  desktop.Keys(options, {QStringLiteral("Tab"), QStringLiteral("space")});
  const QString browser = desktop.WaitForWindow(QStringLiteral("Select Directory"));
  ASSERT_FALSE(browser.isEmpty()) << "Browse... opened no directory browser";
  desktop.Keys(browser, {QStringLiteral("F1")});
  viewer = desktop.WaitForWindow(kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "F1 in the browser opened no viewer";
  EXPECT_TRUE(ClosesOn(viewer, Page("dirbrowser.html")));
  desktop.Keys(browser, {QStringLiteral("Escape")});
  EXPECT_TRUE(desktop.WaitUntilGone(QStringLiteral("Select Directory")));
  desktop.Keys(options, {QStringLiteral("Escape")});
  EXPECT_TRUE(desktop.WaitUntilGone(QStringLiteral("Options")));
}

TEST_F(HelpWindowTest, F1InTheFindDialogsFieldShowsItsTopicAndTheDialogStays) {
  // Find needs converted text.
  const std::string source =
      tmp.Write("page.htm", "<html><body>\r\n<p>Find me</p>\r\n</body></html>\r\n");
  const QString open = Choose("f", "o", QStringLiteral("Open File ..."));
  ASSERT_FALSE(open.isEmpty());
  desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("type"), QString::fromStdString(source)});
  desktop.Keys(open, {QStringLiteral("Return")});
  ASSERT_TRUE(desktop.WaitUntilGone(QStringLiteral("Open File ...")));
  // File > Convert opens no window: the output file shows that it ran.
  const std::string output = tmp.File("home/PAGE.TXT");
  for (int attempt = 0; attempt < 3 && !std::filesystem::exists(output); ++attempt) {
    desktop.Keys(main, {QStringLiteral("alt+f")});
    QThread::msleep(700);
    desktop.Type({QStringLiteral("c")});
    const QDeadlineTimer converted(10000);
    while (!std::filesystem::exists(output) && !converted.hasExpired()) {
      QThread::msleep(100);
    }
    if (!std::filesystem::exists(output)) {
      desktop.Type({QStringLiteral("Escape"), QStringLiteral("Escape")});
    }
  }
  ASSERT_TRUE(std::filesystem::exists(output)) << "nothing was converted";

  const QString find = Choose("s", "f", QStringLiteral("Find"));
  ASSERT_FALSE(find.isEmpty()) << "Search > Find... opened no dialog";
  // The dialog puts the cursor into its search field as it opens.
  desktop.Keys(find, {QStringLiteral("F1")});
  const QString viewer = desktop.WaitForWindow(kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "F1 in the Find dialog opened no viewer";
  EXPECT_TRUE(ClosesOn(viewer, Page("find.html")));
  ASSERT_FALSE(desktop.WaitForWindow(QStringLiteral("Find"), 1000).isEmpty())
      << "the Find dialog closed with the viewer";
  desktop.Keys(find, {QStringLiteral("Escape")});
  EXPECT_TRUE(desktop.WaitUntilGone(QStringLiteral("Find")));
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
  EXPECT_TRUE(ClosesOn(viewer, Page("unknowntype.html")));
  EXPECT_FALSE(desktop.WaitForWindow(QStringLiteral("Error"), 1000).isEmpty())
      << "the box closed with the viewer";
  desktop.Keys(box, {QStringLiteral("Escape")});
  EXPECT_TRUE(desktop.WaitUntilGone(QStringLiteral("Error")));
}

TEST_F(HelpWindowTest, F1ShowsTheMainWindowTopicAndClosingTheProgramEndsTheViewer) {
  desktop.Keys(main, {QStringLiteral("F1")});
  QString viewer = desktop.WaitForWindow(kViewer);
  ASSERT_FALSE(viewer.isEmpty()) << "F1 opened no viewer";
  EXPECT_TRUE(ClosesOn(viewer, Page("mainwindow.html")));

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
