// Print through a real CUPS queue: a private cupsd with a cups-pdf printer, started by the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/application.h"
#include "desktop/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {
namespace {

using test::Child;

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFileBytes;

constexpr const char* kQueue = "VeskorPDF";
constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kPdfConf = "/etc/cups/cups-pdf.conf";

QApplication& App() {
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

// What a command prints, and whether it succeeded.
std::pair<bool, std::string> Shell(const std::string& command) {
  std::string text;
  FILE* out = ::popen((command + " 2>&1").c_str(), "r");
  if (out == nullptr) {
    return {false, ""};
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) {
    text.append(buffer, n);
  }
  return {::pclose(out) == 0, text};
}

std::string FindCupsd() {
  for (const char* path : {"/usr/sbin/cupsd", "/sbin/cupsd"}) {
    if (::access(path, X_OK) == 0) {
      return path;
    }
  }
  return "";
}

// A cupsd of the test's own, on a socket in a temporary directory, with one cups-pdf queue.
// cups-pdf writes each job into the PDF folder of the job's user.
class PrivateCups {
 public:
  PrivateCups() { Start(); }
  ~PrivateCups() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }
  const std::string& Error() const { return error_; }
  const std::string& Socket() const { return socket_; }
  // Where cups-pdf writes the jobs of this cupsd.
  const std::string& Output() const { return output_; }

 private:
  void Start() {
    const std::string cupsd = FindCupsd();
    if (cupsd.empty()) {
      error_ = "cupsd is not installed (Debian package cups)";
      return;
    }
    if (::access(kBackend, F_OK) != 0 || ::access(kPpd, F_OK) != 0 ||
        ::access(kPdfConf, F_OK) != 0) {
      error_ = "the cups-pdf printer is not installed (Debian package printer-driver-cups-pdf)";
      return;
    }
    if (::geteuid() != 0) {
      error_ = "the cups-pdf backend runs only under a cupsd started as root";
      return;
    }
    // The filters run as user lp: the spool and the printer's files must be reachable to it,
    // which the tests' private runtime directory is not.
    char name[] = "/tmp/veskor-cups-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
      error_ = "no directory for cupsd";
      return;
    }
    dir_ = name;
    const std::string d = dir_ + "/";
    for (const char* sub : {"root/ppd", "spool/tmp", "cache", "state", "log"}) {
      fs::create_directories(d + sub);
    }
    fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
    socket_ = d + "cups.sock";
    WriteFileBytes(d + "cupsd.conf", "Listen " + socket_ +
                                         "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n"
                                         "</Location>\n<Policy default>\n  <Limit All>\n"
                                         "    Order deny,allow\n  </Limit>\n</Policy>\n");
    WriteFileBytes(d + "cups-files.conf",
                   "ServerRoot " + d + "root\nRequestRoot " + d + "spool\nTempDir " + d +
                       "spool/tmp\nCacheDir " + d + "cache\nStateDir " + d + "state\nAccessLog " +
                       d + "log/access_log\nErrorLog " + d + "log/error_log\nPageLog " + d +
                       "log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                       "FatalErrors none\n");
    // cups-pdf reads its settings from /etc/cups alone and writes into the job user's home:
    // this cupsd, and the backend it runs, see a file of the test's own there instead, in a
    // mount namespace of their own, so that nothing outside the test is touched.
    fs::create_directories(d + "out");
    fs::create_directories(d + "pdf-spool");
    WriteFileBytes(d + "cups-pdf.conf", "Out " + d + "out\nAnonDirName " + d + "out\nSpool " + d +
                                            "pdf-spool\nGrp root\n");
    output_ = d + "out";
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
      error_ = "no pipe to cupsd";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      const std::string pdfConf = d + "cups-pdf.conf";
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(pdfConf.c_str(), kPdfConf, nullptr, MS_BIND, nullptr) != 0) {
        const char failed = 1;
        [[maybe_unused]] const auto n = ::write(ready[1], &failed, 1);
        ::_exit(126);
      }
      const std::string conf = d + "cupsd.conf";
      const std::string files = d + "cups-files.conf";
      ::execl(cupsd.c_str(), cupsd.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    char failed = 0;
    const bool isolated = ::read(ready[0], &failed, 1) == 0;
    ::close(ready[0]);
    if (!isolated) {
      error_ = "cupsd could not be given a mount namespace of its own (needs root's mount rights)";
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (Shell("lpstat -h '" + socket_ + "' -r").second.find("is running") == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline ||
          ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        error_ = "cupsd did not start";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto [added, text] =
        Shell("lpadmin -h '" + socket_ + "' -p " + kQueue + " -E -v cups-pdf:/ -P " + kPpd);
    if (!added) {
      error_ = "lpadmin could not add the queue: " + text;
    }
  }

  std::string dir_;
  pid_t pid_ = -1;
  std::string socket_;
  std::string output_;
  std::string error_;
};

// The lines of text, as characters (UTF-8 decoded), without the empty ones.
std::vector<std::u32string> Lines(const std::string& text) {
  std::vector<std::u32string> lines;
  std::u32string line;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\f') {
      if (line.find_first_not_of(U' ') != std::u32string::npos) {
        lines.push_back(line);
      }
      line.clear();
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    auto ch = static_cast<char32_t>(extra == 0 ? byte : byte & (0x3F >> extra));
    for (int k = 0; k < extra && i + 1 < text.size(); ++k) {
      ch = (ch << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    }
    line += ch;
  }
  return lines;
}

// Whether read is printed as expected, seen through the fonts that the queue's Ghostscript
// makes: those carry no character names, so pdftotext shows each letter as some other
// character, the same one for the same letter, and may show one as a blank. So: as many lines,
// each as long from the indent common to all, and a consistent substitution of the letters.
testing::AssertionResult PrintedAs(const std::string& read,
                                   const std::vector<std::string>& expected) {
  const std::vector<std::u32string> lines = Lines(read);
  if (lines.size() != expected.size()) {
    return testing::AssertionFailure() << lines.size() << " lines printed:\n" << read;
  }
  std::size_t indent = std::u32string::npos;
  for (const std::u32string& line : lines) {
    indent = std::min(indent, line.find_first_not_of(U' '));
  }
  std::map<char, char32_t> seen;
  std::map<char32_t, char> seenBack;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::u32string line = lines[n].substr(indent);
    if (line.size() != expected[n].size()) {
      return testing::AssertionFailure() << "line " << n + 1 << " has " << line.size()
                                         << " characters, not " << expected[n].size();
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char want = expected[n][i];
      if (want == ' ' || line[i] == U' ') {
        if (want == ' ' && line[i] != U' ') {
          return testing::AssertionFailure() << "line " << n + 1 << ": ink for a blank";
        }
        continue;
      }
      const auto [at, added] = seen.emplace(want, line[i]);
      const auto [back, addedBack] = seenBack.emplace(line[i], want);
      if (at->second != line[i] || back->second != want) {
        return testing::AssertionFailure()
               << "line " << n + 1 << ", column " << i + 1 << ": not the letter printed elsewhere";
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(MainWindowCupsTest, PrintsAllThroughACupsQueue) {
  PrivateCups cups;
  if (!cups.Error().empty()) {
    GTEST_SKIP() << "no CUPS queue to print to: " << cups.Error();
  }
  // Before the first printer query, so that Qt asks this cupsd.
  ::setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
  TempDir tmp;
  ::setenv("XDG_CONFIG_HOME", tmp.Path().c_str(), 1);
  Application app{App()};
  ScriptedDialogs dialogs;
  auto form =
      std::make_unique<MainWindow>(app, dialogs, std::make_unique<std::vector<std::string>>());
  form->ResultEditor()->Model().SetWordWrap(false);
  form->ResultEditor()->Model().SetText("First line\r\nSecond\tline\r\nThird line\r\n");
  dialogs.AnswerPrint(PrintAnswer{PrintRangeKind::AllPages, {}, kQueue});
  Child<QAction>(*form, "printItem")->trigger();
  ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.Messages()[0].Text.toStdString();

  // The job is done once this cupsd has finished it. lpstat takes -W only before -o: after it,
  // the list is of the jobs not completed whatever -W says.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto jobs = [&](const char* which) {
    return Shell("lpstat -h '" + cups.Socket() + "' -W " + which + " -o").second;
  };
  while (std::chrono::steady_clock::now() < deadline &&
         (jobs("completed").empty() || !jobs("not-completed").empty())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  fs::path spooled;
  for (const auto& entry : fs::recursive_directory_iterator(cups.Output())) {
    if (entry.path().extension() == ".pdf") {
      spooled = entry.path();
    }
  }
  ASSERT_FALSE(spooled.empty()) << "cups-pdf wrote no file into " << cups.Output();
  const auto [read, text] = Shell("pdftotext -fixed 5.4 '" + spooled.string() + "' -");
  ASSERT_TRUE(read) << text;
  EXPECT_TRUE(PrintedAs(text, {"First line", "Second  line", "Third line"}));
}

// Takes the chosen queue away once the print dialog has closed, as when a printer is removed
// while its dialog is open.
class QueueGoingAway : public ScriptedDialogs {
 public:
  explicit QueueGoingAway(std::string socket) : socket_(std::move(socket)) {}
  bool PrintDialog(QPrinter& printer, PrintRequest& request) override {
    const bool print = ScriptedDialogs::PrintDialog(printer, request);
    Shell("lpadmin -h '" + socket_ + "' -x " + kQueue);
    return print;
  }

 private:
  std::string socket_;
};

TEST(MainWindowCupsTest, AQueueThatWentAwayIsReported) {
  PrivateCups cups;
  if (!cups.Error().empty()) {
    GTEST_SKIP() << "no CUPS queue to print to: " << cups.Error();
  }
  ::setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
  TempDir tmp;
  ::setenv("XDG_CONFIG_HOME", tmp.Path().c_str(), 1);
  Application app{App()};
  QueueGoingAway dialogs(cups.Socket());
  auto form =
      std::make_unique<MainWindow>(app, dialogs, std::make_unique<std::vector<std::string>>());
  form->ResultEditor()->Model().SetText("Gone\r\n");
  dialogs.AnswerPrint(PrintAnswer{PrintRangeKind::AllPages, {}, kQueue});
  Child<QAction>(*form, "printItem")->trigger();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Error);
  EXPECT_EQ(dialogs.Messages()[0].Text.toStdString(), std::string("Printer not found: ") + kQueue);
}

}  // namespace
}  // namespace veskor
