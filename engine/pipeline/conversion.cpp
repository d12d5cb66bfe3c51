#include "engine/pipeline/conversion.h"

#include <iterator>
#include <stdexcept>

#include "engine/legacy/passes.h"
#include "engine/pipeline/pipeline.h"

namespace veskor {

void ConversionFiles::SetWorkFiles(const std::string& workDir) {
  TempFile1 = workDir + kTempFile1Name;
  TempFile2 = workDir + kTempFile2Name;
  TempFile3 = workDir + kTempFile3Name;
}

void RunThroughWorkFiles(const ConversionFiles& files, const std::vector<PipelinePass>& chain) {
  const std::string* const workFiles[] = {&files.TempFile1, &files.TempFile2, &files.TempFile3};
  if (chain.size() > std::size(workFiles) + 1) {
    throw std::logic_error("a pass chain longer than the work files");
  }
  // Open has already written a Unix source's copy with CR LF breaks, the first pass's result,
  // to TempFile1: every Convert starts from it.
  const std::size_t first = files.FileKind == FileKind::Unix ? 1 : 0;
  for (std::size_t i = first; i < chain.size(); ++i) {
    const std::string& source = i == 0 ? files.InputFile : *workFiles[i - 1];
    const std::string& destination = i + 1 == chain.size() ? files.OutputFile : *workFiles[i];
    RunFilePass(source, destination, chain[i]);
  }
}

void RunConversion(const ConversionFiles& files, bool oem, bool showHref) {
  RunThroughWorkFiles(files, ConversionPassChain(files.FileKind, oem, showHref));
}

}  // namespace veskor
