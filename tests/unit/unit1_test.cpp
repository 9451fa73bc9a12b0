// The main window's refresh, over the headless widget set and a scripted
// native query.
#include "Unit1.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "failing_allocation.h"
#include "native_query.h"
#include "support/fake_native_query.h"
#include "support/headless_widget_set.h"
#include "support/record_builder.h"
#include "utf.h"

namespace {

using testing_support::FakeModuleLoader;
using testing_support::FakeNativeQuery;
using testing_support::FixtureRecord;

// One second in the units of a record's times, so 60 * kSecond of user time and kSecond of kernel
// time add up to 0:01:01.
constexpr std::int64_t kSecond = 10'000'000;

// Copies a row's texts, caption first, so that comparing the result also catches a missing or
// extra column.
std::vector<std::u16string> Row(const vcl::TListItem& item) {
  std::vector<std::u16string> row{std::u16string(item.Caption())};
  for (int i = 0; i < item.SubItems.Count(); ++i) row.emplace_back(item.SubItems[i]);
  return row;
}

// Runs the real form against a scripted query. The query, the bound native function and the format
// settings are shared by the whole process, so SetUp puts them back to a known state before each
// test.
class RefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Query().Reset();
    proclist::RebindNtQuerySystemInformationForTesting(testing_support::FakePlatformLoader());
    vcl::FormatSettings().ThousandSeparator = u",";
    application_ = std::make_unique<vcl::TApplication>(widgetSet_);
    // Creating the form doesn't refresh it; the first refresh comes with Run, which leaves a test
    // room to script the query in between.
    application_->CreateForm(form_);
  }
  void TearDown() override {
    application_.reset();
    // A test may have bound a loader that was local to its body and is gone by now, so the shared
    // one is bound again.
    proclist::RebindNtQuerySystemInformationForTesting(testing_support::FakePlatformLoader());
  }

  static FakeNativeQuery& Query() { return FakeNativeQuery::Instance(); }
  // Starts from a new builder, so records don't add up over calls. The rows stay as they are until
  // the next refresh reads the snapshot.
  static void SetSnapshot(std::vector<FixtureRecord> records) {
    Query().snapshot = testing_support::SnapshotBuilder(proclist::kNativeRecordLayout);
    for (auto& record : records) Query().snapshot.Add(std::move(record));
  }
  // Goes through the application's Dispatch, so an error of the refresh ends up in the widget
  // set's reports instead of leaving the test body.
  void Click() {
    application_->Dispatch([this] { form_->Button1->Click(); });
  }
  vcl::TListItems& Items() { return form_->ListView1->Items(); }
  std::u16string LabelText() { return form_->Label1->Caption(); }
  std::vector<std::u16string> ReportTexts() {
    std::vector<std::u16string> texts;
    for (const auto& report : widgetSet_.reports) texts.push_back(report.text);
    return texts;
  }

  // Declared before the application, which uses it, and so destroyed after it.
  testing_support::HeadlessWidgetSet widgetSet_;
  std::unique_ptr<vcl::TApplication> application_;
  // Set by CreateForm and not owned here; it dangles once TearDown has reset the application.
  TForm1* form_ = nullptr;
};

