// The Options dialog: the six option switches and the output directory, committed in its
// close check; with the directory-name rule and the centring the directory browser shares.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/paths.h"
#include "settingsfile/appoptions.h"
#include "widgets/dialogbase.h"
#include "widgets/entryfield.h"
#include "widgets/keycontroller.h"
#include "widgets/standardbutton.h"

namespace veskor {

class Application;
class Dialogs;

inline constexpr const char* kInvalidDirectoryName =
    "Invalid Directory name! Please re-edit and try again.";

// What the dialog reaches of the main window.
class OptionsOwner {
 public:
  virtual ~OptionsOwner() = default;
  // The options of the run.
  virtual veskor::AppOptions& Options() = 0;
  // Writes every setting (StoreOptions); a refused write throws.
  virtual void StoreAllOptions() = 0;
  // Sets the status line's text.
  virtual void SetStatus(const QString& text) = 0;
  // The source file's full name when the source viewer holds an opened file.
  virtual std::optional<std::string> OpenSourceFile() const = 0;
  // The window the dialog is centred over.
  virtual QWidget& Window() = 0;
};

// The directory-name rule (IsValidDirectoryName); when it fails, the warning
// kInvalidDirectoryName has been shown through dialogs.
bool ValidateDirectoryName(std::string_view path, Dialogs& dialogs,
                           PathStyle style = kNativePathStyle);

// Moves form so that its outer frame stands centred over owner's, by integer halves; the
// result is not kept on the screen.
void CenterOnForm(QWidget& form, const QWidget& owner);
// CenterOnForm now, and once more when the window system has framed form: a frame is known only
// after the first showing, and centring counts the outer sizes.
void CenterOnFormOnceFramed(QWidget& form, const QWidget& owner);

// Widens widget to its text where the sans-serif face standing in for the designed one is wider.
void WidenToText(QWidget& widget);

// "Output Directory: " followed by dir as the status line shows it.
QString OutputDirStatusText(const std::string& dir);

class OptionsDialog : public DialogBase {
  Q_OBJECT
 public:
  // The field shows OutputDir. owner, app and dialogs must outlive the dialog. style: the path
  // style of the names typed into the field.
  OptionsDialog(OptionsOwner& owner, Application& app, Dialogs& dialogs,
                PathStyle style = kNativePathStyle, QWidget* parent = nullptr);

  // Checks or clears the box of one of the six switches (ShowHints, SavePos, Oem, ShowHref,
  // SameDir, Html5), as the main window's lights flip them.
  void ShowOption(bool AppOptions::*option, bool on);
  // Whether the box of that switch is checked.
  bool OptionShown(bool AppOptions::*option) const;

  // The output directory's field, as the platform's bytes; the directory browser takes it and
  // gives it back.
  std::string OutputDirText() const;
  void SetOutputDirText(const std::string& text);

  // The directory browser over this dialog, for one use.
  void Browse();

  PathStyle Style() const { return style_; }
  Application& App() const { return app_; }
  veskor::Dialogs& Dialogs() const { return dialogs_; }

 protected:
  // Field, enabled states, place, focus, check boxes from AppOptions.
  void OnShow() override;
  // The field again, by OnShow's rule.
  void OnActivate() override;

 private:
  // The label, field, Browse, bevel, the six check boxes and the three buttons.
  void CreateControls();
  void SetTabOrder();
  // The buttons, F1, Browse, the Same Directory box and the close check.
  void ConnectCommands();
  // The check box standing for option.
  QCheckBox& OptionCheck(bool AppOptions::*option) const;
  // The field and Browse are enabled exactly while Same Directory is unchecked.
  void UpdateDirectoryControls();
  // The close check: on OK copies the check boxes, then takes, creates or refuses the
  // directory; canClose false keeps the dialog open.
  void CommitOptions(bool& canClose);
  // The text OnShow and OnActivate put into the field.
  const std::string& OpeningDirectory() const;
  // The status line naming the source's directory, as under SameDir.
  void ShowSourceDirectoryStatus();

  OptionsOwner& owner_;
  Application& app_;
  veskor::Dialogs& dialogs_;
  PathStyle style_;

  QLabel* outputDirLabel_;
  KeyController* keyController_;
  EntryField* outputDirField_;
  StandardButton* browseButton_;
  QFrame* bevel_;
  QCheckBox* hintsCheck_;
  QCheckBox* savePosCheck_;
  QCheckBox* oemCheck_;
  QCheckBox* linksCheck_;
  QCheckBox* sameDirCheck_;
  QCheckBox* html5Check_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* helpButton_;
};

}  // namespace veskor
