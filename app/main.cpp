// veskor: the desktop program. One window; a FILE named on the command line is opened as the
// Open command opens the file its dialog returns, once the window is shown.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "desktop/helpsystem.h"
#include "desktop/helpviewer.h"
#include "desktop/qtdialogs.h"
#include "desktop/sessionendwatch.h"
#include "engine/io/fileerror.h"
#include "engine/version.h"
#include "ui/mainwindow/mainwindow.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: veskor [options] [FILE]\n"
    "Opens the VESKOR window, which turns HTML files into plain text. With FILE, opens FILE\n"
    "as File/Open does once the window is shown.\n"
    "\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "  --           take what follows as the file name, even if it starts with -\n"
    "\n"
    "Qt's own options, such as -platform NAME or -style NAME, are taken as well.\n";

struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> file;
  std::string error;
};

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      line.help = true;
    } else if (options && arg == "--version") {
      line.version = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      line.error = "unknown option " + arg;
    } else if (line.file) {
      line.error = "one FILE at most";
    } else {
      line.file = arg;
    }
  }
  return line;
}

// The absolute form of a name from the command line, as the open dialog would return it. Only
// "." components go: dropping "x/.." could name another file when x is a link.
std::string AbsoluteName(const std::string& name) {
  std::filesystem::path result;
  for (const auto& part : std::filesystem::absolute(name)) {
    if (part != ".") {
      result /= part;
    }
  }
  return result.string();
}

// The open dialog offers only files that exist; a name typed on the command line is held to the
// same rule, and to a regular file, since Open reads its source twice.
void CheckOpenable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    veskor::ThrowFileError(path, errno);
  }
  if (S_ISDIR(st.st_mode)) {
    veskor::ThrowFileError(path, EISDIR);
  }
  if (!S_ISREG(st.st_mode)) {
    throw veskor::FileError(path, "not a regular file");
  }
}

// The program's icon in every size the resources hold (drawn by the picture generator),
// smallest first: the X11 window icon takes sizes in this order for as long as they fit into one
// request, which the largest does not.
QIcon ProgramIcon() {
  QIcon icon;
  const QDir dir(QStringLiteral(":/icons"));
  QList<QImage> images;
  for (const QString& name : dir.entryList(QDir::Files)) {
    images.append(QImage(dir.filePath(name)));
  }
  std::sort(images.begin(), images.end(),
            [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
  for (const QImage& image : images) {
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

// Runs action once, after window is first exposed: by then the window manager has placed it, so
// a box that the action shows is centred over the window.
class AfterFirstExpose : public QObject {
 public:
  AfterFirstExpose(QWindow* window, std::function<void()> action)
      : QObject(window), action_(std::move(action)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, parent(), std::move(action_));
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

int main(int argc, char** argv) {
  // Help and version need no display, so they are answered before Qt looks for one.
  const CommandLine early = ParseCommandLine(argc, argv);
  if (early.help || early.version) {
    if (early.help) {
      std::fputs(kUsage.data(), stdout);
    } else {
      std::printf("veskor %s\n", veskor::kVersion);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  QApplication qapp(argc, argv);
  // QApplication has taken its own options out of argv.
  const CommandLine line = ParseCommandLine(argc, argv);
  if (!line.error.empty()) {
    std::fprintf(stderr, "veskor: %s (try --help)\n", line.error.c_str());
    return 2;
  }
  QApplication::setWindowIcon(ProgramIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral(VESKOR_DESKTOP_ID));

  auto openHistory = std::make_unique<std::vector<std::string>>();
  veskor::Application app(qapp);
  app.SetTitle(QStringLiteral("VESKOR"));
  app.SetHelpFile(QStringLiteral("VESKOR11.HLP"));
  veskor::QtDialogs dialogs(app);
  app.SetHelpSystem(std::make_unique<veskor::HelpSystem>(
      veskor::DefaultHelpCollection(), std::make_unique<veskor::AssistantViewer>(), dialogs));

  std::unique_ptr<veskor::MainWindow> mainForm;
  if (!veskor::RunCommand(dialogs, [&] {
        mainForm = std::make_unique<veskor::MainWindow>(app, dialogs, std::move(openHistory));
        mainForm->CreateOptionsDialog();
        mainForm->CreateFindDialog();
      })) {
    return 1;
  }
  // Ended from outside, the window keeps the editor's unsaved text and leaves no work files.
  const veskor::SessionEndWatch endWatch([&mainForm] { mainForm->EndWithoutQuestions(); });
  dialogs.SetParent(mainForm.get());
  mainForm->show();
  // Without a window manager a window becomes active only when asked to.
  mainForm->activateWindow();
  new AfterFirstExpose(mainForm->windowHandle(), [&dialogs, &mainForm, file = line.file] {
    mainForm->TellOfRecoveredText();
    if (file) {
      veskor::RunCommand(dialogs, [&] {
        const std::string path = AbsoluteName(*file);
        CheckOpenable(path);
        mainForm->OpenSource(path);
      });
    }
  });
  return qapp.exec();
}
