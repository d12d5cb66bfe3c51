/*
 * Exercises the application object on top of the one QApplication, which must exist before the
 * tests run. Tests that need the object build a local one over that shared instance, set handlers
 * or switches on it and then feed it events. Tips are sent directly and have taken effect when the
 * call returns, while queued calls and idle handlers need the event loop, run for a short time or
 * drained through ProcessMessages(). Results come back through counters, flags and the object's
 * getters.
 */
#include "desktop/application.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHelpEvent>
#include <QStatusTipEvent>
#include <QTimer>
#include <QWidget>

namespace veskor {
namespace {

QApplication& App() {
  // The cast is unchecked: the instance must exist and be a QApplication, not a plain
  // QCoreApplication.
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

class ToolTipCounter : public QWidget {
 public:
  using QWidget::QWidget;
  int toolTips = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      // Returning true ends the event here, so QWidget does not pop up a real tip window.
      ++toolTips;
      return true;
    }
    return QWidget::event(event);
  }
};

void SendToolTip(QWidget& widget) {
  QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), widget.mapToGlobal(QPoint(1, 1)));
  QCoreApplication::sendEvent(&widget, &help);
}

// Runs the event loop until the queue has been emptied a few times.
void RunEventLoopBriefly() {
  QEventLoop loop;
  // The loop ends by time, after about 50 ms; whenever it runs dry before that, an idle handler
  // can be called.
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(Application, TitleBecomesTheApplicationName) {
  Application app(App());
  app.SetTitle(QStringLiteral("VESKOR"));
  app.SetHelpFile(QStringLiteral("VESKOR11.HLP"));
  EXPECT_EQ(app.Title(), QStringLiteral("VESKOR"));
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("VESKOR"));
  EXPECT_EQ(app.HelpFile(), QStringLiteral("VESKOR11.HLP"));
}

TEST(Application, HintSplitsAtTheBar) {
  // Only the first bar splits: a|b|c gives the tool tip a and the status tip b|c. Without a bar
  // the whole text is the tool tip and the status tip is empty.
  const struct {
    const char* hint;
    const char* toolTip;
    const char* statusTip;
  } cases[] = {
      {"Exit|", "Exit", ""},
      {"Show Hints Y/N|Switches tooltips", "Show Hints Y/N", "Switches tooltips"},
      {"No bar", "No bar", ""},
      {"|Status only", "", "Status only"},
      {"a|b|c", "a", "b|c"},
  };
  for (const auto& c : cases) {
    QWidget widget;
    QAction action;
    SetHint(widget, QString::fromLatin1(c.hint));
    SetHint(action, QString::fromLatin1(c.hint));
    EXPECT_EQ(widget.toolTip(), QString::fromLatin1(c.toolTip)) << c.hint;
    EXPECT_EQ(widget.statusTip(), QString::fromLatin1(c.statusTip)) << c.hint;
    EXPECT_EQ(action.toolTip(), QString::fromLatin1(c.toolTip)) << c.hint;
    EXPECT_EQ(action.statusTip(), QString::fromLatin1(c.statusTip)) << c.hint;
  }
}

TEST(Application, HintEventFiresOncePerChange) {
  Application app(App());
  int calls = 0;
  app.SetOnHint([&] { ++calls; });
  QWidget parent;
  QWidget* child = new QWidget(&parent);

  // The status tip climbs from the child to its parent; the change is reported once.
  QStatusTipEvent tip(QStringLiteral("Opens a file"));
  QCoreApplication::sendEvent(child, &tip);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(app.Hint(), QStringLiteral("Opens a file"));

  // The same text again is no change, so the count stays at 1.
  QCoreApplication::sendEvent(child, &tip);
  EXPECT_EQ(calls, 1);

  // An empty tip clears the hint, which is a change too, so the count goes to 2.
  QStatusTipEvent empty{QString()};
  QCoreApplication::sendEvent(child, &empty);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(app.Hint().isEmpty());
}

TEST(Application, ToolTipSwitchFiltersToolTipEvents) {
  Application app(App());
  ToolTipCounter widget;
  widget.setToolTip(QStringLiteral("Open"));
  EXPECT_TRUE(app.ShowHints());
  SendToolTip(widget);
  EXPECT_EQ(widget.toolTips, 1);

  // With the switch off the event must be stopped before the widget sees it.
  app.SetShowHints(false);
  SendToolTip(widget);
  EXPECT_EQ(widget.toolTips, 1);

  app.SetShowHints(true);
  SendToolTip(widget);
  EXPECT_EQ(widget.toolTips, 2);
}

TEST(Application, IdleRunsWhenTheLoopRunsOutOfEvents) {
  Application app(App());
  bool posted = false;
  bool idleAfterPosted = false;
  // The flag latches, and only an idle call made after the queued call below has run can set it.
  app.SetOnIdle([&] { idleAfterPosted = idleAfterPosted || posted; });
  QObject receiver;
  // Queued, the call waits for the event loop; a direct one would run at once, since the receiver
  // lives in this thread.
  QMetaObject::invokeMethod(
      &receiver, [&] { posted = true; }, Qt::QueuedConnection);
  RunEventLoopBriefly();
  EXPECT_TRUE(posted);
  EXPECT_TRUE(idleAfterPosted);
}

TEST(Application, IdleHandlerThatProcessesMessagesIsNotReentered) {
  Application app(App());
  int depth = 0;
  int deepest = 0;
  // A nested idle call from ProcessMessages() would bring depth to 2. Expecting exactly 1 also
  // shows that the handler ran at all.
  app.SetOnIdle([&] {
    ++depth;
    deepest = std::max(deepest, depth);
    app.ProcessMessages();
    --depth;
  });
  RunEventLoopBriefly();
  EXPECT_EQ(deepest, 1);
}

TEST(Application, ProcessMessagesHandlesPendingEvents) {
  Application app(App());
  bool ran = false;
  QObject receiver;
  QMetaObject::invokeMethod(
      &receiver, [&] { ran = true; }, Qt::QueuedConnection);
  app.ProcessMessages();
  EXPECT_TRUE(ran);
}

TEST(Application, HelpRequestsAreRecordedWithTheHelpFile) {
  Application app(App());
  app.SetHelpFile(QStringLiteral("VESKOR11.HLP"));
  app.Help(HelpCommand::Context, 47);
  app.Help(HelpCommand::Quit);
  ASSERT_EQ(app.HelpRequests().size(), 2u);
  EXPECT_EQ(app.HelpRequests()[0].HelpFile, QStringLiteral("VESKOR11.HLP"));
  EXPECT_EQ(app.HelpRequests()[0].Command, HelpCommand::Context);
  EXPECT_EQ(app.HelpRequests()[0].Data, 47);
  EXPECT_EQ(app.HelpRequests()[1].Command, HelpCommand::Quit);
}

}  // namespace
}  // namespace veskor
