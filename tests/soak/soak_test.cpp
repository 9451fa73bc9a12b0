// Ten thousand refreshes of the real process table in one process: no
// error, a consistent list every time, resident memory flat from the first
// thousand to the last, and (under LeakSanitizer) not a byte lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "live_window.h"
#include "support/sanitizers.h"
#include "utf.h"

namespace proclist::soak {
namespace {

// 10,000 in the linux and asan presets (set by the build).
constexpr int kRefreshes = PROCLIST_SOAK_REFRESHES;
static_assert(kRefreshes >= 2'000, "a first and a last thousand");
constexpr int kWindow = 1'000;
// The list keeps its rows' storage for reuse, so the resident set may rise
// with the largest table seen; far more than that would be a leak. The
// machine's process table is not the test's to hold still: each row beyond
// the most of the first thousand refreshes may add its own storage (the row,
// its texts, its share of the snapshot: about 1.4 KiB measured, allowed 2).
constexpr std::uint64_t kAllowedGrowth = std::uint64_t{8} << 20;
constexpr std::uint64_t kAllowedGrowthPerRow = 2048;

#ifdef PROCLIST_WITH_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

struct ResidentFigures {
  std::uint64_t mean;
  std::uint64_t max;
};

ResidentFigures Figures(const std::vector<std::uint64_t>& samples, std::size_t first) {
  const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = begin + kWindow;
  return {std::accumulate(begin, end, std::uint64_t{0}) / kWindow, *std::max_element(begin, end)};
}

double MiB(std::uint64_t bytes) {
  return static_cast<double>(bytes) / (1 << 20);
}

TEST(SoakTest, ManyRefreshesLeaveMemoryAsTheyFoundIt) {
  std::vector<std::uint64_t> resident;
  resident.reserve(kRefreshes);
  int inconsistent = 0;
  std::size_t fewestRows = std::numeric_limits<std::size_t>::max();
  std::size_t mostRows = 0;
  std::size_t mostRowsOfTheFirstThousand = 0;
  {
    auto window = std::make_unique<LiveWindow>();
    for (int refresh = 0; refresh < kRefreshes; ++refresh) {
      if (refresh > 0) window->Click();  // the first was the show
      const std::string problems = window->Problems();
      if (!problems.empty() && ++inconsistent <= 5) {
        ADD_FAILURE() << "refresh " << refresh << ": " << problems;
      }
      const auto rows = static_cast<std::size_t>(window->Items().Count());
      fewestRows = std::min(fewestRows, rows);
      mostRows = std::max(mostRows, rows);
      if (refresh < kWindow) mostRowsOfTheFirstThousand = mostRows;
      resident.push_back(ResidentBytes());
    }
    ASSERT_TRUE(window->Reports().empty())
        << window->Reports().size()
        << " reports, the first: " << Utf16ToUtf8(window->Reports().front().text);
  }
  EXPECT_EQ(inconsistent, 0);

  const ResidentFigures first = Figures(resident, 0);
  const ResidentFigures last = Figures(resident, kRefreshes - kWindow);
  std::cout << "soak: " << kRefreshes << " refreshes, " << fewestRows << "-" << mostRows
            << " rows; resident first thousand mean " << MiB(first.mean) << " MiB max "
            << MiB(first.max) << " MiB, last thousand mean " << MiB(last.mean) << " MiB max "
            << MiB(last.max) << " MiB\nsoak: resident max per thousand (KiB):";
  for (std::size_t start = 0; start < resident.size(); start += kWindow) {
    std::cout << ' ' << Figures(resident, start).max / 1024;
  }
  std::cout << '\n';
  ::testing::Test::RecordProperty("resident_first_thousand_max", std::to_string(first.max));
  ::testing::Test::RecordProperty("resident_last_thousand_max", std::to_string(last.max));
  // AddressSanitizer holds freed blocks back in its quarantine, which fills
  // over the run: there the leak check below stands in for this one.
  if (!kUnderAddressSanitizer) {
    const std::uint64_t newRows = mostRows - mostRowsOfTheFirstThousand;
    EXPECT_LE(last.max, first.max + kAllowedGrowth + newRows * kAllowedGrowthPerRow)
        << newRows << " rows more than in the first thousand refreshes";
  }

#ifdef PROCLIST_WITH_ASAN
  // Everything the window made is gone now; whatever is unreachable was lost.
  const int leaks = __lsan_do_recoverable_leak_check();
  EXPECT_EQ(leaks, 0);
  std::cout << "soak: LeakSanitizer " << (leaks == 0 ? "found no leak" : "found leaks") << '\n';
#endif
}

}  // namespace
}  // namespace proclist::soak
