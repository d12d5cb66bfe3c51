/*
 * Shows the program's options for editing and writes them back when the dialog is accepted. OnShow
 * copies the owner's AppOptions into the controls, and the close check runs CommitOptions, which
 * copies them back and can keep the dialog open while the output directory is missing. The
 * directory browser works on the same output field through this dialog. Handlers that can fail run
 * under the command guard, which reports to dialogs_. The helpers at the top centre a window over
 * its owner and correct the position once the window manager has added a frame.
 */
#include "ui/dialogs/optionsdialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QKeySequence>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QShortcut>
#include <QStyle>
#include <QWindow>
#include <memory>
#include <stdexcept>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "desktop/dialogframe.h"
#include "desktop/dialogs.h"
#include "desktop/filenames.h"
#include "desktop/helptopics.h"
#include "ui/dialogs/directorybrowser.h"
#include "ui/dialogs/directorynames.h"

namespace veskor {

namespace {

// form's frame as the window system has it now. The widget keeps the frame it read at its last
// move, and a window manager may still have been building the frame then.
QRect FrameOf(const QWidget& form) {
  // Until the native window exists there are no margins to ask for, so the widget's own frame has
  // to do.
  const QWindow* window = form.windowHandle();
  if (window == nullptr || window->handle() == nullptr) {
    return form.frameGeometry();
  }
  // The margins grow the client area outwards on each side. A 330 x 282 window at (100, 100) with
  // margins of 24 on top and 4 elsewhere has a frame of 338 x 310 at (96, 76).
  const QMargins margins = window->frameMargins();
  return form.geometry().adjusted(-margins.left(), -margins.top(), margins.right(),
                                  margins.bottom());
}

// Whether the window system has framed form. A frame read while the window manager is still
// building it (the window reparented into a frame window not yet grown, no frame extents told)
// is smaller than the window and does not count.
bool Framed(const QWidget& form) {
  const QRect frame = FrameOf(form);
  // Equal sizes mean margins of zero, so no frame yet; under a window manager that adds none this
  // stays false.
  return frame.size() != form.size() && frame.contains(form.geometry());
}

// The outer bounds centring counts: the frame once it holds the window whole, the window before.
QRect OuterBounds(const QWidget& form) {
  const QRect frame = FrameOf(form);
  return frame.contains(form.geometry()) ? frame : form.geometry();
}

// Re-centres a form once the window system has given it a frame, then goes; also goes when the
// form is hidden first.
class CenterOnceFramed : public QObject {
 public:
  static constexpr const char* kName = "veskorCenterOnceFramed";

  // The form is the parent, so the watcher is destroyed with it at the latest. The name lets
  // CenterOnFormOnceFramed find a watcher that is still waiting.
  CenterOnceFramed(QWidget& form, const QWidget& owner) : QObject(&form), owner_(&owner) {
    setObjectName(kName);
    form.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter is installed on the form alone, so watched is that widget and the cast holds.
    auto& form = static_cast<QWidget&>(*watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide) {
      Done(form);
    } else if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
               type == QEvent::WindowActivate || type == QEvent::Paint) {
      // A window manager may frame the window without moving it: no Move event comes then.
      if (Framed(form)) {
        // Done comes before the move: CenterOnForm can cause a new Move event, and with the filter
        // still installed that would lead back here.
        Done(form);
        if (owner_) {
          CenterOnForm(form, *owner_);
        }
      }
    }
    // The event is only observed; returning true would keep it from the form.
    return false;
  }

 private:
  void Done(QWidget& form) {
    form.removeEventFilter(this);
    // The watcher is still running its own eventFilter and reads owner_ afterwards, so it must not
    // be deleted on the spot.
    deleteLater();
  }

  // Becomes null when the owner is destroyed while the watcher still waits; the form then stays
  // where it is.
  QPointer<const QWidget> owner_;
};

}  // namespace

// Adds the warning to the plain rule: a valid name passes without a message, an invalid one is
// reported before false is returned.
bool ValidateDirectoryName(std::string_view path, Dialogs& dialogs, PathStyle style) {
  const bool valid = IsValidDirectoryName(path, style);
  if (!valid) {
    MessageDlg(dialogs, QString::fromLatin1(kInvalidDirectoryName), MsgDlgType::Warning, mbOK);
  }
  return valid;
}

