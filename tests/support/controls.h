// A window's control found by its object name, as the tests drive the dialogs and forms.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace veskor::test {

// The child of parent of type T named name; a missing one throws, which fails the test where
// it asked, with the type and the name.
template <class T>
T& Control(const QObject& parent, const QString& name) {
  T* control = parent.findChild<T*>(name);
  if (control == nullptr) {
    throw std::logic_error("no " + std::string(T::staticMetaObject.className()) + " named " +
                           name.toStdString());
  }
  return *control;
}

}  // namespace veskor::test
