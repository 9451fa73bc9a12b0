// The snapshot step: two calls and one exact allocation normally, a bounded
// retry while the table grows, and every other failure raised with its
// status.
#include "process_snapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform_hooks.h"
#include "support/fake_native_query.h"
#include "vcl/forms.h"

namespace {

using proclist::NtStatus;
using testing_support::FakeNativeQuery;

// The fake is a single instance shared by the whole program, so tests here lean on SetUp() to
// start from a known state. Take() hands the fake's function over as an argument and so does not
// depend on which query is currently bound.
class ProcessSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counters, scripted statuses and the failure detail would otherwise carry over from an
    // earlier test. Tests that loop over cases call SetUp() again for each case for the same
    // reason.
    Query().Reset();
    Query().snapshot.Add({.name = u"a", .processId = 4});
  }
  static FakeNativeQuery& Query() { return FakeNativeQuery::Instance(); }
  static proclist::ProcessSnapshot Take() {
    return proclist::TakeProcessSnapshot(&FakeNativeQuery::Function);
  }
};

TEST(ESnapshotError, NamesTheStatusInHex) {
  EXPECT_EQ(proclist::ESnapshotError(0xC0000004).Message(),
            u"Process snapshot failed: status 0xC0000004");
  // The status is padded to eight hex digits, so 0x1 comes out as 0x00000001.
  EXPECT_EQ(proclist::ESnapshotError(0x1).Message(), u"Process snapshot failed: status 0x00000001");
}

TEST_F(ProcessSnapshotTest, TwoCallsAndABufferOfExactlyTheReportedLength) {
  const proclist::ProcessSnapshot snapshot = Take();
  const auto length = static_cast<std::uint32_t>(Query().snapshot.Length());
  EXPECT_EQ(snapshot.Bytes().size(), length);
  EXPECT_EQ(Query().sizeQueries, 1);
  // The vector must hold one entry, so this checks both that there was a single fill and that it
  // was given the reported length.
  EXPECT_EQ(Query().fillLengths, std::vector<std::uint32_t>{length});
  std::vector<std::uint32_t> pids;
  for (const proclist::ProcessRecord& record : snapshot.Records()) pids.push_back(record.processId);
  EXPECT_EQ(pids, (std::vector<std::uint32_t>{0, 4}));
}

