// The menus' shortcut keys in a real window (openbox on a private Xvfb), typed with xdotool: each
// acts once, from the viewer and from the editor, straight away and after a menu was opened
// and left with Escape (the menu bar then keeps the keyboard), and Qt never finds a key with two
// owners.
#include "ui/mainwindow/mainwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/application.h"
#include "desktop/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "tests/support/waituntil.h"
#include "tests/support/windowmanager.h"
#include "tests/ui/mainwindow/mainwindow_fixture.h"

namespace veskor {
namespace {

using test::Child;
using test::TempDir;

void Type(const std::string& keys) {
  const std::string command = "xdotool key --delay 30 " + keys + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

using test::WaitUntil;

// Qt's warnings about keys with two owners, while it lives.
class AmbiguityWatch {
 public:
  AmbiguityWatch() {
    count_ = 0;
    previous_ = qInstallMessageHandler(&Handle);
  }
  ~AmbiguityWatch() { qInstallMessageHandler(previous_); }
  int Count() const { return count_; }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QStringLiteral("Ambiguous shortcut"))) {
      ++count_;
    }
    previous_(type, context, text);
  }
  static inline int count_ = 0;
  static inline QtMessageHandler previous_ = nullptr;
};

class ShortcutsWmTest : public test::WindowFixture<ScriptedDialogs> {
 protected:
  // The window shown and active, with a converted result in the editor.
  void Start() {
    MakeForm();
    form->CreateFindDialog();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 20000));
    dialogs.AnswerOpen(tmp.Write("page.htm", test::kDosSource));
    Child<QAction>(*form, "openItem")->trigger();
    Child<QToolButton>(*form, "convertButton")->click();
    ASSERT_FALSE(Model().ReadOnly());
    dialogs.ClearRecords();
  }

  TextModel& Model() { return form->ResultEditor()->Model(); }
  std::string Line(std::size_t n) { return std::string(Model().Buffer().Paragraph(n)); }
  // Three known lines, no history, unmodified, nothing selected.
  void Reset() {
    Model().SetText("one\r\ntwo\r\nthree\r\n");
    Model().SetCaret({0, 0});
  }
  void Modify() { ASSERT_TRUE(Model().TypeChar('X')); }
  std::size_t Records() const {
    return dialogs.Messages().size() + dialogs.Opens().size() + dialogs.Saves().size() +
           dialogs.Prints().size();
  }
};

TEST_F(ShortcutsWmTest, EveryMenuKeyActsFromTheViewerAndTheEditorAlsoAfterAMenuWasLeft) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  const AmbiguityWatch ambiguity;
  QClipboard& clipboard = *QGuiApplication::clipboard();
  auto& searchField = test::Control<QLineEdit>(*form->findChild<QWidget*>("findDialog"),
                                               QStringLiteral("searchTextField"));
  bool findShown = false;
  // Find shows its dialog modally: it is closed as soon as it is up.
  QTimer closeFind;
  QObject::connect(&closeFind, &QTimer::timeout, [&] {
    if (auto* find = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      findShown = true;
      find->reject();
    }
  });
  closeFind.start(50);

  std::size_t before = 0;
  // The viewer holds the keyboard when the key comes.
  bool viewerKeeps = false;
  const struct {
    const char* key;  // as xdotool names it
    std::function<void()> setUp;
    std::function<bool()> done;
  } keys[] = {
      {"ctrl+z", [&] { Modify(); }, [&] { return Line(0) == "one"; }},
      {"ctrl+shift+z", [&] { Modify(), Model().Undo(); }, [&] { return Line(0) == "Xone"; }},
      {"ctrl+x", [&] { form->ResultEditor()->SelectRange(1, 1, 1, 4); },
       [&] { return Line(0).empty() && clipboard.text() == QStringLiteral("one"); }},
      // The viewer's own copy key copies what the viewer has selected while it has the focus.
      {"ctrl+c",
       [&] {
         clipboard.setText(QStringLiteral("none"));
         form->ResultEditor()->SelectRange(2, 1, 2, 4);
         form->SourceViewer()->SelectRange(2, 1, 2, 4);
       },
       [&] {
         return clipboard.text() == (viewerKeeps ? QStringLiteral("<p>") : QStringLiteral("two"));
       }},
      {"ctrl+v", [&] { clipboard.setText(QStringLiteral("clip")); },
       [&] { return Line(0) == "clipone"; }},
      {"ctrl+Delete", [&] { form->ResultEditor()->SelectRange(1, 1, 1, 4); },
       [&] { return Line(0).empty(); }},
      {"ctrl+o", [] {}, [&] { return dialogs.Opens().size() == 1; }},
      {"ctrl+s", [&] { Modify(); }, [&] { return !Model().Modified(); }},
      {"ctrl+shift+s", [] {}, [&] { return dialogs.Saves().size() == 1; }},
      {"ctrl+p", [] {}, [&] { return dialogs.Prints().size() == 1; }},
      {"ctrl+f", [&] { findShown = false; }, [&] { return findShown; }},
      {"F3", [&] { searchField.setText(QStringLiteral("three")); },
       [&] { return Model().Selection().exists && Model().Caret().para == 2; }},
      // Closing asks about the modified text; no answer is Cancel, and the window stays.
      {"ctrl+q", [&] { Modify(); },
       [&] { return dialogs.Messages().size() == 1 && form->isVisible(); }},
  };
  const char* const menus[] = {nullptr, "alt+f", "alt+e", "alt+s", "alt+o", "alt+h"};
  for (const char* menu : menus) {
    for (TextView* start : {static_cast<TextView*>(form->SourceViewer()),
                            static_cast<TextView*>(form->ResultEditor())}) {
      for (const auto& k : keys) {
        const std::string where = std::string(menu ? menu : "no menu") + ", from the " +
                                  start->objectName().toStdString() + ": " + k.key;
        SCOPED_TRACE(where);
        Reset();
        dialogs.ClearRecords();
        k.setUp();
        before = Records();
        viewerKeeps = menu == nullptr && start == form->SourceViewer();
        start->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return start->hasFocus(); }));
        if (menu != nullptr) {
          Type(menu);
          ASSERT_TRUE(
              WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
          Type("Escape");
          ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        }
        Type(k.key);
        EXPECT_TRUE(WaitUntil(k.done));
        EXPECT_EQ(ambiguity.Count(), 0);
        // A second Escape leaves the menu bar's keyboard mode where a key left it on.
        Type("Escape");
        WaitUntil([&] { return Records() >= before; });
      }
    }
  }
  // Each key acted once: no second owner acted too.
  EXPECT_EQ(ambiguity.Count(), 0);
}