void CenterOnForm(QWidget& form, const QWidget& owner) {
  const QRect outer = OuterBounds(owner);
  const QRect self = OuterBounds(form);
  // Puts the two centres on each other. For an owner of 800 x 600 at (100, 50) and an unframed
  // form of 330 x 282, left is 400 + 100 - 165 = 335 and top is 300 + 50 - 141 = 209.
  const int left = outer.width() / 2 + outer.left() - self.width() / 2;
  const int top = outer.height() / 2 + outer.top() - self.height() / 2;
  // For a window, move() places the corner of the frame, which is why the outer bounds and not the
  // client size are used above.
  form.move(left, top);
}

// Centres at once with the bounds known now, so that the form does not wait for a frame that may
// never come, and leaves a watcher to repeat it if the frame is still missing.
void CenterOnFormOnceFramed(QWidget& form, const QWidget& owner) {
  CenterOnForm(form, owner);
  if (!Framed(form)) {
    // Removes a watcher left by an earlier call, so that at most one waits; deleting null does
    // nothing when there is none.
    delete form.findChild<QObject*>(CenterOnceFramed::kName, Qt::FindDirectChildrenOnly);
    new CenterOnceFramed(form, owner);
  }
}

// Only ever widens: a label 92 wide with a hint of 104 becomes 104, one with a hint of 80 stays at
// 92. The caption and font must be set before the call, as the hint depends on them.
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
  setObjectName(QStringLiteral("optionsDialog"));
  setWindowTitle(QStringLiteral("Options"));
  // A fixed dialog frame without border icons: no system menu, no close box.
  AskForFixedDialogFrame(*this, FrameButtons::None);
  setFixedSize(330, 282);
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setBold(true);
  setFont(font);

  // The order matters: the controls inherit the font set above and are measured with it, and the
  // two calls after this one use the pointers it fills.
  CreateControls();
  SetTabOrder();
  ConnectCommands();
  outputDirField_->SetText(owner_.Options().OutputDir);
}

void OptionsDialog::CreateControls() {
  outputDirLabel_ = new QLabel(QStringLiteral("Output directory"), this);
  outputDirLabel_->setObjectName(QStringLiteral("outputDirLabel"));
  outputDirLabel_->setGeometry(15, 5, 92, 13);
  WidenToText(*outputDirLabel_);

  keyController_ = new KeyController(this);
  keyController_->setObjectName(QStringLiteral("keyController"));
  outputDirField_ = new EntryField(this);
  outputDirField_->setObjectName(QStringLiteral("outputDirField"));
  outputDirField_->setGeometry(16, 24, 219, 20);
  outputDirField_->SetMaxLength(PathTextMax(style_));
  outputDirField_->SetController(keyController_);
  outputDirLabel_->setBuddy(outputDirField_);

  browseButton_ = new StandardButton(this);
  browseButton_->setObjectName(QStringLiteral("browseButton"));
  browseButton_->setText(QStringLiteral("Browse..."));
  browseButton_->setGeometry(241, 22, 63, 23);
  // Without this, Browse would take over Enter whenever it has the focus; now Enter is left to the
  // default button, OK.
  browseButton_->setAutoDefault(false);

  bevel_ = new QFrame(this);
  bevel_->setObjectName(QStringLiteral("bevel"));
  bevel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel_->setGeometry(15, 63, 298, 163);

  // Builds one option box. The caption and the place come before WidenToText, which compares the
  // two.
  const auto checkBox = [this](const char* name, const char* caption, const QRect& place,
                               const QString& hint) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    SetHint(*box, hint);
    WidenToText(*box);
    return box;
  };
  hintsCheck_ = checkBox("hintsCheck", "Show Hints", QRect(40, 76, 97, 17),
                         QStringLiteral("Shows these popup tooltips|"));
  savePosCheck_ = checkBox("savePosCheck", "Save Window Position", QRect(40, 100, 153, 17),
                           QStringLiteral("Saves Window Size and Position|"));
  oemCheck_ = checkBox("oemCheck", "Output OEM (DOS)", QRect(40, 124, 157, 17),
                       QStringLiteral("Converts to OEM Format (*.ASC)|"));
  linksCheck_ = checkBox("linksCheck", "Show Links", QRect(40, 147, 97, 17),
                         QStringLiteral("Shows all HREF=\"xxx ....\" in the converted file|"));
  sameDirCheck_ = checkBox("sameDirCheck", "Same Directory", QRect(40, 171, 139, 17),
                           QStringLiteral("Input Directory = Output Directory|"));
  html5Check_ = checkBox("html5Check", "Today's pages", QRect(40, 195, 139, 17),
                         QStringLiteral("Opens and converts UTF-8 pages, scripts and style "
                                        "sheets as veskor-convert --html5 does|"));

  okButton_ =
      NewDialogButton(this, "okButton", QStringLiteral("OK"), QStyle::SP_DialogOkButton, {34, 242});
  cancelButton_ = NewDialogButton(this, "cancelButton", QStringLiteral("Cancel"),
                                  QStyle::SP_DialogCancelButton, {127, 242});
  helpButton_ = NewDialogButton(this, "helpButton", QStringLiteral("&Help"),
                                QStyle::SP_DialogHelpButton, {220, 242});
  okButton_->setDefault(true);
}

