#include "ui/mainwindow/mainwindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "desktop/application.h"
#include "desktop/commandguard.h"
#include "desktop/filenames.h"
#include "engine/io/fileerror.h"
#include "engine/io/paths.h"
#include "ui/dialogs/aboutbox.h"

namespace veskor {

namespace {

constexpr int kClientWidth = 584;
constexpr int kClientHeight = 350;
constexpr QSize kMinTrackSize(377, 325);
constexpr QSize kMaxTrackSize(2048, 1536);
const PlacementItems kPlacementItems{PlacementItem::Size, PlacementItem::Location,
                                     PlacementItem::State};
// The name the window's placement keys carry in settings files already written.
constexpr const char* kPlacementName = "TMainForm";

// A panel of the given height with a lowered inner bevel.
QFrame* LoweredPanel(QWidget* parent, const char* name, int height) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setFixedHeight(height);
  return panel;
}

// A pane title: the caption at the left and, at left, the label that names the pane's file.
QLabel* TitlePanel(QFrame* panel, const QString& caption, const char* labelName, int left) {
  auto* title = new QLabel(caption, panel);
  title->setAccessibleName(caption.trimmed());
  title->move(2, 4);
  title->adjustSize();
  auto* label = new QLabel(panel);
  label->setObjectName(QString::fromLatin1(labelName));
  // The designed place fits a narrow system font; never let the file name run over the caption.
  label->move(std::max(left, title->x() + title->width() + 4), 4);
  label->resize(2048, title->height());
  return label;
}

// Assistive technology sees the window as a frame, named by its caption, where a plain widget
// would be a filler.
QAccessibleInterface* MainWindowAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(MainWindow::staticMetaObject.className()) && object != nullptr &&
      object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  return nullptr;
}

void DeleteIfExists(const std::string& path) {
  std::error_code ec;
  if (!path.empty() && std::filesystem::exists(path, ec)) {
    std::filesystem::remove(path, ec);
  }
}

}  // namespace

MainWindow::MainWindow(Application& app, Dialogs& dialogs,
                       std::unique_ptr<std::vector<std::string>> openHistory, QWidget* parent)
    : QWidget(parent), openHistory_(std::move(openHistory)), app_(app), dialogs_(dialogs) {
  static const bool accessibleInstalled =
      (QAccessible::installFactory(MainWindowAccessibleFactory), true);
  (void)accessibleInstalled;
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QString::fromLatin1(kMainCaption));
  // The program's name, shown under the minimised window's icon.
  setWindowIconText(QString::fromLatin1(kProductName));
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  setFont(font);

  CreateMenuBar();
  CreateToolBar();
  CreatePanes();
  CreateSplitKeys();
  // Screen readers name the panes as their titles do.
  sourceViewer_->setAccessibleName(QStringLiteral("Original File"));
  resultEditor_->setAccessibleName(QStringLiteral("Converted File"));
  ConnectCommands();
  CreateSearchCommands();
  CreateSourceWatch();
  // The designed client area lies below the menu bar, as it did where the menu bar was part
  // of the frame.
  resize(kClientWidth, kClientHeight + menuBar_->sizeHint().height());
  ApplyTrackLimits();

  openRequest_.Title = QStringLiteral("Open File ...");
  // HTML files here mostly end in ".html": a filter of "*.htm" alone would hide them.
  openRequest_.Filters = {
      {QStringLiteral("HTML Files"), {QStringLiteral("*.htm"), QStringLiteral("*.html")}}};
  openRequest_.DefaultExt = QStringLiteral("htm");
  openRequest_.MustExist = true;
  saveRequest_.DefaultExt = QStringLiteral("TXT");
  // "*" rather than "*.*": names without a dot are ordinary here.
  saveRequest_.Filters = {{QStringLiteral("All Files"), {QStringLiteral("*")}}};
  saveRequest_.OverwritePrompt = true;
  saveRequest_.HideReadOnly = true;

  Initialise();
}

