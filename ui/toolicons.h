// The pictures of the main window's tool buttons, drawn at run time.
#pragma once

#include <QIcon>

namespace veskor {

enum class ToolPicture {
  Exit,      // an open door
  Open,      // an open yellow folder
  Go,        // a red and yellow burst with an exclamation mark
  Save,      // a diskette
  SaveAs,    // a diskette with three dots
  Cut,       // scissors and a page
  Copy,      // two pages
  Paste,     // a clipboard with an arrow
  Find,      // a torch
  FindAgain  // a torch with three dots
};

// The picture in its normal colours and, for the disabled state, greyed.
QIcon ToolIcon(ToolPicture picture);

}  // namespace veskor
