// The main window: tool bar, source viewer, result editor, status line, and the commands that
// take one document from its source to a saved text.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/version.h"
#include "engine/workdir.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/ovccontroller.h"
#include "platform/textview.h"
#include "settings/appoptions.h"
#include "settings/winrestorer.h"
#include "ui/toolicons.h"

class QAction;
class QCloseEvent;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;

namespace veskor {

class Application;

inline constexpr const char* kMainCaption = kProductVersion;
inline constexpr const char* kOutputDirPrefix = "Output Directory: ";

class TMainForm : public QWidget {
  Q_OBJECT
 public:
  // Runs FormCreate. app and dialogs must outlive the window; the window owns openHistory.
  TMainForm(Application& app, Dialogs& dialogs,
            std::unique_ptr<std::vector<std::string>> openHistory, QWidget* parent = nullptr);
  // Runs FormDestroy.
  ~TMainForm() override;

  // Creation: options, handlers, placement, start states (mainform.cpp).
  void FormCreate();
  // Sets canClose to whether the window may close: ModifiedPrompt's answer (mainform_save.cpp).
  void FormCloseQuery(bool& canClose);
  // Deletes the work files, stores the options, closes help.
  void FormClose();
  // Saves the placement when SavePos is on and frees the owned objects in order.
  void FormDestroy();
  // Asks the window to close, through the close query.
  void ExitItemClick();
  // Shows the application's hint in the status line.
  void ShowHint();
  // Enables the File menu's items for the current state.
  void FileMenuClick();
  // Copies the editor's selection to the clipboard.
  void Copy1Click();
  // Shows the About box modally; it is made for this one showing and destroyed afterwards.
  void About1Click();

  // Open and Convert (mainform_open.cpp).
  void FileOpenClick();
  void GoBtnClick();

  // Save, Save As and the prompts (mainform_save.cpp).
  void SaveItemClick();
  void SaveAs1Click();
  // The one check before anything that drops the editor's text (Open, Convert, closing, and every
  // later command that replaces it): true at once when the text is unmodified; else asks whether
  // to save it, saves on Yes, and is true for Yes and No, false for Cancel. A failed save raises.
  bool ModifiedPrompt();
  // Before Convert replaces OutputFile: true means go on; may change OutputFile.
  bool OverwritePrompt();

  // The status line's text for the current output directory.
  QString OutputDirStatus() const;

  // The run-wide state this window's module owns.
  veskor::ConversionFiles ConversionFiles;
  veskor::AppOptions AppOptions;
  OpenFileRequest OpenFileDialog;
  SaveFileRequest SaveDialog;

  // Owned beyond the controls; freed by FormDestroy.
  std::unique_ptr<veskor::IniFile> IniFile;
  std::unique_ptr<TWinRestorer> WinRestorer;
  std::unique_ptr<std::vector<std::string>> OpenHistory;

  QMenuBar* MainMenu;
  QMenu* FileMenu;
  QAction* OpenItem;
  QAction* Convert1;
  QAction* SaveItem;
  QAction* SaveAs1;
  QAction* ExitItem;
  QMenu* Help1;
  QAction* About1;

  QFrame* SpeedPanel;
  QToolButton* ExitBtn;
  QToolButton* OpenBtn;
  QToolButton* GoBtn;
  QToolButton* SaveBtn;
  QToolButton* SaveAsBtn;
  QToolButton* CutBtn;
  QToolButton* CopyBtn;
  QToolButton* PasteBtn;
  QToolButton* FindBtn;
  QToolButton* FindAgainBtn;

  QFrame* Panel1;
  QLabel* OrigFilelbl;
  TOvcTextFileViewer* OrigMemo;
  QFrame* SplitPanel;
  QFrame* Panel2;
  QLabel* ConvFilelbl;
  TOvcTextFileEditor* ConvMemo;
  TOvcController* OvcController1;
  QFrame* Panel7;
  QLabel* StatusBar;
  QFrame* InfoPanel;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateMenu();
  void CreateSpeedPanel();
  void CreatePanes();
  void ConnectCommands();
  QToolButton* AddToolButton(const char* name, int left, int width, const QString& hint,
                             ToolPicture picture);
  void ApplyTrackLimits();

  void SetStatus(const QString& text);
  // Shows text in the status line and lets the window paint it before long work.
  void ShowBusyStatus(const QString& text);
  // Loads path into the source viewer; false when it could not be shown.
  void LoadViewer(const std::string& path);
  // The state after a source that cannot be converted: nothing shown, nothing to convert.
  void DropSource();
  // The state of the result side when the editor holds no result.
  void DropResult();
  // The start directory and file name for the save dialog, then the dialog itself.
  std::optional<std::string> RunSaveDialog();
  void SetConvLabel(const std::string& path);
  bool EditorHoldsText() const;

  Application& app_;
  Dialogs& dialogs_;
  // The private directory of the work files, made at the first Open.
  std::unique_ptr<WorkDirectory> workDir_;
  // The file whose text the editor shows; empty when it shows none.
  std::string editorFile_;
};

}  // namespace veskor
