// The event handler types of the program's controls and forms.
#pragma once

#include <functional>

class QObject;

namespace veskor {

// A plain notification; sender is the control or form that raises it.
using NotifyEvent = std::function<void(QObject* sender)>;

// What a form does after its close handler has run: Hide closes it, None keeps it open.
enum class CloseAction { None, Hide };

// A form's close handler; it may change action.
using CloseEvent = std::function<void(QObject* sender, CloseAction& action)>;

// A form's close-query handler: canClose arrives true; setting it false keeps the form open.
using CloseQueryEvent = std::function<void(QObject* sender, bool& canClose)>;

}  // namespace veskor
