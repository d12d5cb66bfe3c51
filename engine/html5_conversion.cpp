#include "engine/html5_passes.h"

namespace veskor {

void RunHtml5Conversion(const ConversionFiles& files, const Html5Settings& settings) {
  const OutputEncoding output = OutputFor(settings.encoding, settings.oem);
  // The work files as RunConversion uses them: the decoded text goes straight to the output,
  // or with OEM output through one more file to the pass that ends its lines.
  const auto chain = [&](const std::string& source, const std::string& stripped,
                         const std::string& decoded) {
    Html5StripMarkup(source, stripped, settings.showHref, settings.bomLength);
    if (settings.oem) {
      Html5DecodeRefs(stripped, decoded, settings.encoding, output);
      EndLinesWithCrLf(decoded, files.OutputFile);
    } else {
      Html5DecodeRefs(stripped, files.OutputFile, settings.encoding, output);
    }
  };
  if (files.FileKind == "dos" || files.FileKind == "bad") {
    chain(files.InputFile, files.TempFile1, files.TempFile2);
  } else if (files.FileKind == "unix") {
    chain(files.TempFile1, files.TempFile2, files.TempFile3);
  }
}

}  // namespace veskor
