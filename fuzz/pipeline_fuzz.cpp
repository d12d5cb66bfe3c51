// The whole conversion through the in-memory pipeline over any bytes, against the chain of the
// byte-at-a-time reference passes. The first input byte picks the line-end kind, the options,
// fibers or threads, and the scan level; the second the size of each read and whether the
// fibers are those of a runner kept from input to input with buffers of three bytes.
#include <vector>

#include "engine/legacy/oem.h"
#include "engine/pipeline/pipeline.h"
#include "engine/simd/scan.h"
#include "fuzz/fuzz_pass.h"
#include "tests/support/reference_passes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  if (size < 2) {
    return 0;
  }
  constexpr FileKind kKinds[] = {FileKind::Unix, FileKind::Dos, FileKind::Unknown};
  const FileKind kind = kKinds[(data[0] & 0x03) % 3];
  const bool oem = (data[0] & 0x04) != 0;
  const bool showHref = (data[0] & 0x08) != 0;
  const bool onThreads = (data[0] & 0x10) != 0;
  const bool keptRunner = (data[1] & 0x80) != 0;
  const std::vector<ScanLevel>& levels = AvailableScanLevels();
  SetScanLevel(levels[(data[0] >> 5) % levels.size()]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  test::ViewSource source(bytes, static_cast<std::size_t>(data[1] & 0x7F) + 1);
  test::MemorySink sink;
  if (keptRunner && !onThreads) {
    static PipelineRunner runner(3);
    runner.Run(source, sink, ConversionPassChain(kind, oem, showHref));
  } else {
    // A bound of 0 holds nothing back: every pass runs on its own thread.
    RunPipeline(source, sink, kind, oem, showHref, onThreads ? 0 : kPipelineWholeBound);
  }

  std::string expected =
      kind == FileKind::Unix ? reference::ConvertUnixToDos(bytes) : std::string(bytes);
  expected = reference::DecodeCharRefs(reference::StripMarkup(expected, showHref));
  if (oem) {
    expected = reference::ConvertToOem(expected, kAnsiToOem);
  }
  fuzz::Check(sink.Bytes() == expected, "pipeline output differs from the reference chain");
  return 0;
}
