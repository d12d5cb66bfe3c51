#include "ui/dialogs/optionsdialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QKeySequence>
#include <QMetaObject>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <memory>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "desktop/dialogs.h"
#include "desktop/filenames.h"
#include "desktop/helptopics.h"
#include "ui/dialogs/directorybrowser.h"
#include "ui/dialogs/directorynames.h"

namespace veskor {

namespace {

// Re-centres a form once the window system has given it a frame, then goes; also goes when the
// form is hidden first.
class CenterOnceFramed : public QObject {
 public:
  static constexpr const char* kName = "veskorCenterOnceFramed";

  CenterOnceFramed(QWidget& form, const QWidget& owner) : QObject(&form), owner_(&owner) {
    setObjectName(kName);
    form.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto& form = static_cast<QWidget&>(*watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide) {
      Done(form);
    } else if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
               type == QEvent::WindowActivate || type == QEvent::Paint) {
      // A window manager may frame the window without moving it: no Move event comes then.
      if (form.frameGeometry().size() != form.size()) {
        Done(form);
        if (owner_) {
          CenterOnForm(form, *owner_);
        }
      }
    }
    return false;
  }

 private:
  void Done(QWidget& form) {
    form.removeEventFilter(this);
    deleteLater();
  }

  QPointer<const QWidget> owner_;
};

}  // namespace

bool ValidateDirectoryName(std::string_view path, Dialogs& dialogs, PathStyle style) {
  const bool valid = IsValidDirectoryName(path, style);
  if (!valid) {
    MessageDlg(dialogs, QString::fromLatin1(kInvalidDirectoryName), MsgDlgType::Warning, mbOK);
  }
  return valid;
}

void CenterOnForm(QWidget& form, const QWidget& owner) {
  const QRect outer = owner.frameGeometry();
  const QRect self = form.frameGeometry();
  const int left = outer.width() / 2 + outer.left() - self.width() / 2;
  const int top = outer.height() / 2 + outer.top() - self.height() / 2;
  form.move(left, top);
}

void CenterOnFormOnceFramed(QWidget& form, const QWidget& owner) {
  CenterOnForm(form, owner);
  if (form.frameGeometry().size() == form.size()) {
    delete form.findChild<QObject*>(CenterOnceFramed::kName, Qt::FindDirectChildrenOnly);
    new CenterOnceFramed(form, owner);
  }
}

void WidenToText(QWidget& widget) {
  const int wanted = widget.sizeHint().width();
  if (wanted > widget.width()) {
    widget.resize(wanted, widget.height());
  }
}

QString OutputDirStatusText(const std::string& dir) {
  return QString::fromLatin1(kOutputDirPrefix) + DecodeFileName(dir);
}

