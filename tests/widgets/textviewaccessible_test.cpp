// What screen readers get of the viewer and the editor through Qt's accessibility interfaces:
// role, name and state, the text and its offsets in characters as the user sees them in both
// encodings, units of text around an offset, character rectangles, edits that undo, and the
// events for caret moves, selections, found matches and text inserted and removed.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/keycontroller.h"
#include "widgets/textview.h"

namespace veskor {
namespace {

class TextViewAccessibleTest : public testing::Test {
 protected:
  void SetUp() override {
    editor_ = std::make_unique<TextEditor>();
    editor_->SetController(&controller_);
    editor_->setAccessibleName(QStringLiteral("Converted File"));
    editor_->resize(600, 200);
    editor_->show();
  }
  QAccessibleInterface* Accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
  // Asks Qt for the interface at each call. Qt owns the interface, so tests must not delete it.
  QAccessibleTextInterface* Text() { return Accessible(editor_.get())->textInterface(); }
  // Gives null while the editor is read-only, so a test that needs the interface must fetch it
  // before switching.
  QAccessibleEditableTextInterface* Editable() {
    return Accessible(editor_.get())->editableTextInterface();
  }

  // Declared before the editor so that it is destroyed after it, as the editor is given a pointer
  // to it.
  KeyController controller_;
  std::unique_ptr<TextEditor> editor_;
};

TEST_F(TextViewAccessibleTest, PanesAreNamedMultiLineTextsAndOnlyTheEditorEdits) {
  TextViewer viewer;
  viewer.setAccessibleName(QStringLiteral("Original File"));
  QAccessibleInterface* view = Accessible(&viewer);
  QAccessibleInterface* edit = Accessible(editor_.get());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(edit, nullptr);
  // Both panes have the same role; what tells them apart is the state and whether there is an
  // editable interface.
  EXPECT_EQ(view->role(), QAccessible::EditableText);
  EXPECT_EQ(edit->role(), QAccessible::EditableText);
  EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("Original File"));
  EXPECT_EQ(edit->text(QAccessible::Name), QStringLiteral("Converted File"));
  EXPECT_TRUE(view->state().readOnly);
  EXPECT_FALSE(view->state().editable);
  EXPECT_TRUE(view->state().multiLine);
  EXPECT_FALSE(edit->state().readOnly);
  EXPECT_TRUE(edit->state().editable);
  EXPECT_TRUE(edit->state().multiLine);
  EXPECT_NE(view->textInterface(), nullptr);
  EXPECT_EQ(view->editableTextInterface(), nullptr);
  EXPECT_NE(edit->editableTextInterface(), nullptr);
  // The interface fetched earlier must follow the switch: its state and its editable interface are
  // asked for again through the same pointer.
  editor_->SetReadOnly(true);
  EXPECT_TRUE(edit->state().readOnly);
  EXPECT_EQ(edit->editableTextInterface(), nullptr);
}

// A document, a character offset in it, the position it stands for and the text there.
struct OffsetCase {
  const char* name;
  TextEncoding encoding;
  // Raw bytes in the case's encoding, with breaks as CR LF.
  std::string bytes;
  QString text;  // the whole text as a screen reader gets it
  int count;
  int offset;
  // The column counts bytes in the line, not characters: after a three-byte character the next one
  // is at column 3.
  TextPos pos;
  QString character;  // the character at offset
};

class OffsetTest : public TextViewAccessibleTest, public testing::WithParamInterface<OffsetCase> {};

// Checks the mapping both ways, from position to offset and back, then a selection that ends just
// after the character.
TEST_P(OffsetTest, CountsCharactersAsTheUserSeesThemAndABreakAsOne) {
  const OffsetCase& c = GetParam();
  editor_->SetEncoding(c.encoding);
  editor_->Model().SetText(c.bytes);
  QAccessibleTextInterface* text = Text();
  EXPECT_EQ(text->characterCount(), c.count);
  EXPECT_EQ(text->text(0, c.count), c.text);
  EXPECT_EQ(Accessible(editor_.get())->text(QAccessible::Value), c.text);
  EXPECT_EQ(text->text(c.offset, c.offset + 1), c.character);

  editor_->Model().SetCaret(c.pos);
  EXPECT_EQ(text->cursorPosition(), c.offset);
  // Moves the caret away first, so the next call cannot pass merely because the caret was already
  // at the position.
  text->setCursorPosition(0);
  EXPECT_EQ(editor_->Model().Caret(), TextPos{});
  text->setCursorPosition(c.offset);
  EXPECT_EQ(editor_->Model().Caret(), c.pos);

  EXPECT_EQ(text->selectionCount(), 0);
  // The first argument is the index of the selection. The range runs from 0 to one past the
  // character, and the caret must land at its end.
  text->setSelection(0, 0, c.offset + 1);
  ASSERT_EQ(text->selectionCount(), 1);
  int from = -1;
  int to = -1;
  text->selection(0, &from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, c.offset + 1);
  EXPECT_EQ(text->cursorPosition(), c.offset + 1);
  // Dropping the selection must leave the caret where it was, not send it back to the start.
  text->removeSelection(0);
  EXPECT_EQ(text->selectionCount(), 0);
  EXPECT_EQ(text->cursorPosition(), c.offset + 1);
}

// In Utf8WideAfterBreak the cluster is offset 0, x is 1, the break 2, the wide character 3 and b
// 4, while b's column is 3 because the wide character takes three bytes. In Utf8InvalidByteIsOne
// the stray byte and the four-byte character each count as one, so z is offset 3 at column 1 + 1 +
// 4 = 6. Literals are split before "b" because a hex escape would take it as another digit.
INSTANTIATE_TEST_SUITE_P(Encodings, OffsetTest,
                         testing::Values(OffsetCase{"Cp1252ByteAfterBreak",
                                                    TextEncoding::Windows1252,
                                                    "\xE9x\r\nab",
                                                    QString::fromUtf8("\u00E9x\nab"),
                                                    5,
                                                    4,
                                                    {1, 1},
                                                    QStringLiteral("b")},
                                         OffsetCase{"Cp1252Break",
                                                    TextEncoding::Windows1252,
                                                    "\xE9x\r\nab",
                                                    QString::fromUtf8("\u00E9x\nab"),
                                                    5,
                                                    2,
                                                    {0, 2},
                                                    QStringLiteral("\n")},
                                         OffsetCase{"Utf8ClusterIsOne",
                                                    TextEncoding::Utf8,
                                                    "e\xCC\x81x\r\n\xE4\xB8\xAD"
                                                    "b",
                                                    QString::fromUtf8("e\u0301x\n\u4E2Db"),
                                                    5,
                                                    1,
                                                    {0, 3},
                                                    QStringLiteral("x")},
                                         OffsetCase{"Utf8WideAfterBreak",
                                                    TextEncoding::Utf8,
                                                    "e\xCC\x81x\r\n\xE4\xB8\xAD"
                                                    "b",
                                                    QString::fromUtf8("e\u0301x\n\u4E2Db"),
                                                    5,
                                                    4,
                                                    {1, 3},
                                                    QStringLiteral("b")},
                                         OffsetCase{"Utf8InvalidByteIsOne",
                                                    TextEncoding::Utf8,
                                                    "a\xFF\xF0\x9F\x98\x80z",
                                                    QString::fromUtf8("a\uFFFD\U0001F600z"),
                                                    4,
                                                    3,
                                                    {0, 6},
                                                    QStringLiteral("z")}),
                         [](const testing::TestParamInfo<OffsetCase>& p) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // suite and hold only letters, digits and underscores.
                           return std::string(p.param.name);
                         });

