// The refresh over the real process table while processes start and end
// under it at a few hundred a second: every refresh gives a consistent
// list, and none reports an error.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <set>

#include "live_window.h"
#include "process_churn.h"
#include "utf.h"

namespace proclist::soak {
namespace {

constexpr int kMinRefreshes = 1'000;
// Run on until the churn has started this many processes, so that the
// refreshes overlap a real churn however fast they are...
constexpr int kMinProcessesStarted = 1'500;
// ...but never longer than this.
constexpr int kMaxRefreshes = 50'000;

TEST(ChurnTest, EveryRefreshIsConsistentWhileProcessesComeAndGo) {
  ProcessChurn churn(
      {.processesPerSecond = 400, .maxProcesses = 20'000, .maxTime = std::chrono::seconds(120)});
  LiveWindow window;
  ASSERT_EQ(window.Problems(), "");

  const std::vector<std::uint32_t> firstPids = window.ProcessIds();
  std::set<std::uint32_t> pidsSeen(firstPids.begin(), firstPids.end());
  int refreshes = 1;
  int inconsistent = 0;
  int changedTables = 0;
  std::vector<std::uint32_t> previousPids = firstPids;
  while (refreshes < kMaxRefreshes &&
         (refreshes < kMinRefreshes || churn.Started() < kMinProcessesStarted)) {
    window.Click();
    ++refreshes;
    const std::string problems = window.Problems();
    if (!problems.empty() && ++inconsistent <= 5) {
      ADD_FAILURE() << "refresh " << refreshes << ": " << problems;
    }
    std::vector<std::uint32_t> pids = window.ProcessIds();
    if (pids != previousPids) ++changedTables;
    pidsSeen.insert(pids.begin(), pids.end());
    previousPids = std::move(pids);
  }
  const int started = churn.Started();
  EXPECT_TRUE(churn.Stop());

  EXPECT_TRUE(window.Reports().empty())
      << "first report: " << Utf16ToUtf8(window.Reports().front().text);
  EXPECT_EQ(inconsistent, 0);
  EXPECT_GE(refreshes, kMinRefreshes);
  EXPECT_GE(started, kMinProcessesStarted);
  EXPECT_EQ(churn.Failures(), 0);
  // The churn was seen: processes came and went between refreshes.
  EXPECT_GT(pidsSeen.size(), firstPids.size());
  EXPECT_GT(changedTables, 0);

  std::cout << "churn: " << refreshes << " refreshes, " << started << " processes started, "
            << pidsSeen.size() - firstPids.size() << " new PIDs seen, " << changedTables
            << " refreshes saw a changed table, rows " << firstPids.size() << " at first\n";
  ::testing::Test::RecordProperty("refreshes", refreshes);
  ::testing::Test::RecordProperty("processes_started", started);
}

}  // namespace
}  // namespace proclist::soak
