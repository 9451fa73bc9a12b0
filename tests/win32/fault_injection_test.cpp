// Faults of the process query, injected behind the real binding and shown
// through the real window: a size the 32-bit process cannot allocate, fill
// calls that fail once or for good, the process table growing between the
// two calls, a status that is not worth a retry, and snapshots whose chain
// leaves the buffer. Whatever happens, the window neither crashes nor
// freezes, reports what went wrong, and the next click works.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "native_query.h"
#include "support/fake_native_query.h"

namespace win32_testing {
namespace {

using proclist::fixture::FixtureRecord;
using proclist::fixture::SnapshotBuilder;
using testing_support::FakeNativeQuery;

FakeNativeQuery& Query() {
  return FakeNativeQuery::Instance();
}

// Three processes: the idle record, one named, this program.
std::vector<FixtureRecord> SaneRecords() {
  return {
      {.processId = 0, .threadCount = 4, .nullName = true},
      {.name = u"smss.exe", .processId = 388, .threadCount = 2, .workingSetSize = 1 << 20},
      {.name = u"proclist.exe", .processId = 4242, .threadCount = 3, .workingSetSize = 5 << 20},
  };
}

const std::vector<std::wstring> kSaneNames = {L"System Idel Process", L"smss.exe", L"proclist.exe"};

void Serve(const std::vector<FixtureRecord>& records) {
  Query().snapshot = SnapshotBuilder(proclist::kNativeRecordLayout);
  for (const FixtureRecord& record : records) Query().snapshot.Add(record);
}

// Back to a query that answers every call truthfully with the sane records,
// its counters at zero.
void ServeSane() {
  Query().Reset();
  Serve(SaneRecords());
}

// The sane records with some fields of record `index` replaced.
std::vector<FixtureRecord> SaneWith(std::size_t index,
                                    const std::function<void(FixtureRecord&)>& change) {
  std::vector<FixtureRecord> records = SaneRecords();
  change(records[index]);
  return records;
}

// The sane snapshot's length and the offset of record `index` in it.
std::size_t SaneLength() {
  SnapshotBuilder builder(proclist::kNativeRecordLayout);
  for (const FixtureRecord& record : SaneRecords()) builder.Add(record);
  return builder.Length();
}
std::size_t SaneOffset(std::size_t index) {
  SnapshotBuilder builder(proclist::kNativeRecordLayout);
  for (const FixtureRecord& record : SaneRecords()) builder.Add(record);
  return builder.RecordOffset(index);
}

// Every size query reports the table as it is and then lets it grow by one
// process, before the fill call can see it: the race, `times` times.
void GrowAfterSizeQueries(int times) {
  Query().reportedLength = [remaining = times](std::uint32_t length) mutable {
    if (remaining > 0) {
      --remaining;
      Query().snapshot.Add({.name = u"newcomer.exe", .processId = 9000, .threadCount = 1});
    }
    return length;
  };
}

struct FaultCase {
  const char* name;
  std::function<void()> inject;
  // The report of the faulty refresh; empty: none.
  const wchar_t* report;
  // The image names the list shows after it.
  std::vector<std::wstring> names;
  int sizeQueries;
  int fillCalls;

  friend void PrintTo(const FaultCase& value, std::ostream* out) { *out << value.name; }
};

class FaultInjectionTest : public FormTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ServeSane();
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
};

TEST_P(FaultInjectionTest, FaultGivesItsDefinedResultAndTheNextClickWorks) {
  const FaultCase& fault = GetParam();
  ShowForm();
  ASSERT_EQ(Names(), kSaneNames);
  ASSERT_TRUE(reports_.empty());
  ASSERT_EQ(LabelNumber(TextOf(LabelWindow())), 3);

  ServeSane();
  fault.inject();
  Click();

  EXPECT_EQ(Query().sizeQueries, fault.sizeQueries);
  EXPECT_EQ(Query().fillCalls, fault.fillCalls);
  const std::wstring expectedReport = fault.report;
  if (expectedReport.empty()) {
    EXPECT_TRUE(reports_.empty()) << Narrow(reports_.empty() ? L"" : reports_[0].text);
  } else {
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].text, expectedReport);
    EXPECT_EQ(reports_[0].owner, FormWindow());
    EXPECT_EQ(reports_[0].flags, static_cast<UINT>(MB_ICONERROR | MB_OK));
  }
  // However the refresh ended, the label counts the rows on screen.
  EXPECT_EQ(LabelNumber(TextOf(LabelWindow())), static_cast<int>(fault.names.size()));
  // The control holds exactly the model's rows: its count was set when the
  // update bracket closed, on the error path too.
  EXPECT_EQ(Names(), fault.names);
  EXPECT_EQ(ListItemCount(ListWindow()), form_->ListView1->Items().Count());
  EXPECT_TRUE(IsWindowVisible(FormWindow()));

  // Nothing of the fault stays behind: a sane query fills the list again,
  // which a list left inside its update bracket would not show.
  const std::size_t reportsBefore = reports_.size();
  ServeSane();
  Click();
  EXPECT_EQ(reports_.size(), reportsBefore);
  EXPECT_EQ(Names(), kSaneNames);
  EXPECT_EQ(LabelNumber(TextOf(LabelWindow())), 3);
  EXPECT_EQ(Query().sizeQueries, 1);
  EXPECT_EQ(Query().fillCalls, 1);
}

