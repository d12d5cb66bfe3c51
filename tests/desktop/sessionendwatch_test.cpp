// The session's ends from outside: each runs the window's end on the event loop, then the
// process ends as it was told to.
#include "desktop/sessionendwatch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using test::FileExists;
using test::TempDir;
using test::WriteFileBytes;

constexpr int kNoEnd = 99;

// Runs end in a child that holds a watch and its event loop, made after before ran; the child's
// wait status.
template <typename Before, typename End>
int StatusOfChild(const std::string& marker, Before before, End end) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    before();
    const SessionEndWatch watch([&marker] { WriteFileBytes(marker, "ended"); });
    end();
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ::_exit(kNoEnd);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return status;
}

TEST(SessionEndWatch, TerminationAndHangUpRunTheEndOnTheLoopThenEndByTheSignal) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    TempDir dir;
    const std::string marker = dir.File("ended");
    const int status = StatusOfChild(
        marker, [] {}, [sig] { ::kill(::getpid(), sig); });
    ASSERT_TRUE(WIFSIGNALED(status)) << sig << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(FileExists(marker)) << sig;
  }
}

TEST(SessionEndWatch, AnExitRunsTheEnd) {
  TempDir dir;
  const std::string marker = dir.File("ended");
  // The exit handler made before the watch runs after the watch's, and skips the leak check.
  const int status = StatusOfChild(
      marker, [] { std::atexit([] { ::_exit(3); }); },
      // As Qt's X11 platform does when the display goes.
      [] { std::exit(1); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(FileExists(marker));
}

TEST(SessionEndWatch, AWriteBeyondTheFileSizeLimitFailsInsteadOfEndingTheProcess) {
  const SessionEndWatch watch(nullptr);
  struct sigaction current {};
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace veskor