OptionsDialog::OptionsDialog(OptionsOwner& owner, Application& app, veskor::Dialogs& dialogs,
                             PathStyle style, QWidget* parent)
    : DialogBase(parent), owner_(owner), app_(app), dialogs_(dialogs), style_(style) {
  setObjectName(QStringLiteral("OptionsDlg"));
  setWindowTitle(QStringLiteral("Options"));
  // A fixed dialog frame without border icons: no system menu, no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(330, 258);
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setBold(true);
  setFont(font);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::ButtonText, Qt::black);
  setPalette(pal);

  lblOutputDir = new QLabel(QStringLiteral("Output directory"), this);
  lblOutputDir->setObjectName(QStringLiteral("lblOutputDir"));
  lblOutputDir->setGeometry(15, 5, 92, 13);
  WidenToText(*lblOutputDir);

  OvcController1 = new KeyController(this);
  EditOutDir = new EntryField(this);
  EditOutDir->setObjectName(QStringLiteral("EditOutDir"));
  EditOutDir->setGeometry(16, 24, 219, 20);
  EditOutDir->SetMaxLength(PathTextMax(style));
  EditOutDir->SetController(OvcController1);
  lblOutputDir->setBuddy(EditOutDir);

  btnBrowse = new StandardButton(this);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  btnBrowse->setText(QStringLiteral("Browse..."));
  btnBrowse->setGeometry(241, 22, 63, 23);
  btnBrowse->setAutoDefault(false);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(15, 63, 298, 139);

  const auto checkBox = [this](const char* name, const char* caption, const QRect& place,
                               const QString& hint) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    SetHint(*box, hint);
    WidenToText(*box);
    return box;
  };
  CheckBox1 = checkBox("CheckBox1", "Show Hints", QRect(40, 76, 97, 17),
                       QStringLiteral("Shows these popup tooltips|"));
  CheckBox2 = checkBox("CheckBox2", "Save Window Position", QRect(40, 100, 153, 17),
                       QStringLiteral("Saves Window Size and Position|"));
  CheckBox3 = checkBox("CheckBox3", "Output OEM (DOS)", QRect(40, 124, 157, 17),
                       QStringLiteral("Converts to OEM Format (*.ASC)|"));
  CheckBox4 = checkBox("CheckBox4", "Show Links", QRect(40, 147, 97, 17),
                       QStringLiteral("Shows all HREF=\"xxx ....\" in the converted file|"));
  CheckBoxSameDir = checkBox("CheckBoxSameDir", "Same Directory", QRect(40, 171, 139, 17),
                             QStringLiteral("Input Directory = Output Directory|"));

  BitBtn1 = NewBitBtn(this, "BitBtn1", QStringLiteral("OK"), QStyle::SP_DialogOkButton, {34, 218});
  BitBtn2 = NewBitBtn(this, "BitBtn2", QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton,
                      {127, 218});
  BitBtn3 =
      NewBitBtn(this, "BitBtn3", QStringLiteral("&Help"), QStyle::SP_DialogHelpButton, {220, 218});
  BitBtn1->setDefault(true);

  setTabOrder(EditOutDir, btnBrowse);
  setTabOrder(btnBrowse, CheckBox1);
  setTabOrder(CheckBox1, CheckBox2);
  setTabOrder(CheckBox2, CheckBox3);
  setTabOrder(CheckBox3, CheckBox4);
  setTabOrder(CheckBox4, CheckBoxSameDir);
  setTabOrder(CheckBoxSameDir, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, BitBtn3);

  const auto guarded = [this](void (OptionsDialog::*handler)()) {
    return Guarded(dialogs_, [this, handler] { (this->*handler)(); });
  };
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  const auto help = [this] { app_.Help(HelpCommand::Context, kHelpOptions); };
  connect(BitBtn3, &QPushButton::clicked, this, help);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, help);
  connect(btnBrowse, &QPushButton::clicked, this, guarded(&OptionsDialog::btnBrowseClick));
  // A toggle, not a click: the lights set the box from code while the dialog is hidden, and the
  // field and Browse must follow then too.
  connect(CheckBoxSameDir, &QCheckBox::toggled, this,
          guarded(&OptionsDialog::CheckBoxSameDirClick));
  SetOnCloseQuery([this](QObject*, bool& canClose) {
    if (!RunCommand(dialogs_, [&] { FormCloseQuery(canClose); })) {
      canClose = false;
    }
  });

  FormCreate();
}

void OptionsDialog::FormCreate() {
  EditOutDir->SetText(owner_.Options().OutputDir);
}

const std::string& OptionsDialog::OpeningDirectory() const {
  const AppOptions& options = owner_.Options();
  return options.SavedOutputDir.empty() ? options.OutputDir : options.SavedOutputDir;
}