// The unit of text at, before and after an offset.
struct BoundaryCase {
  const char* name;
  QAccessible::TextBoundaryType type;
  int offset;
  QString at;
  // The end is worked out as atStart + at.size(), which holds because each character of the test's
  // text is a single UTF-16 unit.
  int atStart;
  // Empty in before or after means there is no such unit on that side.
  QString before;
  QString after;
};

class BoundaryTest : public TextViewAccessibleTest,
                     public testing::WithParamInterface<BoundaryCase> {};

TEST_P(BoundaryTest, GivesTheUnitAroundAnOffset) {
  const BoundaryCase& c = GetParam();
  // Word wrap at 8 makes "gamma delta" two display lines of its paragraph.
  editor_->SetEncoding(TextEncoding::Utf8);
  // Offsets in this text: "one" 0-3, blank 3, the accented word 4-7, break 7, "gamma" 8-13, blank
  // 13, "delta" 14-19. The accented letter is two bytes but one offset.
  editor_->Model().SetText("one t\xC3\xA9n\r\ngamma delta");
  editor_->SetWrapColumn(8);
  editor_->SetWordWrap(true);
  QAccessibleTextInterface* text = Text();
  // -2 is neither an offset nor the -1 that stands for no unit, so a call that left these unset
  // would fail.
  int start = -2;
  int end = -2;
  EXPECT_EQ(text->textAtOffset(c.offset, c.type, &start, &end), c.at);
  EXPECT_EQ(start, c.atStart);
  EXPECT_EQ(end, c.atStart + c.at.size());
  EXPECT_EQ(text->textBeforeOffset(c.offset, c.type, &start, &end), c.before);
  // Overwrites the range from the call before it, so the checks below concern the unit after the
  // offset only.
  EXPECT_EQ(text->textAfterOffset(c.offset, c.type, &start, &end), c.after);
  if (c.after.isEmpty()) {
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
  } else {
    // The reported range must give the same unit when read back through text().
    EXPECT_EQ(text->text(start, end), c.after);
  }
}

