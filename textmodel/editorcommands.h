// Carrying out an editor command on a text model, with the clipboard and the beep supplied
// by whoever shows the model.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "textmodel/keytable.h"
#include "textmodel/textmodel.h"

namespace veskor {

class EditorServices {
 public:
  virtual ~EditorServices() = default;
  // The system's default beep.
  virtual void Beep() = 0;
  // Puts bytes (LF at line breaks) on the clipboard as plain text, replacing what it held.
  virtual void SetClipboardText(const std::string& bytes) = 0;
  // The clipboard's plain text as bytes; nothing when it holds no text.
  virtual std::optional<std::string> ClipboardText() = 0;
};

// The editor's text as other programs on this system take it: each CR LF as LF.
std::string ClipboardFromText(std::string_view text);
// Clipboard text as the editor takes it: CR LF, a lone CR and a lone LF each a line break
// (CR LF), since programs here separate lines with LF.
std::string TextFromClipboard(std::string_view clipboard);

// Undo; beeps when there is nothing to undo or the text is read-only.
void UndoOrBeep(TextModel& model, EditorServices& services);
void RedoOrBeep(TextModel& model, EditorServices& services);
// The selection to the clipboard; nothing without a selection.
void CopySelection(TextModel& model, EditorServices& services);
// Copy, then delete the selection; nothing without a selection or while read-only.
void CutSelection(TextModel& model, EditorServices& services);
// The clipboard's text in place of the selection; nothing while read-only or without text.
void PasteClipboard(TextModel& model, EditorServices& services);

// Carries out command (ccNone does nothing).
void RunEditorCommand(TextModel& model, EditorCommand command, EditorServices& services);

}  // namespace veskor
