// What assistive technology sees of a lamp: a check box named by the lamp's accessible name,
// checked while it shows its "on" light, with a toggle action that clicks it.
#pragma once

#include <QAccessibleWidget>

namespace veskor {

class Lamp;

class LampAccessible : public QAccessibleWidget {
 public:
  explicit LampAccessible(Lamp* lamp);

  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

 private:
  Lamp* Light() const;
};

// Makes Qt's accessibility use LampAccessible for every lamp; any number of calls install it once.
void InstallLampAccessible();

}  // namespace veskor