// Blanks and the break are word units of their own: from offset 5, the word before is " " and the
// one after is "\n". Lines keep what ends them, so the first wrapped line is "gamma ", 8 to 14,
// and the next starts at 14. LineAtEnd asks at 19, the end of the text after its last character,
// and still gets the last line.
INSTANTIATE_TEST_SUITE_P(
    Units, BoundaryTest,
    testing::Values(
        BoundaryCase{"Char", QAccessible::CharBoundary, 5, QString::fromUtf8("\u00E9"), 5,
                     QStringLiteral("t"), QStringLiteral("n")},
        BoundaryCase{"WordInside", QAccessible::WordBoundary, 5, QString::fromUtf8("t\u00E9n"), 4,
                     QStringLiteral(" "), QStringLiteral("\n")},
        BoundaryCase{"WordBlank", QAccessible::WordBoundary, 3, QStringLiteral(" "), 3,
                     QStringLiteral("one"), QString::fromUtf8("t\u00E9n")},
        BoundaryCase{"WordAtStart", QAccessible::WordBoundary, 0, QStringLiteral("one"), 0,
                     QString(), QStringLiteral(" ")},
        BoundaryCase{"WordLast", QAccessible::WordBoundary, 17, QStringLiteral("delta"), 14,
                     QStringLiteral(" "), QString()},
        BoundaryCase{"LineFirst", QAccessible::LineBoundary, 1, QString::fromUtf8("one t\u00E9n\n"),
                     0, QString(), QStringLiteral("gamma ")},
        BoundaryCase{"LineWrapped", QAccessible::LineBoundary, 9, QStringLiteral("gamma "), 8,
                     QString::fromUtf8("one t\u00E9n\n"), QStringLiteral("delta")},
        BoundaryCase{"LineAtEnd", QAccessible::LineBoundary, 19, QStringLiteral("delta"), 14,
                     QStringLiteral("gamma "), QString()},
        BoundaryCase{"Paragraph", QAccessible::ParagraphBoundary, 2,
                     QString::fromUtf8("one t\u00E9n\n"), 0, QString(),
                     QStringLiteral("gamma delta")},
        BoundaryCase{"ParagraphLast", QAccessible::ParagraphBoundary, 12,
                     QStringLiteral("gamma delta"), 8, QString::fromUtf8("one t\u00E9n\n"),
                     QString()},
        BoundaryCase{"Whole", QAccessible::NoBoundary, 3,
                     QString::fromUtf8("one t\u00E9n\ngamma delta"), 0, QString(), QString()}),
    [](const testing::TestParamInfo<BoundaryCase>& p) { return std::string(p.param.name); });

