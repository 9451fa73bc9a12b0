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
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "support/snapshot_fault_runner.h"
#include "support/snapshot_faults.h"

namespace win32_testing {
namespace {

using testing_support::FakeNativeQuery;
using testing_support::SnapshotFault;

FakeNativeQuery& Query() {
  return FakeNativeQuery::Instance();
}

class FaultInjectionTest : public FormTest, public testing_support::FaultWindow {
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

  void ShowWindow() override { ShowForm(); }
  void Click() override {
    SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
    PumpMessages();
  }
  std::vector<std::u16string> Reports() const override {
    std::vector<std::u16string> texts;
    for (const vcl::win32::ErrorMessageRequest& report : reports_)
      texts.push_back(Utf16(report.text));
    return texts;
  }
  void ForgetReports() override { reports_.clear(); }
  std::vector<std::u16string> ShownNames() const override {
    std::vector<std::u16string> names;
    for (const std::vector<std::wstring>& row : ListRows(ListWindow()))
      names.push_back(Utf16(row[0]));
    return names;
  }
  std::u16string CountLabel() const override { return Utf16(TextOf(LabelWindow())); }
  // Every report is an error box owned by the window; the control holds
  // exactly the model's rows: its count was set when the update bracket
  // closed, on the error path too.
  void ExpectWindowConsistent() override {
    for (const vcl::win32::ErrorMessageRequest& report : reports_) {
      EXPECT_EQ(report.owner, FormWindow());
      EXPECT_EQ(report.flags, static_cast<UINT>(MB_ICONERROR | MB_OK));
    }
    EXPECT_EQ(ListItemCount(ListWindow()), form_->ListView1->Items().Count());
    EXPECT_TRUE(IsWindowVisible(FormWindow()));
  }

 private:
  // Windows' wide texts are UTF-16.
  static std::u16string Utf16(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
  }
};

class FaultTableTest : public FaultInjectionTest,
                       public ::testing::WithParamInterface<SnapshotFault> {};

TEST_P(FaultTableTest, GivesItsDefinedResultAndTheNextClickWorks) {
  testing_support::RunSnapshotFault(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest,
                         ::testing::ValuesIn(testing_support::SnapshotFaults()),
                         [](const auto& info) { return std::string(info.param.name); });

// 0xFFFFFFF0 bytes cannot be had in a 32-bit address space: the allocation
// fails before any fill call. A 64-bit process gets them (untouched, they
// cost no memory), and the fill goes ahead.
TEST_F(FaultInjectionTest, ALengthNearFourGiBIsOutOfMemoryOnlyWithNarrowAddresses) {
  ASSERT_NO_FATAL_FAILURE(testing_support::ShowSaneTable(*this));
  Query().reportedLength = [](std::uint32_t) { return 0xFFFFFFF0u; };
  Click();
  if constexpr (sizeof(void*) == 8) {
    testing_support::ExpectShown(*this, u"", testing_support::SaneNames());
    EXPECT_EQ(Query().fillCalls, 1);
  } else {
    testing_support::ExpectShown(*this, u"Out of memory.", {});
    EXPECT_EQ(Query().fillCalls, 0);
  }
  EXPECT_EQ(Query().sizeQueries, 1);
  testing_support::ExpectAHealthyClick(*this);
}

}  // namespace
}  // namespace win32_testing
