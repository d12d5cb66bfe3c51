/*
 * Lets the user choose an output directory for the options dialog by typing it, picking a drive or
 * walking a directory list. On activation the options' directory is taken into the list and the
 * field, after an offer to create it if it does not exist. From then on changes in the list flow
 * to the drive box and the field. Only an accepted close writes the field's text back to the
 * options, and it may first create the directory or keep the box open. Work that can fail runs
 * through RunCommand.
 */
#include "ui/dialogs/directorybrowser.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QStyle>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "desktop/dialogframe.h"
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
  setObjectName(QStringLiteral("directoryBrowser"));
  setWindowTitle(QStringLiteral("Select Directory"));
  // A fixed dialog frame with a system menu, whose Close acts as Cancel.
  AskForFixedDialogFrame(*this, FrameButtons::SystemMenu);
  setFixedSize(317, 230);
  setFont(options.font());
  setPalette(options.palette());
  const PathStyle style = options.Style();

  directoryLabel_ = new QLabel(QStringLiteral("Output Directory"), this);
  directoryLabel_->setObjectName(QStringLiteral("directoryLabel"));
  directoryLabel_->setGeometry(16, 12, 94, 13);
  WidenToText(*directoryLabel_);

  directoryField_ = new QLineEdit(this);
  directoryField_->setObjectName(QStringLiteral("directoryField"));
  directoryField_->setGeometry(16, 30, 285, 20);
  // The limit counts bytes, not characters, and depends on the path style; SetFieldText cuts to
  // the same one.
  directoryField_->setValidator(new ByteLengthValidator(PathTextMax(style), directoryField_));
  directoryLabel_->setBuddy(directoryField_);

  bevel_ = new QFrame(this);
  bevel_->setObjectName(QStringLiteral("bevel"));
  bevel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel_->setGeometry(8, 56, 300, 137);

  driveBox_ = new DriveBox(this);
  driveBox_->setObjectName(QStringLiteral("driveBox"));
  driveBox_->setGeometry(16, 64, 284, 19);

  directoryList_ = new DirectoryList(this);
  directoryList_->setObjectName(QStringLiteral("directoryList"));
  directoryList_->setGeometry(16, 88, 284, 97);
  driveBox_->ShowDriveOf(directoryList_->Directory());

  okButton_ =
      NewDialogButton(this, "okButton", QStringLiteral("OK"), QStyle::SP_DialogOkButton, {28, 198});
  cancelButton_ = NewDialogButton(this, "cancelButton", QStringLiteral("Cancel"),
                                  QStyle::SP_DialogCancelButton, {119, 198});
  helpButton_ = NewDialogButton(this, "helpButton", QStringLiteral("&Help"),
                                QStyle::SP_DialogHelpButton, {209, 198});
  okButton_->setDefault(true);

  // Each call puts its second widget right behind its first, so the calls have to follow the chain
  // from the field to Help.
  setTabOrder(directoryField_, driveBox_);
  setTabOrder(driveBox_, directoryList_);
  setTabOrder(directoryList_, okButton_);
  setTabOrder(okButton_, cancelButton_);
  setTabOrder(cancelButton_, helpButton_);

  veskor::Dialogs& dialogs = options_.Dialogs();
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  const auto help = [this] { options_.App().Help(HelpCommand::Context, kHelpDirectoryBrowser); };
  connect(helpButton_, &QPushButton::clicked, this, help);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, help);

  // The list is the source here: the drive box and the field are both set from the directory it
  // now holds.
  connect(directoryList_, &DirectoryList::DirectoryChanged, this, [this] {
    driveBox_->ShowDriveOf(directoryList_->Directory());
    ShowListDirectory();
  });
  // Queued: the list refills itself, and the item that was clicked goes with the old filling.
  connect(
      directoryList_, &DirectoryList::DirectoryDoubleClicked, this,
      [this](const QString& dir) {
        // The signal carries display text, so it is encoded back to the bytes of a file name. The
        // field is then filled from the list itself and not from dir, so it shows where the list
        // really is even if the move failed.
        MoveList(EncodeFileName(dir));
        ShowListDirectory();
      },
      Qt::QueuedConnection);
  connect(driveBox_, &DriveBox::DriveChosen, this, [this] {
    MoveList(driveBox_->Drive());
    // A drive that cannot be read leaves the list, and so the box, where they were.
    driveBox_->ShowDriveOf(directoryList_->Directory());
  });
  // Every attempt to close passes through here. CommitDirectory can refuse by clearing canClose,
  // and a command that RunCommand reports as failed refuses as well, so an error while creating
  // the directory does not close the box.
  SetOnCloseQuery([this, &dialogs](QObject*, bool& canClose) {
    if (!RunCommand(dialogs, [&] { CommitDirectory(canClose); })) {
      canClose = false;
    }
  });
}

