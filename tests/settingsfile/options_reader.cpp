// Reads the options from the settings file named on the command line, as a new run of the
// program does, and prints them one a line, texts in hexadecimal so that any byte shows.
#include <cstdio>
#include <string>

#include "settingsfile/appoptions.h"
#include "settingsfile/inifile.h"
#include "tests/settingsfile/hex.h"

namespace {

struct Editor : veskor::WordWrapAccess {
  bool wrap = false;
  bool WordWrap() const override { return wrap; }
  void SetWordWrap(bool on) override { wrap = on; }
};

using veskor::test::Hex;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SETTINGS-FILE\n", argv[0]);
    return 2;
  }
  veskor::AppOptions options;
  Editor editor;
  veskor::LoadOptions(veskor::IniFile(argv[1]), options, editor);
  std::printf("WordWrap=%d\nShowHints=%d\nSavePos=%d\nOem=%d\nShowHref=%d\nSameDir=%d\n",
              editor.wrap, options.ShowHints, options.SavePos, options.Oem, options.ShowHref,
              options.SameDir);
  std::printf("WorkDir=%s\nOutputDir=%s\nSavedOutputDir=%s\n", Hex(options.WorkDir).c_str(),
              Hex(options.OutputDir).c_str(), Hex(options.SavedOutputDir).c_str());
  return 0;
}