MainWindow::~MainWindow() {
  RunCommand(dialogs_, [this] { SavePlacementAndRelease(); });
  // The application outlives the window: its handlers must not reach a window that is gone.
  app_.SetOnIdle(nullptr);
  app_.SetOnHint(nullptr);
}

void MainWindow::CreateMenuBar() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("menuBar"));
  menuBar_->setNativeMenuBar(false);
  fileMenu_ = menuBar_->addMenu(QStringLiteral("&File"));
  fileMenu_->setObjectName(QStringLiteral("fileMenu"));
  openItem_ = fileMenu_->addAction(QStringLiteral("&Open..."));
  convertItem_ = fileMenu_->addAction(QStringLiteral("&Convert"));
  saveItem_ = fileMenu_->addAction(QStringLiteral("&Save"));
  saveAsItem_ = fileMenu_->addAction(QStringLiteral("Save &As..."));
  fileMenu_->addSeparator();
  printItem_ = fileMenu_->addAction(QStringLiteral("&Print..."));
  printItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  printItem_->setShortcutContext(Qt::WindowShortcut);
  printSetupItem_ = fileMenu_->addAction(QStringLiteral("P&rint Setup..."));
  fileMenu_->addSeparator();
  exitItem_ = fileMenu_->addAction(QStringLiteral("E&xit"));
  exitItem_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  exitItem_->setShortcutContext(Qt::WindowShortcut);
  openItem_->setObjectName(QStringLiteral("openItem"));
  convertItem_->setObjectName(QStringLiteral("convertItem"));
  saveItem_->setObjectName(QStringLiteral("saveItem"));
  saveAsItem_->setObjectName(QStringLiteral("saveAsItem"));
  printItem_->setObjectName(QStringLiteral("printItem"));
  printSetupItem_->setObjectName(QStringLiteral("printSetupItem"));
  exitItem_->setObjectName(QStringLiteral("exitItem"));
  // Shortcuts must work while the menu is closed, so the window holds the actions too.
  addAction(exitItem_);
  addAction(printItem_);

  CreateEditMenus();
  CreateOptionsMenu();
  CreateHelpMenu();
}

QToolButton* MainWindow::AddToolButton(const char* name, int left, int width, const QString& hint,
                                       ToolPicture picture) {
  auto* button = new QToolButton(toolBar_);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, 2, width, 25);
  button->setIcon(ToolIcon(picture));
  button->setIconSize(QSize(20, 20));
  button->setAutoRaise(false);
  button->setFocusPolicy(Qt::NoFocus);
  SetHint(*button, hint);
  return button;
}

void MainWindow::CreateToolBar() {
  toolBar_ = new QFrame(this);
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  toolBar_->setFixedHeight(30);
  exitButton_ = AddToolButton("exitButton", 7, 25, QStringLiteral("Exit|"), ToolPicture::Exit);
  openButton_ = AddToolButton("openButton", 42, 25, QStringLiteral("Open|"), ToolPicture::Open);
  convertButton_ = AddToolButton("convertButton", 74, 35,
                                 QStringLiteral("Convert File To Plain Text|"), ToolPicture::Go);
  saveButton_ = AddToolButton("saveButton", 116, 25, QStringLiteral("Save|"), ToolPicture::Save);
  saveAsButton_ =
      AddToolButton("saveAsButton", 141, 25, QStringLiteral("Save As...|"), ToolPicture::SaveAs);
  cutButton_ = AddToolButton("cutButton", 173, 25, QStringLiteral("Cut|"), ToolPicture::Cut);
  copyButton_ = AddToolButton("copyButton", 198, 25, QStringLiteral("Copy|"), ToolPicture::Copy);
  pasteButton_ =
      AddToolButton("pasteButton", 223, 25, QStringLiteral("Paste|"), ToolPicture::Paste);
  findButton_ = AddToolButton("findButton", 255, 25, QStringLiteral("Find|"), ToolPicture::Find);
  findNextButton_ = AddToolButton("findNextButton", 280, 25, QStringLiteral("Search Again|"),
                                  ToolPicture::FindAgain);
  for (QToolButton* button : {convertButton_, saveButton_, saveAsButton_, cutButton_, copyButton_,
                              pasteButton_, findButton_, findNextButton_}) {
    button->setEnabled(false);
  }
  // Screen readers say the command; the tooltip alone reaches only the description.
  const std::pair<QToolButton*, const char*> kCommands[] = {
      {exitButton_, "Exit"},       {openButton_, "Open"},
      {convertButton_, "Convert"}, {saveButton_, "Save"},
      {saveAsButton_, "Save As"},  {cutButton_, "Cut"},
      {copyButton_, "Copy"},       {pasteButton_, "Paste"},
      {findButton_, "Find"},       {findNextButton_, "Search Again"},
  };
  for (const auto& [button, command] : kCommands) {
    button->setAccessibleName(QString::fromLatin1(command));
  }
}

