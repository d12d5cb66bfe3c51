// The options the whole program shares, and their reading and writing in the settings file.
#pragma once

#include <string>

#include "platform/inifile.h"

namespace veskor {

// The status line's text before the output directory.
inline constexpr const char* kOutputDirPrefix = "Output Directory: ";

// The options of one run. Before LoadOptions the Booleans are off and the texts empty.
struct AppOptions {
  bool ShowHints = false;
  bool SavePos = false;
  bool Oem = false;
  bool ShowHref = false;
  bool SameDir = false;
  std::string WorkDir;
  std::string OutputDir;
  std::string SavedOutputDir;  // set aside while SameDir is on; never stored
};

// The result editor's word wrap, which the editor holds itself, as the options see it.
struct WordWrapAccess {
  virtual ~WordWrapAccess() = default;
  // The editor's current word wrap.
  virtual bool WordWrap() const = 0;
  // Switches the editor's word wrap.
  virtual void SetWordWrap(bool on) = 0;
};

// The full path of the settings file: ConfigDirectory() + the program file's name with ".INI".
std::string IniFileName();

// Reads WordWrap (applied to editor at once), ShowHints, SavePos, OEM, ShowHref, SameDir,
// WorkDir and OutputDir from section Options, in that order; absent or invalid values give
// the defaults (on, on, on, off, off, off, HomeDirectory(), HomeDirectory()).
void LoadOptions(const IniFile& ini, AppOptions& options, WordWrapAccess& editor);

// Writes Program/Version "VESKOR 1.1", then WordWrap, OutputDir, ShowHints, SavePos, OEM,
// ShowHref, SameDir and WorkDir to section Options, in that order. A refused write throws
// FileError and the writes after it are not made.
void StoreOptions(IniFile& ini, const AppOptions& options, const WordWrapAccess& editor);

}  // namespace veskor
