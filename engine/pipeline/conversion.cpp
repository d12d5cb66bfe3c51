#include "engine/pipeline/conversion.h"

#include "engine/legacy/passes.h"

namespace veskor {

void ConversionFiles::SetWorkFiles(const std::string& workDir) {
  TempFile1 = workDir + kTempFile1Name;
  TempFile2 = workDir + kTempFile2Name;
  TempFile3 = workDir + kTempFile3Name;
}

void RunConversion(const ConversionFiles& files, bool oem, bool showHref) {
  if (files.FileKind == FileKind::Dos || files.FileKind == FileKind::Unknown) {
    StripMarkup(files.InputFile, files.TempFile1, showHref);
    if (oem) {
      DecodeCharRefs(files.TempFile1, files.TempFile2);
      ConvertToOem(files.TempFile2, files.OutputFile);
    } else {
      DecodeCharRefs(files.TempFile1, files.OutputFile);
    }
  } else if (files.FileKind == FileKind::Unix) {
    StripMarkup(files.TempFile1, files.TempFile2, showHref);
    if (oem) {
      DecodeCharRefs(files.TempFile2, files.TempFile3);
      ConvertToOem(files.TempFile3, files.OutputFile);
    } else {
      DecodeCharRefs(files.TempFile2, files.OutputFile);
    }
  }
}

}  // namespace veskor
