#include "engine/pipeline/pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/io/passio.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/fiber.h"

namespace veskor {

std::vector<PipelinePass> ConversionPassChain(FileKind kind, bool oem, bool showHref) {
  std::vector<PipelinePass> chain;
  if (kind == FileKind::None) {
    return chain;
  }
  if (kind == FileKind::Unix) {
    chain.emplace_back([](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); });
  }
  chain.emplace_back(
      [showHref](PassInput& in, PassOutput& out) { StripMarkup(in, out, showHref); });
  chain.emplace_back([](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); });
  if (oem) {
    chain.emplace_back([](PassInput& in, PassOutput& out) { ConvertToOem(in, out); });
  }
  return chain;
}

namespace {

using PassBody = PipelinePass;

// Thrown into a pass whose reader has stopped: a pass that met its end (a 0x1A) or failed
// reads no more, and what is written after that goes nowhere.
struct ReaderGone {};

// A ring of fixed buffers from one thread to the next: the writer fills a free buffer, the
// reader reads it in place and gives it back when it asks for the next. Nothing is allocated
// after the ring is made.
class RingPipe final : public LendingSource, public ByteSink {
 public:
  RingPipe() : storage_(std::make_unique_for_overwrite<std::uint8_t[]>(kSlots * kPassBufferSize)) {}

  // A free buffer for the writer to fill and Publish, or empty when the reader has gone.
  std::span<std::uint8_t> Acquire() {
    std::unique_lock lock(mutex_);
    if (filled_ == kSlots) {
      // A full ring waits until the reader has given back half of it: one wake-up for
      // several buffers, not one for each.
      writerWaits_ = true;
      changed_.wait(lock, [&] { return readerGone_ || filled_ <= kSlots / 2; });
      writerWaits_ = false;
    }
    if (readerGone_) {
      return {};
    }
    return {Slot((first_ + filled_) % kSlots), kPassBufferSize};
  }

  // Hands the reader the first n bytes of the buffer Acquire gave.
  void Publish(std::size_t n) {
    const std::lock_guard lock(mutex_);
    sizes_[(first_ + filled_) % kSlots] = n;
    ++filled_;
    if (readerWaits_) {
      changed_.notify_all();
    }
  }

  void Write(const std::uint8_t* data, std::size_t n) override {
    while (n > 0) {
      const std::span<std::uint8_t> free = Acquire();
      if (free.empty()) {
        throw ReaderGone{};
      }
      const std::size_t take = std::min(n, free.size());
      std::memcpy(free.data(), data, take);
      Publish(take);
      data += take;
      n -= take;
    }
  }

  std::span<const std::uint8_t> Lend() override {
    std::unique_lock lock(mutex_);
    if (lent_) {
      lent_ = false;
      first_ = (first_ + 1) % kSlots;
      --filled_;
      if (writerWaits_ && filled_ <= kSlots / 2) {
        changed_.notify_all();
      }
    }
    readerWaits_ = true;
    changed_.wait(lock, [&] { return filled_ > 0 || writerDone_; });
    readerWaits_ = false;
    if (filled_ > 0) {
      lent_ = true;
      return {Slot(first_), sizes_[first_]};
    }
    if (error_) {
      std::rethrow_exception(error_);
    }
    return {};
  }

  void WriterDone(std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    writerDone_ = true;
    error_ = std::move(error);
    changed_.notify_all();
  }

  void ReaderDone() {
    const std::lock_guard lock(mutex_);
    readerGone_ = true;
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kSlots = 8;

  std::uint8_t* Slot(std::size_t i) { return storage_.get() + i * kPassBufferSize; }

  std::unique_ptr<std::uint8_t[]> storage_;
  std::size_t sizes_[kSlots] = {};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t first_ = 0;   // the buffer the reader reads next, or holds
  std::size_t filled_ = 0;  // buffers published and not yet given back
  bool lent_ = false;
  bool writerWaits_ = false;
  bool readerWaits_ = false;
  bool writerDone_ = false;
  bool readerGone_ = false;
  std::exception_ptr error_;
};

// Reads source into ring until its end or, with SourceEnd::AtCtrlZ, its first 0x1A (nothing
// after one counts), or until the reader goes.
void ReadAhead(ByteSource& source, RingPipe& ring, SourceEnd end) {
  try {
    for (;;) {
      const std::span<std::uint8_t> free = ring.Acquire();
      if (free.empty()) {
        break;
      }
      const std::size_t n = source.Read(free.data(), free.size());
      if (n == 0) {
        break;
      }
      const bool ends = end == SourceEnd::AtCtrlZ && IndexOf(free.first(n), kCtrlZ) < n;
      ring.Publish(n);
      if (ends) {
        break;
      }
    }
  } catch (...) {
    ring.WriterDone(std::current_exception());
    return;
  }
  ring.WriterDone(nullptr);
}

// Each pass on a thread of its own and a thread that reads ahead, joined by rings: the passes
// of a large file overlap, and the first pass does not wait for the system's reads.
void RunOnThreads(ByteSource& source, ByteSink& sink, const std::vector<PassBody>& chain,
                  SourceEnd end) {
  // pipes[0] holds the source's bytes; pipes[i + 1] what pass i writes for the next.
  std::vector<RingPipe> pipes(chain.size());
  std::vector<std::jthread> threads;
  auto runPass = [&](std::size_t i) {
    RingPipe& input = pipes[i];
    const bool last = i + 1 == chain.size();
    try {
      PassInput in(input);
      PassOutput out(last ? sink : static_cast<ByteSink&>(pipes[i + 1]));
      RunPass(in, out, chain[i]);
    } catch (const ReaderGone&) {
    } catch (...) {
      // When it stops reading, its own source is told.
      input.ReaderDone();
      if (!last) {
        pipes[i + 1].WriterDone(std::current_exception());
        return;
      }
      throw;
    }
    input.ReaderDone();
    if (!last) {
      pipes[i + 1].WriterDone(nullptr);
    }
  };
  try {
    threads.emplace_back([&] { ReadAhead(source, pipes[0], end); });
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      threads.emplace_back(runPass, i);
    }
  } catch (...) {
    // No thread to be had: the ones already started end when their reader goes.
    for (RingPipe& pipe : pipes) {
      pipe.ReaderDone();
    }
    throw;
  }
  runPass(chain.size() - 1);
}

}  // namespace

