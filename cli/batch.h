// The batch runner of veskor-convert: many files on -j N workers.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "cli/convertfile.h"

namespace veskor::cli {

// The workers for jobCount files: requested, or one per processor for 0, and never more than
// there are files.
unsigned WorkerCount(unsigned requested, std::size_t jobCount);

// Converts the jobs not marked in failed on up to workers threads, the calling one included,
// and marks those that fail; done counts the jobs finished, for the progress line. Returns
// when every job has finished.
void RunJobs(const std::vector<ConvertJob>& jobs, unsigned workers, const ConvertSettings& settings,
             std::vector<char>& failed, RunContext& run, std::atomic<std::size_t>& done);

}  // namespace veskor::cli
