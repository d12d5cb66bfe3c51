// main for test programs that need real windows under a window manager: a private Xvfb with
// openbox lives for the whole run; where they cannot start, the program runs offscreen and its
// tests skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <cstring>
#include <memory>

#include "tests/support/windowmanager.h"

int main(int argc, char** argv) {
  using veskor::test::WindowManagerDisplay;
  using veskor::test::WindowManagerUnavailable;
  bool listing = false;
  for (int i = 1; i < argc; ++i) {
    listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  }
  std::unique_ptr<WindowManagerDisplay> display;
  if (listing) {
    WindowManagerUnavailable() = "only listing the tests";
  } else {
    display = std::make_unique<WindowManagerDisplay>(1280, 1024);
    WindowManagerUnavailable() = display->Error();
  }
  qputenv("QT_QPA_PLATFORM", WindowManagerUnavailable().empty() ? QByteArrayLiteral("xcb")
                                                                : QByteArrayLiteral("offscreen"));
  // A desktop bus the private display does not have; Qt's attempts to reach one leak.
  qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
  int status = 0;
  {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  return status;
}