TEST_F(RefreshTest, ShowFillsTheRowsInChainOrderBeforeTheWindowAppears) {
  SetSnapshot({
      {.nullName = true},
      {.name = u"init",
       .processId = 1,
       .threadCount = 2,
       .userTime = 60 * kSecond,
       .kernelTime = kSecond,
       .workingSetSize = 1'048'576},
      {.name = u"", .processId = 4, .threadCount = 150},
      {.name = u"x",
       .processId = 2'147'483'648u,
       .threadCount = 1,
       .userTime = 3'600'000'000'000,
       .workingSetSize = 4'294'967'295u},
  });
  EXPECT_EQ(LabelText(), u"Label1");

  application_->Run();

  ASSERT_EQ(Items().Count(), 4);
  // A record with a null name and one with an empty name, the third, get the same caption,
  // whatever their process ids.
  EXPECT_EQ(Row(Items()[0]),
            (std::vector<std::u16string>{u"System Idel Process", u"0", u"0 KB", u"0", u"0:00:00"}));
  EXPECT_EQ(Row(Items()[1]),
            (std::vector<std::u16string>{u"init", u"1", u"1,024 KB", u"2", u"0:01:01"}));
  EXPECT_EQ(Row(Items()[2]), (std::vector<std::u16string>{u"System Idel Process", u"4", u"0 KB",
                                                          u"150", u"0:00:00"}));
  // The largest values: the process id is past the signed 32-bit range and must not turn negative,
  // 4,294,967,295 bytes round down to 4,194,303 KB, and 360,000 seconds show as 100 hours, not as
  // days.
  EXPECT_EQ(Row(Items()[3]), (std::vector<std::u16string>{u"x", u"2147483648", u"4,194,303 KB",
                                                          u"1", u"100:00:00"}));
  EXPECT_EQ(LabelText(), u"プロセス数 : 4");
  // One repaint for the whole refresh, which ran before the window showed.
  EXPECT_EQ(widgetSet_.Log(*form_->ListView1).itemCounts, std::vector<int>{4});
  EXPECT_EQ(widgetSet_.Log(*form_).shown, 1);
  // Exactly two native calls, the fill with exactly the reported length.
  EXPECT_EQ(Query().sizeQueries, 1);
  EXPECT_EQ(Query().fillLengths,
            std::vector<std::uint32_t>{static_cast<std::uint32_t>(Query().snapshot.Length())});
  EXPECT_TRUE(widgetSet_.reports.empty());
}

TEST_F(RefreshTest, EachClickReplacesTheRows) {
  SetSnapshot({{.name = u"a", .processId = 10}, {.name = u"b", .processId = 11}});
  application_->Run();
  ASSERT_EQ(Items().Count(), 2);

  SetSnapshot({{.name = u"c", .processId = 30}});
  Click();
  ASSERT_EQ(Items().Count(), 1);
  EXPECT_EQ(Items()[0].Caption(), u"c");
  // Four again, not eight: a row used a second time must not keep the sub-items of its earlier
  // fill.
  EXPECT_EQ(Items()[0].SubItems.Count(), 4);
  EXPECT_EQ(LabelText(), u"プロセス数 : 1");

  // The same snapshot once more: the count stays 1, yet the view is told again, which gives the
  // last entry of {2, 1, 1}.
  Click();
  EXPECT_EQ(Items().Count(), 1);
  EXPECT_EQ(widgetSet_.Log(*form_->ListView1).itemCounts, (std::vector<int>{2, 1, 1}));
}

TEST_F(RefreshTest, UsesTheThousandSeparatorOfTheFormatSettings) {
  SetSnapshot({{.name = u"a", .workingSetSize = 1'048'576}});
  // Changed after the form was created, which shows that the separator is read when the rows are
  // formatted.
  vcl::FormatSettings().ThousandSeparator = u".";
  application_->Run();
  EXPECT_EQ(Items()[0].SubItems[1], u"1.024 KB");
}

TEST_F(RefreshTest, APersistentFailureIsReportedNotShownAsAnEmptyMachine) {
  SetSnapshot({{.name = u"a"}, {.name = u"b"}});
  application_->Run();
  ASSERT_EQ(LabelText(), u"プロセス数 : 2");

  // Ten in a row, so that a refresh which asks again after a length mismatch meets the same
  // answer.
  Query().fillStatuses.assign(10, proclist::kStatusInfoLengthMismatch);
  Click();

  EXPECT_EQ(ReportTexts(),
            std::vector<std::u16string>{u"Process snapshot failed: status 0xC0000004."});
  // The rows are gone, the label says so, and the list is not frozen.
  EXPECT_EQ(Items().Count(), 0);
  // The view was told when the update bracket closed, on the error path.
  EXPECT_EQ(widgetSet_.Log(*form_->ListView1).itemCounts.back(), 0);
  EXPECT_EQ(LabelText(), u"プロセス数 : 0");

  // The window keeps working.
  Query().fillStatuses.clear();
  Click();
  EXPECT_EQ(Items().Count(), 2);
}

TEST_F(RefreshTest, AFailedFirstRefreshIsReportedAndTheWindowStillShows) {
  // A status other than the length mismatch; the report carries it in hexadecimal as it came.
  Query().fillStatuses = {0xC0000001};
  application_->Run();
  EXPECT_EQ(ReportTexts(),
            std::vector<std::u16string>{u"Process snapshot failed: status 0xC0000001."});
  // Once a refresh has run, the label counts the rows, never the form's text.
  EXPECT_EQ(LabelText(), u"プロセス数 : 0");
  EXPECT_EQ(widgetSet_.Log(*form_).shown, 1);
}

TEST_F(RefreshTest, ASizeQueryOfZeroGivesAnErrorNotACrash) {
  // Whatever length the query needs, it reports 0; the refresh must end in the length mismatch
  // status.
  Query().reportedLength = [](std::uint32_t) { return 0u; };
  application_->Run();
  EXPECT_EQ(ReportTexts(),
            std::vector<std::u16string>{u"Process snapshot failed: status 0xC0000004."});
  EXPECT_EQ(Items().Count(), 0);
}

TEST_F(RefreshTest, BindingErrorsAreReportedAndTheNextRefreshTriesAgain) {
  // Holds no library yet. The test adds the library and then its export between refreshes, so each
  // refresh gets one step further than the last: no library, no function, success.
  FakeModuleLoader loader;
  proclist::RebindNtQuerySystemInformationForTesting(loader);

  application_->Run();
  EXPECT_EQ(widgetSet_.Log(*form_).shown, 1);
  EXPECT_EQ(LabelText(), u"プロセス数 : 0");

  // The subscript creates the library with no exports, which moves the error from the library to
  // the function.
  auto& ntdll = loader.libraries["ntdll.dll"];
  Click();
  ntdll.exports["NtQuerySystemInformation"] = reinterpret_cast<void*>(&FakeNativeQuery::Function);
  Click();

  // Three refreshes but two reports, as the third found the function. A failed binding is
  // therefore not remembered.
  EXPECT_EQ(ReportTexts(), (std::vector<std::u16string>{
                               u"Library not found: ntdll.dll.",
                               u"Function not found: ntdll.dll.NtQuerySystemInformation.",
                           }));
  EXPECT_EQ(widgetSet_.reports.front().title, u"proclist");
  // No snapshot was set here, so this one row comes from the state Reset leaves.
  EXPECT_EQ(Items().Count(), 1);
  EXPECT_EQ(LabelText(), u"プロセス数 : 1");
}

TEST_F(RefreshTest, MemoryRunningOutPartWayLeavesTheLabelCountingTheRowsAdded) {
  std::vector<FixtureRecord> records;
  for (std::uint32_t pid = 1; pid <= 200; ++pid) {
    records.push_back({.name = u"process-with-a-long-name", .processId = pid});
  }
  SetSnapshot(std::move(records));
  {
    // Well past the snapshot buffer, into the rows' own texts.
    const testing_support::FailOneAllocation failure(100);
    application_->Run();
    ASSERT_TRUE(failure.Failed());
  }

  EXPECT_EQ(ReportTexts(), std::vector<std::u16string>{u"Out of memory."});
  // The exact count depends on how the rows and the library allocate, so it is only bounded: some
  // rows were added, but not all 200.
  EXPECT_GT(Items().Count(), 0);
  EXPECT_LT(Items().Count(), 200);
  EXPECT_EQ(LabelText(), u"プロセス数 : " + proclist::Utf8ToUtf16(std::to_string(Items().Count())));
  // The update bracket closed on the way out: the view was told the rows.
  ASSERT_FALSE(widgetSet_.Log(*form_->ListView1).itemCounts.empty());
  EXPECT_EQ(widgetSet_.Log(*form_->ListView1).itemCounts.back(), Items().Count());

  Click();
  EXPECT_EQ(Items().Count(), 200);
  EXPECT_EQ(LabelText(), u"プロセス数 : 200");
}

TEST_F(RefreshTest, AMalformedChainKeepsTheRowsBeforeTheFault) {
  // The offset in the second record leads far outside the buffer. That record is itself whole and
  // is kept, while the third can't be reached through it.
  SetSnapshot({{.name = u"a", .processId = 1},
               {.name = u"b", .processId = 2, .nextEntryOffset = 0x7FFFFFF0},
               {.name = u"c", .processId = 3}});
  application_->Run();
  ASSERT_EQ(Items().Count(), 2);
  EXPECT_EQ(Items()[1].Caption(), u"b");
  EXPECT_EQ(LabelText(), u"プロセス数 : 2");
}

}  // namespace
