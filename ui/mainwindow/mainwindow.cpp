#include "ui/mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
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
const PlacementItems kPlacementItems{PlacementItem::size, PlacementItem::location,
                                     PlacementItem::state};
// The name the window's placement keys carry in settings files already written.
constexpr const char* kPlacementName = "TMainForm";

// The options reach the editor's word wrap through this.
class EditorWordWrap : public WordWrapAccess {
 public:
  explicit EditorWordWrap(TextEditor& editor) : editor_(editor) {}
  bool WordWrap() const override { return editor_.WordWrap(); }
  void SetWordWrap(bool on) override { editor_.SetWordWrap(on); }

 private:
  TextEditor& editor_;
};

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
  title->move(2, 4);
  title->adjustSize();
  auto* label = new QLabel(panel);
  label->setObjectName(QString::fromLatin1(labelName));
  // The designed place fits a narrow system font; never let the file name run over the caption.
  label->move(std::max(left, title->x() + title->width() + 4), 4);
  label->resize(2048, title->height());
  return label;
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
    : QWidget(parent), OpenHistory(std::move(openHistory)), app_(app), dialogs_(dialogs) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QString::fromLatin1(kMainCaption));
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  setFont(font);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);

  CreateMenuBar();
  CreateToolBar();
  CreatePanes();
  ConnectCommands();
  CreateSearchCommands();
  // The designed client area lies below the menu bar, as it did where the menu bar was part
  // of the frame.
  resize(kClientWidth, kClientHeight + MainMenu->sizeHint().height());
  ApplyTrackLimits();

  OpenFileDialog.Title = QStringLiteral("Open File ...");
  // HTML files here mostly end in ".html": a filter of "*.htm" alone would hide them.
  OpenFileDialog.Filters = {
      {QStringLiteral("HTML Files"), {QStringLiteral("*.htm"), QStringLiteral("*.html")}}};
  OpenFileDialog.DefaultExt = QStringLiteral("htm");
  OpenFileDialog.MustExist = true;
  SaveDialog.DefaultExt = QStringLiteral("TXT");
  // "*" rather than "*.*": names without a dot are ordinary here.
  SaveDialog.Filters = {{QStringLiteral("All Files"), {QStringLiteral("*")}}};
  SaveDialog.OverwritePrompt = true;
  SaveDialog.HideReadOnly = true;

  Initialise();
}

MainWindow::~MainWindow() {
  RunCommand(dialogs_, [this] { SavePlacementAndRelease(); });
  // The application outlives the window: its handlers must not reach a window that is gone.
  app_.SetOnIdle(nullptr);
  app_.SetOnHint(nullptr);
}

void MainWindow::CreateMenuBar() {
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  MainMenu->setNativeMenuBar(false);
  FileMenu = MainMenu->addMenu(QStringLiteral("&File"));
  FileMenu->setObjectName(QStringLiteral("FileMenu"));
  OpenItem = FileMenu->addAction(QStringLiteral("&Open..."));
  Convert1 = FileMenu->addAction(QStringLiteral("&Convert"));
  SaveItem = FileMenu->addAction(QStringLiteral("&Save"));
  SaveAs1 = FileMenu->addAction(QStringLiteral("Save &As..."));
  FileMenu->addSeparator();
  Print1 = FileMenu->addAction(QStringLiteral("&Print..."));
  Print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  Print1->setShortcutContext(Qt::WindowShortcut);
  PrintSetup1 = FileMenu->addAction(QStringLiteral("P&rint Setup..."));
  FileMenu->addSeparator();
  ExitItem = FileMenu->addAction(QStringLiteral("E&xit"));
  ExitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  ExitItem->setShortcutContext(Qt::WindowShortcut);
  OpenItem->setObjectName(QStringLiteral("OpenItem"));
  Convert1->setObjectName(QStringLiteral("Convert1"));
  SaveItem->setObjectName(QStringLiteral("SaveItem"));
  SaveAs1->setObjectName(QStringLiteral("SaveAs1"));
  Print1->setObjectName(QStringLiteral("Print1"));
  PrintSetup1->setObjectName(QStringLiteral("PrintSetup1"));
  ExitItem->setObjectName(QStringLiteral("ExitItem"));
  // Shortcuts must work while the menu is closed, so the window holds the actions too.
  addAction(ExitItem);
  addAction(Print1);

  CreateEditMenus();
  CreateOptionsMenu();
  CreateHelpMenu();
}

