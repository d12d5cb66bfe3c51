// The help context numbers the program asks the help system for. Each is the identifier of its
// topic in resources/help/veskor.qhp; the numbers never change.
#pragma once

namespace veskor {

// F1 anywhere in the main window.
inline constexpr int kHelpMainWindow = 1;
inline constexpr int kHelpOptions = 29;
inline constexpr int kHelpDirectoryBrowser = 30;
inline constexpr int kHelpFind = 31;
// The question whether to open a file whose line breaks are of neither kind.
inline constexpr int kHelpUnknownFileType = 47;
// Today's pages: the option that opens and converts as veskor-convert --html5 does.
inline constexpr int kHelpTodaysPages = 48;

}  // namespace veskor
