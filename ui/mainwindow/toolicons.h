// The pictures of the main window's tool buttons, made by the picture generator and kept in
// resources/tools/ (resource prefix ":/tools/").
#pragma once

#include <QIcon>
#include <QString>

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

// The picture's resource name, such as "SAVE_AS"; its disabled look is the name with "_GREY".
QString ToolPictureName(ToolPicture picture);

// The picture in its normal colours and, for the disabled state, greyed (Go: Qt's own greying).
// Each at 1x and 2x, picked by the device pixel ratio asked for.
QIcon ToolIcon(ToolPicture picture);

}  // namespace veskor
