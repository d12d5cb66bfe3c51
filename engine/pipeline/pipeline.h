// The passes of one conversion connected in memory: the source is read once and the result
// written once, with no work files. The bytes are those of the chain through work files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/io/bytestream.h"
#include "engine/io/passio.h"
#include "engine/pipeline/conversion.h"
#include "engine/pipeline/fiber.h"

namespace veskor {

// A source that fits in this many bytes is converted on the calling thread (PipelineRunner); a
// longer one runs its passes side by side on threads joined by small bounded buffers.
inline constexpr std::size_t kPipelineWholeBound = 64 * 1024;
// The buffers of a PipelineRunner: small enough that all of them stay in the processor's cache.
inline constexpr std::size_t kRunnerBufferSize = 16 * 1024;
// The stack of each of its fibers; only the pages touched take memory. The address sanitizer's
// frames are much larger.
#if defined(VESKOR_FIBER_ASAN)
inline constexpr std::size_t kRunnerStackSize = 1024 * 1024;
#else
inline constexpr std::size_t kRunnerStackSize = 256 * 1024;
#endif

// Bytes held by the caller, handed out in order.
class SpanSource final : public ByteSource {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Collects what is written.
class VectorSink final : public ByteSink {
 public:
  void Write(const std::uint8_t* data, std::size_t n) override;
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The first source to its end, then the next, and so on.
class ChainedSource final : public ByteSource {
 public:
  explicit ChainedSource(std::vector<ByteSource*> parts) : parts_(std::move(parts)) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override;

 private:
  std::vector<ByteSource*> parts_;
  std::size_t current_ = 0;
};

// One pass of a chain, from the bytes before it to the next pass.
using PipelinePass = std::function<void(PassInput&, PassOutput&)>;

// Runs chains on the calling thread, each pass on a fiber of its own (engine/pipeline/fiber.h): a
// pass that needs bytes switches to the pass before it, which fills one buffer and switches back.
// The fibers' stacks and the buffers are made at the first run and kept for the next, so a
// worker that converts many files keeps one runner and allocates nothing per file. One run
// at a time.
class PipelineRunner {
 public:
  explicit PipelineRunner(std::size_t bufferSize = kRunnerBufferSize);
  ~PipelineRunner();
  PipelineRunner(const PipelineRunner&) = delete;
  PipelineRunner& operator=(const PipelineRunner&) = delete;

  // As RunPipeline, for a source of any length. A pass that stops reading (at a 0x1A) or fails
  // stops the passes before it; the first error is raised, and the bytes already written to
  // sink stay there.
  void Run(ByteSource& source, ByteSink& sink, const std::vector<PipelinePass>& chain);
  // The deepest use of any of its fibers' stacks so far, in bytes.
  std::size_t DeepestStackUse() const;

 private:
  struct Stage;
  class Pipe;
  static void RunStage(void* stage);

  std::size_t bufferSize_;
  std::vector<std::unique_ptr<Stage>> stages_;
  std::vector<std::unique_ptr<Pipe>> pipes_;
  std::unique_ptr<std::uint8_t[]> buffers_;
  std::size_t buffersFor_ = 0;
};

// Where a source ends: at its first 0x1A, as the Convert rules read a text file, or only at
// the end of its bytes, as HTML reads a page.
enum class SourceEnd { AtCtrlZ, AtLastByte };

// Runs chain from source into sink, the first pass reading source; an empty chain runs
// nothing. The first error of a pass is raised; bytes already written to the sink stay there.
// With SourceEnd::AtCtrlZ a stream that goes on behind a 0x1A is not waited for.
void RunPipeline(ByteSource& source, ByteSink& sink, const std::vector<PipelinePass>& chain,
                 std::size_t wholeBound = kPipelineWholeBound, SourceEnd end = SourceEnd::AtCtrlZ);

// The pass chain of RunConversion for kind; None has no passes.
std::vector<PipelinePass> ConversionPassChain(FileKind kind, bool oem, bool showHref);

// The passes of RunHtml5Conversion, for RunPipeline: the same bytes with no work files. They
// read the source whatever its line ends; None has no passes.
std::vector<PipelinePass> Html5PassChain(FileKind kind, const Html5Settings& settings);

// Runs chain through the work files of files, for RunConversion and RunHtml5Conversion: pass i
// reads the file pass i - 1 wrote (the first pass the input) and writes TempFile(i + 1), the last
// pass the output. A Unix file's first pass is left out: Open ran it into TempFile1. A failing
// pass ends the run with its FileError; the files before it stay written.
void RunThroughWorkFiles(const ConversionFiles& files, const std::vector<PipelinePass>& chain);

// Runs the pass chain of RunConversion for kind (None runs nothing) from source into sink.
// The first error of a pass is raised; bytes already written to the sink stay there.
void RunPipeline(ByteSource& source, ByteSink& sink, FileKind kind, bool oem, bool showHref,
                 std::size_t wholeBound = kPipelineWholeBound);

}  // namespace veskor
