/*
 * Checks how many workers a batch gets and what running one leaves behind. A table of requests,
 * file counts and descriptor limits is compared with WorkerCount. Then one job list over a
 * temporary directory goes through RunJobs with 1, 3 and 12 workers, and the failure marks, the
 * done count and the files written must agree each time.
 */
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/reporter.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/tempdir.h"

namespace veskor::cli {
namespace {

TEST(WorkerCount, AsAskedOnePerProcessorForNoneAndNoMoreThanTheFilesOrTheDescriptors) {
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of one.
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  struct Case {
    unsigned requested;
    std::size_t jobs;
    std::size_t descriptors;
    unsigned expected;
  };
  const Case cases[] = {
      {4, 10, SIZE_MAX, 4},
      {4, 3, SIZE_MAX, 3},
      {1, 10, SIZE_MAX, 1},
      {0, 1000, SIZE_MAX, processors},
      {0, 1, SIZE_MAX, 1},
      {8, 0, SIZE_MAX, 0},
      // `ulimit -n 20`: two workers, each with its source, output and work files.
      {64, 20000, 20, 2},
      {8, 100, 1024, 8},
      // However low the limit, one worker goes on.
      {4, 10, 5, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorkerCount(c.requested, c.jobs, c.descriptors), c.expected)
        << "-j " << c.requested << ", " << c.jobs << " files, " << c.descriptors << " descriptors";
  }
}

TEST(RunJobs, EveryJobRunsOnceAndTheFailuresAreMarked) {
  test::TempDir dir;
  const std::string page = "<P>K&ouml;ln\r\n";
  std::vector<ConvertJob> jobs;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "page" + std::to_string(i);
    // Every fourth source is missing.
    const std::string source =
        i % 4 == 3 ? dir.File(name + ".htm") : dir.Write(name + ".htm", page);
    jobs.push_back({source, dir.File(name + ".txt")});
  }
  for (const unsigned workers : {1u, 3u, 12u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    // One char per job, not vector<bool>: its packed bits could not be set from several threads
    // without a race.
    std::vector<char> failed(jobs.size(), 0);
    // Refused before the run: not converted, and still counted as done.
    failed[0] = 1;
    std::ostringstream err;
    Reporter reporter(err);
    RunContext run(reporter);
    std::atomic<std::size_t> done{0};
    RunJobs(jobs, workers, ConvertSettings{}, failed, run, done);
    EXPECT_EQ(done.load(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const bool missing = i % 4 == 3;
      // Marked are job 0 and the missing sources 3, 7 and 11; the other eight must have an output.
      EXPECT_EQ(failed[i] == 1, i == 0 || missing) << jobs[i].source;
      EXPECT_EQ(test::FileExists(jobs[i].destination), i != 0 && !missing) << jobs[i].source;
      if (i != 0 && !missing) {
        EXPECT_EQ(test::ReadFileBytes(jobs[i].destination),
                  test::ConvertedByEngine(page, false, false));
      }
    }
    // Outputs left here would let the next worker count pass the existence check without
    // converting anything. Removing one that was never made is no error.
    for (const ConvertJob& job : jobs) {
      std::filesystem::remove(job.destination);
    }
  }
}

}  // namespace
}  // namespace veskor::cli
