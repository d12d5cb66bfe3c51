/*
 * Checks the wrapper that runs a user command: an exception thrown inside it ends the command,
 * becomes one error box on the scripted dialogs and does not reach the caller. RunCommand() runs
 * the work at once and reports success, while Guarded() returns a callable that can be run
 * repeatedly.
 */
#include "desktop/commandguard.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <stdexcept>

#include "desktop/scripteddialogs.h"
#include "engine/io/fileerror.h"

namespace veskor {
namespace {

TEST(CommandGuard, ErrorEndsTheCommandAndShowsTheStandardBox) {
  ScriptedDialogs dialogs;
  bool after = false;
  const bool ok = RunCommand(dialogs, [&] {
    throw FileError("/out/PAGE.TXT", "Disk full");
    after = true;
  });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(after);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Type, MsgDlgType::Error);
  EXPECT_EQ(MsgDlgCaption(dialogs.Messages()[0].Type), QStringLiteral("Error"));
  // A FileError is shown as its message, a colon and the path.
  EXPECT_EQ(dialogs.Messages()[0].Text, QStringLiteral("Disk full: /out/PAGE.TXT"));
  EXPECT_EQ(dialogs.Messages()[0].Buttons, MsgDlgButtons{mbOK});
}

TEST(CommandGuard, CommandWithoutErrorShowsNothing) {
  ScriptedDialogs dialogs;
  int runs = 0;
  auto command = Guarded(dialogs, [&] { ++runs; });
  command();
  command();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST(CommandGuard, HourglassComesBackWhenTheWorkFails) {
  ScriptedDialogs dialogs;
  // An override cursor left by an earlier test would make the checks below meaningless.
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  bool busyInside = false;
  RunCommand(dialogs, [&] {
    // The exception destroys busy on its way out of the lambda, which must restore the cursor.
    BusyCursor busy;
    busyInside = QGuiApplication::overrideCursor() != nullptr &&
                 QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    throw std::runtime_error("File not found: /x.htm");
  });
  EXPECT_TRUE(busyInside);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(dialogs.Messages().size(), 1u);
}

}  // namespace
}  // namespace veskor
