// The Find dialog: its look, its activation, its Help button and the search text's field.
#include "ui/dialogs/finddialog.h"
#include "desktop/helptopics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "desktop/application.h"

namespace veskor {
namespace {

QApplication& App() {
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

class FindDlgTest : public testing::Test {
 protected:
  Application app{App()};
  FindDialog dlg{app};
};

TEST_F(FindDlgTest, ControlsStandWhereTheFormPutsThem) {
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Find"));
  EXPECT_EQ(dlg.size(), QSize(311, 209));
  EXPECT_TRUE(dlg.font().bold());
  EXPECT_EQ(dlg.font().pixelSize(), 11);
  const struct {
    QWidget* control;
    QWidget* parent;
    QRect place;
    const char* caption;
  } controls[] = {
      {dlg.GroupBox1, &dlg, {16, 8, 280, 65}, "&Search Text"},
      {dlg.Edit1, dlg.GroupBox1, {16, 25, 249, 20}, ""},
      {dlg.GroupBox2, &dlg, {16, 80, 161, 113}, "Search &Options"},
      {dlg.RadioButton1, dlg.GroupBox2, {16, 18, 113, 17}, "Search &Forward"},
      {dlg.RadioButton2, dlg.GroupBox2, {16, 38, 129, 17}, "Search &Backward"},
      {dlg.CheckBox1, dlg.GroupBox2, {16, 68, 97, 17}, "&Match Case"},
      {dlg.BitBtn1, &dlg, {207, 85, 77, 27}, "OK"},
      {dlg.BitBtn2, &dlg, {207, 127, 77, 27}, "Cancel"},
      {dlg.CheckBox2, dlg.GroupBox2, {16, 89, 113, 17}, "&Global Search"},
      {dlg.Bevel1, dlg.GroupBox2, {1, 60, 158, 3}, ""},
      {dlg.BitBtn3, &dlg, {207, 168, 77, 27}, "&Help"},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    EXPECT_EQ(c.control->parentWidget(), c.parent);
    // A caption wider in the stand-in face may widen its box, never move it.
    EXPECT_EQ(c.control->pos(), c.place.topLeft());
    EXPECT_EQ(c.control->height(), c.place.height());
    EXPECT_GE(c.control->width(), c.place.width());
    QString caption;
    if (auto* box = qobject_cast<QGroupBox*>(c.control)) {
      caption = box->title();
    } else if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
      caption = button->text();
    }
    EXPECT_EQ(caption, QString::fromLatin1(c.caption));
  }
  EXPECT_TRUE(dlg.RadioButton1->isChecked());
  EXPECT_FALSE(dlg.RadioButton2->isChecked());
  EXPECT_FALSE(dlg.CheckBox1->isChecked());
  EXPECT_FALSE(dlg.CheckBox2->isChecked());
  EXPECT_TRUE(dlg.BitBtn1->isDefault());
  EXPECT_TRUE(dlg.Edit1->text().isEmpty());
}

TEST_F(FindDlgTest, ShowingPutsTheFocusIntoTheWholeSelectedText) {
  dlg.Edit1->setText(QStringLiteral("previous"));
  dlg.Edit1->setCursorPosition(2);
  dlg.RadioButton2->setFocus();
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
  EXPECT_EQ(QApplication::focusWidget(), dlg.Edit1);
  EXPECT_EQ(dlg.Edit1->selectedText(), QStringLiteral("previous"));
  // Typing replaces the previous text.
  QTest::keyClicks(dlg.Edit1, "new");
  EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("new"));
  // FormActivate alone does the same.
  dlg.CheckBox1->setFocus();
  dlg.FormActivate();
  EXPECT_EQ(QApplication::focusWidget(), dlg.Edit1);
  EXPECT_EQ(dlg.Edit1->selectedText(), QStringLiteral("new"));
}

TEST_F(FindDlgTest, HelpButtonAndF1ShowTopic31AndTheDialogStays) {
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  dlg.BitBtn3->click();
  ASSERT_EQ(app.HelpRequests().size(), 1u);
  EXPECT_EQ(app.HelpRequests()[0].Command, HelpCommand::Context);
  EXPECT_EQ(app.HelpRequests()[0].Data, kHelpFind);
  EXPECT_TRUE(dlg.isVisible());
  QTest::keyClick(dlg.Edit1, Qt::Key_F1);
  ASSERT_EQ(app.HelpRequests().size(), 2u);
  EXPECT_EQ(app.HelpRequests()[1].Data, kHelpFind);
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(FindDlgTest, OkCancelAndEscGiveTheirResults) {
  const struct {
    const char* name;
    std::function<void()> close;
    int result;
  } cases[] = {
      {"OK", [&] { dlg.BitBtn1->click(); }, QDialog::Accepted},
      {"Enter", [&] { QTest::keyClick(dlg.Edit1, Qt::Key_Return); }, QDialog::Accepted},
      {"Cancel", [&] { dlg.BitBtn2->click(); }, QDialog::Rejected},
      {"Esc", [&] { QTest::keyClick(dlg.Edit1, Qt::Key_Escape); }, QDialog::Rejected},
      {"close box", [&] { dlg.close(); }, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTimer::singleShot(0, &dlg, c.close);
    EXPECT_EQ(dlg.exec(), c.result);
    EXPECT_FALSE(dlg.isVisible());
  }
}

// The search text's field against the written rule: at most 255 characters, each with a
// Windows-1252 byte; everything else refused with a beep, typed or pasted.
TEST_F(FindDlgTest, SearchFieldRefusesWhatTheSearchCouldNotHold) {
  const QString arrow = QString::fromUtf8("\xE2\x86\x92");  // no Windows-1252 byte
  const QString euro = QString::fromUtf8("\xE2\x82\xAC");   // 0x80
  const QString max(255, QLatin1Char('x'));
  struct Case {
    const char* name;
    QString before;
    std::function<void(SearchField&)> input;
    QString after;
    int beeps;
  };
  const auto paste = [](const QString& text) {
    return [text](SearchField& edit) {
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    };
  };
  const auto type = [](const QString& text) {
    return [text](SearchField& edit) {
      for (const QChar ch : text) {  // as a keyboard delivers them, one character a press
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&edit, &press);
      }
    };
  };
  const Case cases[] = {
      {"typed Windows-1252 characters", "", type(QString::fromUtf8("a\xC3\x9F") + euro),
       QString::fromUtf8("a\xC3\x9F") + euro, 0},
      {"a typed arrow", "a", type(arrow), "a", 1},
      {"a pasted text with an arrow", "a", paste(QStringLiteral("b") + arrow + "c"), "a", 1},
      {"a pasted text without one", "a", paste(QStringLiteral("bc")), "abc", 0},
      {"a character typed into a full field", max, type("y"), max, 1},
      {"a paste into a full field", max, paste("yz"), max, 1},
      {"a paste that would overflow", QString(250, QLatin1Char('x')), paste("yyyyyyyyyy"),
       QString(250, QLatin1Char('x')), 1},
      {"a paste that just fits", QString(250, QLatin1Char('x')), paste("yyyyy"),
       QString(250, QLatin1Char('x')) + "yyyyy", 0},
      {"a paste replacing the selection", max,
       [&](SearchField& edit) {
         edit.selectAll();
         paste(QStringLiteral("new"))(edit);
       },
       "new", 0},
      {"a pasted character beyond the basic plane", "",
       paste(QString::fromUtf8("\xF0\x9F\x98\x80")), "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dlg.Edit1->setText(c.before);
    dlg.Edit1->end(false);
    QSignalSpy beeps(dlg.Edit1, &SearchField::Beeped);
    c.input(*dlg.Edit1);
    EXPECT_EQ(dlg.Edit1->text(), c.after);
    EXPECT_EQ(beeps.count(), c.beeps);
    // One byte for each character shown: the field holds exactly what is searched for.
    EXPECT_EQ(dlg.Edit1->Bytes().size(), static_cast<std::size_t>(c.after.size()));
  }
}

TEST_F(FindDlgTest, SearchFieldBytesAreWindows1252) {
  dlg.Edit1->setText(QString::fromUtf8("\xE2\x82\xAC\xC3\xA9z"));
  EXPECT_EQ(dlg.Edit1->Bytes(), std::string("\x80\xE9z"));
}

}  // namespace
}  // namespace veskor
