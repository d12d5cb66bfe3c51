/*
 * Converts a page in one layout pass that writes UTF-8 text, plus a recoding pass when the output
 * is to be single-byte, and runs that chain through the work files.
 */
#include "engine/html5/passes.h"
#include "engine/html5/textlines.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "engine/pipeline/pipeline.h"

namespace veskor {

void RunHtml5Conversion(const ConversionFiles& files, const Html5Settings& settings) {
  // The --html5 chain reads the source as it is, whatever its line ends: Open's copy of a Unix
  // source with CR LF breaks is not its start.
  ConversionFiles source = files;
  if (source.FileKind != FileKind::None) {
    // RunThroughWorkFiles skips pass 0 for Unix, which here is the layout itself: a one-pass chain
    // would then run nothing. Dos makes it start at InputFile.
    source.FileKind = FileKind::Dos;
  }
  RunThroughWorkFiles(source, Html5PassChain(files.FileKind, settings));
}

std::vector<PipelinePass> Html5PassChain(FileKind kind, const Html5Settings& settings) {
  std::vector<PipelinePass> chain;
  if (kind == FileKind::None) {
    return chain;
  }
  // settings is captured by value because the chain outlives this call.
  chain.emplace_back([settings](PassInput& in, PassOutput& out) {
    // Stops early at the end of input, so a source shorter than bomLength is skipped whole.
    for (std::size_t n = 0; n < settings.bomLength && !in.PeekThroughEnd().empty(); ++n) {
      in.Skip(1);
    }
    const std::unique_ptr<TextLines> lines = settings.Width != 0
                                                 ? MakeWrappedTextLines(out, settings.Width)
                                                 : MakeUnwrappedTextLines(out);
    Html5Layout(in, *lines, settings.encoding, settings.showHref);
  });
  // oem takes precedence over output: with both oem and Windows1252 set, the result is Cp850.
  if (settings.oem) {
    chain.emplace_back(
        [](PassInput& in, PassOutput& out) { RecodeUtf8(in, out, OutputEncoding::Cp850); });
  } else if (settings.output == TextEncoding::Windows1252) {
    chain.emplace_back(
        [](PassInput& in, PassOutput& out) { RecodeUtf8(in, out, OutputEncoding::Windows1252); });
  }
  return chain;
}

}  // namespace veskor
