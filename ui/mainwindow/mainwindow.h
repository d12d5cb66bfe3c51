// The main window: tool bar, source viewer, result editor, status line, and the commands that
// take one document from its source to a saved text.
#pragma once

#include <QKeySequence>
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
class QKeyEvent;
class QCloseEvent;
class QFileSystemWatcher;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QTimer;
class QToolButton;

namespace veskor {

class Application;

inline constexpr const char* kMainCaption = kProductVersion;

// The options reach the editor's word wrap through this.
class EditorWordWrap : public WordWrapAccess {
 public:
  explicit EditorWordWrap(TextEditor& editor) : editor_(editor) {}
  bool WordWrap() const override { return editor_.WordWrap(); }
  void SetWordWrap(bool on) override { editor_.SetWordWrap(on); }

 private:
  TextEditor& editor_;
};

// A drag of the split bar, in the window's coordinates.
struct SplitDrag {
  bool Running = false;  // the button went down on the bar
  bool LineShown = false;
  std::int16_t StartY = 0;  // the mouse's y at the press
  QPoint LinePos;           // where the line stands
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Runs Initialise. app and dialogs must outlive the window; the window owns openHistory.
  MainWindow(Application& app, Dialogs& dialogs,
             std::unique_ptr<std::vector<std::string>> openHistory, QWidget* parent = nullptr);
  // Runs SavePlacementAndRelease.
  ~MainWindow() override;

  // Sets canClose to whether the window may close: AskToSaveModified's answer
  // (mainwindow_save.cpp).
  void QueryClose(bool& canClose);
  // Asks the window to close, through the close query.
  void Exit();
  // Shows the application's hint in the status line.
  void ShowHint();
  // Enables the File menu's items for the current state.
  void UpdateFileMenu();
  // Shows the About box modally; it is made for this one showing and destroyed afterwards.
  void ShowAboutBox();

  // The Help menu's help commands (mainwindow_help.cpp).
  void ShowHelpContents();
  void SearchHelpTopics();
  // Shows the contents of the help file on using help, then names the program's own again.
  void ShowHowToUseHelp();

  // Open and Convert (mainwindow_open.cpp).
  void Open();
  // Opens chosen (an absolute path) as Open does with the file its dialog returned; the
  // program's command line names a file so. The caller asks about modified text if need be.
  void OpenSource(const std::string& chosen);
  void Convert();

  // Save, Save As and the prompts (mainwindow_save.cpp).
  void Save();
  void SaveAs();
  // The one check before anything that drops the editor's text (Open, Convert, closing, and every
  // later command that replaces it): true at once when the text is unmodified; else asks whether
  // to save it, saves on Yes, and is true for Yes and No, false for Cancel. A failed save raises.
  bool AskToSaveModified();
  // Before Convert replaces OutputFile: true means go on; may change OutputFile.
  bool AskToOverwrite();
  // The end of a session ended from outside (a signal, the display's loss), asking nothing:
  // modified text in the editor goes to a recovery file (textmodel/recoveryfile.h), whose path,
  // or why there is none, goes to standard error; then the work files are removed.
  void EndWithoutQuestions();
  // At start: names the recovery files left by sessions ended so, in one message box.
  void TellOfRecoveredText();

  // The Options menu and dialog (mainwindow_options.cpp).
  // Makes optionsDialog_, a window of its own over this one; start-up calls it right after the
  // window is made, since creating the window must not touch the dialog.
  void CreateOptionsDialog();
  // Shows the Options dialog modally and ignores its result: the dialog commits its changes.
  void ShowOptionsDialog();
  // The check marks of Word Wrap, Show Lights and Today's pages from the editor, the light bar
  // and the options.
  void UpdateOptionsMenu();
  // Flips the editor's word wrap; stored only at close.
  void ToggleWordWrap();
  // Shows or hides the light bar; the status panel gets height 47 or 23.
  void ToggleLights();
  // The six lights' colours from the options: green for on, grey for off.
  void UpdateLights();
  // Each flips its option, sets the Options dialog's check box and writes the key at once.
  void ToggleHints();
  void ToggleSavePos();
  void ToggleOem();
  void ToggleLinks();
  // Also sets the saved output directory aside or back, and the status line.
  void ToggleSameDir();
  // Today's pages: also shows an open source again in the new mode.
  void ToggleHtml5();

