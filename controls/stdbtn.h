// The standard push button of the dialogs: an ordinary button that starts out 77 by 27.
#pragma once

#include <QPushButton>

namespace veskor {

class TStdBtn : public QPushButton {
  Q_OBJECT
 public:
  // A button 77 by 27 with no caption.
  explicit TStdBtn(QWidget* parent = nullptr);
};

}  // namespace veskor
