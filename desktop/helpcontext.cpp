/*
 * Keeps a widget's help number in a dynamic property and finds the number for a request by
 * climbing from the widget to its window.
 */
#include "desktop/helpcontext.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

#include "desktop/application.h"

namespace veskor {

namespace {

constexpr const char* kHelpContextProperty = "veskorHelpContext";

}  // namespace

void SetHelpContext(QWidget& widget, int context) {
  widget.setProperty(kHelpContextProperty, context);
}

int HelpContext(const QWidget& widget) {
  // An unset property reads as an invalid QVariant, whose toInt gives 0.
  return widget.property(kHelpContextProperty).toInt();
}

int HelpContextFrom(const QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (const int context = HelpContext(*widget); context != 0) {
      return context;
    }
    // A dialog's parent is the window it stands over; its number is not the dialog's.
    if (widget->isWindow()) {
      break;
    }
  }
  return 0;
}

void ConnectHelpButton(QAbstractButton& button, Application& app) {
  // The context is looked up at each click; app as receiver ends the connection when it is
  // destroyed.
  QObject::connect(&button, &QAbstractButton::clicked, &app, [&app, &button] {
    if (const int context = HelpContextFrom(&button); context != 0) {
      app.Help(HelpCommand::Context, context);
    }
  });
}

}  // namespace veskor