  // Editing commands and command states (mainwindow_edit.cpp).
  // Each works on the result editor only.
  void Undo();
  void Redo();
  void Cut();
  void Copy();
  void Paste();
  void Delete();
  void SelectAll();
  // Opening the Edit menu or the popup menu: the editor gets the focus and both menus' items
  // their states.
  void UpdateEditMenus();
  // The idle pass: SameDir, the lights, the editing tool buttons, the tooltip switch.
  void UpdateOnIdle();
  // Print and Print Setup (mainwindow_print.cpp).
  void Print();
  void SetUpPrinter();
  // The printer that Print Setup sets up and Print prints on, made at its first use.
  QPrinter& Printer();

  // The split bar, positions in the bar's own coordinates (mainwindow_split.cpp).
  void BeginSplitDrag(QPoint pos);
  void MoveSplitLine(QPoint pos);
  void EndSplitDrag(QPoint pos);
  // The split bar from the keyboard: F6 gives it the focus, Up and Down move it by a line of the
  // viewer as a drag would, Escape and Return give the focus to the editor.
  void FocusSplitBar();
  void MoveSplitBarBy(int lines);

  // Search (mainwindow_search.cpp).
  // Makes findDialog_, a window of its own over this one; start-up calls it right after the window
  // is made, since creating the window must not touch the dialog.
  void CreateFindDialog();
  // Shows the Find dialog; after OK searches with its settings, then refreshes the Search menu.
  void Find();
  // Searches again with the dialog's direction and case, from the caret.
  void FindNext();
  // The editor takes the focus; the Find and Find next items follow the editor's text and the
  // search text.
  void UpdateSearchMenu();
  // The search text: the Find dialog's search field's bytes, empty while there is no dialog.
  std::string SearchText() const;
  // The idle pass's part for the Find and Find next tool buttons.
  void UpdateSearchButtons();
  // The popup menu's Find and bookmark items, as the Edit menu's or the popup's opening sets them.
  void UpdatePopupSearchItems();

  // Bookmarks (mainwindow_bookmarks.cpp). item is the chosen one; its Tag is its data.
  void SetBookmark(QObject* item);
  void GoToBookmark(QObject* item);
  void ClearAllMarks();
  // Go To Bookmark and Clear All Marks while a marker is set; each marker's two items.
  void UpdateBookmarkItems();

  // The status line's text for the current output directory.
  QString OutputDirStatus() const;

