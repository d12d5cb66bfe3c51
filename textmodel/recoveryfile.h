// Unsaved text kept when the program is ended from outside (a signal, the display's loss): one
// private file a time, in the user's state directory, for the next start to name.
#pragma once

#include <string>
#include <vector>

#include "textmodel/textbuffer.h"

namespace veskor {

// $XDG_STATE_HOME/veskor/ when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/veskor/ (the home from the password file when HOME is unset); with the
// trailing separator. Empty when there is no home.
std::string RecoveryDirectory();

// Writes text as a save would into a new file of mode 0600 in RecoveryDirectory(), which is made
// with mode 0700 where missing and must be a directory of this user. The file is named as the
// last component of shownName ("UNSAVED.TXT" when it has none), with "-2", "-3", ... before the
// extension where that name is taken; no existing file is touched. Returns the new file's path.
// Throws FileError.
std::string WriteRecoveryFile(const TextBuffer& text, const std::string& shownName);

// The paths of the files in RecoveryDirectory(), sorted; none when it does not exist.
std::vector<std::string> RecoveryFiles();

}  // namespace veskor