QToolButton* MainWindow::AddToolButton(const char* name, int left, int width, const QString& hint,
                                       ToolPicture picture) {
  auto* button = new QToolButton(SpeedPanel);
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
  SpeedPanel = new QFrame(this);
  SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
  SpeedPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  SpeedPanel->setFixedHeight(30);
  ExitBtn = AddToolButton("ExitBtn", 7, 25, QStringLiteral("Exit|"), ToolPicture::Exit);
  OpenBtn = AddToolButton("OpenBtn", 42, 25, QStringLiteral("Open|"), ToolPicture::Open);
  GoBtn = AddToolButton("GoBtn", 74, 35, QStringLiteral("Convert File To Plain Text|"),
                        ToolPicture::Go);
  SaveBtn = AddToolButton("SaveBtn", 116, 25, QStringLiteral("Save|"), ToolPicture::Save);
  SaveAsBtn =
      AddToolButton("SaveAsBtn", 141, 25, QStringLiteral("Save As...|"), ToolPicture::SaveAs);
  CutBtn = AddToolButton("CutBtn", 173, 25, QStringLiteral("Cut|"), ToolPicture::Cut);
  CopyBtn = AddToolButton("CopyBtn", 198, 25, QStringLiteral("Copy|"), ToolPicture::Copy);
  PasteBtn = AddToolButton("PasteBtn", 223, 25, QStringLiteral("Paste|"), ToolPicture::Paste);
  FindBtn = AddToolButton("FindBtn", 255, 25, QStringLiteral("Find|"), ToolPicture::Find);
  FindAgainBtn = AddToolButton("FindAgainBtn", 280, 25, QStringLiteral("Search Again|"),
                               ToolPicture::FindAgain);
  for (QToolButton* button :
       {GoBtn, SaveBtn, SaveAsBtn, CutBtn, CopyBtn, PasteBtn, FindBtn, FindAgainBtn}) {
    button->setEnabled(false);
  }
}

