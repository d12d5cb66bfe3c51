// The events the viewer and the editor send screen readers, caught as Qt's bridge to AT-SPI
// hands them on: Qt sends none unless that bridge is up, so this program runs on a private
// display with its own session bus and accessibility bus, and skips where they cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/windowmanager.h"
#include "widgets/textview.h"

namespace veskor {
namespace {

// Why the events cannot be caught here; empty when they can.
std::string& Unavailable() {
  // main stores the reason before RUN_ALL_TESTS, and SetUp reads it for each test, so it must be
  // settled by then.
  static std::string reason;
  return reason;
}

// A session bus of its own and the accessibility bus launcher on it, for the program's run.
class AccessibilityBus {
 public:
  AccessibilityBus() { Start(); }
  ~AccessibilityBus() {
    // The pids start at -1, and kill with -1 would signal every process the user may signal, so
    // only positive ones are stopped. The launcher goes first because it is a client of the
    // daemon's bus.
    for (const pid_t pid : {launcher_, daemon_}) {
      if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;
  const std::string& Error() const { return error_; }

 private:
  // The daemon has to come first: its address goes into this process's environment, which both the
  // forked launcher and Qt's bridge inherit or read. Each failure leaves a reason in error_ and
  // the pids not yet set at -1.
  void Start() {
    const char* launcher = nullptr;
    for (const char* path :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
      // The loop does not stop at a hit, so the second path wins where both can be run.
      if (::access(path, X_OK) == 0) {
        launcher = path;
      }
    }
    if (launcher == nullptr) {
      error_ = "at-spi-bus-launcher is not installed";
      return;
    }
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (out == nullptr) {
      error_ = "dbus-daemon cannot run";
      return;
    }
    char address[512] = {};
    char pid[32] = {};
    // The daemon prints its address on one line and its pid on the next, so the two reads must
    // keep this order. With --fork the started command ends once the daemon is in the background,
    // so pclose does not wait for the bus to end.
    const bool read = std::fgets(address, sizeof address, out) != nullptr &&
                      std::fgets(pid, sizeof pid, out) != nullptr;
    ::pclose(out);
    if (!read) {
      error_ = "dbus-daemon started no session bus";
      return;
    }
    daemon_ = static_cast<pid_t>(std::atoi(pid));
    std::string bus(address);
    // fgets keeps the newline, which would spoil the address. If nothing but newlines came,
    // find_last_not_of gives npos, npos + 1 wraps to 0 and the string becomes empty.
    bus.erase(bus.find_last_not_of('\n') + 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    launcher_ = ::fork();
    // The child leaves through _exit when execl fails, so it runs none of the parent's exit
    // handlers or buffered output. The parent sees no error then; main notices when the bridge
    // does not come up in time.
    if (launcher_ == 0) {
      ::execl(launcher, launcher, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (launcher_ < 0) {
      error_ = "at-spi-bus-launcher cannot start";
    }
  }

  pid_t daemon_ = -1;
  pid_t launcher_ = -1;
  std::string error_;
};

// One event as a screen reader gets it.
struct Seen {
  QAccessible::Event type = QAccessible::InvalidEvent;
  int offset = -1;  // the caret, or where text went in or out
  int from = -1;    // a selection
  int to = -1;
  QString text;  // text inserted or removed
  // Compares all the fields, so those an event type does not use must keep their defaults both in
  // CatchEvent and in the builders below.
  friend bool operator==(const Seen&, const Seen&) = default;
};

// GoogleTest finds this by overload and prints it when an expected list of events differs.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{type " << s.type << ", offset " << s.offset << ", " << s.from << "-" << s.to << ", \""
      << s.text.toStdString() << "\"}";
}

Seen Caret(int offset) {
  return {QAccessible::TextCaretMoved, offset, -1, -1, {}};
}
// The caret comes last here but is stored in offset, the first number of Seen.
Seen Selected(int from, int to, int caret) {
  return {QAccessible::TextSelectionChanged, caret, from, to, {}};
}
Seen Inserted(int offset, const QString& text) {
  return {QAccessible::TextInserted, offset, -1, -1, text};
}
Seen Removed(int offset, const QString& text) {
  return {QAccessible::TextRemoved, offset, -1, -1, text};
}

// An update handler is a plain function with no context argument, so the running test's list is
// reached through this pointer. It is null outside a test, and events are then dropped.
std::vector<Seen>* g_seen = nullptr;

// Stands in for Qt's own delivery while installed and passes nothing on. The event's type decides
// which subclass the cast may name; types other than these four return before the push, so focus
// or show events cannot upset the expected lists.
void CatchEvent(QAccessibleEvent* event) {
  if (g_seen == nullptr) {
    return;
  }
  Seen s;
  s.type = event->type();
  switch (event->type()) {
    case QAccessible::TextCaretMoved:
      s.offset = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
      break;
    case QAccessible::TextSelectionChanged: {
      auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
      s.from = e->selectionStart();
      s.to = e->selectionEnd();
      s.offset = e->cursorPosition();
      break;
    }
    case QAccessible::TextInserted: {
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      s.offset = e->changePosition();
      s.text = e->textInserted();
      break;
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      s.offset = e->changePosition();
      s.text = e->textRemoved();
      break;
    }
    default:
      return;
  }
  g_seen->push_back(s);
}

// A step a user takes, and what a screen reader hears of it.
struct Step {
  const char* what;
  std::function<void(TextEditor&)> action;
  std::vector<Seen> events;
};

class TextViewEventsTest : public testing::Test {
 protected:
  // A skip returns before the editor exists, and TearDown still runs. The handler goes in after
  // show(), so events from setting up the widget are not recorded.
  void SetUp() override {
    if (!Unavailable().empty()) {
      GTEST_SKIP() << "no accessibility bus to test under: " << Unavailable();
    }
    editor_ = std::make_unique<TextEditor>();
    editor_->resize(600, 200);
    editor_->show();
    previous_ = QAccessible::installUpdateHandler(CatchEvent);
    g_seen = &seen_;
  }
  void TearDown() override {
    // The editor is destroyed after seen_, which is declared later, so events from its destruction
    // must no longer find the list.
    g_seen = nullptr;
    if (editor_ != nullptr) {
      QAccessible::installUpdateHandler(previous_);
    }
  }
  // The steps share one editor, and each starts from the text, caret and selection the last one
  // left. Events must match in number and order; a mismatch is reported and the run goes on.
  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      seen_.clear();
      step.action(*editor_);
      EXPECT_EQ(seen_, step.events);
    }
  }
  // Key code 0 leaves only the text to act on. sendEvent returns after the key is handled, so its
  // events are in seen_ by the time Run compares.
  static void Type(TextEditor& e, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&e, &press);
  }

  std::unique_ptr<TextEditor> editor_;
  std::vector<Seen> seen_;
  QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(TextViewEventsTest, EditsCaretMovesSelectionsAndFoundMatchesAreSent) {
  Run({
      {"new text",
       [](TextEditor& e) { e.Model().SetText("ab\r\ncd ab"); },
       {Inserted(0, QStringLiteral("ab\ncd ab"))}},
      {"typing",
       [](TextEditor& e) { Type(e, QStringLiteral("x")); },
       {Inserted(0, QStringLiteral("x")), Caret(1)}},
      {"backspace",
       [](TextEditor& e) { e.ExecuteCommand(ccBack); },
       {Removed(0, QStringLiteral("x")), Caret(0)}},
      {"caret right", [](TextEditor& e) { e.ExecuteCommand(ccRight); }, {Caret(1)}},
      {"extending",
       [](TextEditor& e) { e.ExecuteCommand(ccExtendRight); },
       {Selected(1, 2, 2), Caret(2)}},
      {"found match", [](TextEditor& e) { e.Search("ab", 0); }, {Selected(6, 8, 8), Caret(8)}},
      {"selection dropped",
       [](TextEditor& e) { e.ExecuteCommand(ccLeft); },
       {Selected(7, 7, 7), Caret(7)}},
      {"paste over a break",
       [](TextEditor& e) {
         e.Model().SetCaret({0, 1});
         e.Model().SetCaret({1, 1}, true);
         e.Model().Paste("Z");
       },
       {Caret(1), Selected(1, 4, 4), Caret(4), Removed(1, QStringLiteral("b\nc")),
        Inserted(1, QStringLiteral("Z")), Selected(2, 2, 2), Caret(2)}},
      {"text cleared",
       [](TextEditor& e) { e.Model().Clear(); },
       {Removed(0, QStringLiteral("aZd ab")), Caret(0)}},
  });
}

TEST_F(TextViewEventsTest, Utf8OffsetsCountClusters) {
  // The base letter with its combining accent counts as one character and the three-byte one after
  // it as another, so two steps right reach 2 and the typed letter goes in there.
  editor_->SetEncoding(TextEncoding::Utf8);
  Run({
      {"new text",
       [](TextEditor& e) { e.Model().SetText("e\xCC\x81\xE4\xB8\xAD"); },
       {Inserted(0, QString::fromUtf8("e\u0301\u4E2D"))}},
      {"two right",
       [](TextEditor& e) {
         e.ExecuteCommand(ccRight);
         e.ExecuteCommand(ccRight);
       },
       {Caret(1), Caret(2)}},
      {"typing",
       [](TextEditor& e) { Type(e, QString::fromUtf8("\u00FC")); },
       {Inserted(2, QString::fromUtf8("\u00FC")), Caret(3)}},
  });
}

}  // namespace
}  // namespace veskor

int main(int argc, char** argv) {
  using veskor::test::WindowManagerDisplay;
  bool listing = false;
  for (int i = 1; i < argc; ++i) {
    // A listing run counts as unavailable, which keeps it from starting a display or bus and puts
    // Qt on the offscreen platform.
    listing = listing || std::string(argv[i]) == "--gtest_list_tests";
  }
  std::unique_ptr<WindowManagerDisplay> display;
  // Declared after the display and so destroyed before it; both outlive the QApplication in the
  // inner block.
  std::unique_ptr<veskor::AccessibilityBus> bus;
  if (listing) {
    veskor::Unavailable() = "only listing the tests";
  } else {
    display = std::make_unique<WindowManagerDisplay>(1280, 1024);
    veskor::Unavailable() = display->Error();
    if (veskor::Unavailable().empty()) {
      bus = std::make_unique<veskor::AccessibilityBus>();
      veskor::Unavailable() = bus->Error();
    }
  }
  // QApplication picks its platform while it is constructed, so both variables must be set before
  // it.
  qputenv("QT_QPA_PLATFORM", veskor::Unavailable().empty() ? QByteArrayLiteral("xcb")
                                                           : QByteArrayLiteral("offscreen"));
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", QByteArrayLiteral("1"));
  int status = 0;
  {
    QApplication app(argc, argv);
    // The bridge connects over D-Bus, which needs a running event loop; qWaitFor spins one for up
    // to ten seconds.
    if (veskor::Unavailable().empty() &&
        !QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000)) {
      veskor::Unavailable() = "Qt's bridge to the accessibility bus did not come up";
    }
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  return status;
}
