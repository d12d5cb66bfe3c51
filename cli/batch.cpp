#include "cli/batch.h"

#include <sys/resource.h>

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/pipeline/pipeline.h"

namespace veskor::cli {

namespace {

// Descriptors kept for the standard streams and what the run holds besides its workers.
constexpr std::size_t kDescriptorsReserved = 8;
// A worker holds a source, an output, and a work file or two.
constexpr std::size_t kDescriptorsPerWorker = 4;
// The committer's files waiting and in flight hold one each, in up to three groups.
constexpr std::size_t kCommitGroupsOpen = 3;

}  // namespace

std::size_t DescriptorLimit() {
  struct rlimit files {};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) {
    return SIZE_MAX;
  }
  return static_cast<std::size_t>(files.rlim_cur);
}

unsigned WorkerCount(unsigned requested, std::size_t jobCount, std::size_t descriptorLimit) {
  const unsigned wanted =
      requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  // Room for one file of the committer's at least.
  const std::size_t spare = descriptorLimit > kDescriptorsReserved + kCommitGroupsOpen
                                ? descriptorLimit - kDescriptorsReserved - kCommitGroupsOpen
                                : 0;
  const std::size_t affordable = std::max<std::size_t>(1, spare / kDescriptorsPerWorker);
  return static_cast<unsigned>(std::min<std::size_t>({wanted, jobCount, affordable}));
}

namespace {

// The files that wait for their sync hold a descriptor each: a group is as large as the
// descriptor limit allows after the workers' own, and no larger than a disk needs.
GroupCommit::Limits CommitLimits(unsigned workers) {
  GroupCommit::Limits limits;
  const std::size_t limit = DescriptorLimit();
  const std::size_t used = kDescriptorsReserved + kDescriptorsPerWorker * workers;
  const std::size_t spare = limit > used ? limit - used : 0;
  limits.files = std::clamp<std::size_t>(spare / kCommitGroupsOpen, 1, limits.files);
  return limits;
}

// The jobs of one batch, taken one after the other by each worker.
class Batch {
 public:
  Batch(const std::vector<ConvertJob>& jobs, const ConvertSettings& settings,
        std::vector<char>& failed, RunContext& run, std::atomic<std::size_t>& done,
        GroupCommit* commit)
      : jobs_(jobs),
        settings_(settings),
        failed_(failed),
        run_(run),
        done_(done),
        commit_(commit) {}

  // One worker: the next job until there is none.
  void Work() {
    std::optional<PipelineRunner> runner;
    if (jobs_.size() > 1) {
      try {
        runner.emplace();
      } catch (const std::bad_alloc&) {
        // Without its own buffers a worker runs each file's passes as a single file's.
      }
    }
    for (std::size_t i = next_++; i < jobs_.size(); i = next_++) {
      if (!failed_[i] && !Convert(i, runner ? &*runner : nullptr)) {
        failed_[i] = 1;
      }
      ++done_;
    }
  }

 private:
  bool Convert(std::size_t i, PipelineRunner* runner) {
    if (commit_ == nullptr) {
      return ConvertFile(jobs_[i], settings_, run_, runner);
    }
    // Told once the output is in place, which may be after this batch's workers have ended.
    const SharedCommit shared{*commit_, [&failed = failed_, i](bool converted) {
                                if (!converted) {
                                  failed[i] = 1;
                                }
                              }};
    return ConvertFile(jobs_[i], settings_, run_, runner, &shared);
  }

  const std::vector<ConvertJob>& jobs_;
  const ConvertSettings& settings_;
  std::vector<char>& failed_;
  RunContext& run_;
  std::atomic<std::size_t>& done_;
  GroupCommit* commit_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace

void RunJobs(const std::vector<ConvertJob>& jobs, unsigned workers, const ConvertSettings& settings,
             std::vector<char>& failed, RunContext& run, std::atomic<std::size_t>& done) {
  // One file alone runs its passes side by side; in a batch each worker runs the passes of its
  // file on its own thread, its buffers kept from file to file, and the files give the overlap.
  // Declared before the threads, so that it commits what they hand over after they end.
  std::optional<GroupCommit> commit;
  if (jobs.size() > 1) {
    commit.emplace(CommitLimits(workers));
  }
  Batch batch(jobs, settings, failed, run, done, commit ? &*commit : nullptr);
  std::vector<std::jthread> threads;
  for (unsigned n = 1; n < workers; ++n) {
    try {
      threads.emplace_back([&batch] { batch.Work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running share the rest.
      break;
    }
  }
  batch.Work();
}

}  // namespace veskor::cli
