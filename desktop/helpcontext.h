// Help context numbers carried by windows and controls, and the lookup that F1 and Help buttons
// use: the first non-zero number from a widget outwards through its parents to its window.
#pragma once

class QAbstractButton;
class QWidget;

namespace veskor {

class Application;

// Gives widget a help context; 0 takes it away.
void SetHelpContext(QWidget& widget, int context);
// The help context widget carries itself; 0 for none.
int HelpContext(const QWidget& widget);
// The first non-zero help context from widget outwards to its window; 0 when none has one.
int HelpContextFrom(const QWidget* widget);

// Makes button a Help button: clicking it asks app for the topic of the button's help context
// (its own, else its window's); the window stays open.
void ConnectHelpButton(QAbstractButton& button, Application& app);

}  // namespace veskor
