#include "engine/html5/passes.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "engine/pipeline/pipeline.h"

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
  if (files.FileKind == FileKind::Dos || files.FileKind == FileKind::Unknown) {
    chain(files.InputFile, files.TempFile1, files.TempFile2);
  } else if (files.FileKind == FileKind::Unix) {
    chain(files.TempFile1, files.TempFile2, files.TempFile3);
  }
}

std::vector<PipelinePass> Html5PassChain(FileKind kind, const Html5Settings& settings) {
  std::vector<PipelinePass> chain;
  if (kind == FileKind::None) {
    return chain;
  }
  if (kind == FileKind::Unix) {
    chain.emplace_back([](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); });
  }
  chain.emplace_back([settings](PassInput& in, PassOutput& out) {
    for (std::size_t n = 0; n < settings.bomLength && !in.AtEnd(); ++n) {
      in.ReadChar();
    }
    Html5StripMarkup(in, out, settings.showHref);
  });
  const OutputEncoding output = OutputFor(settings.encoding, settings.oem);
  chain.emplace_back([settings, output](PassInput& in, PassOutput& out) {
    Html5DecodeRefs(in, out, settings.encoding, output);
  });
  if (settings.oem) {
    chain.emplace_back([](PassInput& in, PassOutput& out) { EndLinesWithCrLf(in, out); });
  }
  return chain;
}

}  // namespace veskor
