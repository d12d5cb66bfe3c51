#include "widgets/pictures.h"

#include <QtGlobal>

// The resources live in a static library: nothing pulls their registration into a program
// unless something calls it, and the call must stand outside any namespace.
static void InitControlResources() {
  Q_INIT_RESOURCE(controls);
}

namespace veskor {

void RegisterControlPictures() {
  static const bool registered = (InitControlResources(), true);
  (void)registered;
}

}  // namespace veskor