void MainWindow::CreatePanes() {
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPointSize(9);

  sourcePanel_ = LoweredPanel(this, "sourcePanel", 23);
  sourceLabel_ = TitlePanel(sourcePanel_, QStringLiteral(" Original File:"), "sourceLabel", 64);

  sourceViewer_ = new TextViewer(this);
  sourceViewer_->setObjectName(QStringLiteral("sourceViewer"));
  sourceViewer_->setFixedHeight(100);
  sourceViewer_->setFont(fixed);
  sourceViewer_->setFocusPolicy(Qt::StrongFocus);
  sourceViewer_->SetCaretHeight(17);
  QPalette grey = sourceViewer_->palette();
  grey.setColor(QPalette::Text, Qt::gray);
  sourceViewer_->setPalette(grey);

  splitBar_ = new QFrame(this);
  splitBar_->setObjectName(QStringLiteral("splitBar"));
  splitBar_->setFixedHeight(3);
  splitBar_->setCursor(Qt::SplitVCursor);
  splitBar_->installEventFilter(this);

  resultPanel_ = LoweredPanel(this, "resultPanel", 23);
  resultLabel_ = TitlePanel(resultPanel_, QStringLiteral(" Converted File:"), "resultLabel", 80);

  resultEditor_ = new TextEditor(this);
  resultEditor_->setObjectName(QStringLiteral("resultEditor"));
  resultEditor_->setFont(fixed);
  resultEditor_->setCursor(Qt::IBeamCursor);
  resultEditor_->setFocusPolicy(Qt::StrongFocus);
  resultEditor_->SetHideSelection(false);
  resultEditor_->SetUndoBufferSize(64000);

  // One controller gives both panes the key table.
  keyController_ = new KeyController(this);
  sourceViewer_->SetController(keyController_);
  resultEditor_->SetController(keyController_);

  statusPanel_ = new QFrame(this);
  statusPanel_->setObjectName(QStringLiteral("statusPanel"));
  statusPanel_->setFixedHeight(47);
  statusBar_ = new QLabel(statusPanel_);
  statusBar_->setObjectName(QStringLiteral("statusBar"));
  statusBar_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  statusBar_->setFixedHeight(23);
  statusBar_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  statusBar_->setTextFormat(Qt::PlainText);
  lightBar_ = new QFrame(statusPanel_);
  lightBar_->setObjectName(QStringLiteral("lightBar"));
  lightBar_->setFixedHeight(23);
  CreateLightBar();
  auto* bottom = new QVBoxLayout(statusPanel_);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(1);
  bottom->addWidget(statusBar_);
  bottom->addWidget(lightBar_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar_);
  layout->addWidget(toolBar_);
  layout->addWidget(sourcePanel_);
  layout->addWidget(sourceViewer_);
  layout->addWidget(splitBar_);
  layout->addWidget(resultPanel_);
  layout->addWidget(resultEditor_, 1);
  layout->addWidget(statusPanel_);

  // Outside the layout, over the panes; shown only while the split bar is dragged.
  splitLine_ = new QWidget(this);
  splitLine_->setObjectName(QStringLiteral("splitLine"));
  splitLine_->setAutoFillBackground(true);
  QPalette line = splitLine_->palette();
  line.setColor(QPalette::Window, Qt::black);
  splitLine_->setPalette(line);
  splitLine_->hide();
}

