// The main window: tool bar, source viewer, result editor, status line, and the commands that
// take one document from its source to a saved text.
#pragma once

#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/dialogs.h"
#include "desktop/windowplacement.h"
#include "engine/io/workdir.h"
#include "engine/pipeline/conversion.h"
#include "engine/version.h"
#include "settingsfile/appoptions.h"
#include "settingsfile/inifile.h"
#include "ui/dialogs/finddialog.h"
#include "ui/dialogs/optionsdialog.h"
#include "ui/mainwindow/lightbar.h"
#include "ui/mainwindow/toolicons.h"
#include "widgets/keycontroller.h"
#include "widgets/textview.h"

class QAction;
class QCheckBox;
class QKeySequence;
class QCloseEvent;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QToolButton;

namespace veskor {

class Application;

inline constexpr const char* kMainCaption = kProductVersion;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Runs FormCreate. app and dialogs must outlive the window; the window owns openHistory.
  MainWindow(Application& app, Dialogs& dialogs,
             std::unique_ptr<std::vector<std::string>> openHistory, QWidget* parent = nullptr);
  // Runs FormDestroy.
  ~MainWindow() override;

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
  // Shows the About box modally; it is made for this one showing and destroyed afterwards.
  void About1Click();

  // The Help menu's help commands (mainform_help.cpp).
  void Contents1Click();
  void TopicSearch1Click();
  // Shows the contents of the help file on using help, then names the program's own again.
  void HowToUseHelp1Click();

  // Open and Convert (mainform_open.cpp).
  void FileOpenClick();
  // Opens chosen (an absolute path) as Open does with the file its dialog returned; the
  // program's command line names a file so. The caller asks about modified text if need be.
  void OpenSource(const std::string& chosen);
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

  // The Options menu and dialog (mainform_options.cpp).
  // Makes OptionsDlg, a window of its own over this one; start-up calls it right after the
  // window is made, since creating the window must not touch the dialog.
  void CreateOptionsDlg();
  // Shows the Options dialog modally and ignores its result: the dialog commits its changes.
  void More1Click();
  // The check marks of Word Wrap and Show Lights from the editor and the light bar.
  void Options1Click();
  // Flips the editor's word wrap; stored only at close.
  void WordWrap1Click();
  // Shows or hides the light bar; Panel7 gets height 47 or 23.
  void ShowLights1Click();
  // The five lights' colours from AppOptions: green for on, grey for off.
  void UpdateLights();
  // Each flips its option, sets the Options dialog's check box and writes the key at once.
  void HintsLightClick();
  void PosLightClick();
  void OEMLightClick();
  void LinksLightClick();
  // Also sets the saved output directory aside or back, and the status line.
  void SameDirLightClick();

  // Editing commands and command states (mainform_edit.cpp).
  // Each works on the result editor only.
  void Undo1Click();
  void Redo1Click();
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();
  void Delete1Click();
  void SelectAll1Click();
  // Opening the Edit menu or the popup menu: the editor gets the focus and both menus' items
  // their states.
  void Edit1Click();
  // The idle pass: SameDir, the lights, the editing tool buttons, the tooltip switch.
  void ApplicationIdle();
  // Print and Print Setup (mainform_print.cpp).
  void Print1Click();
  void PrintSetup1Click();
  // The printer that Print Setup sets up and Print prints on, made at its first use.
  QPrinter& Printer();

  // The split bar, positions in the bar's own coordinates, and resizing (mainform_split.cpp).
  void SplitPanelMouseDown(QPoint pos);
  void SplitPanelMouseMove(QPoint pos);
  void SplitPanelMouseUp(QPoint pos);
  void FormResize();

  // Search (mainform_search.cpp).
  // Makes FindDlg, a window of its own over this one; start-up calls it right after the window
  // is made, since creating the window must not touch the dialog.
  void CreateFindDlg();
  // Shows the Find dialog; after OK searches with its settings, then refreshes the Search menu.
  void Find1Click();
  // Searches again with the dialog's direction and case, from the caret.
  void Findnext1Click();
  // The editor takes the focus; Find1 and Findnext1 follow the editor's text and the search text.
  void Search1Click();
  // The search text: Edit1's bytes, empty while there is no Find dialog.
  std::string SearchText() const;
  // The idle pass's part for FindBtn and FindAgainBtn.
  void UpdateSearchButtons();
  // The popup menu's Find and bookmark items, as the Edit menu's or the popup's opening sets them.
  void UpdatePopupSearchItems();

  // Bookmarks (mainform_bookmarks.cpp). Sender is the chosen item; its Tag is its data.
  void SetBookmarkClick(QObject* Sender);
  void GoToBookmarkClick(QObject* Sender);
  void ClearAllMarks1Click();
  // Go To Bookmark and Clear All Marks while a marker is set; each marker's two items.
  void UpdateBookmarkItems();