  // The run's state as the commands leave it; the options may also be set.
  const veskor::ConversionFiles& Files() const { return files_; }
  veskor::AppOptions& Options() { return options_; }
  const OpenFileRequest& OpenRequest() const { return openRequest_; }
  const PrintRequest& LastPrintRequest() const { return printRequest_; }
  const SplitDrag& SplitDragState() const { return drag_; }
  const std::vector<std::string>& OpenHistory() const { return *openHistory_; }
  // The two panes.
  TextViewer* SourceViewer() const { return sourceViewer_; }
  TextEditor* ResultEditor() const { return resultEditor_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Creation: options, handlers, placement, start states.
  void Initialise();
  // Deletes the work files, stores the options, closes help.
  void EndSession();
  // Deletes the work files and their directory.
  void RemoveWorkFiles();
  // Saves the placement when SavePos is on and frees the owned objects in order.
  void SavePlacementAndRelease();
  // What a resize does to the panes (mainwindow_split.cpp).
  void FitPanes();
  // The viewer's greatest height that leaves the editor below it room to be shown whole.
  int TallestViewer() const;
  void CreateMenuBar();
  void CreateOptionsMenu();
  void CreateEditMenus();
  // The editing tool buttons and the editor's popup menu, once both exist.
  void ConnectEditCommands();
  void CreateLightBar();
  // key as the shortcut of item, a main menu's item, shown also beside popupItem (its twin in
  // the editor's popup menu, or none). Before the key is looked up, PrepareMenuKey sets the
  // item's state as its menu's opening would (openHandler).
  void AddMenuShortcut(QAction* item, const QKeySequence& key, void (MainWindow::*openHandler)(),
                       QAction* popupItem);
  // Gets the item of a pressed menu key ready, on its way to the window's shortcuts.
  void PrepareMenuKey(const QKeyEvent& event);
  // Flips one option of a light, its check box in the Options dialog, and writes its key.
  void FlipOption(bool veskor::AppOptions::*option);
  void CreateHelpMenu();
  void CreateToolBar();
  void CreateSplitKeys();
  // The split bar's focus look and keys; whether the event is used up.
  bool HandleSplitBarKey(QEvent& event);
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
  // Shows files_.InputFile in the viewer by the written rules: its line ends classified, a Unix
  // source copied with DOS breaks, a source of neither kind shown after the question when ask
  // is on. False when the user declined it.
  bool ShowWrittenSource(bool ask);
  // Shows files_.InputFile in the viewer in today's mode (mainwindow_html5.cpp): in the
  // encoding --html5 chooses, any line ends, no copy. False after the refusal box for an
  // encoding the passes do not read.
  bool ShowTodaysSource();
  // Shows the open source again after the mode changed; the result stays.
  void ShowSourceAgain();
  // The status line after an Open by the written rules: the output directory, or once a page
  // the hint that today's mode reads it better.
  void ShowOpenedStatus();
  // Runs the passes of the current mode into the editor, which then saves the result under
  // files_.OutputFile; false when the source was refused.
  bool ConvertIntoEditor();
  // The written rules' conversion: the output file written, then shown in the editor.
  void RunWrittenConversion();
  // The --html5 chain in memory (mainwindow_html5.cpp); false after the refusal box.
  bool RunTodaysConversion();
  // The state after a source that cannot be converted: nothing shown, nothing to convert.
  void DropSource();
  // The viewer's part of DropSource; the editor stays as it is.
  void DropSourceView();
  // A refused or failed conversion puts back the names of the text the editor still shows, so
  // that a later Save cannot write that text under the new name.
  void RestoreShownNames();
  // Classifies the chosen source and shows it in the viewer, as Open does after its dialog;
  // again (the file changed since) leaves the editor as it is.
  void ShowSource(bool again);

  // The source on disk: watched while the viewer shows it (mainwindow_open.cpp).
  // What tells one state of a file from another: gone, or its identity, size and times.
  struct FileStamp {
    bool Exists = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;
    static FileStamp Of(const std::string& path);
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };
  void CreateSourceWatch();
  // Watches the source while the viewer shows it, afresh: a file replaced by a rename leaves the
  // watch on the file that was replaced.
  void WatchSource();
  // Whether the source differs from what the viewer was loaded from.
  bool SourceChanged() const;
  // After the watcher's news: shows a changed source again; waits while a modal dialog is up or
  // a command lets pending messages run.
  void CheckSource();
  // The state of the result side when the editor holds no result.
  void DropResult();
  // The editor's encoding for the next result, which the Find dialog searches in.
  void SetResultEncoding(TextEncoding encoding);
  // The start directory and file name for the save dialog, then the dialog itself.
  std::optional<std::string> RunSaveDialog();
  void SetResultLabel(const std::string& path);
  bool EditorHoldsText() const;

  // What the Options dialog reaches of this window (mainwindow_options.cpp).
  class OptionsAccess;

  // The run-wide state this window's module owns.
  veskor::ConversionFiles files_;
  veskor::AppOptions options_;
  OpenFileRequest openRequest_;
  SaveFileRequest saveRequest_;
  // Keeps the range chosen last for the whole run.
  PrintRequest printRequest_;
  SplitDrag drag_;

  // Owned beyond the controls; freed by SavePlacementAndRelease.
  std::unique_ptr<veskor::IniFile> settings_;
  std::unique_ptr<WindowPlacement> placement_;
  std::unique_ptr<std::vector<std::string>> openHistory_;

  QMenuBar* menuBar_;
  QMenu* fileMenu_;
  QAction* openItem_;
  QAction* convertItem_;
  QAction* saveItem_;
  QAction* saveAsItem_;
  QAction* printItem_;
  QAction* printSetupItem_;
  QAction* exitItem_;
  QMenu* editMenu_;
  QAction* undoItem_;
  QAction* redoItem_;
  QAction* cutItem_;
  QAction* copyItem_;
  QAction* pasteItem_;
  QAction* deleteItem_;
  QAction* selectAllItem_;
  QMenu* optionsMenu_;
  QAction* wordWrapItem_;
  QAction* showLightsItem_;
  QAction* html5Item_;
  QAction* moreOptionsItem_;
  QMenu* editorPopup_;
  QAction* popupUndoItem_;
  QAction* popupRedoItem_;
  QAction* popupCutItem_;
  QAction* popupCopyItem_;
  QAction* popupPasteItem_;
  QAction* popupDeleteItem_;
  QMenu* searchMenu_;
  QAction* findItem_;
  QAction* findNextItem_;
  QMenu* helpMenu_;
  QAction* helpContentsItem_;
  QAction* topicSearchItem_;
  QAction* howToUseHelpItem_;
  QAction* aboutItem_;

  // The popup menu's Find and bookmark items.
  QAction* popupFindItem_;
  QAction* popupFindNextItem_;
  QMenu* setBookmarkMenu_;
  std::array<QAction*, kMarkerCount> setBookmarkItems_;  // setBookmarkItem0 to setBookmarkItem9
  QMenu* goToBookmarkMenu_;
  std::array<QAction*, kMarkerCount> goToBookmarkItems_;  // goToBookmarkItem0 to goToBookmarkItem9
  QAction* clearAllMarksItem_;

  // The menu keys AddMenuShortcut gave out.
  struct MenuKey {
    QKeySequence Key;
    QAction* Item;
    QAction* PopupItem;
    void (MainWindow::*OpenHandler)();
  };
  std::vector<MenuKey> menuKeys_;
  // The pane that had the keyboard last: a key of the panes' table that the menu bar left alone
  // goes back to it.
  TextView* lastPane_ = nullptr;

  QFrame* toolBar_;
  QToolButton* exitButton_;
  QToolButton* openButton_;
  QToolButton* convertButton_;
  QToolButton* saveButton_;
  QToolButton* saveAsButton_;
  QToolButton* cutButton_;
  QToolButton* copyButton_;
  QToolButton* pasteButton_;
  QToolButton* findButton_;
  QToolButton* findNextButton_;

  QFrame* sourcePanel_;
  QLabel* sourceLabel_;
  TextViewer* sourceViewer_;
  QFrame* splitBar_;
  // The line that follows a drag of the split bar, over the panes.
  QWidget* splitLine_;
  QFrame* resultPanel_;
  QLabel* resultLabel_;
  TextEditor* resultEditor_;
  KeyController* keyController_;
  QFrame* statusPanel_;
  QLabel* statusBar_;
  QFrame* lightBar_;
  LightPanel* hintsPanel_;
  LightPanel* savePosPanel_;
  LightPanel* oemPanel_;
  LightPanel* linksPanel_;
  LightPanel* sameDirPanel_;
  LightPanel* html5Panel_;
  Lamp* hintsLamp_;
  Lamp* savePosLamp_;
  Lamp* oemLamp_;
  Lamp* linksLamp_;
  Lamp* sameDirLamp_;
  Lamp* html5Lamp_;

  Application& app_;
  Dialogs& dialogs_;
  // Made once at start-up, kept hidden between showings (object names "optionsDialog" and
  // "findDialog").
  OptionsDialog* optionsDialog_ = nullptr;
  FindDialog* findDialog_ = nullptr;
  // The private directory of the work files, made at the first Open.
  std::unique_ptr<WorkDirectory> workDir_;
  // The file whose text the editor shows; empty when it shows none.
  std::string editorFile_;
  QFileSystemWatcher* sourceWatcher_ = nullptr;
  // One check for a burst of changes.
  QTimer* sourceCheck_ = nullptr;
  // The source as it was when the viewer was loaded.
  FileStamp sourceStamp_;
  // ShowBusyStatus is letting pending messages run.
  bool processingMessages_ = false;
  // The last source whose Open gave the hint for today's mode: it is given once a page.
  std::string hintedSource_;
  std::unique_ptr<OptionsOwner> optionsOwner_;
  // Whether the clipboard holds text, kept by the clipboard's change signal: asking the clipboard
  // on every idle pass would talk to its owner each time.
  bool clipboardHasText_ = false;
  // The settings file refused the options at close, and the user has been told.
  bool settingsWriteRefused_ = false;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace veskor
