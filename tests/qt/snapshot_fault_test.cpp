// Faults of the snapshot itself, through the real window: a fill call that
// fails, a process table that grows between the two calls, a size that
// cannot be allocated and a chain that leaves the buffer. Each gives its
// defined result, the report (if any) is the only message, and the window
// keeps working.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "form_fixture.h"
#include "support/single_query_loader.h"

using namespace Qt::StringLiterals;

namespace proclist::testing {
namespace {

// A process table whose native query the test scripts call by call.
struct ScriptedTable {
  Snapshot processes;
  // The size query reports this instead of the table's length.
  std::optional<std::uint32_t> reportedLength;
  // The next fill calls return these instead of filling, in order.
  std::deque<NtStatus> fillStatuses;
  // Before this many of the next fill calls the table gains a process, so
  // the length the size query reported no longer fits; -1 for every one.
  int growths = 0;
  // Per-record overrides (malformed chains and names), applied after the
  // builder has laid out the unmodified table.
  std::function<void(const fixture::SnapshotBuilder& laidOut, Snapshot& records)> malform;

  int sizeQueries = 0;
  int fillCalls = 0;
};

ScriptedTable& Table() {
  static ScriptedTable table;
  return table;
}

fixture::SnapshotBuilder Build(const Snapshot& records) {
  fixture::SnapshotBuilder builder(kNativeRecordLayout);
  for (const fixture::FixtureRecord& record : records) builder.Add(record);
  return builder;
}

fixture::SnapshotBuilder CurrentSnapshot() {
  ScriptedTable& table = Table();
  fixture::SnapshotBuilder builder = Build(table.processes);
  if (!table.malform) return builder;
  Snapshot records = table.processes;
  table.malform(builder, records);
  return Build(records);
}

void AddProcess(Snapshot& processes) {
  const auto processId = static_cast<std::uint64_t>(100 + processes.size());
  processes.push_back({.name = u"new", .processId = processId, .threadCount = 1});
}

NtStatus PROCLIST_NTAPI ScriptedQuery(std::uint32_t informationClass, void* buffer,
                                      std::uint32_t bufferLength, std::uint32_t* returnLength) {
  ScriptedTable& table = Table();
  if (informationClass != kSystemProcessInformation) return kStatusInvalidInfoClass;
  if (buffer == nullptr && bufferLength == 0) {
    ++table.sizeQueries;
    const auto length = static_cast<std::uint32_t>(CurrentSnapshot().Length());
    if (returnLength != nullptr) *returnLength = table.reportedLength.value_or(length);
    return kStatusInfoLengthMismatch;
  }
  ++table.fillCalls;
  if (!table.fillStatuses.empty()) {
    const NtStatus status = table.fillStatuses.front();
    table.fillStatuses.pop_front();
    return status;
  }
  if (table.growths != 0) {
    AddProcess(table.processes);
    if (table.growths > 0) --table.growths;
  }
  const fixture::SnapshotBuilder snapshot = CurrentSnapshot();
  const auto needed = static_cast<std::uint32_t>(snapshot.Length());
  if (returnLength != nullptr) *returnLength = needed;
  if (bufferLength < needed) return kStatusInfoLengthMismatch;
  snapshot.WriteTo(std::span(static_cast<std::byte*>(buffer), needed),
                   reinterpret_cast<std::uintptr_t>(buffer));
  return kStatusSuccess;
}

// The process's address space as /proc/self/statm counts it, in bytes.
std::uint64_t AddressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Caps the address space at what the process uses now plus `headroom`, for
// as long as it lives. A 64-bit process with the kernel's overcommit would
// otherwise be granted the 4 GiB of the impossible length (pages are only
// committed when touched), so this is what makes operator new fail for real,
// through malloc's own failing mmap.
class AddressSpaceCap {
 public:
  explicit AddressSpaceCap(std::uint64_t headroom) {
    applied_ = getrlimit(RLIMIT_AS, &saved_) == 0;
    rlimit capped = saved_;
    capped.rlim_cur = AddressSpaceBytes() + headroom;
    if (saved_.rlim_max != RLIM_INFINITY && capped.rlim_cur > saved_.rlim_max) {
      capped.rlim_cur = saved_.rlim_max;
    }
    applied_ = applied_ && setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~AddressSpaceCap() {
    if (applied_) setrlimit(RLIMIT_AS, &saved_);
  }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
  bool Applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};

// AddressSanitizer reserves terabytes of shadow memory, which no address
// space cap admits, and reports a failed allocation instead of throwing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Bytes malloc has handed out and not had back.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

constexpr std::u16string_view kCountOfThree = u"プロセス数 : 3";

class SnapshotFaultTest : public FormTest {
 public:
  ~SnapshotFaultTest() override { ServeSnapshots({ThreeProcesses()}); }

