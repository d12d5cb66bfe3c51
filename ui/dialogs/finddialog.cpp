#include "ui/dialogs/finddialog.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QScreen>
#include <QStyle>
#include <QValidator>
#include <algorithm>

#include "desktop/helpcontext.h"
#include "desktop/helptopics.h"
#include "textmodel/cp1252.h"
#include "widgets/standardbutton.h"
#include "widgets/textview.h"

namespace veskor {

namespace {

// Refuses a text that Windows-1252 cannot hold or that is longer than a ShortText.
class Cp1252Validator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& /*pos*/) const override {
    if (input.size() > kSearchTextMax) {
      return Invalid;
    }
    const bool held = std::all_of(input.begin(), input.end(), [](QChar c) {
      return !c.isSurrogate() && UnicodeToCp1252(c.unicode()).has_value();
    });
    return held ? Acceptable : Invalid;
  }
};

}  // namespace

SearchField::SearchField(QWidget* parent) : QLineEdit(parent) {
  // The length is the validator's: a maximum length would cut a long paste silently to a prefix.
  setValidator(new Cp1252Validator(this));
  connect(this, &QLineEdit::inputRejected, this, [this] {
    QApplication::beep();
    emit Beeped();
  });
}

std::string SearchField::Bytes() const {
  return UnicodeToBytes(text());
}

FindDialog::FindDialog(Application& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName(QStringLiteral("FindDlg"));
  setWindowTitle(QStringLiteral("Find"));
  // A dialog frame with the system menu only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(311, 209);
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setBold(true);
  setFont(font);

  GroupBox1 = new QGroupBox(QStringLiteral("&Search Text"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(16, 8, 280, 65);
  Edit1 = new SearchField(GroupBox1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(16, 25, 249, 20);
  // The group box's access key leads to the field.
  GroupBox1->setFocusProxy(Edit1);

  GroupBox2 = new QGroupBox(QStringLiteral("Search &Options"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(16, 80, 161, 113);
  RadioButton1 = new QRadioButton(QStringLiteral("Search &Forward"), GroupBox2);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setGeometry(16, 18, 113, 17);
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(QStringLiteral("Search &Backward"), GroupBox2);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton2->setGeometry(16, 38, 129, 17);
  Bevel1 = new QFrame(GroupBox2);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(1, 60, 158, 3);
  CheckBox1 = new QCheckBox(QStringLiteral("&Match Case"), GroupBox2);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(16, 68, 97, 17);
  CheckBox2 = new QCheckBox(QStringLiteral("&Global Search"), GroupBox2);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox2->setGeometry(16, 89, 113, 17);
  // The bold stand-in face is wider than the designed one: never cut a caption.
  for (QWidget* box : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                       static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2)}) {
    box->resize(std::min(std::max(box->width(), box->sizeHint().width()), 161 - 16 - 2),
                box->height());
  }

  BitBtn1 = NewBitBtn(this, "BitBtn1", QStringLiteral("OK"), QStyle::SP_DialogOkButton, {207, 85});
  BitBtn2 = NewBitBtn(this, "BitBtn2", QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton,
                      {207, 127});
  BitBtn3 =
      NewBitBtn(this, "BitBtn3", QStringLiteral("&Help"), QStyle::SP_DialogHelpButton, {207, 168});
  BitBtn1->setDefault(true);

  setTabOrder(Edit1, RadioButton1);
  setTabOrder(RadioButton1, RadioButton2);
  setTabOrder(RadioButton2, CheckBox1);
  setTabOrder(CheckBox1, CheckBox2);
  setTabOrder(CheckBox2, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, BitBtn3);

  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  // Esc and the close box give Cancel through QDialog's own reject.
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // F1 anywhere in the dialog and its Help button show topic 31.
  SetHelpContext(*this, kHelpFind);
  ConnectHelpButton(*BitBtn3, app_);
}

void FindDialog::FormActivate() {
  Edit1->setFocus(Qt::OtherFocusReason);
  Edit1->selectAll();
}

void FindDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterOnScreen();
  // Activation may come late or, without a window manager, not at all.
  FormActivate();
}

void FindDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    FormActivate();
  }
}

void FindDialog::CenterOnScreen() {
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->geometry();
  const QSize outer = frameGeometry().size();
  move(area.left() + (area.width() - outer.width()) / 2,
       area.top() + (area.height() - outer.height()) / 2);
}

}  // namespace veskor
