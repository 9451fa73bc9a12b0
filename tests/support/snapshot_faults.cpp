#include "support/snapshot_faults.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace testing_support {
namespace {

using proclist::NtStatus;

// How often a refresh takes a snapshot that keeps failing with a length
// mismatch before it gives up.
constexpr int kAttempts = 4;
constexpr std::size_t kManyStatuses = std::size_t{4} * kAttempts;  // enough for two clicks and more
constexpr NtStatus kMismatch = proclist::kStatusInfoLengthMismatch;

// The sane table with some fields of record `index` changed.
void ServeChanged(FakeNativeQuery& query, std::size_t index,
                  const std::function<void(FixtureRecord&, const SnapshotBuilder&)>& change) {
  std::vector<FixtureRecord> records = SaneProcesses();
  const SnapshotBuilder laidOut = BuildSnapshot(records);
  change(records[index], laidOut);
  query.snapshot = BuildSnapshot(records);
}

// Every size query reports the table as it is and then lets it grow by one
// process before the fill call sees it: the race, `times` times.
void GrowAfterSizeQueries(FakeNativeQuery& query, int times) {
  query.reportedLength = [&query, remaining = times](std::uint32_t length) mutable {
    if (remaining > 0) {
      --remaining;
      query.snapshot.Add({.name = u"newcomer.exe", .processId = 9000, .threadCount = 1});
    }
    return length;
  };
}

std::vector<std::u16string> First(std::size_t count) {
  std::vector<std::u16string> names = SaneNames();
  names.resize(count);
  return names;
}

}  // namespace

std::vector<FixtureRecord> SaneProcesses() {
  return {
      {.processId = 0, .threadCount = 4, .nullName = true},
      {.name = u"smss.exe", .processId = 388, .threadCount = 2, .workingSetSize = 1 << 20},
      {.name = u"proclist.exe", .processId = 4242, .threadCount = 3, .workingSetSize = 5 << 20},
  };
}

std::vector<std::u16string> SaneNames() {
  return {u"System Idel Process", u"smss.exe", u"proclist.exe"};
}

void ServeSaneProcesses(FakeNativeQuery& query) {
  query.Reset();
  query.snapshot = BuildSnapshot(SaneProcesses());
}

std::vector<SnapshotFault> SnapshotFaults() {
  std::vector<std::u16string> grown = SaneNames();
  grown.push_back(u"newcomer.exe");
  const std::u16string mismatch = u"Process snapshot failed: status 0xC0000004.";
  return {
      // A length mismatch is retried with a fresh size query, and the retry fills.
      {"FillFailsOnce", [](FakeNativeQuery& q) { q.fillStatuses = {kMismatch}; }, u"", SaneNames(),
       2, 2, false},
      {"FillFailsForGood",
       [](FakeNativeQuery& q) { q.fillStatuses.assign(kManyStatuses, kMismatch); },
       mismatch,
       {},
       kAttempts,
       kAttempts,
       true},
      {"TableGrowsOnce", [](FakeNativeQuery& q) { GrowAfterSizeQueries(q, 1); }, u"", grown, 2, 2,
       false},
      {"TableKeepsGrowing",
       [](FakeNativeQuery& q) { GrowAfterSizeQueries(q, 4 * kAttempts); },
       mismatch,
       {},
       kAttempts,
       kAttempts,
       true},
      // Only a length mismatch is worth another try.
      {"Unsuccessful",
       [](FakeNativeQuery& q) { q.fillStatuses = {proclist::kStatusUnsuccessful}; },
       u"Process snapshot failed: status 0xC0000001.",
       {},
       1,
       1,
       false},
      {"UnsuccessfulForGood",
       [](FakeNativeQuery& q) { q.fillStatuses.assign(4, proclist::kStatusUnsuccessful); },
       u"Process snapshot failed: status 0xC0000001.",
       {},
       1,
       1,
       true},
      {"NoMemoryStatus",
       [](FakeNativeQuery& q) { q.fillStatuses = {proclist::kStatusNoMemory}; },
       u"Process snapshot failed: status 0xC0000017.",
       {},
       1,
       1,
       false},
      {"OutOfResources",
       [](FakeNativeQuery& q) { q.fillStatuses = {proclist::kStatusInsufficientResources}; },
       u"Process snapshot failed: status 0xC000009A.",
       {},
       1,
       1,
       false},
      // Chains that leave the buffer: the walk stops at the fault and shows
      // the records before it, and nothing outside the buffer is read.
      {"NextEntryPastTheEnd",
       [](FakeNativeQuery& q) {
         ServeChanged(q, 1, [](FixtureRecord& r, const SnapshotBuilder&) {
           r.nextEntryOffset = 0x00100000;
         });
       },
       u"", First(2), 1, 1, false},
      // In a 32-bit process the record's offset plus this one wraps round to
      // the first record: a walk that added them would go round for ever.
      {"NextEntryWrapsRound",
       [](FakeNativeQuery& q) {
         ServeChanged(q, 1, [](FixtureRecord& r, const SnapshotBuilder& laidOut) {
           r.nextEntryOffset = static_cast<std::uint32_t>(0 - laidOut.RecordOffset(1));
         });
       },
       u"", First(2), 1, 1, false},
      // The next record would start 8 bytes before the end: too short to hold one.
      {"NextRecordCutShort",
       [](FakeNativeQuery& q) {
         ServeChanged(q, 1, [](FixtureRecord& r, const SnapshotBuilder& laidOut) {
           r.nextEntryOffset =
               static_cast<std::uint32_t>(laidOut.Length() - laidOut.RecordOffset(1) - 8);
         });
       },
       u"", First(2), 1, 1, false},
      {"NameAfterTheBuffer",
       [](FakeNativeQuery& q) {
         ServeChanged(q, 2,
                      [](FixtureRecord& r, const SnapshotBuilder&) { r.nameOffset = 0x01000000; });
       },
       u"", First(2), 1, 1, false},
      // The name address wraps to 16 bytes below the buffer's start.
      {"NameBeforeTheBuffer",
       [](FakeNativeQuery& q) {
         ServeChanged(q, 1, [](FixtureRecord& r, const SnapshotBuilder&) {
           r.nameOffset = ~std::uint64_t{15};
         });
       },
       u"", First(1), 1, 1, false},
  };
}

}  // namespace testing_support
