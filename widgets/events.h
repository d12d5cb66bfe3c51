// The event handler types of the program's controls and forms.
#pragma once

#include <functional>

class QObject;

namespace veskor {

// A plain notification; sender is the control or form that raises it.
using TNotifyEvent = std::function<void(QObject* sender)>;

// What a form does after its close handler has run: caHide closes it, caNone keeps it open.
enum class TCloseAction { caNone, caHide };

// A form's close handler; it may change action.
using TCloseEvent = std::function<void(QObject* sender, TCloseAction& action)>;

// A form's close-query handler: canClose arrives true; setting it false keeps the form open.
using TCloseQueryEvent = std::function<void(QObject* sender, bool& canClose)>;

}  // namespace veskor