// One pass of a run and the fiber it runs on.
struct PipelineRunner::Stage {
  Stage() : fiber(kRunnerStackSize) {}

  FiberContext fiber;
  const PipelinePass* body = nullptr;
  ByteSource* source = nullptr;  // for the first pass
  ByteSink* sink = nullptr;      // for the last pass
  Pipe* input = nullptr;         // from the pass before; null for the first
  Pipe* output = nullptr;        // to the pass after; null for the last
  // What resumes this fiber, and what it goes back to: the next pass, or the caller.
  FiberContext* reader = nullptr;
  std::span<std::uint8_t> inBuffer;  // the first pass's
  std::span<std::uint8_t> outBuffer;
  std::exception_ptr error;
};

// The hand-over of one buffer at a time from a pass's writer to the next pass's reader, which
// reads it in place. The reader switches to the writer when it wants the next bytes; the writer
// switches back when it has a buffer full, or has ended.
class PipelineRunner::Pipe final : public LendingSource, public ByteSink {
 public:
  void Reset(FiberContext& writer, FiberContext& reader) {
    writer_ = &writer;
    reader_ = &reader;
    data_ = nullptr;
    left_ = 0;
    started_ = false;
    writerDone_ = false;
    readerGone_ = false;
    error_ = nullptr;
  }

  // The writer's bytes stay put until the next call: only then does the writer go on.
  std::span<const std::uint8_t> Lend() override {
    if (!writerDone_) {
      started_ = true;
      reader_->SwitchTo(*writer_);
    }
    if (left_ > 0) {
      return {data_, std::exchange(left_, 0)};
    }
    if (error_) {
      std::rethrow_exception(error_);
    }
    return {};
  }

  void Write(const std::uint8_t* data, std::size_t n) override {
    if (readerGone_) {
      throw ReaderGone{};
    }
    if (n == 0) {
      return;
    }
    data_ = data;
    left_ = n;
    writer_->SwitchTo(*reader_);
    // Back when the reader is done with the bytes, or has gone.
    if (readerGone_) {
      throw ReaderGone{};
    }
  }

  bool ReaderIsGone() const { return readerGone_; }

  // The writer's pass has ended; error is its failure, for the reader to raise.
  void WriterDone(std::exception_ptr error) {
    writerDone_ = true;
    error_ = std::move(error);
  }

  // The reader reads no more: a writer suspended in Write goes on, to end its pass.
  void ReaderDone() {
    readerGone_ = true;
    left_ = 0;
    if (started_ && !writerDone_) {
      reader_->SwitchTo(*writer_);
    }
  }

 private:
  FiberContext* writer_ = nullptr;
  FiberContext* reader_ = nullptr;
  const std::uint8_t* data_ = nullptr;
  std::size_t left_ = 0;
  bool started_ = false;
  bool writerDone_ = false;
  bool readerGone_ = false;
  std::exception_ptr error_;
};

PipelineRunner::PipelineRunner(std::size_t bufferSize)
    : bufferSize_(std::max<std::size_t>(bufferSize, 2)) {}

PipelineRunner::~PipelineRunner() = default;