void OptionsDialog::FormShow() {
  const AppOptions& options = owner_.Options();
  EditOutDir->SetText(OpeningDirectory());
  EditOutDir->setEnabled(!options.SameDir);
  btnBrowse->setEnabled(!options.SameDir);
  CenterOnFormOnceFramed(*this, owner_.Window());
  if (EditOutDir->isEnabled()) {
    EditOutDir->setFocus(Qt::OtherFocusReason);
  }
  CheckBox1->setChecked(options.ShowHints);
  CheckBox2->setChecked(options.SavePos);
  CheckBox3->setChecked(options.Oem);
  CheckBox4->setChecked(options.ShowHref);
  CheckBoxSameDir->setChecked(options.SameDir);
}

void OptionsDialog::FormActivate() {
  EditOutDir->SetText(OpeningDirectory());
}

void OptionsDialog::CheckBoxSameDirClick() {
  const bool free = !CheckBoxSameDir->isChecked();
  EditOutDir->setEnabled(free);
  btnBrowse->setEnabled(free);
}

void OptionsDialog::btnBrowseClick() {
  const auto browser = std::make_unique<DirectoryBrowser>(*this);
  browser->exec();
}

void OptionsDialog::ShowSourceDirectoryStatus() {
  const std::optional<std::string> source = owner_.OpenSourceFile();
  owner_.SetStatus(
      OutputDirStatusText(source ? DirectoryPart(*source, style_) : owner_.Options().WorkDir));
}

void OptionsDialog::FormCloseQuery(bool& canClose) {
  if (result() != QDialog::Accepted || QCoreApplication::closingDown()) {
    return;
  }
  AppOptions& options = owner_.Options();
  options.ShowHints = CheckBox1->isChecked();
  options.SavePos = CheckBox2->isChecked();
  options.Oem = CheckBox3->isChecked();
  options.ShowHref = CheckBox4->isChecked();
  options.SameDir = CheckBoxSameDir->isChecked();

  // A relative name would mean another directory at the next start.
  const std::string text = AbsoluteDirectoryName(EditOutDir->Text(), style_);
  if (NamesExistingDirectory(text, style_)) {
    EditOutDir->SetText(AddTrailingBackslash(text, style_));
    options.OutputDir = EditOutDir->Text();
    owner_.StoreAllOptions();
    if (!options.SameDir) {
      owner_.SetStatus(OutputDirStatusText(options.OutputDir));
    } else {
      options.SavedOutputDir = options.OutputDir;
      ShowSourceDirectoryStatus();
    }
    return;
  }
  if (options.SameDir) {
    owner_.SetStatus(OutputDirStatusText(options.WorkDir));
    return;
  }
  canClose = false;
  const std::string name = NewDirectoryName(text, style_);
  if (!ValidateDirectoryName(name, dialogs_, style_)) {
    EditOutDir->Restore();
    EditOutDir->setFocus(Qt::OtherFocusReason);
    return;
  }
  const QString question =
      QStringLiteral("Path ") + DecodeFileName(name) + QStringLiteral(" doesn't exist, create?");
  if (MessageDlg(dialogs_, question, MsgDlgType::Confirmation, mbOKCancel) != mrOk) {
    EditOutDir->Restore();
    return;
  }
  // Created as typed: in the Dos style the question names it upper-cased.
  ForceDirectories(RemoveTrailingBackslash(text, style_));
  EditOutDir->SetText(name);
  options.OutputDir = EditOutDir->Text();
  owner_.StoreAllOptions();
  owner_.SetStatus(OutputDirStatusText(options.OutputDir));
}

void OptionsDialog::showEvent(QShowEvent* event) {
  DialogBase::showEvent(event);
  if (event->spontaneous()) {
    return;
  }
  RunCommand(dialogs_, [this] { FormShow(); });
  // Qt activates a window again after every message box over it closes; the handler runs once
  // per opening, right after FormShow.
  activatePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (activatePending_ && isVisible()) {
          activatePending_ = false;
          RunCommand(dialogs_, [this] { FormActivate(); });
        }
      },
      Qt::QueuedConnection);
}

void OptionsDialog::hideEvent(QHideEvent* event) {
  activatePending_ = false;
  DialogBase::hideEvent(event);
}

}  // namespace veskor