void MainWindow::CreatePanes() {
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPointSize(9);

  Panel1 = LoweredPanel(this, "Panel1", 23);
  OrigFilelbl = TitlePanel(Panel1, QStringLiteral(" Original File:"), "OrigFilelbl", 64);

  OrigMemo = new TextViewer(this);
  OrigMemo->setObjectName(QStringLiteral("OrigMemo"));
  OrigMemo->setFixedHeight(100);
  OrigMemo->setFont(fixed);
  OrigMemo->setFocusPolicy(Qt::StrongFocus);
  OrigMemo->SetCaretHeight(17);
  QPalette grey = OrigMemo->palette();
  grey.setColor(QPalette::Text, Qt::gray);
  OrigMemo->setPalette(grey);

  SplitPanel = new QFrame(this);
  SplitPanel->setObjectName(QStringLiteral("SplitPanel"));
  SplitPanel->setFixedHeight(3);
  SplitPanel->setCursor(Qt::SplitVCursor);
  SplitPanel->installEventFilter(this);

  Panel2 = LoweredPanel(this, "Panel2", 23);
  ConvFilelbl = TitlePanel(Panel2, QStringLiteral(" Converted File:"), "ConvFilelbl", 80);

  ConvMemo = new TextEditor(this);
  ConvMemo->setObjectName(QStringLiteral("ConvMemo"));
  ConvMemo->setFont(fixed);
  ConvMemo->setCursor(Qt::IBeamCursor);
  ConvMemo->setFocusPolicy(Qt::StrongFocus);
  ConvMemo->SetHideSelection(false);
  ConvMemo->SetUndoBufferSize(64000);

  // One controller gives both panes the key table.
  OvcController1 = new KeyController(this);
  OrigMemo->SetController(OvcController1);
  ConvMemo->SetController(OvcController1);

  Panel7 = new QFrame(this);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  Panel7->setFixedHeight(47);
  StatusBar = new QLabel(Panel7);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusBar->setFixedHeight(23);
  StatusBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StatusBar->setTextFormat(Qt::PlainText);
  InfoPanel = new QFrame(Panel7);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  InfoPanel->setFixedHeight(23);
  CreateLightBar();
  auto* bottom = new QVBoxLayout(Panel7);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(1);
  bottom->addWidget(StatusBar);
  bottom->addWidget(InfoPanel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(MainMenu);
  layout->addWidget(SpeedPanel);
  layout->addWidget(Panel1);
  layout->addWidget(OrigMemo);
  layout->addWidget(SplitPanel);
  layout->addWidget(Panel2);
  layout->addWidget(ConvMemo, 1);
  layout->addWidget(Panel7);

  // Outside the layout, over the panes; shown only while the split bar is dragged.
  SplitLine = new QWidget(this);
  SplitLine->setObjectName(QStringLiteral("SplitLine"));
  SplitLine->setAutoFillBackground(true);
  QPalette line = SplitLine->palette();
  line.setColor(QPalette::Window, Qt::black);
  SplitLine->setPalette(line);
  SplitLine->hide();
}

void MainWindow::ConnectCommands() {
  const auto bind = [this](auto* sender, auto signal, void (MainWindow::*handler)()) {
    connect(sender, signal, this, Guarded(dialogs_, [this, handler] { (this->*handler)(); }));
  };
  bind(OpenItem, &QAction::triggered, &MainWindow::Open);
  bind(Convert1, &QAction::triggered, &MainWindow::Convert);
  bind(SaveItem, &QAction::triggered, &MainWindow::Save);
  bind(SaveAs1, &QAction::triggered, &MainWindow::SaveAs);
  bind(Print1, &QAction::triggered, &MainWindow::Print);
  bind(PrintSetup1, &QAction::triggered, &MainWindow::SetUpPrinter);
  bind(ExitItem, &QAction::triggered, &MainWindow::Exit);
  bind(Contents1, &QAction::triggered, &MainWindow::ShowHelpContents);
  bind(TopicSearch1, &QAction::triggered, &MainWindow::SearchHelpTopics);
  bind(HowToUseHelp1, &QAction::triggered, &MainWindow::ShowHowToUseHelp);
  bind(About1, &QAction::triggered, &MainWindow::ShowAboutBox);
  bind(FileMenu, &QMenu::aboutToShow, &MainWindow::UpdateFileMenu);
  bind(ExitBtn, &QToolButton::clicked, &MainWindow::Exit);
  bind(OpenBtn, &QToolButton::clicked, &MainWindow::Open);
  bind(GoBtn, &QToolButton::clicked, &MainWindow::Convert);
  bind(SaveBtn, &QToolButton::clicked, &MainWindow::Save);
  bind(SaveAsBtn, &QToolButton::clicked, &MainWindow::SaveAs);
  bind(CopyBtn, &QToolButton::clicked, &MainWindow::Copy);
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
  const bool handled = QWidget::event(event);
  if (type == QEvent::Resize) {
    RunCommand(dialogs_, [this] { FitPanes(); });
  }
  return handled;
}

void MainWindow::Initialise() {
  // The settings file and the options (word wrap included).
  IniFile = std::make_unique<veskor::IniFile>(IniFileName());
  {
    EditorWordWrap wrap(*ConvMemo);
    LoadOptions(*IniFile, AppOptions, wrap);
  }
  // Hint and idle handlers.
  app_.SetOnHint([this] { ShowHint(); });
  app_.SetOnIdle([this] { UpdateOnIdle(); });
  // Wrap one column short of the editor's width; asking for the width lays the editor out.
  ConvMemo->SetWrapColumn(ConvMemo->VisibleColumns() - 1);
  OpenFileDialog.InitialDir = ProgramDirectory();
  // The placement from the settings file.
  WinRestorer = std::make_unique<WindowPlacement>(
      kPlacementName, EncodeFileName(QCoreApplication::applicationFilePath()), false,
      kPlacementItems);
  WinRestorer->Restore(kPlacementItems, *this);
  SaveBtn->setEnabled(false);
  SaveAsBtn->setEnabled(false);
  CopyBtn->setEnabled(false);
  GoBtn->setEnabled(false);
  WordWrap1->setChecked(ConvMemo->WordWrap());
  // Nothing may be typed into the editor until a conversion has loaded a result.
  ConvMemo->SetReadOnly(true);
  SetStatus(OutputDirStatus());
  // The first focus is the tool bar's, so no caret blinks in an empty pane.
  SpeedPanel->setFocus();
}

void MainWindow::EndSession() {
  // The work files; the private directory that holds them goes with the window.
  DeleteIfExists(ConversionFiles.TempFile1);
  DeleteIfExists(ConversionFiles.TempFile2);
  DeleteIfExists(ConversionFiles.TempFile3);
  workDir_.reset();
  if (IniFile) {
    const EditorWordWrap wrap(*ConvMemo);
    // A refused write is reported here, while the window is still up, and closing goes on.
    settingsWriteRefused_ =
        !RunCommand(dialogs_, [&] { StoreOptions(*IniFile, AppOptions, wrap); });
  }
  app_.Help(HelpCommand::Quit);
}

void MainWindow::SavePlacementAndRelease() {
  std::exception_ptr refused;
  if (WinRestorer && AppOptions.SavePos) {
    try {
      WinRestorer->Save(kPlacementItems, *this);
    } catch (const FileError&) {
      // The file refused the options at close and the user has been told; the same refusal
      // again, after the window has gone, would tell nothing new.
      if (!settingsWriteRefused_) {
        refused = std::current_exception();
      }
    }
  }
  WinRestorer.reset();
  IniFile.reset();
  OpenHistory.reset();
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
  Print1->setEnabled(text);
  SaveItem->setEnabled(text);
  SaveAs1->setEnabled(text);
  Convert1->setEnabled(OrigMemo->IsOpen());
}

void MainWindow::ShowAboutBox() {
  veskor::ShowAboutBox();
}

QString MainWindow::OutputDirStatus() const {
  return QString::fromLatin1(kOutputDirPrefix) + DecodeFileName(AppOptions.OutputDir);
}

void MainWindow::SetStatus(const QString& text) {
  StatusBar->setText(text);
}

void MainWindow::ShowBusyStatus(const QString& text) {
  SetStatus(text);
  app_.ProcessMessages();
}

void MainWindow::SetResultLabel(const std::string& path) {
  ConvFilelbl->setText(DecodeFileName(path));
}

bool MainWindow::EditorHoldsText() const {
  return ConvMemo->TextSize() > 0;
}

}  // namespace veskor