// The keys of the panes' table that are no menu's: after a menu was left with Escape the menu bar
// keeps the keyboard, and passes them on to the pane that had it (the editor, once the Edit or
// Search menu has opened, since their opening gives it the focus).
TEST_F(ShortcutsWmTest, TableKeysReachThePaneAlsoAfterAMenuWasLeft) {
  VESKOR_WINDOW_MANAGER_OR_SKIP();
  Start();
  QClipboard& clipboard = *QGuiApplication::clipboard();
  TextView* pane = nullptr;  // the one the key is for
  const auto lastLine = [&] {
    return static_cast<std::size_t>(pane->Model().Buffer().ParagraphCount() - 1);
  };
  const struct {
    const char* key;
    bool edits;  // changes text: for the editor only
    std::function<void()> setUp;
    std::function<bool()> done;
  } keys[] = {
      {"ctrl+End", false, [] {}, [&] { return pane->Model().Caret().para == lastLine(); }},
      {"ctrl+shift+End", false, [] {}, [&] { return pane->Model().Selection().exists; }},
      {"ctrl+shift+1", false, [] {}, [&] { return pane->Model().Marker(1).has_value(); }},
      {"ctrl+Insert", false,
       [&] {
         clipboard.setText(QStringLiteral("none"));
         pane->SelectRange(2, 1, 2, 4);
       },
       [&] { return clipboard.text() != QStringLiteral("none"); }},
      {"shift+Insert", true, [&] { clipboard.setText(QStringLiteral("clip")); },
       [&] { return Line(0) == "clipone"; }},
      {"shift+Delete", true, [&] { form->ResultEditor()->SelectRange(1, 1, 1, 4); },
       [&] { return Line(0).empty() && clipboard.text() == QStringLiteral("one"); }},
      {"alt+BackSpace", true, [&] { Modify(); }, [&] { return Line(0) == "one"; }},
  };
  const char* const menus[] = {nullptr, "alt+f", "alt+e", "alt+s", "alt+o", "alt+h"};
  for (const char* menu : menus) {
    const bool toEditor = menu != nullptr && (menu[4] == 'e' || menu[4] == 's');
    for (TextView* start : {static_cast<TextView*>(form->SourceViewer()),
                            static_cast<TextView*>(form->ResultEditor())}) {
      pane = toEditor ? form->ResultEditor() : start;
      for (const auto& k : keys) {
        if (k.edits && pane != form->ResultEditor()) {
          continue;
        }
        SCOPED_TRACE(std::string(menu ? menu : "no menu") + ", from the " +
                     start->objectName().toStdString() + ": " + k.key);
        Reset();
        form->SourceViewer()->Model().SetCaret({0, 0});
        for (int n = 0; n < kMarkerCount; ++n) {
          form->SourceViewer()->Model().ClearMarker(n);
          Model().ClearMarker(n);
        }
        k.setUp();
        start->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return start->hasFocus(); }));
        if (menu != nullptr) {
          Type(menu);
          ASSERT_TRUE(
              WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
          Type("Escape");
          ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        }
        Type(k.key);
        EXPECT_TRUE(WaitUntil(k.done));
        EXPECT_TRUE(pane->hasFocus());
      }
    }
  }
}

}  // namespace
}  // namespace veskor
