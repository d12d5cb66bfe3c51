/*
 * Builds Qt dialogs from the program's request structs and turns their outcomes back into its own
 * result codes, paths and print ranges. A message box is assembled here from a button table. The
 * file dialogs share one runner that yields an encoded path or nothing on cancel. Each dialog
 * lives on the stack of its call and runs modally, so a call returns only once the user has
 * answered. Help is the exception: it calls back into the application while its box stays open.
 */
#include "desktop/qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>

#include "desktop/application.h"
#include "desktop/dialogframe.h"
#include "desktop/filenames.h"
#include "desktop/helpcontext.h"

namespace veskor {

namespace {

// One row ties a flag in the request's button set to its caption and to the code the box ends
// with. Help has no row because it does not end the box.
struct ButtonSpec {
  MsgDlgButton Button;
  const char* Text;
  int Result;
};

// In the order the buttons stand in the box, left to right.
constexpr ButtonSpec kButtons[] = {
    {mbYes, "&Yes", mrYes},          {mbNo, "&No", mrNo},          {mbOK, "OK", mrOk},
    {mbCancel, "&Cancel", mrCancel}, {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore}, {mbAll, "&All", mrAll},
};

// A value outside the four enumerators falls through to the information icon.
QStyle::StandardPixmap IconFor(MsgDlgType type) {
  switch (type) {
    case MsgDlgType::Warning:
      return QStyle::SP_MessageBoxWarning;
    case MsgDlgType::Error:
      return QStyle::SP_MessageBoxCritical;
    case MsgDlgType::Information:
      return QStyle::SP_MessageBoxInformation;
    case MsgDlgType::Confirmation:
      return QStyle::SP_MessageBoxQuestion;
  }
  return QStyle::SP_MessageBoxInformation;
}

// The order is kept because QFileDialog starts with the first filter selected.
QStringList NameFilters(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& filter : filters) {
    list << QtNameFilter(filter);
  }
  return list;
}

// Cancelling, or accepting with nothing selected, gives nullopt; otherwise the first selected path
// is returned, encoded as the program keeps file names.
std::optional<std::string> RunFileDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return EncodeFileName(dialog.selectedFiles().constFirst());
}

// The room a box over parent has: its screen's, less the panels.
QRect AvailableRoom(const QWidget* parent) {
  // With no screen to ask, a 640 by 480 room keeps the size sums that follow usable.
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

// The print dialog offering All and Selection alone: Qt's dialog only disables a page range it is
// told not to offer, and its "Pages from" button stays clickable.
class AllOrSelectionPrintDialog : public QPrintDialog {
 public:
  using QPrintDialog::QPrintDialog;

  // Qt sets its range controls up again at each showing.
  void setVisible(bool visible) override {
    QPrintDialog::setVisible(visible);
    // The lookup relies on the object names inside Qt's own dialog. Where no such group exists the
    // dialog stays as Qt shows it.
    auto* range = findChild<QWidget*>(QStringLiteral("gbPrintRange"));
    if (!visible || range == nullptr) {
      return;
    }
    // Only direct children are visited, so the parts inside a kept control are not hidden with the
    // rest.
    for (QWidget* control : range->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QString name = control->objectName();
      if (name != QLatin1String("printAll") && name != QLatin1String("printSelection")) {
        control->hide();
      }
    }
  }
};

}  // namespace

// Each paragraph is laid out by itself and its lines are cut out by position, so spaces at a break
// stay at the end of their line: "ab cd" with room for "ab " becomes "ab ", a break, then "cd".
QString WrapToWidth(const QString& text, const QFont& font, int width) {
  QStringList lines;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    bool any = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // Setting the width is what breaks the line, so it comes before the start and length are
      // read and before the next line is created.
      line.setLineWidth(width);
      lines << paragraph.mid(line.textStart(), line.textLength());
      any = true;
    }
    layout.endLayout();
    // A paragraph that yields no line still adds an empty one, which keeps the blank lines of the
    // text.
    if (!any) {
      lines << QString();
    }
  }
  return lines.join(u'\n');
}

