// One runner of the snapshot faults (snapshot_faults.h) for every window:
// a window's fixture says how it shows itself, how its refresh button is
// clicked and what it shows; the runner shows the sane table, injects the
// fault, clicks once (twice for a fault that persists), checks each click
// against the case and then that a click over the sane table works again.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/fake_native_query.h"
#include "support/snapshot_faults.h"

namespace testing_support {

// A window under test, as the runner sees it.
class FaultWindow {
 public:
  virtual ~FaultWindow() = default;

  // Creates and shows the window, which refreshes once.
  virtual void ShowWindow() = 0;
  // Clicks the refresh button and lets the window handle what follows.
  virtual void Click() = 0;
  // The texts of the error reports shown since the last ForgetReports.
  virtual std::vector<std::u16string> Reports() const = 0;
  virtual void ForgetReports() = 0;
  // The first column of the list as the window shows it.
  virtual std::vector<std::u16string> ShownNames() const = 0;
  virtual std::u16string CountLabel() const = 0;
  // The window's own checks after a click: it shows exactly the list's
  // rows, no update bracket is left open, the window is still up.
  virtual void ExpectWindowConsistent() = 0;
};

inline std::u16string CountLabelText(std::size_t rows) {
  std::u16string text = u"プロセス数 : ";
  for (const char digit : std::to_string(rows)) text.push_back(static_cast<char16_t>(digit));
  return text;
}

// Shows the window over the sane table (which the fixture serves), then
// serves it afresh, with the query's counters reset.
inline void ShowSaneTable(FaultWindow& window) {
  window.ShowWindow();
  ASSERT_EQ(window.Reports(), std::vector<std::u16string>{});
  ASSERT_EQ(window.ShownNames(), SaneNames());
  ASSERT_EQ(window.CountLabel(), CountLabelText(3));
  ServeSaneProcesses(FakeNativeQuery::Instance());
}

// What one click showed: `report` alone (no report when it is empty), the
// names, and the label counting them.
inline void ExpectShown(FaultWindow& window, const std::u16string& report,
                        const std::vector<std::u16string>& names) {
  EXPECT_EQ(window.Reports(),
            report.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{report});
  EXPECT_EQ(window.ShownNames(), names);
  // However the refresh ended, the label counts the rows on screen.
  EXPECT_EQ(window.CountLabel(), CountLabelText(names.size()));
  window.ExpectWindowConsistent();
}

// Nothing of a fault stays behind: a click over the sane table, with
// nothing scripted, fills the list again (which a list left inside its
// update bracket would not show) and reports nothing.
inline void ExpectAHealthyClick(FaultWindow& window) {
  FakeNativeQuery& query = FakeNativeQuery::Instance();
  ServeSaneProcesses(query);
  const std::vector<std::u16string> reportsBefore = window.Reports();
  window.Click();
  EXPECT_EQ(window.Reports(), reportsBefore);
  EXPECT_EQ(window.ShownNames(), SaneNames());
  EXPECT_EQ(window.CountLabel(), CountLabelText(3));
  EXPECT_EQ(query.sizeQueries, 1);
  EXPECT_EQ(query.fillCalls, 1);
}

inline void RunSnapshotFault(FaultWindow& window, const SnapshotFault& fault) {
  ASSERT_NO_FATAL_FAILURE(ShowSaneTable(window));
  FakeNativeQuery& query = FakeNativeQuery::Instance();
  fault.inject(query);
  for (int click = 0; click < (fault.persists ? 2 : 1); ++click) {
    SCOPED_TRACE(click);
    query.sizeQueries = query.fillCalls = 0;
    window.ForgetReports();
    window.Click();
    ExpectShown(window, fault.report, fault.names);
    EXPECT_EQ(query.sizeQueries, fault.sizeQueries);
    EXPECT_EQ(query.fillCalls, fault.fillCalls);
  }
  ExpectAHealthyClick(window);
}

}  // namespace testing_support
