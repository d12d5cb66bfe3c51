// The passes of one conversion connected in memory: the source is read once and the result
// written once, with no work files. The bytes are those of the chain through work files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/bytestream.h"
#include "engine/passio.h"

namespace veskor {

// A source that fits in this many bytes is converted pass after pass in memory; a longer one
// runs its passes side by side on threads joined by small bounded buffers.
inline constexpr std::size_t kPipelineWholeBound = 64 * 1024;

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

// Runs chain from source into sink, the first pass reading source; an empty chain runs
// nothing. The first error of a pass is raised; bytes already written to the sink stay there.
void RunPipeline(ByteSource& source, ByteSink& sink, const std::vector<PipelinePass>& chain,
                 std::size_t wholeBound = kPipelineWholeBound);

// The pass chain of RunConversion for kind ("unix", "dos" or "bad"; any other has no passes).
std::vector<PipelinePass> ConversionPassChain(std::string_view kind, bool oem, bool showHref);

// Runs the pass chain of RunConversion for kind ("unix", "dos" or "bad"; any other runs
// nothing) from source into sink. The first error of a pass is raised; bytes already written
// to the sink stay there.
void RunPipeline(ByteSource& source, ByteSink& sink, std::string_view kind, bool oem, bool showHref,
                 std::size_t wholeBound = kPipelineWholeBound);

}  // namespace veskor
