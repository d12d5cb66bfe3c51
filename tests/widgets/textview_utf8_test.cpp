// The text control over a UTF-8 document: glyphs of wide, combining and fallback characters in
// the cells the caret, the selection and hit testing use, at several device pixel ratios;
// typing, input methods and the clipboard in characters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/textmodel/alltext.h"
#include "tests/widgets/ink.h"
#include "widgets/keycontroller.h"
#include "widgets/textview.h"

namespace veskor {
namespace {

using test::AllText;
using test::InkSpan;
using test::Render;

// Sets the encoding before any text arrives. Offsets in a TextPos count bytes, while cells count
// columns, so a three-byte character can be two columns wide; the tests below keep the two apart.
// The controller is declared first so that it outlives the editor that points to it.
class TextViewUtf8Test : public testing::Test {
 protected:
  void SetUp() override {
    editor_ = std::make_unique<TextEditor>();
    editor_->SetController(&controller_);
    editor_->SetEncoding(TextEncoding::Utf8);
    editor_->resize(900, 160);
    editor_->show();
    QApplication::setActiveWindow(editor_.get());
    editor_->setFocus();
  }
  TextModel& Model() { return editor_->Model(); }
  // As an input method asks, through QWidget's public call.
  QVariant Query(Qt::InputMethodQuery query) {
    return static_cast<QWidget*>(editor_.get())->inputMethodQuery(query);
  }
  QWidget* Viewport() { return editor_->viewport(); }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(editor_.get(), static_cast<Qt::Key>(key), mods);
  }
  // The whole string travels in one key event, so a character beyond the basic plane arrives with
  // both of its UTF-16 units together.
  void TypeText(const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(editor_.get(), &press);
  }

  KeyController controller_;
  std::unique_ptr<TextEditor> editor_;
};

// One character as the reader sees it, which may be several code points, and the columns it should
// take. The conjunct has three code points in nine bytes but takes one cell.
struct Sample {
  const char* name;
  std::string bytes;
  int cells;
};

// Characters of several kinds, each between blanks so that any ink near one is its own.
const Sample kSamples[] = {
    {"CJK, wide", "\xE6\x97\xA5", 2},
    {"fullwidth Latin", "\xEF\xBC\xA1", 2},
    {"e with a combining acute", "e\xCC\x81", 1},
    {"Greek", "\xCE\xBB", 1},
    {"Cyrillic", "\xD0\x96", 1},
    {"Hebrew, from the fallback face", "\xD7\xA9", 1},
    {"Arabic, from the fallback face", "\xD8\xB9", 1},
    {"Devanagari, from the fallback face", "\xE0\xA4\x95", 1},
    {"a Devanagari conjunct, by Qt's fallback", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", 1},
    {"Hangul syllable", "\xED\x95\x9C", 2},
};

TEST_F(TextViewUtf8Test, GlyphsStandInTheirCellsAtEveryScale) {
  std::string text = "  ";
  std::vector<std::size_t> offsets;
  for (const Sample& s : kSamples) {
    // The offset is in bytes and is noted before the sample is added. The first is 2, and since
    // that sample has 3 bytes and two blanks follow, the next is 2 + 3 + 2 = 7.
    offsets.push_back(text.size());
    text += s.bytes + "  ";
  }
  Model().SetText(text);
  editor_->clearFocus();  // no caret in the pictures
  for (const qreal ratio : {0.0, 1.0, 1.25, 2.0}) {
    const QImage image = Render(Viewport(), ratio);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const QRect cell = editor_->CellRect({0, offsets[i]});
      const int column = editor_->CellRect({0, 0}).width();
      EXPECT_EQ(cell.width(), kSamples[i].cells * column) << kSamples[i].name;
      // The search takes in one blank column on each side, so ink that spills out of the cell is
      // seen. The second blank between samples keeps the neighbour's glyph out of the search.
      const auto span = InkSpan(image, QRectF(cell).adjusted(-column, 0, column, 0));
      ASSERT_TRUE(span) << kSamples[i].name << " ratio " << ratio;
      EXPECT_GE(span->first, cell.left() - 1.0) << kSamples[i].name << " ratio " << ratio;
      // QRect's right is the last pixel inside, so adding 2 allows one pixel past the edge, the
      // same as on the left. A cell from 20 with a width of 16 has right 35 and ends at 36; ink
      // may reach 37.
      EXPECT_LE(span->second, cell.right() + 2.0) << kSamples[i].name << " ratio " << ratio;
    }
  }
}

TEST_F(TextViewUtf8Test, CaretSelectionAndClicksUseTheCellsOfAWideCharacter) {
  // The literal is split because a hex escape takes every hex digit that follows: joined, the "b"
  // would become part of the last byte.
  Model().SetText(
      "a\xE6\x97\xA5"
      "b");
  const QRect wide = editor_->CellRect({0, 1});
  // The "a" has one byte and the wide character three, so "b" is at byte offset 4, although it is
  // in the fourth column, number 3 from 0.
  const QRect b = editor_->CellRect({0, 4});
  EXPECT_EQ(b.left(), wide.left() + wide.width());
  Model().SetCaret({0, 1});
  EXPECT_EQ(editor_->CaretRect().left(), wide.left());
  EXPECT_EQ(editor_->CaretRect().width(), wide.width());
  const int y = wide.center().y();
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(wide.left() + 2, y));
  EXPECT_EQ(Model().Caret(), (TextPos{0, 1}));
  // The wide character is one target of two cells: its left part puts the caret before it, at 1,
  // and its right part after it, at 4. No click may leave the caret at 2 or 3, inside its bytes.
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(wide.right() - 1, y));
  EXPECT_EQ(Model().Caret(), (TextPos{0, 4}));
  Model().SetCaret({0, 1});
  Model().MoveCaret(Move::Right, true);
  editor_->clearFocus();
  const QColor highlight = editor_->palette().color(QPalette::Active, QPalette::Highlight);
  for (const qreal ratio : {1.0, 1.25, 2.0}) {
    const QImage image = Render(Viewport(), ratio);
    const qreal r = image.devicePixelRatio();
    // Points are moved half a pixel inwards before scaling, so that rounding down stays inside the
    // cell. At ratio 1.25 an edge at 10 falls on 12.5; 10.5 * 1.25 = 13.125 samples pixel 13, the
    // first one wholly inside.
    const int row = static_cast<int>((wide.bottom() - 0.5) * r);  // below the glyphs
    EXPECT_EQ(image.pixelColor(static_cast<int>((wide.left() + 0.5) * r), row), highlight);
    EXPECT_EQ(image.pixelColor(static_cast<int>((wide.right() - 0.5) * r), row), highlight);
    EXPECT_NE(image.pixelColor(static_cast<int>((b.left() + 1.5) * r), row), highlight);
  }
}

