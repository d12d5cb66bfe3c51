// The batch runner of veskor-convert: many files on -j N workers.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "cli/convertfile.h"

namespace veskor::cli {

// The soft limit on open descriptors (RLIMIT_NOFILE); SIZE_MAX when there is none.
std::size_t DescriptorLimit();

// The workers for jobCount files: requested, or one per processor for 0, never more than there
// are files, and no more than descriptorLimit leaves descriptors for (a low limit slows a batch
// instead of failing its files).
unsigned WorkerCount(unsigned requested, std::size_t jobCount,
                     std::size_t descriptorLimit = DescriptorLimit());

// Converts the jobs not marked in failed on up to workers threads, the calling one included,
// and marks those that fail; done counts the jobs finished, for the progress line. Returns
// when every job has finished.
void RunJobs(const std::vector<ConvertJob>& jobs, unsigned workers, const ConvertSettings& settings,
             std::vector<char>& failed, RunContext& run, std::atomic<std::size_t>& done);

}  // namespace veskor::cli