TEST_F(TextViewAccessibleTest, OffsetsOutsideTheTextGiveNothing) {
  editor_->Model().SetText("ab");
  QAccessibleTextInterface* text = Text();
  // "ab" has offsets 0 and 1 and its end at 2, so 3 is the first offset past the end.
  for (const int offset : {-1, 3}) {
    // Starts at 0 so that the -1 below must have been written by the call.
    int start = 0;
    int end = 0;
    EXPECT_TRUE(text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end).isEmpty());
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    EXPECT_TRUE(text->characterRect(offset).isNull());
  }
}

TEST_F(TextViewAccessibleTest, CharacterRectanglesAreTheCellsOnTheScreenAndPointsFindThem) {
  editor_->SetEncoding(TextEncoding::Utf8);
  editor_->Model().SetText(
      "a\xE4\xB8\xAD"
      "b\r\ncd");
  QAccessibleTextInterface* text = Text();
  QWidget* viewport = editor_->viewport();
  // a, the wide character, b, the break, c, d.
  const std::vector<TextPos> positions = {{0, 0}, {0, 1}, {0, 4}, {0, 5}, {1, 0}, {1, 1}};
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "offset " << i);
    const auto offset = static_cast<int>(i);
    const QRect cell = editor_->CellRect(positions[i]);
    const QRect rect = text->characterRect(offset);
    // CellRect gives viewport coordinates and the accessible interface screen coordinates, so only
    // the corner is mapped and the size stays.
    EXPECT_EQ(rect, QRect(viewport->mapToGlobal(cell.topLeft()), cell.size()));
    // One pixel in from the left and halfway down is inside the cell, clear of its borders with
    // neighbours.
    EXPECT_EQ(text->offsetAtPoint(rect.topLeft() + QPoint(1, rect.height() / 2)), offset);
  }
  EXPECT_EQ(text->characterRect(1).width(), 2 * text->characterRect(0).width());
  // Five pixels left of the viewport there is no text, which is reported as -1.
  EXPECT_EQ(text->offsetAtPoint(viewport->mapToGlobal(QPoint(-5, 2))), -1);
}

TEST_F(TextViewAccessibleTest, ScrollingToTextShowsItsLine) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) {
    bytes += "line\r\n";
  }
  editor_->Model().SetText(bytes);
  Text()->scrollToSubstring(5 * 60, 5 * 60 + 4);
  EXPECT_LE(editor_->Model().TopLine(), 60);
  EXPECT_GT(editor_->Model().TopLine() + editor_->VisibleLines(), 60);
  // Scrolling changes only what is shown; the caret stays at the start.
  EXPECT_EQ(editor_->Model().Caret(), TextPos{});
}

// An edit through the editable interface, and the text after it.
struct EditCase {
  const char* name;
  TextEncoding encoding;
  std::string bytes;
  // Makes one call on the interface, with offsets in characters rather than bytes.
  std::function<void(QAccessibleEditableTextInterface*)> edit;
  QString after;
};

class EditTest : public TextViewAccessibleTest, public testing::WithParamInterface<EditCase> {};

