#include "settingsfile/appoptions.h"

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "engine/io/paths.h"
#include "engine/version.h"

namespace veskor {

namespace {

std::string ProgramFileName() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("veskor") : FileNamePart(exe.string());
}

constexpr std::size_t kOptionCount = std::size(kOptionKeys);

// Each place of the store order is taken by exactly one key.
constexpr bool StorePlacesArePermutation() {
  for (std::size_t place = 0; place < kOptionCount; ++place) {
    std::size_t holders = 0;
    for (const OptionKey& option : kOptionKeys) {
      holders += option.StorePlace == static_cast<int>(place) ? 1 : 0;
    }
    if (holders != 1) {
      return false;
    }
  }
  return true;
}
static_assert(StorePlacesArePermutation());

// Today's pages is written only once it has been on: a settings file of a user who never
// switched it on stays as it was.
bool LeftUnwritten(const IniFile& ini, const AppOptions& options, const OptionKey& option) {
  return option.Flag == &AppOptions::Html5 && !options.Html5 &&
         !ini.HasKey(kOptionsSection, option.Key);
}

}  // namespace

std::string IniFileName() {
  return CutText(ConfigDirectory() + ReplaceExtension(ProgramFileName(), ".INI"),
                 PathTextMax(kNativePathStyle));
}

void LoadOptions(const IniFile& ini, AppOptions& options, WordWrapAccess& editor) {
  for (const OptionKey& option : kOptionKeys) {
    if (option.Type == OptionType::Text) {
      // The program's own directory is not the user's to write in: the texts default to home.
      options.*option.Text = ini.ReadString(kOptionsSection, option.Key, HomeDirectory());
    } else if (option.Flag != nullptr) {
      options.*option.Flag = ini.ReadBool(kOptionsSection, option.Key, option.Default);
    } else {
      editor.SetWordWrap(ini.ReadBool(kOptionsSection, option.Key, option.Default));
    }
  }
}

void StoreOptions(IniFile& ini, const AppOptions& options, const WordWrapAccess& editor) {
  ini.WriteString(kProgramSection, kVersionKey, kProductVersion);
  for (int place = 0; place < static_cast<int>(kOptionCount); ++place) {
    for (const OptionKey& option : kOptionKeys) {
      if (option.StorePlace != place || LeftUnwritten(ini, options, option)) {
        continue;
      }
      if (option.Type == OptionType::Text) {
        ini.WriteString(kOptionsSection, option.Key, options.*option.Text);
      } else if (option.Flag != nullptr) {
        ini.WriteBool(kOptionsSection, option.Key, options.*option.Flag);
      } else {
        ini.WriteBool(kOptionsSection, option.Key, editor.WordWrap());
      }
    }
  }
}

}  // namespace veskor
