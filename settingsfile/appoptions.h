// The options the whole program shares, and their reading and writing in the settings file.
#pragma once

#include <string>

#include "settingsfile/inifile.h"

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
  // Today's pages: Open and Convert as veskor-convert --html5 does.
  bool Html5 = false;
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

// Where the options stand in the settings file.
inline constexpr const char* kProgramSection = "Program";
inline constexpr const char* kVersionKey = "Version";
inline constexpr const char* kOptionsSection = "Options";

enum class OptionType { Boolean, Text };

// One key of section Options: its name, its type, the field it holds and its default.
struct OptionKey {
  const char* Key;
  OptionType Type;
  // The Boolean field; null for WordWrap, which the result editor holds (WordWrapAccess).
  bool AppOptions::*Flag;
  // The text field of a Text key.
  std::string AppOptions::*Text;
  // The default of a Boolean key; a Text key defaults to HomeDirectory().
  bool Default;
  // Where StoreOptions writes the key: 0 first, right after Program/Version.
  int StorePlace;
};

// Every key of section Options, in the order LoadOptions reads them. The Options dialog and the
// option lights find their keys here.
inline constexpr OptionKey kOptionKeys[] = {
    {"WordWrap", OptionType::Boolean, nullptr, nullptr, true, 0},
    {"ShowHints", OptionType::Boolean, &AppOptions::ShowHints, nullptr, true, 2},
    {"SavePos", OptionType::Boolean, &AppOptions::SavePos, nullptr, true, 3},
    {"OEM", OptionType::Boolean, &AppOptions::Oem, nullptr, false, 4},
    {"ShowHref", OptionType::Boolean, &AppOptions::ShowHref, nullptr, false, 5},
    {"SameDir", OptionType::Boolean, &AppOptions::SameDir, nullptr, false, 6},
    {"WorkDir", OptionType::Text, nullptr, &AppOptions::WorkDir, false, 7},
    {"OutputDir", OptionType::Text, nullptr, &AppOptions::OutputDir, false, 1},
    {"Html5", OptionType::Boolean, &AppOptions::Html5, nullptr, false, 8},
};

// The full path of the settings file: ConfigDirectory() + the program file's name with ".INI".
std::string IniFileName();

// Reads every key of kOptionKeys from section Options in the table's order (WordWrap, applied to
// editor at once, ShowHints, SavePos, OEM, ShowHref, SameDir, WorkDir, OutputDir, Html5); absent
// or invalid values give the table's defaults (on, on, on, off, off, off, HomeDirectory(),
// HomeDirectory(), off).
void LoadOptions(const IniFile& ini, AppOptions& options, WordWrapAccess& editor);

// Writes Program/Version (kProductVersion: "VESKOR" and the version), then every key of
// kOptionKeys to section Options by StorePlace (WordWrap, OutputDir, ShowHints, SavePos, OEM,
// ShowHref, SameDir, WorkDir, Html5; Html5 only when it is on or the file holds it already). A
// refused write throws FileError and the writes after it are not made.
void StoreOptions(IniFile& ini, const AppOptions& options, const WordWrapAccess& editor);

}  // namespace veskor
