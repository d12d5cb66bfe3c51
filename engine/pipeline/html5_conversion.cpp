#include "engine/html5/passes.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "engine/pipeline/pipeline.h"

namespace veskor {

void RunHtml5Conversion(const ConversionFiles& files, const Html5Settings& settings) {
  RunThroughWorkFiles(files, Html5PassChain(files.FileKind, settings));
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
