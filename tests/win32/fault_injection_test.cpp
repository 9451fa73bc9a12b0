// Faults of the process query, injected behind the real binding and shown
// through the real window: the table of faults every window is tested
// against (fill calls that fail once or for good, the process table growing
// between the two calls, a status that is not worth a retry, chains that
// leave the buffer), and a size near 4 GiB, more than a 32-bit process can
// allocate.
// Whatever happens, the window neither crashes nor freezes, reports what
// went wrong, and the next click works.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "native_query.h"
#include "support/snapshot_faults.h"

namespace win32_testing {
namespace {

using testing_support::FakeNativeQuery;
using testing_support::SnapshotFault;

FakeNativeQuery& Query() {
  return FakeNativeQuery::Instance();
}

std::wstring Wide(const std::u16string& text) {
  return std::wstring(text.begin(), text.end());
}

std::vector<std::wstring> Wide(const std::vector<std::u16string>& texts) {
  std::vector<std::wstring> wide;
  for (const std::u16string& text : texts) wide.push_back(Wide(text));
  return wide;
}

class FaultInjectionTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    testing_support::ServeSaneProcesses(Query());
    proclist::RebindNtQuerySystemInformationForTesting(testing_support::FakePlatformLoader());
  }
  void TearDown() override {
    proclist::RebindNtQuerySystemInformationForTesting(proclist::PlatformModuleLoader());
    Query().Reset();
    FormTest::TearDown();
  }

  void Click() {
    SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
    PumpMessages();
  }

  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const std::vector<std::wstring>& row : ListRows(ListWindow())) names.push_back(row[0]);
    return names;
  }

  // Shows the window over the sane table, then starts counting calls.
  void ShowSaneTable() {
    ShowForm();
    ASSERT_EQ(Names(), Wide(testing_support::SaneNames()));
    ASSERT_TRUE(reports_.empty());
    ASSERT_EQ(LabelNumber(TextOf(LabelWindow())), 3);
    testing_support::ServeSaneProcesses(Query());
  }

  // What one click showed: the report (none when `report` is empty), the
  // names, and the label counting them.
  void ExpectShown(const std::u16string& report, const std::vector<std::u16string>& names) {
    if (report.empty()) {
      EXPECT_TRUE(reports_.empty()) << Narrow(reports_.empty() ? L"" : reports_[0].text);
    } else {
      ASSERT_EQ(reports_.size(), 1u);
      EXPECT_EQ(reports_[0].text, Wide(report));
      EXPECT_EQ(reports_[0].owner, FormWindow());
      EXPECT_EQ(reports_[0].flags, static_cast<UINT>(MB_ICONERROR | MB_OK));
    }
    // However the refresh ended, the label counts the rows on screen.
    EXPECT_EQ(LabelNumber(TextOf(LabelWindow())), static_cast<int>(names.size()));
    // The control holds exactly the model's rows: its count was set when the
    // update bracket closed, on the error path too.
    EXPECT_EQ(Names(), Wide(names));
    EXPECT_EQ(ListItemCount(ListWindow()), form_->ListView1->Items().Count());
    EXPECT_TRUE(IsWindowVisible(FormWindow()));
  }

  // Nothing of the fault stays behind: a sane query fills the list again,
  // which a list left inside its update bracket would not show.
  void ExpectAHealthyClick() {
    const std::size_t reportsBefore = reports_.size();
    testing_support::ServeSaneProcesses(Query());
    Click();
    EXPECT_EQ(reports_.size(), reportsBefore);
    EXPECT_EQ(Names(), Wide(testing_support::SaneNames()));
    EXPECT_EQ(LabelNumber(TextOf(LabelWindow())), 3);
    EXPECT_EQ(Query().sizeQueries, 1);
    EXPECT_EQ(Query().fillCalls, 1);
  }
};

class FaultTableTest : public FaultInjectionTest,
                       public ::testing::WithParamInterface<SnapshotFault> {};

TEST_P(FaultTableTest, GivesItsDefinedResultAndTheNextClickWorks) {
  const SnapshotFault& fault = GetParam();
  ASSERT_NO_FATAL_FAILURE(ShowSaneTable());
  fault.inject(Query());

  for (int click = 0; click < (fault.persists ? 2 : 1); ++click) {
    SCOPED_TRACE(click);
    Query().sizeQueries = Query().fillCalls = 0;
    reports_.clear();
    Click();
    ExpectShown(fault.report, fault.names);
    EXPECT_EQ(Query().sizeQueries, fault.sizeQueries);
    EXPECT_EQ(Query().fillCalls, fault.fillCalls);
  }
  ExpectAHealthyClick();
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest,
                         ::testing::ValuesIn(testing_support::SnapshotFaults()),
                         [](const auto& info) { return std::string(info.param.name); });

// 0xFFFFFFF0 bytes cannot be had in a 32-bit address space: the allocation
// fails before any fill call. A 64-bit process gets them (untouched, they
// cost no memory), and the fill goes ahead.
TEST_F(FaultInjectionTest, ALengthNearFourGiBIsOutOfMemoryOnlyWithNarrowAddresses) {
  ASSERT_NO_FATAL_FAILURE(ShowSaneTable());
  Query().reportedLength = [](std::uint32_t) { return 0xFFFFFFF0u; };
  Click();
  if constexpr (sizeof(void*) == 8) {
    ExpectShown(u"", testing_support::SaneNames());
    EXPECT_EQ(Query().fillCalls, 1);
  } else {
    ExpectShown(u"Out of memory.", {});
    EXPECT_EQ(Query().fillCalls, 0);
  }
  EXPECT_EQ(Query().sizeQueries, 1);
  ExpectAHealthyClick();
}

}  // namespace
}  // namespace win32_testing
