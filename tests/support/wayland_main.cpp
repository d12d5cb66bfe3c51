// main for test programs that run as Wayland clients: a private weston lives for the whole run;
// where it cannot start, the program runs offscreen and its tests skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <cstring>
#include <memory>

#include "tests/support/westondisplay.h"

// LeakSanitizer: Qt's Wayland plugin and libwayland-client keep their proxies and queue buffers
// until the process ends. Full stacks on malloc let these match frames inside those libraries.
// The sanitizer runtime looks these hooks up by their reserved names.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libwayland-client.so\n"
         "leak:libQt6WaylandClient.so\n";
}
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() {
  return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv) {
  using veskor::test::WaylandUnavailable;
  using veskor::test::WestonDisplay;
  bool listing = false;
  for (int i = 1; i < argc; ++i) {
    listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  }
  std::unique_ptr<WestonDisplay> display;
  if (listing) {
    WaylandUnavailable() = "only listing the tests";
  } else {
    display = std::make_unique<WestonDisplay>();
    WaylandUnavailable() = display->Error();
  }
  qputenv("QT_QPA_PLATFORM", WaylandUnavailable().empty() ? QByteArrayLiteral("wayland")
                                                          : QByteArrayLiteral("offscreen"));
  qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
  int status = 0;
  {
    QApplication app(argc, argv);
    if (WaylandUnavailable().empty() && !QGuiApplication::platformName().startsWith("wayland")) {
      WaylandUnavailable() = "Qt has no Wayland platform plugin (is qt6-wayland installed?)";
    }
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  return status;
}
