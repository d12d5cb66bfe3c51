#include "ui/dialogs/directorybrowser.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMetaObject>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "desktop/dialogs.h"
#include "desktop/filenames.h"
#include "desktop/helptopics.h"
#include "ui/dialogs/directorynames.h"
#include "ui/dialogs/optionsdialog.h"
#include "widgets/entryfield.h"
#include "widgets/standardbutton.h"

namespace veskor {

namespace {

QString CreateQuestion(const std::string& name) {
  return QStringLiteral("Path ") + DecodeFileName(name) + QStringLiteral(" doesn't exist, create?");
}

}  // namespace

DirectoryBrowser::DirectoryBrowser(OptionsDialog& options)
    : DialogBase(&options), options_(options) {
  setObjectName(QStringLiteral("BrowseDir"));
  setWindowTitle(QStringLiteral("Select Directory"));
  // A fixed dialog frame with a system menu, whose Close acts as Cancel.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(317, 230);
  setFont(options.font());
  setPalette(options.palette());
  const PathStyle style = options.Style();

  Label1 = new QLabel(QStringLiteral("Output Directory"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(16, 12, 94, 13);
  WidenToText(*Label1);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(16, 30, 285, 20);
  Edit1->setValidator(new ByteLengthValidator(PathTextMax(style), Edit1));
  Label1->setBuddy(Edit1);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(8, 56, 300, 137);

  DriveComboBox1 = new DriveBox(this);
  DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
  DriveComboBox1->setGeometry(16, 64, 284, 19);

  DirectoryListBox1 = new DirectoryList(this);
  DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
  DirectoryListBox1->setGeometry(16, 88, 284, 97);
  DriveComboBox1->ShowDriveOf(DirectoryListBox1->Directory());

  OKBtn = NewBitBtn(this, "OKBtn", QStringLiteral("OK"), QStyle::SP_DialogOkButton, {28, 198});
  CancelBtn = NewBitBtn(this, "CancelBtn", QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton,
                        {119, 198});
  BitBtn1 =
      NewBitBtn(this, "BitBtn1", QStringLiteral("&Help"), QStyle::SP_DialogHelpButton, {209, 198});
  OKBtn->setDefault(true);

  setTabOrder(Edit1, DriveComboBox1);
  setTabOrder(DriveComboBox1, DirectoryListBox1);
  setTabOrder(DirectoryListBox1, OKBtn);
  setTabOrder(OKBtn, CancelBtn);
  setTabOrder(CancelBtn, BitBtn1);

  veskor::Dialogs& dialogs = options_.Dialogs();
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  const auto help = [this] { options_.App().Help(HelpCommand::Context, kHelpDirectoryBrowser); };
  connect(BitBtn1, &QPushButton::clicked, this, help);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, help);

  connect(DirectoryListBox1, &DirectoryList::DirectoryChanged, this, [this] {
    DriveComboBox1->ShowDriveOf(DirectoryListBox1->Directory());
    DirectoryListBox1Change();
  });
  // Queued: the list refills itself, and the item that was clicked goes with the old filling.
  connect(
      DirectoryListBox1, &DirectoryList::DirectoryDoubleClicked, this,
      [this](const QString& dir) {
        MoveList(EncodeFileName(dir));
        DirectoryListBox1Change();
      },
      Qt::QueuedConnection);
  connect(DriveComboBox1, &DriveBox::DriveChosen, this, [this] {
    MoveList(DriveComboBox1->Drive());
    // A drive that cannot be read leaves the list, and so the box, where they were.
    DriveComboBox1->ShowDriveOf(DirectoryListBox1->Directory());
  });
  SetOnCloseQuery([this, &dialogs](QObject*, bool& canClose) {
    if (!RunCommand(dialogs, [&] { FormCloseQuery(canClose); })) {
      canClose = false;
    }
  });
}

std::string DirectoryBrowser::EditText() const {
  return EncodeFileName(Edit1->text());
}

void DirectoryBrowser::SetEditText(const std::string& text) {
  Edit1->setText(CutToBytes(DecodeFileName(text), PathTextMax(options_.Style())));
}

void DirectoryBrowser::MoveList(const std::string& dir) {
  RunCommand(options_.Dialogs(), [&] { DirectoryListBox1->SetDirectory(dir); });
}

void DirectoryBrowser::FormShow() {
  CenterOnFormOnceFramed(*this, options_);
  Edit1->setFocus(Qt::OtherFocusReason);
}

void DirectoryBrowser::FormActivate() {
  const PathStyle style = options_.Style();
  const std::string typed = AbsoluteDirectoryName(options_.EditOutDir->Text(), style);
  if (NamesExistingDirectory(typed, style)) {
    DirectoryListBox1->SetDirectory(RemoveTrailingBackslash(typed, style));
    SetEditText(style == PathStyle::Dos ? UpperCaseAscii(typed) : typed);
    return;
  }
  const std::string name = NewDirectoryName(typed, style);
  if (!ValidateDirectoryName(name, options_.Dialogs(), style)) {
    return;
  }
  if (MessageDlg(options_.Dialogs(), CreateQuestion(name), MsgDlgType::Confirmation, mbOKCancel) !=
      mrOk) {
    return;
  }
  ForceDirectories(RemoveTrailingBackslash(typed, style));
  SetEditText(name);
  DirectoryListBox1->SetDirectory(RemoveTrailingBackslash(EditText(), style));
}

void DirectoryBrowser::DirectoryListBox1Change() {
  SetEditText(StoredDirectoryName(DirectoryListBox1->Directory(), options_.Style()));
}

void DirectoryBrowser::FormCloseQuery(bool& canClose) {
  if (result() != QDialog::Accepted || QCoreApplication::closingDown()) {
    return;
  }
  const PathStyle style = options_.Style();
  const std::string typed = AbsoluteDirectoryName(EditText(), style);
  if (NamesExistingDirectory(typed, style)) {
    options_.EditOutDir->SetText(StoredDirectoryName(typed, style));
    return;
  }
  const std::string name = NewDirectoryName(typed, style);
  if (!ValidateDirectoryName(name, options_.Dialogs(), style)) {
    Edit1->setFocus(Qt::OtherFocusReason);
    canClose = false;
    return;
  }
  if (MessageDlg(options_.Dialogs(), CreateQuestion(name), MsgDlgType::Confirmation, mbOKCancel) !=
      mrOk) {
    return;
  }
  // A creation that fails raises: the browser stays open and the field keeps its text.
  ForceDirectories(RemoveTrailingBackslash(typed, style));
  options_.EditOutDir->SetText(name);
}

void DirectoryBrowser::showEvent(QShowEvent* event) {
  DialogBase::showEvent(event);
  if (event->spontaneous()) {
    return;
  }
  RunCommand(options_.Dialogs(), [this] { FormShow(); });
  activatePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (activatePending_ && isVisible()) {
          activatePending_ = false;
          RunCommand(options_.Dialogs(), [this] { FormActivate(); });
        }
      },
      Qt::QueuedConnection);
}

void DirectoryBrowser::hideEvent(QHideEvent* event) {
  activatePending_ = false;
  DialogBase::hideEvent(event);
}

}  // namespace veskor