TEST_F(ProcessSnapshotTest, RetriesAGrowingTableAFewTimesThenReportsTheMismatch) {
  constexpr NtStatus kMismatch = proclist::kStatusInfoLengthMismatch;
  struct Case {
    const char* what;
    // Taken one per fill call, first entry first. Once the list is used up the fills succeed,
    // which is why one mismatch leads to two calls.
    std::deque<NtStatus> fillStatuses;
    int calls;  // size queries and fill calls each
    bool fails;
  };
  // Three mismatches leave the fourth fill free to succeed. Four use up the attempts, and the
  // count staying at 4 shows that no fifth is made.
  const Case cases[] = {
      {"grew once", {kMismatch}, 2, false},
      {"grew on all but the last attempt", {kMismatch, kMismatch, kMismatch}, 4, false},
      {"grew on every attempt", {kMismatch, kMismatch, kMismatch, kMismatch}, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Query().fillStatuses = c.fillStatuses;
    if (c.fails) {
      try {
        Take();
        // Reached only if Take() returned. ADD_FAILURE does not throw, so the counts below are
        // still checked.
        ADD_FAILURE() << "no error";
      } catch (const proclist::ESnapshotError& error) {
        EXPECT_EQ(error.Message(), u"Process snapshot failed: status 0xC0000004");
      }
    } else {
      EXPECT_EQ(Take().Bytes().size(), Query().snapshot.Length());
    }
    // Equal counts show that the length is asked for again before each fill. Reusing the first
    // length would keep failing once the table had outgrown it.
    EXPECT_EQ(Query().sizeQueries, c.calls);
    EXPECT_EQ(Query().fillCalls, c.calls);
  }
}

TEST_F(ProcessSnapshotTest, AnyOtherFailureIsRaisedAtOnceWithItsStatus) {
  struct Case {
    NtStatus status;
    const char16_t* message;
  };
  const Case cases[] = {
      {0xC0000001, u"Process snapshot failed: status 0xC0000001"},
      {0xC000009A, u"Process snapshot failed: status 0xC000009A"},
      {0x80000005, u"Process snapshot failed: status 0x80000005"},
  };
  for (const Case& c : cases) {
    SetUp();
    Query().fillStatuses = {c.status};
    try {
      Take();
      ADD_FAILURE() << "no error for " << c.status;
    } catch (const proclist::ESnapshotError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    // One fill, not four: only the length mismatch is worth another attempt.
    EXPECT_EQ(Query().fillCalls, 1);
  }
}

// The platform's own query says why it failed where it knows: the text goes
// after the status, and only there.
TEST_F(ProcessSnapshotTest, ThePlatformsFailureDetailFollowsTheStatus) {
  struct Case {
    NtStatus status;
    std::u16string detail;
    std::u16string message;
    // The report ends in one full stop either way: added when the message is the bare status, not
    // doubled when the message already ends in ")."
    std::u16string report;  // what the error report shows
  };
  const Case cases[] = {
      {0xC0000001, u"/proc/4711/statm: Input/output error",
       u"Process snapshot failed: status 0xC0000001 (/proc/4711/statm: Input/output error).",
       u"Process snapshot failed: status 0xC0000001 (/proc/4711/statm: Input/output error)."},
      {0xC000009A, u"/proc/7/stat: Too many open files",
       u"Process snapshot failed: status 0xC000009A (/proc/7/stat: Too many open files).",
       u"Process snapshot failed: status 0xC000009A (/proc/7/stat: Too many open files)."},
      {0xC0000001, u"", u"Process snapshot failed: status 0xC0000001",
       u"Process snapshot failed: status 0xC0000001."},
  };
  // Take() would pass a function explicitly, so this test binds the platform's query and calls
  // TakeProcessSnapshot() without an argument.
  proclist::RebindNtQuerySystemInformationForTesting(proclist::PlatformModuleLoader());
  for (const Case& c : cases) {
    SetUp();
    Query().fillStatuses = {c.status};
    Query().failureDetail = c.detail;
    try {
      proclist::TakeProcessSnapshot();
      ADD_FAILURE() << "no error for " << c.status;
    } catch (const proclist::ESnapshotError& error) {
      EXPECT_EQ(error.Message(), c.message);
      EXPECT_EQ(vcl::ErrorReportText(error), c.report);
    }
  }
  // A query given without one has nothing to add.
  SetUp();
  Query().fillStatuses = {0xC0000001};
  Query().failureDetail = u"/proc/7/stat: Input/output error";
  // The inner handler checks the text and rethrows, because EXPECT_THROW must still see the
  // exception leave the block.
  EXPECT_THROW(
      {
        try {
          Take();
        } catch (const proclist::ESnapshotError& error) {
          EXPECT_EQ(error.Message(), u"Process snapshot failed: status 0xC0000001");
          throw;
        }
      },
      proclist::ESnapshotError);
}

TEST_F(ProcessSnapshotTest, AReportedLengthOfZeroIsRaisedNotWalked) {
  // Each fill then passes a null buffer of length 0, which the query can
  // only answer with a mismatch: every attempt is used up.
  Query().reportedLength = [](std::uint32_t) { return 0u; };
  EXPECT_THROW(Take(), proclist::ESnapshotError);
  // The fake counts a call with a null buffer as a size query, so both calls of an attempt land in
  // this counter: four attempts give eight.
  EXPECT_EQ(Query().sizeQueries, 2 * proclist::kSnapshotAttempts);
}

}  // namespace
