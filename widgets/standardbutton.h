// The standard push button of the dialogs: an ordinary button that starts out 77 by 27.
#pragma once

#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStyle>

namespace veskor {

class StandardButton : public QPushButton {
  Q_OBJECT
 public:
  // A button 77 by 27 with no caption.
  explicit StandardButton(QWidget* parent = nullptr);
};

// A dialog's bitmap button (OK, Cancel, Help): the style's icon and the caption, 77 by 27 at
// topLeft. It never becomes the default by taking the focus; the dialog names its default.
QPushButton* NewDialogButton(QWidget* parent, const char* name, const QString& caption,
                             QStyle::StandardPixmap icon, QPoint topLeft);

}  // namespace veskor
