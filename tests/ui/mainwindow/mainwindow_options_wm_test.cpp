// The Options dialog, the directory browser, the lamps and the popup menu under a real window
// manager (openbox on a private Xvfb), driven with the mouse through xdotool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "desktop/application.h"
#include "desktop/scripteddialogs.h"
#include "engine/io/paths.h"
#include "tests/support/controls.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowmanager.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "tests/ui/mainwindow/todayspages.h"
#include "ui/dialogs/directorybrowser.h"
#include "ui/dialogs/optionsdialog.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {
namespace {

using test::Child;
using test::Control;

using test::TempDir;

void Run(const std::string& command) {
  if (FILE* out = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
    }
    ::pclose(out);
  }
}

// Lets the window system, the window manager and the idle passes work until done() or a few
// seconds passed.
bool WaitUntil(const std::function<bool()>& done) {
  // Generous: a loaded machine (the whole suite runs in parallel) can be slow to frame a window.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    // A loop that blocks, so that the idle event comes as it does in the program.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

bool Framed(const QWidget& window) {
  return window.windowHandle() && window.windowHandle()->isExposed() &&
         window.frameGeometry() != window.geometry();
}

// Where CenterOnForm puts form over owner: the outer frames, by integer halves.
QPoint CentredOver(const QWidget& form, const QWidget& owner) {
  const QRect o = owner.frameGeometry();
  const QRect f = form.frameGeometry();
  return {o.width() / 2 + o.left() - f.width() / 2, o.height() / 2 + o.top() - f.height() / 2};
}

// Clicks button 1 (or 3) of the mouse at point of widget, through the X server.
void Click(const QWidget& widget, QPoint point, int button = 1) {
  const QPoint at = widget.mapToGlobal(point);
  Run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click " +
      std::to_string(button));
}

// The colour the screen shows at the middle of widget.
QColor ScreenColour(const QWidget& widget) {
  const QPoint at = widget.mapToGlobal(widget.rect().center());
  const QImage shot =
      QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
  return shot.pixelColor(0, 0);
}

class MainWindowOptionsWmTest : public test::WindowFixture<ScriptedDialogs> {
 protected:
  // The main window and its Options dialog as start-up makes them, the window framed.
  void Start() {
    MakeForm();
    form->CreateOptionsDialog();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return Framed(*form) && form->isActiveWindow(); }));
  }
};

TEST_F(MainWindowOptionsWmTest, BothDialogsStandCentredOverTheirOwnersAtTheFirstOpening) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  std::filesystem::create_directories(tmp.File("out"));
  form->Options().OutputDir = tmp.File("out/");
  std::optional<QPoint> dialogAt;
  QPoint dialogWanted;
  std::optional<QPoint> browserAt;
  QPoint browserWanted;
  std::string browserDirectory;
  QTimer::singleShot(0, [&] {
    OptionsDialog& dlg = *test::Child<OptionsDialog>(*form, "optionsDialog");
    WaitUntil([&] { return Framed(dlg) && dlg.pos() == CentredOver(dlg, *form); });
    dialogAt = dlg.pos();
    dialogWanted = CentredOver(dlg, *form);
    // The browser's modal loop runs inside the click: a timer looks at it from there.
    int ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* browser = dlg.findChild<DirectoryBrowser*>();
      if (browser == nullptr || !browser->isVisible()) {
        return;
      }
      if ((Framed(*browser) && browser->pos() == CentredOver(*browser, dlg)) || ++ticks > 1000) {
        browserAt = browser->pos();
        browserWanted = CentredOver(*browser, dlg);
        browserDirectory = Control<DirectoryList>(*browser, "directoryList").Directory();
        browser->reject();
      }
    });
    poll.start(20);
    QPushButton& browse = Control<QPushButton>(dlg, "browseButton");
    Click(browse, browse.rect().center());
    WaitUntil(
        [&] { return browserAt.has_value() && dlg.findChild<DirectoryBrowser*>() == nullptr; });
    poll.stop();
    dlg.reject();
  });
  Child<QAction>(*form, "moreOptionsItem")->trigger();
  ASSERT_TRUE(dialogAt.has_value());
  EXPECT_EQ(*dialogAt, dialogWanted);
  ASSERT_TRUE(browserAt.has_value()) << "the browser did not open";
  EXPECT_EQ(*browserAt, browserWanted);
  // The list stands in the field's directory, and no warning came with the activations.
  EXPECT_EQ(browserDirectory, tmp.File("out"));
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainWindowOptionsWmTest, EachLampChangesColourWhenClicked) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  // The first idle pass lights the lamps of the options that are on (tooltips by default).
  ASSERT_TRUE(WaitUntil(
      [&] { return Child<Lamp>(*form, "hintsLamp")->ActiveLight() == LampColour::Green; }));
  for (LightPanel* panel :
       {Child<LightPanel>(*form, "hintsPanel"), Child<LightPanel>(*form, "savePosPanel"),
        Child<LightPanel>(*form, "oemPanel"), Child<LightPanel>(*form, "linksPanel"),
        Child<LightPanel>(*form, "sameDirPanel"), Child<LightPanel>(*form, "html5Panel")}) {
    SCOPED_TRACE(panel->objectName().toStdString());
    Lamp& lamp = *panel->Light();
    const LampColour before = lamp.ActiveLight();
    const QColor shown = ScreenColour(lamp);
    Click(lamp, lamp.rect().center());
    // The lamp follows at the next idle pass, on the screen too.
    EXPECT_TRUE(
        WaitUntil([&] { return lamp.ActiveLight() != before && ScreenColour(lamp) != shown; }));
    const QColor now = ScreenColour(lamp);
    if (lamp.ActiveLight() == LampColour::Green) {
      EXPECT_GT(now.green(), now.red() + 64);
    } else {
      EXPECT_LT(std::abs(now.green() - now.red()), 16);
    }
  }
}