void PipelineRunner::RunStage(void* arg) {
  Stage& stage = *static_cast<Stage*>(arg);
  {
    std::exception_ptr error;
    PassOutput out(stage.output != nullptr ? *stage.output : *stage.sink, stage.outBuffer);
    // The bytes written before a failure still reach the sink. No switch is made inside a
    // handler: the flush comes after it.
    try {
      if (stage.input != nullptr) {
        PassInput in(*stage.input);
        (*stage.body)(in, out);
      } else {
        PassInput in(*stage.source, stage.inBuffer);
        (*stage.body)(in, out);
      }
    } catch (...) {
      error = std::current_exception();
    }
    try {
      out.Flush();
    } catch (...) {
      if (!error) {
        error = std::current_exception();
      }
    }
    // A pass whose reader has gone ends quietly, whatever stopped it.
    if (stage.output != nullptr && stage.output->ReaderIsGone()) {
      error = nullptr;
    }
    if (stage.input != nullptr) {
      stage.input->ReaderDone();
    }
    if (stage.output != nullptr) {
      stage.output->WriterDone(std::move(error));
    } else {
      stage.error = std::move(error);
    }
  }
  stage.fiber.SwitchToForGood(*stage.reader);
}

void PipelineRunner::Run(ByteSource& source, ByteSink& sink,
                         const std::vector<PipelinePass>& chain) {
  if (chain.empty()) {
    return;
  }
  const std::size_t n = chain.size();
  while (stages_.size() < n) {
    stages_.push_back(std::make_unique<Stage>());
  }
  while (pipes_.size() + 1 < n) {
    pipes_.push_back(std::make_unique<Pipe>());
  }
  // Each pass writes from a buffer of its own, which the next pass reads; the first pass also
  // reads the source into one.
  if (buffersFor_ < n) {
    buffers_ = std::make_unique_for_overwrite<std::uint8_t[]>((n + 1) * bufferSize_);
    buffersFor_ = n;
  }
  FiberContext caller;
  for (std::size_t i = 0; i < n; ++i) {
    Stage& stage = *stages_[i];
    stage.body = &chain[i];
    stage.input = i > 0 ? pipes_[i - 1].get() : nullptr;
    stage.output = i + 1 < n ? pipes_[i].get() : nullptr;
    stage.source = &source;
    stage.sink = &sink;
    stage.reader = i + 1 < n ? &stages_[i + 1]->fiber : &caller;
    stage.inBuffer = {buffers_.get(), bufferSize_};
    stage.outBuffer = {buffers_.get() + (i + 1) * bufferSize_, bufferSize_};
    stage.error = nullptr;
    stage.fiber.Begin(&PipelineRunner::RunStage, &stage);
    if (stage.output != nullptr) {
      stage.output->Reset(stage.fiber, stages_[i + 1]->fiber);
    }
  }
  // The last pass pulls the bytes through the others; when it ends, every pass has ended.
  caller.SwitchTo(stages_[n - 1]->fiber);
  if (std::exception_ptr error = std::move(stages_[n - 1]->error)) {
    std::rethrow_exception(error);
  }
}

std::size_t PipelineRunner::DeepestStackUse() const {
  std::size_t deepest = 0;
  for (const std::unique_ptr<Stage>& stage : stages_) {
    deepest = std::max(deepest, stage->fiber.StackUsed());
  }
  return deepest;
}

std::size_t SpanSource::Read(std::uint8_t* buf, std::size_t max) {
  const std::size_t n = std::min(max, bytes_.size());
  if (n > 0) {
    std::memcpy(buf, bytes_.data(), n);
    bytes_ = bytes_.subspan(n);
  }
  return n;
}

void VectorSink::Write(const std::uint8_t* data, std::size_t n) {
  bytes_.insert(bytes_.end(), data, data + n);
}

std::size_t ChainedSource::Read(std::uint8_t* buf, std::size_t max) {
  for (; current_ < parts_.size(); ++current_) {
    if (const std::size_t n = parts_[current_]->Read(buf, max)) {
      return n;
    }
  }
  return 0;
}

void RunPipeline(ByteSource& source, ByteSink& sink, FileKind kind, bool oem, bool showHref,
                 std::size_t wholeBound) {
  RunPipeline(source, sink, ConversionPassChain(kind, oem, showHref), wholeBound);
}

void RunPipeline(ByteSource& source, ByteSink& sink, const std::vector<PipelinePass>& chain,
                 std::size_t wholeBound, SourceEnd end) {
  if (chain.empty()) {
    return;
  }
  // Grown as the bytes come, so that a small source takes little memory.
  const std::size_t limit = std::max<std::size_t>(wholeBound, 1) + 1;
  std::vector<std::uint8_t> head;
  std::size_t held = 0;
  while (held < limit) {
    head.resize(std::min(limit, held + kPassBufferSize));
    const std::size_t n = source.Read(head.data() + held, head.size() - held);
    // Nothing after a 0x1A counts: a stream that goes on behind one is not waited for.
    const std::size_t stop =
        end == SourceEnd::AtCtrlZ ? held + IndexOf({head.data() + held, n}, kCtrlZ) : held + n;
    if (n == 0 || stop < held + n) {
      head.resize(stop);
      SpanSource whole(head);
      PipelineRunner runner;
      runner.Run(whole, sink, chain);
      return;
    }
    held += n;
  }
  head.resize(held);
  SpanSource start(head);
  ChainedSource whole({&start, &source});
  RunOnThreads(whole, sink, chain, end);
}

}  // namespace veskor
