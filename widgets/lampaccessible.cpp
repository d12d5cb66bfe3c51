/*
 * Presents a lamp to assistive technology as a check box when it has an "on" light and as a
 * picture otherwise. Role, state and actions ask the lamp each time, so a later SetOnLight shows
 * in the next query.
 */
#include "widgets/lampaccessible.h"

#include "widgets/lamp.h"

namespace veskor {

namespace {

QAccessibleInterface* LampAccessibleFactory(const QString& className, QObject* object) {
  // Qt also tries the names of base classes, so this can serve a class derived from Lamp.
  if (className == QLatin1String(Lamp::staticMetaObject.className()) && object != nullptr &&
      object->isWidgetType()) {
    return new LampAccessible(static_cast<Lamp*>(object));
  }
  return nullptr;
}

}  // namespace

LampAccessible::LampAccessible(Lamp* lamp) : QAccessibleWidget(lamp) {}

Lamp* LampAccessible::Light() const {
  return static_cast<Lamp*>(widget());
}

QAccessible::Role LampAccessible::role() const {
  return Light()->OnLight() ? QAccessible::CheckBox : QAccessible::Graphic;
}

QAccessible::State LampAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  if (Light()->OnLight()) {
    state.checkable = true;
    state.checked = Light()->Checked();
  }
  return state;
}

QStringList LampAccessible::actionNames() const {
  if (!Light()->OnLight()) {
    return QAccessibleWidget::actionNames();
  }
  return {toggleAction()};
}

void LampAccessible::doAction(const QString& actionName) {
  // Press is accepted too, although actionNames lists only toggle.
  if (Light()->OnLight() && (actionName == toggleAction() || actionName == pressAction())) {
    Light()->Click();
    return;
  }
  QAccessibleWidget::doAction(actionName);
}

void InstallLampAccessible() {
  // installFactory returns nothing, so the comma supplies the value for the static, whose
  // initializer runs once.
  static const bool installed = (QAccessible::installFactory(LampAccessibleFactory), true);
  (void)installed;
}

}  // namespace veskor
