#include "engine/pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/passes.h"
#include "engine/passio.h"

namespace veskor {

std::vector<PipelinePass> ConversionPassChain(std::string_view kind, bool oem, bool showHref) {
  std::vector<PipelinePass> chain;
  if (kind != "unix" && kind != "dos" && kind != "bad") {
    return chain;
  }
  if (kind == "unix") {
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

// A bounded hand-over of chunks from one pass's writer to the next pass's reader.
class PassPipe final : public ByteSource, public ByteSink {
 public:
  void Write(const std::uint8_t* data, std::size_t n) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return readerGone_ || chunks_.size() < kDepth; });
    if (readerGone_) {
      throw ReaderGone{};
    }
    chunks_.emplace_back(data, data + n);
    changed_.notify_all();
  }

  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !chunks_.empty() || writerDone_; });
    if (chunks_.empty()) {
      if (error_) {
        std::rethrow_exception(error_);
      }
      return 0;
    }
    std::vector<std::uint8_t>& front = chunks_.front();
    const std::size_t n = std::min(max, front.size() - offset_);
    std::memcpy(buf, front.data() + offset_, n);
    offset_ += n;
    if (offset_ == front.size()) {
      chunks_.pop_front();
      offset_ = 0;
      changed_.notify_all();
    }
    return n;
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
    chunks_.clear();
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kDepth = 4;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> chunks_;
  std::size_t offset_ = 0;
  bool writerDone_ = false;
  bool readerGone_ = false;
  std::exception_ptr error_;
};

// Between passes in memory the buffers of the reader and writer need not be large: each run
// of many workers then stays small.
constexpr std::size_t kInMemoryBufferSize = 16 * 1024;

// Runs body over bytes held in memory, read in place, into sink.
void RunHeldPass(std::span<const std::uint8_t> bytes, ByteSink& sink, const PassBody& body,
                 std::size_t outputBufferSize) {
  PassInput in(bytes);
  PassOutput out(sink, outputBufferSize);
  RunPass(in, out, body);
}

void RunInMemory(std::vector<std::uint8_t> bytes, ByteSink& sink,
                 const std::vector<PassBody>& chain) {
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    VectorSink out;
    out.Bytes().reserve(bytes.size() + bytes.size() / 8);
    RunHeldPass(bytes, out, chain[i], kInMemoryBufferSize);
    bytes = std::move(out.Bytes());
  }
  // The last pass writes the result: large writes there.
  RunHeldPass(bytes, sink, chain.back(), kPassBufferSize);
}

void RunOnThreads(ByteSource& source, ByteSink& sink, const std::vector<PassBody>& chain) {
  std::vector<PassPipe> pipes(chain.size() - 1);
  std::vector<std::jthread> threads;
  // Each pass but the last writes into a pipe; when it stops reading, its own source is told.
  auto runPass = [&](std::size_t i) {
    ByteSource& in = i == 0 ? source : static_cast<ByteSource&>(pipes[i - 1]);
    try {
      if (i + 1 < chain.size()) {
        RunStreamPass(in, pipes[i], chain[i]);
      } else {
        RunStreamPass(in, sink, chain[i]);
      }
    } catch (const ReaderGone&) {
    } catch (...) {
      if (i > 0) {
        pipes[i - 1].ReaderDone();
      }
      if (i + 1 < chain.size()) {
        pipes[i].WriterDone(std::current_exception());
        return;
      }
      throw;
    }
    if (i > 0) {
      pipes[i - 1].ReaderDone();
    }
    if (i + 1 < chain.size()) {
      pipes[i].WriterDone(nullptr);
    }
  };
  try {
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      threads.emplace_back(runPass, i);
    }
  } catch (...) {
    // No thread to be had: the passes already started end when their reader goes.
    for (PassPipe& pipe : pipes) {
      pipe.ReaderDone();
    }
    throw;
  }
  runPass(chain.size() - 1);
}

}  // namespace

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

void RunPipeline(ByteSource& source, ByteSink& sink, std::string_view kind, bool oem, bool showHref,
                 std::size_t wholeBound) {
  RunPipeline(source, sink, ConversionPassChain(kind, oem, showHref), wholeBound);
}

void RunPipeline(ByteSource& source, ByteSink& sink, const std::vector<PipelinePass>& chain,
                 std::size_t wholeBound) {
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
    const std::size_t end = held + IndexOf({head.data() + held, n}, kCtrlZ);
    if (n == 0 || end < held + n) {
      head.resize(end);
      RunInMemory(std::move(head), sink, chain);
      return;
    }
    held += n;
  }
  head.resize(held);
  SpanSource start(head);
  ChainedSource whole({&start, &source});
  RunOnThreads(whole, sink, chain);
}

}  // namespace veskor
