#include "cli/batch.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/pipeline/pipeline.h"

namespace veskor::cli {

unsigned WorkerCount(unsigned requested, std::size_t jobCount) {
  const unsigned wanted =
      requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(wanted, jobCount));
}

void RunJobs(const std::vector<ConvertJob>& jobs, unsigned workers, const ConvertSettings& settings,
             std::vector<char>& failed, RunContext& run, std::atomic<std::size_t>& done) {
  std::atomic<std::size_t> next{0};
  // One file alone runs its passes side by side; in a batch each worker runs the passes of its
  // file on its own thread, its buffers kept from file to file, and the files give the overlap.
  const bool batch = jobs.size() > 1;
  auto work = [&] {
    std::optional<PipelineRunner> runner;
    if (batch) {
      runner.emplace();
    }
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      if (!failed[i] && !ConvertFile(jobs[i], settings, run, runner ? &*runner : nullptr)) {
        failed[i] = 1;
      }
      ++done;
    }
  };
  std::vector<std::jthread> threads;
  for (unsigned n = 1; n < workers; ++n) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running share the rest.
      break;
    }
  }
  work();
}

}  // namespace veskor::cli