void MainWindow::ConnectCommands() {
  const auto bind = [this](auto* sender, auto signal, void (MainWindow::*handler)()) {
    connect(sender, signal, this, Guarded(dialogs_, [this, handler] { (this->*handler)(); }));
  };
  bind(openItem_, &QAction::triggered, &MainWindow::Open);
  bind(convertItem_, &QAction::triggered, &MainWindow::Convert);
  bind(saveItem_, &QAction::triggered, &MainWindow::Save);
  bind(saveAsItem_, &QAction::triggered, &MainWindow::SaveAs);
  bind(printItem_, &QAction::triggered, &MainWindow::Print);
  bind(printSetupItem_, &QAction::triggered, &MainWindow::SetUpPrinter);
  bind(exitItem_, &QAction::triggered, &MainWindow::Exit);
  bind(helpContentsItem_, &QAction::triggered, &MainWindow::ShowHelpContents);
  bind(topicSearchItem_, &QAction::triggered, &MainWindow::SearchHelpTopics);
  bind(howToUseHelpItem_, &QAction::triggered, &MainWindow::ShowHowToUseHelp);
  bind(aboutItem_, &QAction::triggered, &MainWindow::ShowAboutBox);
  bind(fileMenu_, &QMenu::aboutToShow, &MainWindow::UpdateFileMenu);
  bind(exitButton_, &QToolButton::clicked, &MainWindow::Exit);
  bind(openButton_, &QToolButton::clicked, &MainWindow::Open);
  bind(convertButton_, &QToolButton::clicked, &MainWindow::Convert);
  bind(saveButton_, &QToolButton::clicked, &MainWindow::Save);
  bind(saveAsButton_, &QToolButton::clicked, &MainWindow::SaveAs);
  bind(copyButton_, &QToolButton::clicked, &MainWindow::Copy);
  ConnectEditCommands();
}

void MainWindow::ApplyTrackLimits() {
  // The limits count the whole window; Qt's limits count the client area.
  const QSize frame = frameGeometry().size() - geometry().size();
  if (minimumSize() != kMinTrackSize - frame) {
    setMinimumSize(kMinTrackSize - frame);
  }
  if (maximumSize() != kMaxTrackSize - frame) {
    setMaximumSize(kMaxTrackSize - frame);
  }
}

bool MainWindow::event(QEvent* event) {
  // The window system frames the window some time after it is shown; the limits follow.
  const QEvent::Type type = event->type();
  if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) {
    ApplyTrackLimits();
  }
  // A key no control took on its way up: a menu's key is looked up in the shortcuts next.
  if (type == QEvent::ShortcutOverride) {
    RunCommand(dialogs_, [&] { PrepareMenuKey(static_cast<const QKeyEvent&>(*event)); });
  }
  const bool handled = QWidget::event(event);
  if (type == QEvent::Resize) {
    RunCommand(dialogs_, [this] { FitPanes(); });
  }
  return handled;
}

