/*
 * Tests the message box, the real Qt dialogs and the scripted dialogs that stand in for them.
 * Message boxes are shown without a modal loop, so a test finds the buttons by object name, clicks
 * them and reads the result directly. The print dialog does block, so it is inspected and
 * dismissed by a timer that fires inside its own loop. The scripted dialogs hand out prepared
 * answers and record the questions, which is what other tests rely on to run without a user.
 */
#include "desktop/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "desktop/application.h"
#include "desktop/qtdialogs.h"
#include "desktop/scripteddialogs.h"

namespace veskor {
namespace {

TEST(Dialogs, CaptionsByType) {
  EXPECT_EQ(MsgDlgCaption(MsgDlgType::Warning), QStringLiteral("Warning"));
  EXPECT_EQ(MsgDlgCaption(MsgDlgType::Error), QStringLiteral("Error"));
  EXPECT_EQ(MsgDlgCaption(MsgDlgType::Information), QStringLiteral("Information"));
  EXPECT_EQ(MsgDlgCaption(MsgDlgType::Confirmation), QStringLiteral("Confirm"));
}

TEST(MessageBox, EachButtonGivesItsResult) {
  const struct {
    MsgDlgButton button;
    const char* name;
    int result;
  } cases[] = {
      {mbYes, "Yes", 6},       {mbNo, "No", 7},       {mbOK, "OK", 1},
      {mbCancel, "Cancel", 2}, {mbAbort, "Abort", 3}, {mbRetry, "Retry", 4},
      {mbIgnore, "Ignore", 5}, {mbAll, "All", 8},
  };
  for (const auto& c : cases) {
    // The button under test is added to Yes, No and Cancel, so the set stays valid when it is
    // already one of the three.
    MessageBox box(
        {MsgDlgType::Confirmation, QStringLiteral("Go on?"), mbYesNoCancel | c.button, 0}, nullptr);
    box.show();
    auto* button = box.findChild<QPushButton*>(QString::fromLatin1(c.name));
    ASSERT_NE(button, nullptr) << c.name;
    button->click();
    // Clicking must both set the numeric result, such as 6 for Yes, and close the box.
    EXPECT_EQ(box.result(), c.result) << c.name;
    EXPECT_FALSE(box.isVisible()) << c.name;
  }
}

TEST(MessageBox, ShowsCaptionTextAndOnlyTheButtonsAsked) {
  // The text arrives with CR LF line ends and the label must hold plain LF: the two CR LF pairs
  // become two newlines, which keeps the blank line.
  MessageBox box(
      {MsgDlgType::Error, QStringLiteral("Line one\r\n\r\nLine two"), mbOK | mbCancel | mbHelp, 47},
      nullptr);
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Error"));
  auto* text = box.findChild<QLabel*>(QStringLiteral("MessageText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("Line one\n\nLine two"));
  QStringList names;
  // The object names are the keys by which the tests find the buttons, and the comparison below
  // fixes their order as well.
  for (QPushButton* button : box.findChildren<QPushButton*>()) {
    names << button->objectName();
  }
  EXPECT_EQ(names,
            (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Help")}));
}

TEST(MessageBox, LongNamesWrapSoThatEveryBoxFitsTheScreenWithTheWholeText) {
  // A run of 300 or 5000 equal letters has no space to break at, so without cuts inside the name
  // the box would grow wider than the screen.
  const QString deep = QStringLiteral("/tmp/") + QString(300, u'd');
  const QString huge = QStringLiteral("/home/") + QString(5000, u'x') + QStringLiteral("/a.htm");
  const struct {
    const char* what;
    MessageRequest request;
  } cases[] = {
      {"a question naming a 304-character directory",
       {MsgDlgType::Confirmation,
        QStringLiteral("Path ") + deep + QStringLiteral(" doesn't exist, create?"), mbOKCancel, 0}},
      {"an error naming a 5,000-byte path",
       {MsgDlgType::Error,
        QStringLiteral("Cannot open file ") + huge + QStringLiteral("\r\nNo such file"), mbOK, 0}},
      {"a long sentence of short words",
       {MsgDlgType::Warning, QString(QStringLiteral("word ")).repeated(400), mbYesNoCancel, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBox box(c.request, nullptr);
    box.show();
    // Lets the pending show and layout events run, so that the sizes measured below are the final
    // ones.
    QCoreApplication::processEvents();
    const QRect room = box.screen()->availableGeometry();
    EXPECT_LE(box.frameGeometry().width(), room.width());
    EXPECT_LE(box.frameGeometry().height(), room.height());
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
      // The button's rectangle is moved into the box's coordinates; a button that is even partly
      // outside the box fails.
      EXPECT_TRUE(box.rect().contains(QRect(button->mapTo(&box, QPoint()), button->size())))
          << button->objectName().toStdString();
    }
    auto* text = box.findChild<QLabel*>(QStringLiteral("MessageText"));
    ASSERT_NE(text, nullptr);
    // Wrapping may add line breaks but must not drop or change a character. With the breaks
    // removed on both sides, the label and the request have to be equal.
    EXPECT_EQ(text->text().remove(u'\n'), QString(c.request.Text).remove(QStringLiteral("\r\n")));
  }
}

TEST(MessageBox, WrapsAtSpacesWhereItCanAndInsideANameWhereItMust) {
  const QFont font;
  const QFontMetrics metrics(font);
  // The width of twenty m's in the default font, far too narrow for the name of a hundred n's
  // below.
  const int width = metrics.horizontalAdvance(QString(20, u'm'));
  const QString text =
      QStringLiteral("Path ") + QString(100, u'n') + QStringLiteral(" doesn't exist,\n\ncreate?");
  const QString wrapped = WrapToWidth(text, font, width);
  const QStringList lines = wrapped.split(u'\n');
  // The two line breaks of the text alone make three lines and the break after "Path " a fourth,
  // so more than four means that there were further cuts.
  EXPECT_GT(lines.size(), 4);
  // The space at a break stays at the end of its line, so that removing the added breaks gives the
  // text back.
  EXPECT_EQ(lines.constFirst(), QStringLiteral("Path "));
  EXPECT_EQ(lines.constLast(), QStringLiteral("create?"));
  for (const QString& line : lines) {
    // Trimmed, because the space kept at a break may stick out past the width.
    EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), width) << line.toStdString();
  }
  // The breaks of the text itself are removed too, since they cannot be told from the added ones.
  EXPECT_EQ(QString(wrapped).remove(u'\n'), QString(text).remove(u'\n'));
  EXPECT_EQ(WrapToWidth(QStringLiteral("OK"), font, width), QStringLiteral("OK"));
}

TEST(MessageBox, HelpOpensTheContextAndLeavesTheBoxOpen) {
  std::vector<int> asked;
  // The callback takes the place of the help system and receives the box's help context, here 47.
  MessageBox box({MsgDlgType::Error, QStringLiteral("Unknown"), mbOK | mbCancel | mbHelp, 47},
                 [&](int context) { asked.push_back(context); });
  box.show();
  box.findChild<QPushButton*>(QStringLiteral("Help"))->click();
  EXPECT_EQ(asked, std::vector<int>{47});
  EXPECT_TRUE(box.isVisible());
  // The box is still in use after Help, so OK can end it with its own result.
  box.findChild<QPushButton*>(QStringLiteral("OK"))->click();
  EXPECT_EQ(box.result(), mrOk);
}

TEST(MessageBox, EscapeAndClosingCountAsCancel) {
  {
    MessageBox box({MsgDlgType::Confirmation, QStringLiteral("Save?"), mbYesNoCancel, 0}, nullptr);
    box.show();
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), mrCancel);
  }
  {
    // The box offers only OK, yet closing it gives mrCancel: a caller must expect that result even
    // when no Cancel button was asked for.
    MessageBox box({MsgDlgType::Warning, QStringLiteral("No"), mbOK, 0}, nullptr);
    box.show();
    box.close();
    EXPECT_EQ(box.result(), mrCancel);
  }
}

TEST(QtDialogs, ThePrintDialogOffersAllAndSelectionButNoPageRange) {
  Application app(*static_cast<QApplication*>(QCoreApplication::instance()));
  QtDialogs dialogs(app);
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "with a selection" : "without a selection");
    QStringList offered;
    // PrintDialog() blocks in a modal loop, so the check is queued beforehand and runs inside that
    // loop. It ends with reject(), which lets the call return.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* range = dialog->findChild<QGroupBox*>(QStringLiteral("gbPrintRange"));
      ASSERT_NE(range, nullptr);
      for (QWidget* control : range->findChildren<QWidget*>()) {
        // Qt gives inner parts of its own controls names with a leading q, such as
        // qt_spinbox_lineedit; they are not choices offered to the user. Visibility is asked
        // relative to the group, so it does not depend on the windows around it.
        if (control->isVisibleTo(range) && !control->objectName().startsWith(u'q')) {
          offered << control->objectName();
        }
      }
      dialog->reject();
    });
    QPrinter printer;
    PrintRequest request{selection, PrintRangeKind::AllPages};
    EXPECT_FALSE(dialogs.PrintDialog(printer, request));
    // All pages is offered in both rounds, the selection only when the request says that there is
    // one.
    QStringList wanted{QStringLiteral("printAll")};
    if (selection) {
      wanted << QStringLiteral("printSelection");
    }
    EXPECT_EQ(offered, wanted);
  }
}

