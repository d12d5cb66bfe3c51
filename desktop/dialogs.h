// The seam through which every modal question goes: message boxes and the file dialogs.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

class QPrinter;

namespace veskor {

enum class MsgDlgType { Warning, Error, Information, Confirmation };

// Buttons of a message box, combined with |.
enum MsgDlgButton : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbHelp = 1u << 8,
};
using MsgDlgButtons = unsigned;

inline constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;

// The result a message box gives for each button; Escape and closing the box give mrCancel.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;

struct MessageRequest {
  MsgDlgType Type;
  QString Text;
  MsgDlgButtons Buttons;
  int HelpContext;  // 0 for none
};

// One entry of a file dialog's filter list, such as {"HTML Files", {"*.htm", "*.html"}}, shown
// as "HTML Files (*.htm *.html)".
struct FileFilter {
  QString Description;
  std::vector<QString> Patterns;
};

// Paths are the platform's bytes, as the rest of the program holds them.
struct OpenFileRequest {
  QString Title;
  std::vector<FileFilter> Filters;
  QString DefaultExt;
  std::string InitialDir;
  std::vector<std::string> History;
  bool MustExist = true;
};

struct SaveFileRequest {
  QString Title;  // empty: the system's own title
  std::vector<FileFilter> Filters;
  QString DefaultExt;  // added when the user types a name without an extension
  std::string InitialDir;
  std::string FileName;
  bool OverwritePrompt = true;  // ask before replacing an existing file
  bool HideReadOnly = true;
};

// What the print dialog prints: everything, or the selected lines.
enum class PrintRangeKind { AllPages, Selection };

struct PrintRequest {
  // poSelection: the dialog offers Selection besides All.
  bool SelectionEnabled = false;
  // The range the dialog starts with; the one the user chose when it returns.
  PrintRangeKind PrintRange = PrintRangeKind::AllPages;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal message box and returns the mr code of the button that closed it.
  virtual int MessageDlg(const MessageRequest& request) = 0;
  // Shows a modal open dialog; the chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> OpenFile(const OpenFileRequest& request) = 0;
  // Shows a modal save dialog; the chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> SaveFile(const SaveFileRequest& request) = 0;
  // Shows the modal print dialog on printer, whose choice of printer and settings the user may
  // change; true when the user chose to print, with request.PrintRange set.
  virtual bool PrintDialog(QPrinter& printer, PrintRequest& request) = 0;
  // Shows the modal printer setup dialog on printer; what the user sets stays in printer.
  virtual void PrinterSetupDialog(QPrinter& printer) = 0;
};

// The caption of a box of the given type: "Warning", "Error", "Information" or "Confirm".
QString MsgDlgCaption(MsgDlgType type);

// Shorthand for dialogs.MessageDlg({type, text, buttons, helpContext}).
int MessageDlg(Dialogs& dialogs, const QString& text, MsgDlgType type, MsgDlgButtons buttons,
               int helpContext = 0);

}  // namespace veskor
