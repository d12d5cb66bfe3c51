// The main window under test: real files in a temporary directory, scripted dialogs, and the
// steps the tests share.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/application.h"
#include "desktop/filenames.h"
#include "desktop/scripteddialogs.h"
#include "tests/support/controls.h"
#include "tests/support/tempdir.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor::test {

inline QApplication& App() {
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

inline std::string Encoded(const QString& text) {
  return EncodeFileName(text);
}

inline const std::string kDosSource =
    "<html><body>\r\n<p>Hello &amp; welcome</p>\r\n</body></html>\r\n";
inline const std::string kUnixSource = "<html><body>\n<p>Hello &amp; welcome</p>\n</body></html>\n";
inline const std::string kOneLineSource = "<p>Just one line</p>";

// A DOS source whose text is far larger than a disk of 64 KiB.
inline std::string LargeDosSource() {
  std::string page = "<html><body>\r\n";
  for (int i = 0; i < 4000; ++i) {
    page += "<p>Paragraph " + std::to_string(i) + " of a long page &amp; its words.</p>\r\n";
  }
  return page + "</body></html>\r\n";
}

// The child of window of type W with the object name name, as a pointer (Control's form).
template <class W>
W* Child(const QWidget& window, const QString& name) {
  return &Control<W>(window, name);
}

// What the tests of the main window share: a private home for the settings, the application,
// dialogs answered by the test and the window, which goes before the home does.
template <class Dialogs>
class WindowFixture : public testing::Test {
 protected:
  void SetUp() override { home_.emplace(tmp); }
  void TearDown() override {
    form.reset();
    home_.reset();
  }

  // A new window, as start-up makes it before its dialogs.
  void MakeForm() {
    form = std::make_unique<MainWindow>(app, dialogs, std::make_unique<std::vector<std::string>>());
  }

  TempDir tmp;
  Application app{App()};
  Dialogs dialogs;
  std::unique_ptr<MainWindow> form;

 private:
  std::optional<test::PrivateHome> home_;
};

class MainWindowTest : public WindowFixture<ScriptedDialogs> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    Create();
  }

  void Create() {
    MakeForm();
    form->CreateFindDialog();
  }

  // The window's child of type W named name.
  template <class W>
  W* Child(const QString& name) const {
    return test::Child<W>(*form, name);
  }

  TextModel& Editor() { return form->ResultEditor()->Model(); }
  TextModel& Viewer() { return form->SourceViewer()->Model(); }

  // The editor's text as the file a save would write.
  std::string EditorText() {
    std::string text;
    const TextBuffer& buffer = Editor().Buffer();
    std::size_t count = buffer.ParagraphCount();
    if (count > 0 && buffer.Paragraph(count - 1).empty()) {
      --count;  // an empty last paragraph is not written
    }
    for (std::size_t i = 0; i < count; ++i) {
      text.append(buffer.Paragraph(i)).append("\r\n");
    }
    return text;
  }

  // Opens path through the scripted open dialog; answers go before it.
  void Open(const std::string& path) {
    dialogs.AnswerOpen(path);
    Child<QAction>("openItem")->trigger();
  }
  void Convert() { Child<QToolButton>("convertButton")->click(); }

  // Opens source and converts it into outputDir (empty: beside the source).
  void OpenAndConvert(const std::string& source, const std::string& outputDir = "") {
    form->Options().OutputDir = outputDir;
    Open(source);
    Convert();
  }

  // Types into the editor so that its modified flag is on.
  void Edit() {
    ASSERT_FALSE(Editor().ReadOnly());
    Editor().SetCaret({0, 0});
    ASSERT_TRUE(Editor().TypeChar('X'));
    ASSERT_TRUE(Editor().Modified());
  }

  QString Status() const { return Child<QLabel>("statusBar")->text(); }
  QString OutputStatus() const {
    return QStringLiteral("Output Directory: ") + QString::fromStdString(form->Options().OutputDir);
  }

  const MessageRequest& LastMessage() const { return dialogs.Messages().back(); }

  // Holds when count messages were shown and the last is an error box whose text starts with
  // start.
  testing::AssertionResult ErrorBoxShown(std::size_t count, const QString& start = {}) const {
    if (dialogs.Messages().size() != count) {
      return testing::AssertionFailure()
             << dialogs.Messages().size() << " messages shown, expected " << count;
    }
    if (LastMessage().Type != MsgDlgType::Error) {
      return testing::AssertionFailure()
             << "the last message is no error box: " << LastMessage().Text.toStdString();
    }
    if (!LastMessage().Text.startsWith(start)) {
      return testing::AssertionFailure() << "the error does not start with " << start.toStdString()
                                         << ": " << LastMessage().Text.toStdString();
    }
    return testing::AssertionSuccess();
  }
};

}  // namespace veskor::test
