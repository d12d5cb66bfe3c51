/*
 * Carries the shared options between the settings file and the running program. Word wrap bypasses
 * AppOptions and goes straight to and from the editor. LoadOptions and StoreOptions each spell out
 * the key names, so a key changed in one must change in the other or its stored value is no longer
 * read back.
 */
#include "settings/appoptions.h"

#include <filesystem>
#include <system_error>

#include "engine/paths.h"

namespace veskor {

namespace {

constexpr const char* kProgram = "Program";
constexpr const char* kOptions = "Options";

// Resolves the link to the running executable, so a start through a symbolic link still yields the
// real file's name; a failed read falls back to "veskor".
std::string ProgramFileName() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("veskor") : FileNamePart(exe.string());
}

}  // namespace

std::string IniFileName() {
  // The limit applies to the joined path, directory included.
  return CutText(ConfigDirectory() + ReplaceExtension(ProgramFileName(), ".INI"),
                 PathTextMax(kNativePathStyle));
}

void LoadOptions(const IniFile& ini, AppOptions& options, WordWrapAccess& editor) {
  editor.SetWordWrap(ini.ReadBool(kOptions, "WordWrap", true));
  options.ShowHints = ini.ReadBool(kOptions, "ShowHints", true);
  options.SavePos = ini.ReadBool(kOptions, "SavePos", true);
  options.Oem = ini.ReadBool(kOptions, "OEM", false);
  options.ShowHref = ini.ReadBool(kOptions, "ShowHref", false);
  options.SameDir = ini.ReadBool(kOptions, "SameDir", false);
  // The program's own directory is not the user's to write in: both default to home.
  options.WorkDir = ini.ReadString(kOptions, "WorkDir", HomeDirectory());
  options.OutputDir = ini.ReadString(kOptions, "OutputDir", HomeDirectory());
}

void StoreOptions(IniFile& ini, const AppOptions& options, const WordWrapAccess& editor) {
  // LoadOptions does not read this value back.
  ini.WriteString(kProgram, "Version", "VESKOR 1.1");
  // Asks the editor now, so a switch made since loading is stored.
  ini.WriteBool(kOptions, "WordWrap", editor.WordWrap());
  ini.WriteString(kOptions, "OutputDir", options.OutputDir);
  ini.WriteBool(kOptions, "ShowHints", options.ShowHints);
  ini.WriteBool(kOptions, "SavePos", options.SavePos);
  ini.WriteBool(kOptions, "OEM", options.Oem);
  ini.WriteBool(kOptions, "ShowHref", options.ShowHref);
  ini.WriteBool(kOptions, "SameDir", options.SameDir);
  ini.WriteString(kOptions, "WorkDir", options.WorkDir);
}

}  // namespace veskor