MessageBox::MessageBox(const MessageRequest& request, const std::function<void(int)>& onHelp,
                       QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(MsgDlgCaption(request.Type));
  setModal(true);
  // A fixed frame with the system menu only.
  AskForFixedDialogFrame(*this, FrameButtons::SystemMenu);
  // F1 in the box shows the same topic as its Help button.
  SetHelpContext(*this, request.HelpContext);

  auto* icon = new QLabel(this);
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(IconFor(request.Type)).pixmap(iconSize, iconSize));
  icon->setAlignment(Qt::AlignTop);
  // The program's texts break lines with CR LF; a label wants LF alone.
  const QString plain = QString(request.Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The box fits the screen: long lines wrap, a long name inside its letters, and a text taller
  // than the room scrolls. Every letter stays there to read and to copy.
  const QRect room = AvailableRoom(parent);
  auto* text = new QLabel(this);
  text->setTextFormat(Qt::PlainText);
  text->setObjectName(QStringLiteral("MessageText"));
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // This follows the interaction flags because setting those changes a label's focus policy.
  // Without it a click on the text would take the focus from the buttons.
  text->setFocusPolicy(Qt::NoFocus);
  // The text is wrapped by hand, in the label's own font, to three fifths of the room: 384 pixels
  // on a screen 640 wide.
  text->setText(WrapToWidth(plain, text->font(), room.width() * 3 / 5));

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addSpacing(12);
  const int textHeight = text->sizeHint().height();
  // Half the room's height is the limit: with 480 pixels a text of 240 stands in the box directly
  // and one of 241 scrolls.
  if (textHeight > room.height() / 2) {
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("MessageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(text);
    // The horizontal bar is switched off, so the vertical bar's width is added; otherwise it would
    // cover the ends of the longest lines.
    const int bar = scroller->verticalScrollBar()->sizeHint().width();
    scroller->setFixedSize(text->sizeHint().width() + bar, room.height() / 2);
    top->addWidget(scroller, 1);
  } else {
    top->addWidget(text, 1);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bool first = true;
  for (const ButtonSpec& entry : kButtons) {
    // The table decides the order, and the first button present becomes the default: Yes, No and
    // Cancel together make Yes the default.
    if ((request.Buttons & entry.Button) == 0) {
      continue;
    }
    auto* button = new QPushButton(QString::fromLatin1(entry.Text), this);
    button->setObjectName(QString::fromLatin1(entry.Text).remove(u'&'));
    const int result = entry.Result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    if (first) {
      button->setDefault(true);
      button->setFocus();
      first = false;
    }
    buttons->addWidget(button);
  }
  if ((request.Buttons & mbHelp) != 0) {
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("Help"));
    // Push buttons in a dialog are auto-default. Turning that off leaves Enter with the default
    // button even when Help has the focus.
    help->setAutoDefault(false);
    // The context and the callback are copied into the handler, so it does not depend on the
    // constructor's reference arguments.
    const int context = request.HelpContext;
    connect(help, &QPushButton::clicked, this, [onHelp, context] {
      if (onHelp) {
        onHelp(context);
      }
    });
    buttons->addWidget(help);
  }
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// QDialog sends Escape and a close here. The code is mrCancel even when the box offers no Cancel
// button.
void MessageBox::reject() {
  done(mrCancel);
}

// A description "Text" with the patterns *.txt and *.log gives "Text (*.txt *.log)".
QString QtNameFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& pattern : filter.Patterns) {
    patterns << pattern;
  }
  return filter.Description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// Looked up at each call, since the active window changes. The result may be null, which the
// message box handles by measuring the primary screen.
QWidget* QtDialogs::Parent() const {
  return parent_ != nullptr ? parent_ : QApplication::activeWindow();
}

int QtDialogs::MessageDlg(const MessageRequest& request) {
  MessageBox box(
      request, [this](int context) { app_.Help(HelpCommand::Context, context); }, Parent());
  return box.exec();
}

std::optional<std::string> QtDialogs::OpenFile(const OpenFileRequest& request) {
  QFileDialog dialog(Parent(), request.Title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile lets the user enter the name of a file that does not exist yet.
  dialog.setFileMode(request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilters(NameFilters(request.Filters));
  dialog.setDefaultSuffix(request.DefaultExt);
  dialog.setDirectory(DecodeFileName(request.InitialDir));
  // Qt's dialog keeps its history as folders: offer those of the files opened before.
  QStringList history;
  // Folders keep the order of their first file: /a/x, /a/y and /b/z give /a, then /b.
  for (const std::string& file : request.History) {
    const QString dir = QFileInfo(DecodeFileName(file)).path();
    if (!history.contains(dir)) {
      history << dir;
    }
  }
  dialog.setHistory(history);
  return RunFileDialog(dialog);
}

std::optional<std::string> QtDialogs::SaveFile(const SaveFileRequest& request) {
  QFileDialog dialog(Parent(), request.Title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt's option is the negative of the request's flag, hence the inversion.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
  dialog.setNameFilters(NameFilters(request.Filters));
  dialog.setDefaultSuffix(request.DefaultExt);
  dialog.setDirectory(DecodeFileName(request.InitialDir));
  // This comes after setDirectory, so that a name with a full path can move the dialog to its own
  // folder.
  if (!request.FileName.empty()) {
    dialog.selectFile(DecodeFileName(request.FileName));
  }
  return RunFileDialog(dialog);
}

bool QtDialogs::PrintDialog(QPrinter& printer, PrintRequest& request) {
  AllOrSelectionPrintDialog dialog(&printer, Parent());
  // No page range and no copies of our own. PrintToFile keeps the platform's PDF printer in the
  // list: with no printer installed it is the only way to print at all.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, request.SelectionEnabled);
  // A request for the selection counts only while a selection is enabled; otherwise the dialog
  // starts at all pages.
  dialog.setPrintRange(request.SelectionEnabled && request.PrintRange == PrintRangeKind::Selection
                           ? QAbstractPrintDialog::Selection
                           : QAbstractPrintDialog::AllPages);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  // The request is written only after acceptance, so a cancelled dialog leaves its range as it
  // was.
  request.PrintRange = dialog.printRange() == QAbstractPrintDialog::Selection
                           ? PrintRangeKind::Selection
                           : PrintRangeKind::AllPages;
  return true;
}

// The outcome of exec is not needed: the dialog puts accepted settings into the printer itself.
void QtDialogs::PrinterSetupDialog(QPrinter& printer) {
  QPageSetupDialog dialog(&printer, Parent());
  dialog.exec();
}

}  // namespace veskor