TEST(QtDialogs, NameFilterListsEveryPattern) {
  // The patterns are joined by a space inside the parentheses, the form in which QFileDialog
  // expects a filter.
  EXPECT_EQ(QtNameFilter({QStringLiteral("HTML Files"),
                          {QStringLiteral("*.htm"), QStringLiteral("*.html")}}),
            QStringLiteral("HTML Files (*.htm *.html)"));
  EXPECT_EQ(QtNameFilter({QStringLiteral("All Files"), {QStringLiteral("*")}}),
            QStringLiteral("All Files (*)"));
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryQuestion) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrNo);
  dialogs.AnswerMessage(mrYes);
  dialogs.AnswerOpen(std::string("/tmp/a.htm"));
  // A scripted nullopt is an answer, the user cancelling; it does not count as an unanswered
  // question.
  dialogs.AnswerOpen(std::nullopt);
  dialogs.AnswerSave(std::string("/tmp/b.TXT"));

  EXPECT_EQ(MessageDlg(dialogs, QStringLiteral("first"), MsgDlgType::Confirmation, mbYesNoCancel),
            mrNo);
  // The box offers only OK but the scripted Yes comes back: answers are not checked against the
  // buttons.
  EXPECT_EQ(MessageDlg(dialogs, QStringLiteral("second"), MsgDlgType::Warning, mbOK, 30), mrYes);
  OpenFileRequest open;
  open.Title = QStringLiteral("Open File ...");
  EXPECT_EQ(dialogs.OpenFile(open), std::optional<std::string>("/tmp/a.htm"));
  EXPECT_EQ(dialogs.OpenFile(open), std::nullopt);
  SaveFileRequest save;
  save.FileName = "/tmp/x.TXT";
  EXPECT_EQ(dialogs.SaveFile(save), std::optional<std::string>("/tmp/b.TXT"));
  EXPECT_EQ(dialogs.Unanswered(), 0);
  EXPECT_EQ(dialogs.Unused(), 0u);

  ASSERT_EQ(dialogs.Messages().size(), 2u);
  EXPECT_EQ(dialogs.Messages()[0].Text, QStringLiteral("first"));
  EXPECT_EQ(dialogs.Messages()[1].Type, MsgDlgType::Warning);
  EXPECT_EQ(dialogs.Messages()[1].HelpContext, 30);
  ASSERT_EQ(dialogs.Opens().size(), 2u);
  EXPECT_EQ(dialogs.Opens()[0].Title, QStringLiteral("Open File ..."));
  ASSERT_EQ(dialogs.Saves().size(), 1u);
  EXPECT_EQ(dialogs.Saves()[0].FileName, "/tmp/x.TXT");
}

// A question with nothing scripted does not block the test. It returns what cancelling returns and
// is counted, so a test can tell it from a scripted cancel.
TEST(ScriptedDialogs, QuestionWithoutAnswerCancels) {
  ScriptedDialogs dialogs;
  EXPECT_EQ(MessageDlg(dialogs, QStringLiteral("?"), MsgDlgType::Confirmation, mbYesNoCancel),
            mrCancel);
  EXPECT_EQ(dialogs.OpenFile({}), std::nullopt);
  EXPECT_EQ(dialogs.SaveFile({}), std::nullopt);
  EXPECT_EQ(dialogs.Unanswered(), 3);
}

}  // namespace
}  // namespace veskor
