/*
 * Builds the dialogs' push buttons at a fixed 77 by 27; NewDialogButton needs a non-null parent,
 * whose style supplies the icon and which then owns the button.
 */
#include "widgets/standardbutton.h"

namespace veskor {

StandardButton::StandardButton(QWidget* parent) : QPushButton(parent) {
  resize(77, 27);
}

QPushButton* NewDialogButton(QWidget* parent, const char* name, const QString& caption,
                             QStyle::StandardPixmap icon, QPoint topLeft) {
  auto* button = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(topLeft.x(), topLeft.y(), 77, 27);
  button->setAutoDefault(false);
  return button;
}

}  // namespace veskor