const std::vector<std::wstring> kGrownNames = {L"System Idel Process", L"smss.exe", L"proclist.exe",
                                               L"newcomer.exe"};
// How often the refresh tries a snapshot that keeps failing with a length
// mismatch before it gives up.
constexpr int kAttempts = 4;

INSTANTIATE_TEST_SUITE_P(
    QueryFailures, FaultInjectionTest,
    ::testing::Values(
        // 0xFFFFFFF0 bytes cannot be had in a 32-bit address space: the
        // allocation fails before any fill call.
        FaultCase{"ImpossibleLength",
                  [] { Query().reportedLength = [](std::uint32_t) { return 0xFFFFFFF0u; }; },
                  L"Out of memory.",
                  {},
                  1,
                  0},
        FaultCase{"FillFailsOnce",
                  [] { Query().fillStatuses = {proclist::kStatusInfoLengthMismatch}; }, L"",
                  kSaneNames, 2, 2},
        FaultCase{
            "FillFailsForGood",
            [] { Query().fillStatuses.assign(2 * kAttempts, proclist::kStatusInfoLengthMismatch); },
            L"Process snapshot failed: status 0xC0000004.",
            {},
            kAttempts,
            kAttempts},
        FaultCase{"TableGrowsOnce", [] { GrowAfterSizeQueries(1); }, L"", kGrownNames, 2, 2},
        FaultCase{"TableKeepsGrowing",
                  [] { GrowAfterSizeQueries(2 * kAttempts); },
                  L"Process snapshot failed: status 0xC0000004.",
                  {},
                  kAttempts,
                  kAttempts},
        // Only a length mismatch is worth another try.
        FaultCase{"Unsuccessful",
                  [] { Query().fillStatuses = {proclist::kStatusUnsuccessful}; },
                  L"Process snapshot failed: status 0xC0000001.",
                  {},
                  1,
                  1},
        FaultCase{"NoMemoryStatus",
                  [] { Query().fillStatuses = {proclist::kStatusNoMemory}; },
                  L"Process snapshot failed: status 0xC0000017.",
                  {},
                  1,
                  1}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Chains that leave the buffer: the walk stops at the fault, the records
// before it are shown, and nothing outside the buffer is read.
INSTANTIATE_TEST_SUITE_P(
    MalformedSnapshots, FaultInjectionTest,
    ::testing::Values(
        FaultCase{"NextEntryPastTheEnd",
                  [] { Serve(SaneWith(1, [](auto& r) { r.nextEntryOffset = 0x00100000; })); },
                  L"",
                  {L"System Idel Process", L"smss.exe"},
                  1,
                  1},
        // In a 32-bit process the record's offset plus this one wraps round
        // to the first record: a walk that added them would go round for ever.
        FaultCase{"NextEntryWrapsRound",
                  [] {
                    const auto next = static_cast<std::uint32_t>(0 - SaneOffset(1));
                    Serve(SaneWith(1, [next](auto& r) { r.nextEntryOffset = next; }));
                  },
                  L"",
                  {L"System Idel Process", L"smss.exe"},
                  1,
                  1},
        // The next record would start 8 bytes before the end: too short to
        // hold one.
        FaultCase{"NextRecordCutShort",
                  [] {
                    const auto next = static_cast<std::uint32_t>(SaneLength() - SaneOffset(1) - 8);
                    Serve(SaneWith(1, [next](auto& r) { r.nextEntryOffset = next; }));
                  },
                  L"",
                  {L"System Idel Process", L"smss.exe"},
                  1,
                  1},
        FaultCase{"NameAfterTheBuffer",
                  [] { Serve(SaneWith(2, [](auto& r) { r.nameOffset = 0x01000000; })); },
                  L"",
                  {L"System Idel Process", L"smss.exe"},
                  1,
                  1},
        // The name address wraps to 16 bytes below the buffer's start.
        FaultCase{"NameBeforeTheBuffer",
                  [] { Serve(SaneWith(1, [](auto& r) { r.nameOffset = 0xFFFFFFF0; })); },
                  L"",
                  {L"System Idel Process"},
                  1,
                  1}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
}  // namespace win32_testing