TEST_F(TextViewUtf8Test, RightToLeftTextStaysInLogicalOrder) {
  // No bidirectional reordering: the first character of a Hebrew or Arabic word stands in the
  // leftmost cell, where the caret before it is.
  editor_->clearFocus();
  for (const std::string first : {"\xD7\xA9", "\xD8\xB9"}) {
    const std::string second = first == "\xD7\xA9" ? "\xD7\x9C" : "\xD8\xB1";
    // Each drawn alone in the cell it takes in the word, a blank between them.
    Model().SetText(first);
    const QImage alone = Render(Viewport(), 1).copy(editor_->CellRect({0, 0}));
    // Two blanks put the second letter in column 2, the column it takes in the word. Its offset
    // there is also 2, but in the word it is 3, as the first letter has two bytes. Equal positions
    // let the pictures be compared pixel by pixel.
    Model().SetText("  " + second);
    const QImage other = Render(Viewport(), 1).copy(editor_->CellRect({0, 2}));
    Model().SetText(first + " " + second);
    const QImage image = Render(Viewport(), 1);
    EXPECT_TRUE(image.copy(editor_->CellRect({0, 0})) == alone) << first;
    EXPECT_TRUE(image.copy(editor_->CellRect({0, first.size() + 1})) == other) << first;
    Model().MoveCaret(Move::TextStart, false);
    EXPECT_EQ(editor_->CaretRect().left(), editor_->CellRect({0, 0}).left());
  }
}

TEST_F(TextViewUtf8Test, InvalidBytesShowEachAsItsOwnGlyph) {
  std::string text;
  // The blank after each byte keeps it from forming a valid sequence with the next one, so lead
  // and continuation bytes alike are invalid. Steps of 7 give 19 values, from 0x80 to 0xFE.
  for (int b = 0x80; b < 0x100; b += 7) {
    text.push_back(static_cast<char>(b));
    text.push_back(' ');
  }
  Model().SetText(text);
  editor_->clearFocus();
  const QImage image = Render(Viewport(), 1);
  const QImage blank = image.copy(editor_->CellRect({0, 1}));
  std::vector<QImage> cells;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    cells.push_back(image.copy(editor_->CellRect({0, i})));
    EXPECT_TRUE(cells.back() != blank) << i;
    // Each new picture is compared with all earlier ones, so two bytes that shared a replacement
    // glyph would be caught.
    for (std::size_t j = 0; j + 1 < cells.size(); ++j) {
      EXPECT_TRUE(cells[j] != cells.back()) << j << " and " << i / 2;
    }
  }
}