// The table of pages in the framed window: each opened by the written rules, then switched to
// today's mode with a real click on H5, converted with a real click on Convert, and switched back.
TEST_F(MainWindowOptionsWmTest, TodaysPagesThroughTheLampAndConvertInARealWindow) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  form->Options().OutputDir.clear();
  QLabel& sourceLabel = *Child<QLabel>(*form, "sourceLabel");
  QLabel& status = *Child<QLabel>(*form, "statusBar");
  Lamp& h5 = *Child<Lamp>(*form, "html5Lamp");
  QToolButton& convert = *Child<QToolButton>(*form, "convertButton");
  for (const test::Page& page : test::kPages) {
    SCOPED_TRACE(page.name);
    const std::string path = tmp.Write(page.name, page.bytes);
    if (page.offAsks) {
      dialogs.AnswerMessage(mrOk);
    }
    dialogs.AnswerOpen(path);
    Child<QAction>(*form, "openItem")->trigger();
    EXPECT_EQ(form->SourceViewer()->Encoding(), TextEncoding::Windows1252);
    EXPECT_EQ(sourceLabel.text(), DecodeFileName(path));
    if (!page.offHint.isEmpty()) {
      EXPECT_EQ(status.text(), page.offHint);
    }
    const std::size_t messages = dialogs.Messages().size();
    Click(h5, h5.rect().center());
    ASSERT_TRUE(WaitUntil([&] { return form->Options().Html5; }));
    if (!page.shown) {
      EXPECT_EQ(dialogs.Messages().size(), messages + 1);
      EXPECT_FALSE(form->SourceViewer()->IsOpen());
    } else {
      EXPECT_EQ(form->SourceViewer()->Encoding(), *page.shown);
      EXPECT_EQ(sourceLabel.text(),
                DecodeFileName(path) + " (" + QString::fromLatin1(page.encodingName) + ")");
      ASSERT_TRUE(WaitUntil([&] { return convert.isEnabled() && convert.isVisible(); }));
      Click(convert, convert.rect().center());
      const std::string output = ReplaceExtension(path, ".TXT");
      ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(output); }));
      EXPECT_EQ(test::ReadFileBytes(output), test::Html5Result(path, false));
      EXPECT_NE(test::ReadFileBytes(output).find(page.word), std::string::npos);
      EXPECT_EQ(Child<QLabel>(*form, "resultLabel")->text(), DecodeFileName(output));
    }
    Click(h5, h5.rect().center());
    ASSERT_TRUE(WaitUntil([&] { return !form->Options().Html5; }));
    form->UpdateOnIdle();
    EXPECT_EQ(h5.ActiveLight(), LampColour::Gray);
    if (page.shown) {
      // The written rules' Convert of the same page replaces today's result, after the question.
      EXPECT_EQ(form->SourceViewer()->Encoding(), TextEncoding::Windows1252);
      const std::size_t asked = dialogs.Messages().size();
      dialogs.AnswerMessage(mrYes);
      Click(convert, convert.rect().center());
      ASSERT_TRUE(WaitUntil([&] {
        return dialogs.Messages().size() == asked + 1 &&
               form->ResultEditor()->Encoding() == TextEncoding::Windows1252;
      }));
      const std::string written = test::ReadFileBytes(ReplaceExtension(path, ".TXT"));
      // The written rules keep a script's or a style sheet's text.
      const bool script =
          page.offHint == test::kScriptHint || page.offHint == test::kUtf8ScriptHint;
      EXPECT_EQ(written.find(page.leftOut) != std::string::npos, script);
      EXPECT_EQ(form->ResultEditor()->Model().Buffer().Paragraph(0),
                written.substr(0, written.find("\r\n")));
    }
  }
  EXPECT_EQ(dialogs.Unused(), 0u);
}

TEST_F(MainWindowOptionsWmTest, ARightClickInTheEditorShowsThePopupMenu) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  Click(*form->ResultEditor()->viewport(), QPoint(40, 20), 3);
  EXPECT_TRUE(WaitUntil([&] { return Child<QMenu>(*form, "editorPopup")->isVisible(); }));
  EXPECT_TRUE(form->ResultEditor()->hasFocus());
  Child<QMenu>(*form, "editorPopup")->close();
}

}  // namespace
}  // namespace veskor
