/*
 * Names message boxes by type and packs loose arguments into one request for Dialogs.
 */
#include "desktop/dialogs.h"

namespace veskor {

QString MsgDlgCaption(MsgDlgType type) {
  switch (type) {
    case MsgDlgType::Warning:
      return QStringLiteral("Warning");
    case MsgDlgType::Error:
      return QStringLiteral("Error");
    case MsgDlgType::Information:
      return QStringLiteral("Information");
    case MsgDlgType::Confirmation:
      return QStringLiteral("Confirm");
  }
  return QString();
}

int MessageDlg(Dialogs& dialogs, const QString& text, MsgDlgType type, MsgDlgButtons buttons,
               int helpContext) {
  // The braces fill MessageRequest by position, so this order must follow its fields.
  return dialogs.MessageDlg({type, text, buttons, helpContext});
}

}  // namespace veskor