// One Undo must bring back the old text and leave nothing more to undo. A replacement must
// therefore be a single step although it both removes and inserts, and SetText must leave no step
// of its own.
TEST_P(EditTest, EditsGoThroughTheModelAndUndoInOneStep) {
  const EditCase& c = GetParam();
  editor_->SetEncoding(c.encoding);
  editor_->Model().SetText(c.bytes);
  const QString before = Text()->text(0, Text()->characterCount());
  c.edit(Editable());
  EXPECT_EQ(Text()->text(0, Text()->characterCount()), c.after);
  EXPECT_TRUE(editor_->Modified());
  ASSERT_TRUE(editor_->CanUndo());
  editor_->Undo();
  EXPECT_EQ(Text()->text(0, Text()->characterCount()), before);
  EXPECT_FALSE(editor_->CanUndo());
  editor_->Redo();
  EXPECT_EQ(Text()->text(0, Text()->characterCount()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditTest,
    testing::Values(EditCase{"InsertCp1252", TextEncoding::Windows1252, "ab\r\ncd",
                             [](QAccessibleEditableTextInterface* e) {
                               e->insertText(4, QString::fromUtf8("\u00E9"));
                             },
                             QString::fromUtf8("ab\nc\u00E9d")},
                    EditCase{"InsertLineBreakUtf8", TextEncoding::Utf8, "e\xCC\x81z",
                             [](QAccessibleEditableTextInterface* e) {
                               e->insertText(1, QStringLiteral("x\ny"));
                             },
                             QString::fromUtf8("e\u0301x\nyz")},
                    EditCase{"DeleteAcrossBreak", TextEncoding::Utf8,
                             "\xE4\xB8\xAD"
                             "a\r\nbc",
                             [](QAccessibleEditableTextInterface* e) { e->deleteText(1, 4); },
                             QString::fromUtf8("\u4E2Dc")},
                    EditCase{"ReplaceCluster", TextEncoding::Utf8, "ae\xCC\x81z",
                             [](QAccessibleEditableTextInterface* e) {
                               e->replaceText(1, 2, QStringLiteral("oo"));
                             },
                             QStringLiteral("aooz")}),
    [](const testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

TEST_F(TextViewAccessibleTest, ReadOnlyRefusesEdits) {
  editor_->Model().SetText("abc");
  // Fetched while the editor can still be edited, since Editable() gives null afterwards. A client
  // may hold such a pointer across the switch, so each edit call must itself refuse.
  QAccessibleEditableTextInterface* edit = Editable();
  ASSERT_NE(edit, nullptr);
  editor_->SetReadOnly(true);
  edit->insertText(1, QStringLiteral("x"));
  edit->deleteText(0, 1);
  edit->replaceText(0, 3, QStringLiteral("y"));
  EXPECT_EQ(Text()->text(0, Text()->characterCount()), QStringLiteral("abc"));
  EXPECT_FALSE(editor_->Modified());
}

// Changes the text by every route in turn, reading the count after each, so a count kept from
// before a change would show.
TEST_F(TextViewAccessibleTest, CountsFollowEditsUndoAndNewText) {
  editor_->SetEncoding(TextEncoding::Utf8);
  editor_->Model().SetText("ab\r\ncd");
  EXPECT_EQ(Text()->characterCount(), 5);
  editor_->Model().SetCaret({0, 2});
  // Pastes five characters, as each lone CR counts as a break: 5 + 5 = 10, and the caret moves
  // from 2 to 7.
  editor_->Model().Paste("\xE4\xB8\xAD\rx\ry");
  EXPECT_EQ(Text()->characterCount(), 10);
  EXPECT_EQ(Text()->cursorPosition(), 7);
  editor_->Undo();
  EXPECT_EQ(Text()->characterCount(), 5);
  // The text after the break must be back at offsets 3 to 5, not only the total.
  EXPECT_EQ(Text()->text(3, 5), QStringLiteral("cd"));
  editor_->Model().SetText("e\xCC\x81");
  EXPECT_EQ(Text()->characterCount(), 1);
  // The bytes stay the same, but the three that made one UTF-8 cluster are now read as one
  // character each.
  editor_->SetEncoding(TextEncoding::Windows1252);
  EXPECT_EQ(Text()->characterCount(), 3);
}

}  // namespace
}  // namespace veskor
