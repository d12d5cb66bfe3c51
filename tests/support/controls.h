// A window's control found by its object name, as the tests drive the dialogs and forms.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace veskor::test {

// The child of parent of type T named name; a missing one throws, which fails the test.
template <class T>
T& Control(const QObject& parent, const char* name) {
  T* control = parent.findChild<T*>(QString::fromLatin1(name));
  if (control == nullptr) {
    throw std::logic_error(std::string("no control named ") + name);
  }
  return *control;
}

}  // namespace veskor::test
