// The error report of a failed refresh: MessageBoxW's title, text and
// flags, captured through the widget set's seam; the window keeps working.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gui_test_support.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "support/fake_process_table.h"

namespace win32_testing {
namespace {

struct ReportCase {
  const char* name;
  bool libraryMissing;
  const wchar_t* text;

  // Test names and messages show the case by its name.
  friend void PrintTo(const ReportCase& value, std::ostream* out) { *out << value.name; }
};

class ErrorReportTest : public FormTest, public ::testing::WithParamInterface<ReportCase> {
 protected:
  void TearDown() override {
    proclist::RebindNtQuerySystemInformationForTesting(proclist::PlatformModuleLoader());
    FormTest::TearDown();
  }
};

TEST_P(ErrorReportTest, BindingFailureIsReportedAndTheWindowKeepsWorking) {
  ShowForm();
  ASSERT_GT(ListItemCount(ListWindow()), 0);

  if (GetParam().libraryMissing) {
    testing_support::MakeLibraryMissing();
  } else {
    testing_support::MakeFunctionMissing();
  }
  SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
  PumpMessages();

  ASSERT_EQ(reports_.size(), 1u);
  const vcl::win32::ErrorMessageRequest& report = reports_[0];
  EXPECT_EQ(report.title, L"proclist_win32_gui_tests");
  EXPECT_EQ(report.text, GetParam().text);
  EXPECT_EQ(report.flags, static_cast<UINT>(MB_ICONERROR | MB_OK));
  EXPECT_EQ(report.owner, FormWindow());
  // The rows were removed before the error, and the label says so.
  EXPECT_EQ(ListItemCount(ListWindow()), 0);
  EXPECT_EQ(TextOf(LabelWindow()), L"プロセス数 : 0");
  EXPECT_TRUE(IsWindowVisible(FormWindow()));

  // Nothing about the failure is remembered: the next click binds again.
  proclist::RebindNtQuerySystemInformationForTesting(proclist::PlatformModuleLoader());
  SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
  PumpMessages();
  EXPECT_EQ(reports_.size(), 1u);
  EXPECT_GT(ListItemCount(ListWindow()), 0);
  EXPECT_EQ(LabelNumber(TextOf(LabelWindow())), ListItemCount(ListWindow()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorReportTest,
    ::testing::Values(ReportCase{"LibraryMissing", true, L"Library not found: ntdll.dll."},
                      ReportCase{"FunctionMissing", false,
                                 L"Function not found: ntdll.dll.NtQuerySystemInformation."}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(ErrorMessageBoxTest, WithoutAMainWindowTheBoxHasNoOwner) {
  std::vector<vcl::win32::ErrorMessageRequest> reports;
  auto previous = vcl::win32::WidgetSet().SetErrorMessageInterceptor(
      [&](const vcl::win32::ErrorMessageRequest& request) { reports.push_back(request); });
  vcl::win32::WidgetSet().ShowErrorMessage(u"proclist", u"Out of memory.");
  vcl::win32::WidgetSet().SetErrorMessageInterceptor(std::move(previous));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].owner, nullptr);
  EXPECT_EQ(reports[0].title, L"proclist");
  EXPECT_EQ(reports[0].text, L"Out of memory.");
  EXPECT_EQ(reports[0].flags, static_cast<UINT>(MB_ICONERROR | MB_OK));
}

}  // namespace
}  // namespace win32_testing
