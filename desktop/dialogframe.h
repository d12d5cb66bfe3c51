// The frame a fixed dialog asks the window manager for: a caption, no minimise, maximise or
// resize, and at most the system menu with Close.
#pragma once

class QWidget;

namespace veskor {

// What the frame offers besides the caption.
enum class FrameButtons { None, SystemMenu };

// Asks the window manager for dialog's fixed frame with only buttons, in every form the window
// managers read: the window flags now, the window type and the Motif hints at each showing (off
// X11 only the flags). Call instead of setWindowFlags.
void AskForFixedDialogFrame(QWidget& dialog, FrameButtons buttons);

}  // namespace veskor