TEST_F(TextViewUtf8Test, TypesAnyCharacterAndBackspacesACodePoint) {
  QSignalSpy beeps(editor_.get(), &TextView::Beeped);
  TypeText(QString::fromUtf8("\xE6\x97\xA5"));      // a CJK character
  TypeText(QString::fromUtf8("\xF0\x9F\x91\x8D"));  // an emoji beyond the basic plane
  TypeText(QString::fromUtf8("e"));
  TypeText(QString::fromUtf8("\xCC\x81"));  // a combining acute joins the e
  EXPECT_EQ(AllText(Model()),
            "\xE6\x97\xA5\xF0\x9F\x91\x8D"
            "e\xCC\x81");
  EXPECT_EQ(beeps.count(), 0);
  Key(Qt::Key_Left);
  // The text is 3 + 4 + 1 + 2 = 10 bytes long. Left steps over the "e" and its accent together,
  // from 10 to 7.
  EXPECT_EQ(Model().Caret().offset, 7U);  // before the whole cluster
  Key(Qt::Key_End);
  // Backspace works in smaller steps than the caret: it takes the accent alone and leaves the "e".
  // The two that follow take the "e" and then the emoji's four bytes at once.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(AllText(Model()),
            "\xE6\x97\xA5\xF0\x9F\x91\x8D"
            "e");
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(AllText(Model()), "\xE6\x97\xA5");
}

TEST_F(TextViewUtf8Test, InputMethodComposesAtTheCaretAndCommits) {
  Model().SetText("ab");
  Model().SetCaret({0, 1});
  QInputMethodEvent compose(QString::fromUtf8("\xE3\x81\xAB\xE3\x81\xBB"), {});  // preedit
  QApplication::sendEvent(editor_.get(), &compose);
  // The composition is shown but isn't part of the document, so neither the text nor what the
  // input method is told about it may contain it yet.
  EXPECT_EQ(AllText(Model()), "ab");
  EXPECT_EQ(editor_->PreeditText(), QString::fromUtf8("\xE3\x81\xAB\xE3\x81\xBB"));
  const QRect caret = editor_->CaretRect();
  EXPECT_EQ(Query(Qt::ImCursorRectangle).toRect(), caret);
  EXPECT_EQ(Query(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
  EXPECT_EQ(Query(Qt::ImCursorPosition).toInt(), 1);
  // The preedit shows over the cells from the caret on: four cells of ink where "b" had one.
  const QImage image = Render(Viewport(), 1);
  const QRectF composing(caret.left(), caret.top(), 4 * caret.width(), caret.height() - 2);
  const auto span = InkSpan(image, composing);
  ASSERT_TRUE(span);
  // Two wide characters cover four cells, the second starting at 2. Ink beyond 2.5 cells therefore
  // proves that the second one is drawn too.
  EXPECT_GT(span->second, caret.left() + 2.5 * caret.width());
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"));
  QApplication::sendEvent(editor_.get(), &commit);
  EXPECT_EQ(AllText(Model()),
            "a\xE6\x97\xA5\xE6\x9C\xAC"
            "b");
  EXPECT_TRUE(editor_->PreeditText().isEmpty());
  // The input method counts in UTF-16 units, not bytes: the position is 3, where the caret's byte
  // offset is 1 + 3 + 3 = 7. On screen the caret has moved by the four columns of the two
  // committed characters.
  EXPECT_EQ(Query(Qt::ImCursorPosition).toInt(), 3);
  EXPECT_EQ(Query(Qt::ImCursorRectangle).toRect().left(),
            caret.left() + 4 * editor_->CellRect({0, 0}).width());
}

TEST_F(TextViewUtf8Test, ClipboardCarriesTheCharacters) {
  Model().SetText(
      "\xE6\x97\xA5\xE6\x9C\xAC\r\nGr\xC3\xBC\xC3\x9F"
      "e");
  editor_->SelectAll();
  editor_->CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\nGr\xC3\xBC\xC3\x9F"
                              "e"));
  QGuiApplication::clipboard()->setText(QString::fromUtf8(
      "\xCE\x95\xCE\xBB\xCE\xBB\n\xD0\x9A\xD0\xB8\xD0\xB5\xD0\xB2 \xF0\x9F\x91\x8D"));
  // Copying left everything selected, so the paste replaces the whole text. The LF on the
  // clipboard becomes a paragraph break, and the emoji comes through as four bytes.
  editor_->PasteFromClipboard();
  EXPECT_EQ(AllText(Model()),
            "\xCE\x95\xCE\xBB\xCE\xBB|\xD0\x9A\xD0\xB8\xD0\xB5\xD0\xB2 \xF0\x9F\x91\x8D");
}

TEST_F(TextViewUtf8Test, Windows1252DocumentsStillRefuseWhatTheyCannotHold) {
  QSignalSpy beeps(editor_.get(), &TextView::Beeped);
  editor_->SetEncoding(TextEncoding::Windows1252);
  EXPECT_EQ(editor_->Encoding(), TextEncoding::Windows1252);
  // Both characters arrive in one event. The first has a byte in this encoding and is kept; the
  // second is dropped with one beep rather than stored as '?'.
  TypeText(QString::fromUtf8("\xC3\xA9\xE6\x97\xA5"));
  EXPECT_EQ(AllText(Model()), "\xE9");
  EXPECT_EQ(beeps.count(), 1);
}

}  // namespace
}  // namespace veskor