 protected:
  SnapshotFaultTest() {
    Table() = ScriptedTable();
    Table().processes = ThreeProcesses();
    RebindNtQuerySystemInformationForTesting(loader_);
    widgetSet_.SetMessageBoxInterceptor([this](QMessageBox& box) {
      EXPECT_EQ(box.icon(), QMessageBox::Critical);
      reports_.push_back(box.text().toStdU16String());
    });
  }

  // Shows the window with the three processes, then starts counting calls.
  void ShowWithThreeRows() {
    CreateAndShowForm();
    ASSERT_TRUE(reports_.empty());
    ASSERT_EQ(Model().rowCount(), 3);
    ASSERT_EQ(Label().text().toStdU16String(), kCountOfThree);
    Table().sizeQueries = Table().fillCalls = 0;
  }
  void Click() { QTest::mouseClick(&Button(), Qt::LeftButton); }

  // The window shows what the list holds, nothing is left in an update
  // bracket, and it is still up.
  void ExpectWindowConsistent() {
    EXPECT_FALSE(form_->ListView1->Items().Updating());
    EXPECT_EQ(Model().rowCount(), form_->ListView1->Items().Count());
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(application_.Terminated());
  }

  // A click over the table as it is now, with nothing scripted.
  void ExpectAHealthyClick(int rows) {
    ScriptedTable& table = Table();
    table.fillStatuses.clear();
    table.growths = 0;
    table.reportedLength.reset();
    table.malform = nullptr;
    const std::size_t reports = reports_.size();
    Click();
    EXPECT_EQ(reports_.size(), reports);
    EXPECT_EQ(Model().rowCount(), rows);
    EXPECT_EQ(Label().text().toStdU16String(),
              u"プロセス数 : " + QString::number(rows).toStdU16String());
  }

