/*
 * Gives the button its starting size, which a layout may change.
 */
#include "controls/stdbtn.h"

namespace veskor {

TStdBtn::TStdBtn(QWidget* parent) : QPushButton(parent) {
  resize(77, 27);
}

}  // namespace veskor
