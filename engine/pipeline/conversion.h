// The conversion job: the names the Open and Convert commands share, and the pass chain.
#pragma once

#include <cstddef>
#include <string>

#include "engine/html5/encoding.h"
#include "engine/legacy/filekind.h"

namespace veskor {

// The names of the work files inside a work directory (engine/io/workdir.h).
inline constexpr const char* kTempFile1Name = "TEMP01.@@@";
inline constexpr const char* kTempFile2Name = "TEMP02.@@@";
inline constexpr const char* kTempFile3Name = "TEMP03.@@@";
// The main window's conversion result before the editor saves it under the output name.
inline constexpr const char* kResultFileName = "TEMP04.@@@";

struct ConversionFiles {
  std::string InputFile;
  std::string TempFile1;
  std::string TempFile2;
  // The decoded text between the last two passes of the Unix chain with OEM output: neither
  // TempFile1 (the normalised source, reused by every later Convert) nor TempFile2 (its source).
  std::string TempFile3;
  std::string OutputFile;
  // None before the first Open.
  veskor::FileKind FileKind = veskor::FileKind::None;

  // Sets the three work-file names inside workDir (which ends with a separator).
  void SetWorkFiles(const std::string& workDir);
};

// Runs the pass chain for files.FileKind into files.OutputFile; with FileKind None it runs
// nothing. A failing pass ends the chain with its FileError.
void RunConversion(const ConversionFiles& files, bool oem, bool showHref);

// How a page is converted with the --html5 passes.
struct Html5Settings {
  TextEncoding encoding = TextEncoding::Utf8;
  std::size_t bomLength = 0;
  bool oem = false;
  bool showHref = false;
  std::size_t Width = 0;  // display columns to wrap the text at; 0 leaves lines unwrapped
  // The output's encoding without oem: UTF-8, or Windows-1252 for the single-byte result.
  TextEncoding output = TextEncoding::Utf8;
};

// The chain of RunConversion with the --html5 passes, through the same work files.
void RunHtml5Conversion(const ConversionFiles& files, const Html5Settings& settings);

}  // namespace veskor