  testing_support::SingleQueryLoader loader_{&ScriptedQuery};
  std::vector<std::u16string> reports_;
};

struct FillFault {
  const char* name;
  std::deque<NtStatus> fillStatuses;
  int growths;
  // What one click then shows: the report (empty for none), the rows (the
  // count label always counts them), and the calls made.
  std::u16string report;
  std::vector<std::u16string> pids;
  int sizeQueries;
  int fillCalls;
  // Whether the click after it fails the same way.
  bool persists;
};

void PrintTo(const FillFault& fault, std::ostream* out) {
  *out << fault.name;
}

class FillFaultTest : public SnapshotFaultTest, public ::testing::WithParamInterface<FillFault> {};

TEST_P(FillFaultTest, GivesItsDefinedResult) {
  const FillFault& fault = GetParam();
  ASSERT_NO_FATAL_FAILURE(ShowWithThreeRows());
  Table().fillStatuses = fault.fillStatuses;
  Table().growths = fault.growths;

  for (int click = 0; click < (fault.persists ? 2 : 1); ++click) {
    SCOPED_TRACE(click);
    Table().sizeQueries = Table().fillCalls = 0;
    reports_.clear();
    Click();

    EXPECT_EQ(reports_, fault.report.empty() ? std::vector<std::u16string>{}
                                             : std::vector<std::u16string>{fault.report});
    EXPECT_EQ(ColumnTexts(1), fault.pids);
    EXPECT_EQ(Label().text().toStdU16String(),
              u"プロセス数 : " + QString::number(fault.pids.size()).toStdU16String());
    EXPECT_EQ(Table().sizeQueries, fault.sizeQueries);
    EXPECT_EQ(Table().fillCalls, fault.fillCalls);
    ExpectWindowConsistent();
  }

  ExpectAHealthyClick(static_cast<int>(Table().processes.size()));
}

constexpr NtStatus kUnsuccessful = 0xC0000001;
// The snapshot is taken this many times before a length mismatch is given up.
constexpr int kAttempts = 4;

INSTANTIATE_TEST_SUITE_P(
    Faults, FillFaultTest,
    ::testing::Values(
        // A mismatch is retried with a fresh size query and the retry fills.
        FillFault{"LengthMismatchOnce",
                  {kStatusInfoLengthMismatch},
                  0,
                  u"",
                  {u"0", u"1", u"30"},
                  2,
                  2,
                  false},
        // Any other status is not retried: one report, the rows are gone.
        FillFault{"FailsOnce",
                  {kUnsuccessful},
                  0,
                  u"Process snapshot failed: status 0xC0000001.",
                  {},
                  1,
                  1,
                  false},
        FillFault{"FailsForGood",
                  std::deque<NtStatus>(10, kUnsuccessful),
                  0,
                  u"Process snapshot failed: status 0xC0000001.",
                  {},
                  1,
                  1,
                  true},
        FillFault{"LengthMismatchForGood",
                  std::deque<NtStatus>(std::size_t{2} * kAttempts, kStatusInfoLengthMismatch),
                  0,
                  u"Process snapshot failed: status 0xC0000004.",
                  {},
                  kAttempts,
                  kAttempts,
                  true},
        // The table gains a process between the two calls: the retry shows
        // the grown table.
        FillFault{"GrowthRaceOnce", {}, 1, u"", {u"0", u"1", u"30", u"103"}, 2, 2, false},
        FillFault{"GrowthRacePersisting",
                  {},
                  -1,
                  u"Process snapshot failed: status 0xC0000004.",
                  {},
                  kAttempts,
                  kAttempts,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedSnapshot {
  const char* name;
  // Breaks the second of three records.
  std::function<void(const fixture::SnapshotBuilder& laidOut, fixture::FixtureRecord& second)>
      malform;
  std::vector<std::u16string> pids;
};

void PrintTo(const MalformedSnapshot& snapshot, std::ostream* out) {
  *out << snapshot.name;
}

class MalformedSnapshotTest : public SnapshotFaultTest,
                              public ::testing::WithParamInterface<MalformedSnapshot> {};

TEST_P(MalformedSnapshotTest, ShowsTheRowsBeforeTheFault) {
  ASSERT_NO_FATAL_FAILURE(ShowWithThreeRows());
  Table().malform = [malform = GetParam().malform](const fixture::SnapshotBuilder& laidOut,
                                                   Snapshot& records) {
    malform(laidOut, records[1]);
  };

  Click();

  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(ColumnTexts(1), GetParam().pids);
  EXPECT_EQ(Label().text().toStdU16String(),
            u"プロセス数 : " + QString::number(GetParam().pids.size()).toStdU16String());
  ExpectWindowConsistent();
  ExpectAHealthyClick(3);
}

INSTANTIATE_TEST_SUITE_P(
    Snapshots, MalformedSnapshotTest,
    ::testing::Values(
        MalformedSnapshot{"NextRecordPastTheEnd",
                          [](const fixture::SnapshotBuilder&, fixture::FixtureRecord& second) {
                            second.nextEntryOffset = 0x7FFFFFF0;
                          },
                          {u"0", u"1"}},
        // In 32 bits this offset would wrap around to just before the record.
        MalformedSnapshot{"NextRecordWrapsAround",
                          [](const fixture::SnapshotBuilder&, fixture::FixtureRecord& second) {
                            second.nextEntryOffset = 0xFFFFFFF8;
                          },
                          {u"0", u"1"}},
        // The next record starts inside the buffer but its fixed part runs
        // past the end.
        MalformedSnapshot{
            "NextRecordCutShort",
            [](const fixture::SnapshotBuilder& laidOut, fixture::FixtureRecord& second) {
              second.nextEntryOffset =
                  static_cast<std::uint32_t>(laidOut.Length() - 8 - laidOut.RecordOffset(1));
            },
            {u"0", u"1"}},
        MalformedSnapshot{"NameBeforeTheBuffer",
                          [](const fixture::SnapshotBuilder&, fixture::FixtureRecord& second) {
                            second.nameOffset = ~std::uint64_t{63};  // 64 bytes before it
                          },
                          {u"0"}},
        MalformedSnapshot{
            "NamePastTheEnd",
            [](const fixture::SnapshotBuilder& laidOut, fixture::FixtureRecord& second) {
              second.nameOffset = laidOut.Length() + 16;
            },
            {u"0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnapshotFaultTest, AnImpossibleLengthIsReportedAsOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "an address space cap does not work under ASan";
  ASSERT_NO_FATAL_FAILURE(ShowWithThreeRows());
  Table().reportedLength = 0xFFFFFFF0;
  reports_.reserve(64);

  const auto clickCapped = [this] {
    const AddressSpaceCap cap(std::uint64_t{256} << 20);
    ASSERT_TRUE(cap.Applied());
    Click();
  };
  clickCapped();

  EXPECT_EQ(reports_, std::vector<std::u16string>{u"Out of memory."});
  // The run stopped at the allocation: no fill call, the rows are gone, and
  // the label counts none.
  EXPECT_EQ(Table().sizeQueries, 1);
  EXPECT_EQ(Table().fillCalls, 0);
  EXPECT_EQ(Model().rowCount(), 0);
  EXPECT_EQ(Label().text().toStdU16String(), u"プロセス数 : 0");
  ExpectWindowConsistent();

  // Nothing of a failed refresh stays behind. Qt's own caches come and go
  // by a few hundred bytes, but a refresh that lost even one block of the
  // smallest size would make every round grow by more than this.
  constexpr int kRounds = 5;
  constexpr int kClicksPerRound = 50;
  constexpr std::size_t kOneBlockPerClick = std::size_t{kClicksPerRound} * 32;
  std::size_t leastGrowth = std::numeric_limits<std::size_t>::max();
  for (int round = 0; round < kRounds; ++round) {
    reports_.clear();
    const std::size_t before = HeapInUse();
    for (int i = 0; i < kClicksPerRound; ++i) clickCapped();
    ASSERT_EQ(reports_.size(), std::size_t{kClicksPerRound});
    reports_.clear();
    const std::size_t after = HeapInUse();
    leastGrowth = std::min(leastGrowth, after > before ? after - before : 0);
  }
  EXPECT_LT(leastGrowth, kOneBlockPerClick);

  ExpectAHealthyClick(3);
}

}  // namespace
}  // namespace proclist::testing
