/*
 * Lets the user enter a search text and choose direction, case and scope, and hands these choices
 * to the caller as plain values; the search itself is not done here. HoldsSearchText is the one
 * rule for the text: the validator applies it to each edit, and SetEncoding applies it again when
 * the document's encoding changes. The field and its validator share a single encoding value, so
 * both judge by the same one. On each showing the dialog is placed first, then the old text is
 * selected.
 */
#include "ui/dialogs/finddialog.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QStyle>
#include <QValidator>
#include <algorithm>

#include "desktop/dialogframe.h"
#include "desktop/helpcontext.h"
#include "desktop/helptopics.h"
#include "textmodel/cp1252.h"
#include "widgets/standardbutton.h"
#include "widgets/textview.h"

namespace veskor {

namespace {

// Refuses a text that the document's encoding cannot hold or that is longer than a ShortText:
// in Windows-1252 a character is one of its 256, in UTF-8 any code point but a lone surrogate.
class SearchTextValidator : public QValidator {
 public:
  // Keeps a reference to the field's encoding, not a copy, so that a later SetEncoding also
  // changes what is accepted. The encoding must therefore live as long as the validator is used.
  SearchTextValidator(const TextEncoding& encoding, QObject* parent)
      : QValidator(parent), encoding_(encoding) {}

  State validate(QString& input, int& /*pos*/) const override {
    // Never Intermediate: every prefix of an acceptable text is acceptable too, so an edit that
    // fails can be refused at once.
    return HoldsSearchText(input, encoding_) ? Acceptable : Invalid;
  }

 private:
  const TextEncoding& encoding_;
};

}  // namespace

SearchField::SearchField(QWidget* parent) : QLineEdit(parent) {
  // The length is the validator's: a maximum length would cut a long paste silently to a prefix.
  setValidator(new SearchTextValidator(encoding_, this));
  connect(this, &QLineEdit::inputRejected, this, [this] {
    QApplication::beep();
    emit Beeped();
  });
}

std::string SearchField::Bytes() const {
  return UnicodeToBytes(text(), encoding_);
}

// The encoding is set before the test, so the old text is judged by the new rule. A Cyrillic
// letter entered under UTF-8 is cleared on a change to Windows-1252, which has no such letter.
void SearchField::SetEncoding(TextEncoding encoding) {
  encoding_ = encoding;
  // A text the new encoding cannot hold would be searched for as another.
  if (!HoldsSearchText(text(), encoding_)) {
    clear();
  }
}

bool HoldsSearchText(const QString& text, TextEncoding encoding) {
  if (encoding == TextEncoding::Windows1252) {
    // Surrogates are refused here, so each UTF-16 unit is one character and size() can be compared
    // with the limit directly.
    return text.size() <= kSearchTextMax && std::all_of(text.begin(), text.end(), [](QChar c) {
             return !c.isSurrogate() && UnicodeToCp1252(c.unicode()).has_value();
           });
  }
  // size() would count a surrogate pair twice. The letter "a" followed by U+1F600 is three units,
  // but the extra step over the low surrogate makes it two characters.
  qsizetype characters = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++characters) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (text[i].isSurrogate()) {
      return false;
    }
  }
  return characters <= kSearchTextMax;
}

