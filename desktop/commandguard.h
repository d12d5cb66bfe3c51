// The standard handling of a command: an error raised inside it ends the command and is shown
// in the standard error box, and the program goes on.
#pragma once

#include <functional>

namespace veskor {

class Dialogs;

// Shows the hourglass cursor while it lives, so the cursor comes back however the work ends.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Runs command; a std::exception it raises is shown in an error box (caption "Error", the
// error's text, OK) and not passed on. Returns true when the command ended without an error.
bool RunCommand(Dialogs& dialogs, const std::function<void()>& command);

// command wrapped in RunCommand, ready to connect to a signal.
std::function<void()> Guarded(Dialogs& dialogs, std::function<void()> command);

}  // namespace veskor