void MainWindow::Initialise() {
  // The settings file and the options (word wrap included).
  settings_ = std::make_unique<veskor::IniFile>(IniFileName());
  {
    EditorWordWrap wrap(*resultEditor_);
    LoadOptions(*settings_, options_, wrap);
  }
  // Hint and idle handlers.
  app_.SetOnHint([this] { ShowHint(); });
  app_.SetOnIdle([this] { UpdateOnIdle(); });
  // Wrap one column short of the editor's width; asking for the width lays the editor out.
  resultEditor_->SetWrapColumn(resultEditor_->VisibleColumns() - 1);
  openRequest_.InitialDir = ProgramDirectory();
  // The placement from the settings file.
  placement_ = std::make_unique<WindowPlacement>(
      kPlacementName, EncodeFileName(QCoreApplication::applicationFilePath()), false,
      kPlacementItems);
  placement_->Restore(kPlacementItems, *this);
  saveButton_->setEnabled(false);
  saveAsButton_->setEnabled(false);
  copyButton_->setEnabled(false);
  convertButton_->setEnabled(false);
  wordWrapItem_->setChecked(resultEditor_->WordWrap());
  // Nothing may be typed into the editor until a conversion has loaded a result.
  resultEditor_->SetReadOnly(true);
  SetStatus(OutputDirStatus());
  // The first focus is the tool bar's, so no caret blinks in an empty pane.
  toolBar_->setFocus();
}

void MainWindow::RemoveWorkFiles() {
  // The work files; the private directory that holds them goes with them.
  DeleteIfExists(files_.TempFile1);
  DeleteIfExists(files_.TempFile2);
  DeleteIfExists(files_.TempFile3);
  workDir_.reset();
}

void MainWindow::EndSession() {
  RemoveWorkFiles();
  if (settings_) {
    const EditorWordWrap wrap(*resultEditor_);
    // A refused write is reported here, while the window is still up, and closing goes on.
    settingsWriteRefused_ =
        !RunCommand(dialogs_, [&] { StoreOptions(*settings_, options_, wrap); });
  }
  app_.Help(HelpCommand::Quit);
}

void MainWindow::SavePlacementAndRelease() {
  std::exception_ptr refused;
  if (placement_ && options_.SavePos) {
    try {
      placement_->Save(kPlacementItems, *this);
    } catch (const FileError&) {
      // The file refused the options at close and the user has been told; the same refusal
      // again, after the window has gone, would tell nothing new.
      if (!settingsWriteRefused_) {
        refused = std::current_exception();
      }
    }
  }
  placement_.reset();
  settings_.reset();
  openHistory_.reset();
  if (refused) {
    std::rethrow_exception(refused);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  if (!RunCommand(dialogs_, [&] { QueryClose(canClose); })) {
    canClose = false;
  }
  if (!canClose) {
    event->ignore();
    return;
  }
  // A settings file that cannot be written is reported; the window still closes.
  RunCommand(dialogs_, [this] { EndSession(); });
  event->accept();
}

void MainWindow::Exit() {
  close();
}

void MainWindow::ShowHint() {
  SetStatus(app_.Hint());
}

void MainWindow::UpdateFileMenu() {
  const bool text = EditorHoldsText();
  printItem_->setEnabled(text);
  saveItem_->setEnabled(text);
  saveAsItem_->setEnabled(text);
  convertItem_->setEnabled(sourceViewer_->IsOpen());
}

void MainWindow::ShowAboutBox() {
  veskor::ShowAboutBox();
}

QString MainWindow::OutputDirStatus() const {
  return QString::fromLatin1(kOutputDirPrefix) + DecodeFileName(options_.OutputDir);
}

void MainWindow::SetStatus(const QString& text) {
  statusBar_->setText(text);
  statusBar_->setAccessibleName(text.trimmed());
}

void MainWindow::ShowBusyStatus(const QString& text) {
  SetStatus(text);
  processingMessages_ = true;
  try {
    app_.ProcessMessages();
  } catch (...) {
    processingMessages_ = false;
    throw;
  }
  processingMessages_ = false;
}

void MainWindow::SetResultLabel(const std::string& path) {
  resultLabel_->setText(DecodeFileName(path));
}

bool MainWindow::EditorHoldsText() const {
  return resultEditor_->TextSize() > 0;
}

}  // namespace veskor
