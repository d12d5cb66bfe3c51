/*
 * Carries out editor commands by trying caret movements, then markers, then editing, and stopping
 * at the first group that knows the command. The model does the editing, while the clipboard and
 * the beep are reached through EditorServices. Text is converted on its way across: CR LF inside
 * the model, LF on the clipboard.
 */
#include "textmodel/editorcommands.h"

namespace veskor {

std::string ClipboardFromText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped, so a lone CR survives: CR CR LF becomes CR LF.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string TextFromClipboard(std::string_view clipboard) {
  std::string out;
  // A guess at the growth from LF to CR LF; more line breaks than that only cost a reallocation.
  out.reserve(clipboard.size() + clipboard.size() / 16);
  for (std::size_t i = 0; i < clipboard.size(); ++i) {
    const char c = clipboard[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < clipboard.size() && clipboard[i + 1] == '\n') {
        // The LF of a pair is consumed with its CR, or one break would become two. LF followed by
        // CR is no pair and gives two breaks.
        ++i;
      }
    } else {
      out += c;
    }
  }
  return out;
}

void UndoOrBeep(TextModel& model, EditorServices& services) {
  if (!model.Undo()) {
    services.Beep();
  }
}

void RedoOrBeep(TextModel& model, EditorServices& services) {
  if (!model.Redo()) {
    services.Beep();
  }
}

void CopySelection(TextModel& model, EditorServices& services) {
  if (model.HasSelection()) {
    services.SetClipboardText(ClipboardFromText(model.SelectedText()));
  }
}

void CutSelection(TextModel& model, EditorServices& services) {
  // Read-only is tested before the clipboard is touched, so a refused cut leaves the clipboard's
  // contents alone, whereas CopySelection works on read-only text too.
  if (model.HasSelection() && !model.ReadOnly()) {
    // The text has to be taken before DeleteSelection, which removes what SelectedText returns.
    services.SetClipboardText(ClipboardFromText(model.SelectedText()));
    model.DeleteSelection();
  }
}

void PasteClipboard(TextModel& model, EditorServices& services) {
  if (model.ReadOnly()) {
    return;
  }
  // Tests for the presence of text, not its length: an empty string still reaches Paste.
  if (const auto text = services.ClipboardText()) {
    model.Paste(TextFromClipboard(*text));
  }
}

namespace {

// Moves the caret as a movement command says; false for any other command.
bool MoveCaretFor(TextModel& model, EditorCommand command) {
  struct Movement {
    EditorCommand command;
    Move move;
    bool extend;
  };
  // Each movement appears twice, once moving the caret plainly and once extending the selection. A
  // new movement command needs a row here, or it falls through to the editing commands and does
  // nothing.
  static constexpr Movement kMovements[] = {
      {ccLeft, Move::Left, false},
      {ccRight, Move::Right, false},
      {ccUp, Move::Up, false},
      {ccDown, Move::Down, false},
      {ccWordLeft, Move::WordLeft, false},
      {ccWordRight, Move::WordRight, false},
      {ccHome, Move::Home, false},
      {ccEnd, Move::End, false},
      {ccPrevPage, Move::PageUp, false},
      {ccNextPage, Move::PageDown, false},
      {ccTopOfPage, Move::TopOfPage, false},
      {ccBotOfPage, Move::BottomOfPage, false},
      {ccFirstPage, Move::TextStart, false},
      {ccLastPage, Move::TextEnd, false},
      {ccExtendLeft, Move::Left, true},
      {ccExtendRight, Move::Right, true},
      {ccExtendUp, Move::Up, true},
      {ccExtendDown, Move::Down, true},
      {ccExtendHome, Move::Home, true},
      {ccExtendEnd, Move::End, true},
      {ccExtendPgUp, Move::PageUp, true},
      {ccExtendPgDn, Move::PageDown, true},
      {ccExtWordLeft, Move::WordLeft, true},
      {ccExtWordRight, Move::WordRight, true},
      {ccExtTopOfPage, Move::TopOfPage, true},
      {ccExtBotOfPage, Move::BottomOfPage, true},
      {ccExtFirstPage, Move::TextStart, true},
      {ccExtLastPage, Move::TextEnd, true},
  };
  for (const Movement& m : kMovements) {
    if (m.command == command) {
      model.MoveCaret(m.move, m.extend);
      return true;
    }
  }
  return false;
}

// Goes to or sets the marker a marker command names; false for any other command.
bool UseMarkerFor(TextModel& model, EditorCommand command) {
  // Relies on the ten marker commands being consecutive in EditorCommand, so that the difference
  // is the marker's number: ccGotoMarker3 gives 3.
  if (command >= ccGotoMarker0 && command <= ccGotoMarker9) {
    model.GotoMarker(command - ccGotoMarker0);
    return true;
  }
  if (command >= ccSetMarker0 && command <= ccSetMarker9) {
    model.SetMarker(command - ccSetMarker0);
    return true;
  }
  return false;
}

// The commands that change the text, the insert mode or the clipboard; others do nothing.
void RunEditingCommand(TextModel& model, EditorCommand command, EditorServices& services) {
  switch (command) {
    case ccDel:
      model.DeleteChar();
      break;
    case ccBack:
      model.Backspace();
      break;
    case ccIns:
      model.SetInsertMode(!model.InsertMode());
      break;
    case ccNewLine:
      model.NewLine();
      break;
    case ccTab:
      model.InsertTab();
      break;
    case ccUndo:
      UndoOrBeep(model, services);
      break;
    case ccRedo:
      RedoOrBeep(model, services);
      break;
    case ccCut:
      CutSelection(model, services);
      break;
    case ccCopy:
      CopySelection(model, services);
      break;
    case ccPaste:
      PasteClipboard(model, services);
      break;
    // ccNone ends here, as does any command that no group handles.
    default:
      break;
  }
}

}  // namespace

void RunEditorCommand(TextModel& model, EditorCommand command, EditorServices& services) {
  // The helpers return whether they recognised the command, not whether the caret moved, so a
  // movement at the edge of the text does not go on to the editing commands.
  if (!MoveCaretFor(model, command) && !UseMarkerFor(model, command)) {
    RunEditingCommand(model, command, services);
  }
}

}  // namespace veskor