void OptionsDialog::SetTabOrder() {
  setTabOrder(outputDirField_, browseButton_);
  setTabOrder(browseButton_, hintsCheck_);
  setTabOrder(hintsCheck_, savePosCheck_);
  setTabOrder(savePosCheck_, oemCheck_);
  setTabOrder(oemCheck_, linksCheck_);
  setTabOrder(linksCheck_, sameDirCheck_);
  setTabOrder(sameDirCheck_, html5Check_);
  setTabOrder(html5Check_, okButton_);
  setTabOrder(okButton_, cancelButton_);
  setTabOrder(cancelButton_, helpButton_);
}

void OptionsDialog::ConnectCommands() {
  // Wraps a member function for connect. The handler is captured by value because the connection
  // keeps the wrapper after this function has returned.
  const auto guarded = [this](void (OptionsDialog::*handler)()) {
    return Guarded(dialogs_, [this, handler] { (this->*handler)(); });
  };
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  const auto help = [this] { app_.Help(HelpCommand::Context, kHelpOptions); };
  connect(helpButton_, &QPushButton::clicked, this, help);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, help);
  connect(browseButton_, &QPushButton::clicked, this, guarded(&OptionsDialog::Browse));
  // A toggle, not a click: the lights set the box from code while the dialog is hidden, and the
  // field and Browse must follow then too.
  connect(sameDirCheck_, &QCheckBox::toggled, this,
          guarded(&OptionsDialog::UpdateDirectoryControls));
  SetOnCloseQuery([this](QObject*, bool& canClose) {
    // A command that fails partway may have left canClose true, for instance when storing the
    // options raises an error; the dialog then stays open instead of closing on unfinished work.
    if (!RunCommand(dialogs_, [&] { CommitOptions(canClose); })) {
      canClose = false;
    }
  });
}

QCheckBox& OptionsDialog::OptionCheck(bool AppOptions::*option) const {
  // Ties each option to its box by pointer to member, for ShowOption and OptionShown. A new option
  // needs a row here, or asking for it ends in the exception below; OnShow and CommitOptions name
  // the boxes one by one and need a line as well.
  const struct {
    bool AppOptions::*option;
    QCheckBox* box;
  } boxes[] = {
      {&AppOptions::ShowHints, hintsCheck_}, {&AppOptions::SavePos, savePosCheck_},
      {&AppOptions::Oem, oemCheck_},         {&AppOptions::ShowHref, linksCheck_},
      {&AppOptions::SameDir, sameDirCheck_}, {&AppOptions::Html5, html5Check_},
  };
  for (const auto& b : boxes) {
    if (b.option == option) {
      return *b.box;
    }
  }
  throw std::invalid_argument("OptionsDialog: no check box stands for that option");
}

void OptionsDialog::ShowOption(bool AppOptions::*option, bool on) {
  OptionCheck(option).setChecked(on);
}

bool OptionsDialog::OptionShown(bool AppOptions::*option) const {
  return OptionCheck(option).isChecked();
}

std::string OptionsDialog::OutputDirText() const {
  return outputDirField_->Text();
}

void OptionsDialog::SetOutputDirText(const std::string& text) {
  outputDirField_->SetText(text);
}

// A saved directory wins over OutputDir unless it is empty; CommitOptions fills it when Same
// Directory is on. The result refers to the owner's options, so it changes with them and must not
// be kept beyond them.
const std::string& OptionsDialog::OpeningDirectory() const {
  const AppOptions& options = owner_.Options();
  return options.SavedOutputDir.empty() ? options.OutputDir : options.SavedOutputDir;
}