std::string DirectoryBrowser::FieldText() const {
  return EncodeFileName(directoryField_->text());
}

// Cuts the decoded text to the byte limit of the path style, so the field may hold less than was
// passed in; FieldText returns what is really there.
void DirectoryBrowser::SetFieldText(const std::string& text) {
  directoryField_->setText(CutToBytes(DecodeFileName(text), PathTextMax(options_.Style())));
}

// The result of RunCommand is dropped: callers read the list's directory afterwards instead of
// assuming that dir was reached.
void DirectoryBrowser::MoveList(const std::string& dir) {
  RunCommand(options_.Dialogs(), [&] { directoryList_->SetDirectory(dir); });
}

void DirectoryBrowser::OnShow() {
  RunCommand(options_.Dialogs(), [this] {
    CenterOnFormOnceFramed(*this, options_);
    directoryField_->setFocus(Qt::OtherFocusReason);
  });
}

void DirectoryBrowser::OnActivate() {
  RunCommand(options_.Dialogs(), [this] { TakeOptionsDirectory(); });
}

// Makes the options' directory the starting point. If the name is refused, or the question is not
// answered with OK, the list and the field stay as they are.
void DirectoryBrowser::TakeOptionsDirectory() {
  const PathStyle style = options_.Style();
  const std::string typed = AbsoluteDirectoryName(options_.OutputDirText(), style);
  if (NamesExistingDirectory(typed, style)) {
    // The list moves before the field is written, because a change it reports rewrites the field
    // through ShowListDirectory; this way the options' own directory is what remains, in upper
    // case for the DOS style.
    directoryList_->SetDirectory(RemoveTrailingBackslash(typed, style));
    SetFieldText(style == PathStyle::Dos ? UpperCaseAscii(typed) : typed);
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
  // Here the field goes first, since the next line takes the list's directory from the field's
  // text.
  SetFieldText(name);
  directoryList_->SetDirectory(RemoveTrailingBackslash(FieldText(), style));
}

void DirectoryBrowser::ShowListDirectory() {
  SetFieldText(StoredDirectoryName(directoryList_->Directory(), options_.Style()));
}

// Acts only on OK: after Cancel, or while the application is closing down, the options keep their
// text and nothing is asked. canClose is only ever cleared here, never set.
void DirectoryBrowser::CommitDirectory(bool& canClose) {
  if (result() != QDialog::Accepted || QCoreApplication::closingDown()) {
    return;
  }
  const PathStyle style = options_.Style();
  const std::string typed = AbsoluteDirectoryName(FieldText(), style);
  if (NamesExistingDirectory(typed, style)) {
    options_.SetOutputDirText(StoredDirectoryName(typed, style));
    return;
  }
  const std::string name = NewDirectoryName(typed, style);
  if (!ValidateDirectoryName(name, options_.Dialogs(), style)) {
    // A refused name brings the user back to the field with the box still open, so that it can be
    // corrected.
    directoryField_->setFocus(Qt::OtherFocusReason);
    canClose = false;
    return;
  }
  // Any answer but OK creates nothing and leaves the options as they were; canClose is not
  // touched, unlike for a refused name.
  if (MessageDlg(options_.Dialogs(), CreateQuestion(name), MsgDlgType::Confirmation, mbOKCancel) !=
      mrOk) {
    return;
  }
  // A creation that fails raises: the browser stays open and the field keeps its text.
  ForceDirectories(RemoveTrailingBackslash(typed, style));
  // Reached only once the directories have been created, so the options do not receive a name
  // whose creation raised.
  options_.SetOutputDirText(name);
}

}  // namespace veskor