  // The status line's text for the current output directory.
  QString OutputDirStatus() const;

  // The run-wide state this window's module owns.
  veskor::ConversionFiles ConversionFiles;
  veskor::AppOptions AppOptions;
  OpenFileRequest OpenFileDialog;
  SaveFileRequest SaveDialog;
  // Keeps the range chosen last for the whole run.
  PrintRequest PrintDialog1;

  // The split-bar drag, in the window's coordinates: a drag runs, the line shows, the mouse's y
  // at the press, the line's place.
  bool Dragging = false;
  bool LineDrawn = false;
  std::int16_t StartY = 0;
  QPoint LastPos;

  // Owned beyond the controls; freed by FormDestroy.
  std::unique_ptr<veskor::IniFile> IniFile;
  std::unique_ptr<WindowPlacement> WinRestorer;
  std::unique_ptr<std::vector<std::string>> OpenHistory;

  QMenuBar* MainMenu;
  QMenu* FileMenu;
  QAction* OpenItem;
  QAction* Convert1;
  QAction* SaveItem;
  QAction* SaveAs1;
  QAction* Print1;
  QAction* PrintSetup1;
  QAction* ExitItem;
  QMenu* Edit1;
  QAction* Undo1;
  QAction* Redo1;
  QAction* Cut1;
  QAction* Copy1;
  QAction* Paste1;
  QAction* Delete1;
  QAction* SelectAll1;
  QMenu* Options1;
  QAction* WordWrap1;
  QAction* ShowLights1;
  QAction* More1;
  QMenu* PopupMenu1;
  QAction* Undo2;
  QAction* Redo2;
  QAction* Cut2;
  QAction* Copy2;
  QAction* Paste2;
  QAction* Delete2;
  QMenu* Search1;
  QAction* Find1;
  QAction* Findnext1;
  QMenu* Help1;
  QAction* Contents1;
  QAction* TopicSearch1;
  QAction* HowToUseHelp1;
  QAction* About1;
  OptionsDialog* OptionsDlg = nullptr;
  FindDialog* FindDlg = nullptr;

  // The popup menu's Find and bookmark items.
  QAction* Find2;
  QAction* Findnext2;
  QMenu* SetBookmark1;
  std::array<QAction*, kMarkerCount> SetBookmarkItems;  // Bookmark01 to Bookmark91
  QMenu* GoToBookmark1;
  std::array<QAction*, kMarkerCount> GoToBookmarkItems;  // Bookmark02 to Bookmark92
  QAction* ClearAllMarks1;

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
  TextViewer* OrigMemo;
  QFrame* SplitPanel;
  // The line that follows a drag of the split bar, over the panes.
  QWidget* SplitLine;
  QFrame* Panel2;
  QLabel* ConvFilelbl;
  TextEditor* ConvMemo;
  KeyController* OvcController1;
  QFrame* Panel7;
  QLabel* StatusBar;
  QFrame* InfoPanel;
  LightPanel* Panel3;
  LightPanel* Panel4;
  LightPanel* Panel6;
  LightPanel* Panel5;
  LightPanel* Panel8;
  Lamp* HintsLight;
  Lamp* PosLight;
  Lamp* OEMLight;
  Lamp* LinksLight;
  Lamp* SameDirLight;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateMenu();
  void CreateOptionsMenu();
  void CreateEditMenus();
  // The editing tool buttons and the editor's popup menu, once both exist.
  void ConnectEditCommands();
  void CreateLights();
  // A main-menu shortcut that is always live: it runs its menu's open handler, then item's
  // command when item is enabled; an editing one acts only while the editor has the focus.
  void AddMenuShortcut(QAction* item, const QKeySequence& key, void (MainWindow::*openHandler)(),
                       bool editing);
  // Flips one option of a light, its check box in the Options dialog, and writes its key.
  void FlipOption(bool veskor::AppOptions::*option);
  void CreateHelpMenu();
  void CreateSpeedPanel();
  void CreatePanes();
  void ConnectCommands();
  void CreateSearchCommands();
  void CreateBookmarkItems();
  // Searches the editor for the search text; the not-found box when it is not there.
  void SearchEditor(unsigned options);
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
  // What the Options dialog reaches of this window.
  std::unique_ptr<OptionsOwner> optionsOwner_;
  // Whether the clipboard holds text, kept by the clipboard's change signal: asking the clipboard
  // on every idle pass would talk to its owner each time.
  bool clipboardHasText_ = false;
  // The settings file refused the options at close, and the user has been told.
  bool settingsWriteRefused_ = false;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace veskor