void OptionsDialog::OnShow() {
  RunCommand(dialogs_, [this] {
    const AppOptions& options = owner_.Options();
    outputDirField_->SetText(OpeningDirectory());
    // Set directly, not left to the toggled signal: setChecked below sends none when the box
    // already has the wanted state, and the controls could then keep a wrong one.
    outputDirField_->setEnabled(!options.SameDir);
    browseButton_->setEnabled(!options.SameDir);
    CenterOnFormOnceFramed(*this, owner_.Window());
    // A disabled field cannot take the focus, so with Same Directory on the focus is left alone.
    if (outputDirField_->isEnabled()) {
      outputDirField_->setFocus(Qt::OtherFocusReason);
    }
    hintsCheck_->setChecked(options.ShowHints);
    savePosCheck_->setChecked(options.SavePos);
    oemCheck_->setChecked(options.Oem);
    linksCheck_->setChecked(options.ShowHref);
    sameDirCheck_->setChecked(options.SameDir);
    html5Check_->setChecked(options.Html5);
  });
}

void OptionsDialog::OnActivate() {
  RunCommand(dialogs_, [this] { outputDirField_->SetText(OpeningDirectory()); });
}

void OptionsDialog::UpdateDirectoryControls() {
  const bool free = !sameDirCheck_->isChecked();
  outputDirField_->setEnabled(free);
  browseButton_->setEnabled(free);
}

// The result of exec() is not needed, because the browser writes its choice into this dialog's
// field itself. The unique_ptr destroys the browser even when exec() ends in an exception.
void OptionsDialog::Browse() {
  const auto browser = std::make_unique<DirectoryBrowser>(*this);
  browser->exec();
}

// With Same Directory on, output goes beside the source, so the status names the open file's
// directory, or the working directory when no file is open.
void OptionsDialog::ShowSourceDirectoryStatus() {
  const std::optional<std::string> source = owner_.OpenSourceFile();
  owner_.SetStatus(
      OutputDirStatusText(source ? DirectoryPart(*source, style_) : owner_.Options().WorkDir));
}

void OptionsDialog::CommitOptions(bool& canClose) {
  // Only an accepted close commits. Cancel leaves both the options and canClose as they are, and
  // so does a close while the application object is being destroyed.
  if (result() != QDialog::Accepted || QCoreApplication::closingDown()) {
    return;
  }
  AppOptions& options = owner_.Options();
  options.ShowHints = hintsCheck_->isChecked();
  options.SavePos = savePosCheck_->isChecked();
  options.Oem = oemCheck_->isChecked();
  options.ShowHref = linksCheck_->isChecked();
  options.SameDir = sameDirCheck_->isChecked();
  options.Html5 = html5Check_->isChecked();

  // A relative name would mean another directory at the next start.
  const std::string text = AbsoluteDirectoryName(outputDirField_->Text(), style_);
  if (NamesExistingDirectory(text, style_)) {
    outputDirField_->SetText(AddTrailingBackslash(text, style_));
    // Read back from the field and not taken from text, so that the option is exactly what the
    // dialog shows.
    options.OutputDir = outputDirField_->Text();
    owner_.StoreAllOptions();
    if (!options.SameDir) {
      owner_.SetStatus(OutputDirStatusText(options.OutputDir));
    } else {
      options.SavedOutputDir = options.OutputDir;
      ShowSourceDirectoryStatus();
    }
    return;
  }
  // With Same Directory on, a missing output directory raises no question and does not hold the
  // dialog open.
  if (options.SameDir) {
    owner_.SetStatus(OutputDirStatusText(options.WorkDir));
    return;
  }
  // Holds for every path below, a successful creation included: the dialog stays open, and the
  // next OK finds the directory and takes the first branch.
  canClose = false;
  // In the Posix style an empty field stays empty through each step, so the check below refuses it
  // with the warning and the root is not offered. A name "out" typed in /home/u arrives here as
  // /home/u/out and becomes /home/u/out/.
  const std::string name = NewDirectoryName(text, style_);
  if (!ValidateDirectoryName(name, dialogs_, style_)) {
    outputDirField_->Restore();
    outputDirField_->setFocus(Qt::OtherFocusReason);
    return;
  }
  const QString question =
      QStringLiteral("Path ") + DecodeFileName(name) + QStringLiteral(" doesn't exist, create?");
  // Any answer but OK counts as a refusal, and nothing has been created or stored by then.
  if (MessageDlg(dialogs_, question, MsgDlgType::Confirmation, mbOKCancel) != mrOk) {
    outputDirField_->Restore();
    return;
  }
  // Created as typed: in the Dos style the question names it upper-cased.
  ForceDirectories(RemoveTrailingBackslash(text, style_));
  // Reached only when the directory was made: ForceDirectories raises an error otherwise, and the
  // field and OutputDir keep their values.
  outputDirField_->SetText(name);
  options.OutputDir = outputDirField_->Text();
  owner_.StoreAllOptions();
  owner_.SetStatus(OutputDirStatusText(options.OutputDir));
}

}  // namespace veskor