FindDialog::FindDialog(Application& app, QWidget* parent) : DialogBase(parent), app_(app) {
  setObjectName(QStringLiteral("findDialog"));
  setWindowTitle(QStringLiteral("Find"));
  // A dialog frame with the system menu only.
  AskForFixedDialogFrame(*this, FrameButtons::SystemMenu);
  setFixedSize(311, 209);
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  // Set in pixels like the fixed geometry below, and before the controls exist, so that the size
  // hints read further down are those of this font.
  font.setPixelSize(11);
  font.setBold(true);
  setFont(font);

  searchTextGroup_ = new QGroupBox(QStringLiteral("&Search Text"), this);
  searchTextGroup_->setObjectName(QStringLiteral("searchTextGroup"));
  searchTextGroup_->setGeometry(16, 8, 280, 65);
  searchTextField_ = new SearchField(searchTextGroup_);
  searchTextField_->setObjectName(QStringLiteral("searchTextField"));
  searchTextField_->setGeometry(16, 25, 249, 20);
  // The group box's access key leads to the field.
  searchTextGroup_->setFocusProxy(searchTextField_);

  searchOptionsGroup_ = new QGroupBox(QStringLiteral("Search &Options"), this);
  searchOptionsGroup_->setObjectName(QStringLiteral("searchOptionsGroup"));
  searchOptionsGroup_->setGeometry(16, 80, 161, 113);
  // The two radio buttons exclude each other because they share the group box as parent; another
  // parent for one of them would let both be checked.
  forwardButton_ = new QRadioButton(QStringLiteral("Search &Forward"), searchOptionsGroup_);
  forwardButton_->setObjectName(QStringLiteral("forwardButton"));
  forwardButton_->setGeometry(16, 18, 113, 17);
  forwardButton_->setChecked(true);
  backwardButton_ = new QRadioButton(QStringLiteral("Search &Backward"), searchOptionsGroup_);
  backwardButton_->setObjectName(QStringLiteral("backwardButton"));
  backwardButton_->setGeometry(16, 38, 129, 17);
  bevel_ = new QFrame(searchOptionsGroup_);
  bevel_->setObjectName(QStringLiteral("bevel"));
  bevel_->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevel_->setGeometry(1, 60, 158, 3);
  matchCaseCheck_ = new QCheckBox(QStringLiteral("&Match Case"), searchOptionsGroup_);
  matchCaseCheck_->setObjectName(QStringLiteral("matchCaseCheck"));
  matchCaseCheck_->setGeometry(16, 68, 97, 17);
  globalCheck_ = new QCheckBox(QStringLiteral("&Global Search"), searchOptionsGroup_);
  globalCheck_->setObjectName(QStringLiteral("globalCheck"));
  globalCheck_->setGeometry(16, 89, 113, 17);
  // The bold stand-in face is wider than the designed one: never cut a caption.
  for (QWidget* box :
       {static_cast<QWidget*>(forwardButton_), static_cast<QWidget*>(backwardButton_),
        static_cast<QWidget*>(matchCaseCheck_), static_cast<QWidget*>(globalCheck_)}) {
    // The limit is the group's width less the left offset of 16 and 2 for the border, 143. A box
    // 97 wide with a hint of 110 grows to 110; a hint of 150 stops at 143.
    box->resize(std::min(std::max(box->width(), box->sizeHint().width()), 161 - 16 - 2),
                box->height());
  }

  okButton_ =
      NewDialogButton(this, "okButton", QStringLiteral("OK"), QStyle::SP_DialogOkButton, {207, 85});
  cancelButton_ = NewDialogButton(this, "cancelButton", QStringLiteral("Cancel"),
                                  QStyle::SP_DialogCancelButton, {207, 127});
  helpButton_ = NewDialogButton(this, "helpButton", QStringLiteral("&Help"),
                                QStyle::SP_DialogHelpButton, {207, 168});
  okButton_->setDefault(true);

  // Each call puts its second widget right after its first, so the pairs must stay in chain order
  // for Tab to follow the layout.
  setTabOrder(searchTextField_, forwardButton_);
  setTabOrder(forwardButton_, backwardButton_);
  setTabOrder(backwardButton_, matchCaseCheck_);
  setTabOrder(matchCaseCheck_, globalCheck_);
  setTabOrder(globalCheck_, okButton_);
  setTabOrder(okButton_, cancelButton_);
  setTabOrder(cancelButton_, helpButton_);

  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  // Esc and the close box give Cancel through QDialog's own reject.
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  // F1 anywhere in the dialog and its Help button show topic 31.
  SetHelpContext(*this, kHelpFind);
  ConnectHelpButton(*helpButton_, app_);
}

std::string FindDialog::SearchText() const {
  return searchTextField_->Bytes();
}

bool FindDialog::Backward() const {
  return backwardButton_->isChecked();
}

bool FindDialog::MatchCase() const {
  return matchCaseCheck_->isChecked();
}

bool FindDialog::Global() const {
  return globalCheck_->isChecked();
}

void FindDialog::SelectSearchText() {
  searchTextField_->setFocus(Qt::OtherFocusReason);
  // Needed after setFocus: a line edit selects its text by itself when Tab or a shortcut brings
  // the focus, but not for OtherFocusReason.
  searchTextField_->selectAll();
}

void FindDialog::OnShow() {
  CenterOnScreen();
  SelectSearchText();
}

void FindDialog::CenterOnScreen() {
  // The parent's screen is preferred, so that with several monitors the dialog opens where the
  // parent is.
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->geometry();
  const QSize outer = frameGeometry().size();
  // area.left() and area.top() carry the monitor's place on the desktop. On a 1920 x 1080 screen
  // that starts at 1920, an unframed 311 x 209 dialog goes to 1920 + 804 = 2724 and 435.
  move(area.left() + (area.width() - outer.width()) / 2,
       area.top() + (area.height() - outer.height()) / 2);
}

}  // namespace veskor
