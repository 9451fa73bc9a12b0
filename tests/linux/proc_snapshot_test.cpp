// The /proc scan over fake /proc trees: names, parsing edge cases, unit
// conversions, the idle record and the record layout.
#include "platform/linux/proc_snapshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fake_proc_tree.h"
#include "process_records.h"

namespace proclist {
namespace {

using ::testing::ElementsAre;
using namespace std::string_literals;
using testing::ByProcessId;
using testing::FakeProcTree;
using testing::StatLine;
using testing::StatValues;
using testing::WalkedRecord;

// One tick is 10^7 / 100 = 100,000 time units under these values, and one page is 4096 bytes; the
// expected numbers in the idle and layout tests follow from that. The 6 CPUs come back as the idle
// record's thread count.
constexpr ProcSystemParameters kParameters{
    .clockTicksPerSecond = 100, .pageSize = 4096, .onlineCpus = 6};

std::vector<WalkedRecord> Scan(const FakeProcTree& tree,
                               const ProcSystemParameters& parameters = kParameters) {
  // A failed scan is recorded with EXPECT, not ASSERT, because ASSERT returns without a value and
  // so can't be used in a function that returns one. The caller's own checks still run afterwards.
  ProcSnapshotSource source(tree.root().string(), parameters);
  EXPECT_TRUE(source.TakeSnapshot());
  // The kept snapshot holds name offsets: a walk from base 0 resolves them.
  return testing::Walk(source.Snapshot(), 0);
}

// Keeps the order of the walk, so an ElementsAre on the result checks the sorting as well as which
// processes are present.
std::vector<std::uint32_t> ProcessIds(const std::vector<WalkedRecord>& records) {
  std::vector<std::uint32_t> ids;
  for (const WalkedRecord& record : records) ids.push_back(record.processId);
  return ids;
}

// One process per row. A row is tied to its process by position: row i gets PID 100 + i, both when
// the tree is written and when the results are looked up.
struct NameCase {
  const char* what;
  std::string comm;
  // An absent file and an empty one are different inputs, hence the optional around a string that
  // may itself be empty.
  std::optional<std::string> cmdline;  // no file when absent
  std::string exeTarget;               // no link when empty
  std::uint64_t flags;
  std::u16string expected;
};

constexpr std::uint64_t kUserFlags = 0x00400100;
// With these flags a 15-byte name stays as it is even when argv[0] would extend it; the
// "kthread-fifteen" row pins that.
constexpr std::uint64_t kKernelThreadFlags = 0x00208040;

// The rows pin an order of sources. A name of exactly 15 bytes may have been cut, so the last path
// component of argv[0] replaces it if it starts with the short name; otherwise that of the exe
// link, less " (deleted)", is tried; otherwise the short name stays. The match is on bytes, before
// conversion: seven two-byte letters plus \xD0 make 15 bytes and still match the eight-letter
// name. The s suffix keeps the NULs inside the command lines, which would otherwise end at the
// first one.
const NameCase kNameCases[] = {
    {"short name", "bash", "/bin/bash\0-l\0"s, "", kUserFlags, u"bash"},
    {"parentheses and spaces", "a) (b c)", std::nullopt, "", kUserFlags, u"a) (b c)"},
    {"cut name, full argv[0]", "proclist-long-c",
     "/usr/libexec/proclist-long-child-name\0--flag\0"s, "/usr/bin/other", kUserFlags,
     u"proclist-long-child-name"},
    {"cut name, argv[0] without a directory", "proclist-long-c", "proclist-long-child-name\0"s, "",
     kUserFlags, u"proclist-long-child-name"},
    {"cut name, rewritten argv, replaced binary", "postgres-long-s", "postgres: writer\0"s,
     "/usr/lib/pg/bin/postgres-long-server (deleted)", kUserFlags, u"postgres-long-server"},
    {"cut name, nothing matches", "fifteen-bytes-x", "/bin/other\0"s, "/bin/other-too", kUserFlags,
     u"fifteen-bytes-x"},
    {"cut name, exe link unreadable", "fifteen-bytes-y", "/bin/other\0"s, "", kUserFlags,
     u"fifteen-bytes-y"},
    {"kernel thread keeps its short name", "kthread-fifteen", "/sbin/kthread-fifteen-long\0"s, "",
     kKernelThreadFlags, u"kthread-fifteen"},
    {"empty command line keeps the short name", "zombie-fifteen!", std::string(),
     "/bin/zombie-fifteen!-long", kUserFlags, u"zombie-fifteen!"},
    {"14 bytes are never looked up", "fourteen-bytes", "/bin/fourteen-bytes-x\0"s, "", kUserFlags,
     u"fourteen-bytes"},
    {"a long kernel worker name stays whole", "kworker/u8:3-events_unbound", std::string(), "",
     kKernelThreadFlags, u"kworker/u8:3-events_unbound"},
    {"invalid UTF-8",
     "ab\xFF"
     "cd\xC3",
     std::nullopt, "", kUserFlags, u"ab\uFFFDcd\uFFFD"},
    {"cut in the middle of a character", "ддддддд\xD0", "/opt/дддддддд\0"s, "", kUserFlags,
     u"дддддддд"},
    {"empty name", "", std::nullopt, "", kUserFlags, u""},
};

TEST(ProcSnapshotTest, NamesFollowTheShortNameCommandLineAndExeRules) {
  FakeProcTree tree;
  std::uint32_t pid = 100;
  for (const NameCase& c : kNameCases) {
    const std::string dir = std::to_string(pid++);
    StatValues values;
    values.flags = c.flags;
    tree.WriteFile(dir + "/stat", StatLine(dir, c.comm, values));
    if (c.cmdline) tree.WriteFile(dir + "/cmdline", *c.cmdline);
    if (!c.exeTarget.empty()) tree.MakeLink(dir + "/exe", c.exeTarget);
  }

  const auto byId = ByProcessId(Scan(tree));
  // Restarts the count so that the second pass over the table meets the same PIDs as the first.
  pid = 100;
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    const auto found = byId.find(pid++);
    // Must stop the test here: the next line dereferences the iterator.
    ASSERT_NE(found, byId.end());
    EXPECT_EQ(found->second.name, c.expected);
  }
}

// PIDs 200 to 211 each break one rule, and a bad entry must drop out without failing the scan or
// hiding process 300.
TEST(ProcSnapshotTest, AProcessThatDoesNotReadWholeIsLeftOut) {
  FakeProcTree tree;
  const std::string good = StatLine("300", "good");
  std::string cutShort = StatLine("201", "cut");
  // Depends on StatLine's default values containing " 100 ". If they change, find returns npos and
  // resize throws.
  cutShort.resize(cutShort.find(" 100 "));  // ends before the rss field
  cutShort += '\n';
  std::string noNewline = StatLine("202", "nonl");
  noNewline.pop_back();
  StatValues letters;
  letters.utime = "12x";
  StatValues overflow;
  // Too large for 64 bits, so the process is dropped. A value that fits 64 bits but overflows in
  // the unit conversion is kept and saturated instead, as ConvertsTicksAndPagesExactly shows.
  overflow.rss = "99999999999999999999999";
  StatValues negative;
  negative.stime = "-3";
  std::string doubleSpace = StatLine("207", "double");
  // Two spaces leave an empty field between them, which must not be skipped as if it were one
  // separator.
  doubleSpace.replace(doubleSpace.find(" S "), 3, " S  ");

  tree.WriteFile("300/stat", good);
  tree.WriteFile("200/stat", "200 (noclose S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n");
  tree.WriteFile("201/stat", cutShort);
  tree.WriteFile("202/stat", noNewline);
  tree.WriteFile("203/stat", StatLine("203", "letters", letters));
  tree.WriteFile("204/stat", StatLine("204", "overflow", overflow));
  // The PID inside the line has to agree with the directory name; here 999 stands in directory
  // 205.
  tree.WriteFile("205/stat", StatLine("999", "other pid"));
  tree.WriteFile("206/stat", "");
  tree.WriteFile("207/stat", doubleSpace);
  tree.WriteFile("208/stat", StatLine("208", "negative", negative));
  tree.MakeDirectory("209");  // exited: the directory went before its files could be read
  tree.WriteFile("210", "a file, not a process directory");
  tree.WriteFile("211/stat", std::string(8192, '1'));
  // Entries that are not PIDs.
  tree.WriteFile("self/stat", StatLine("1", "self"));
  tree.WriteFile("12a/stat", StatLine("12", "12a"));
  // PID 0 belongs to the idle record, so a directory of that name must not add a second one.
  tree.WriteFile("0/stat", StatLine("0", "pid zero"));
  // Read as a number this would be 300 again, giving a duplicate PID.
  tree.WriteFile("0300/stat", StatLine("300", "leading zero"));
  tree.WriteFile("4294967296/stat", StatLine("4294967296", "too big"));

  const std::vector<WalkedRecord> records = Scan(tree);
  EXPECT_THAT(ProcessIds(records), ElementsAre(0u, 300u));
  // Tells the two candidates for 300 apart: the record from directory 0300 would be named "leading
  // zero".
  EXPECT_EQ(records.back().name, u"good");
}

TEST(ProcSnapshotTest, ProcessesComeInAscendingPidOrder) {
  FakeProcTree tree;
  // Written out of order, with lengths that make a text sort fail: "12" would come before "7". The
  // largest 32-bit value is a valid PID and must sort last, which a signed comparison would get
  // wrong.
  for (const char* pid : {"50", "7", "3000", "12", "4294967295", "1"}) {
    tree.WriteFile(std::string(pid) + "/stat", StatLine(pid, "p"));
  }
  EXPECT_THAT(ProcessIds(Scan(tree)), ElementsAre(0u, 1u, 7u, 12u, 50u, 3000u, 4294967295u));
}

TEST(ProcSnapshotTest, ConvertsTicksAndPagesExactly) {
  struct Case {
    const char* what;
    std::uint64_t ticksPerSecond;
    std::uint64_t pageSize;
    // The inputs are text, as in the stat line, so a row can hold numbers too big for the record's
    // fields.
    StatValues values;
    std::uint32_t threads;
    std::int64_t userTime;
    std::int64_t kernelTime;
    std::uint64_t workingSet;
  };
  constexpr std::int64_t kMaxTime = std::numeric_limits<std::int64_t>::max();
  // Times are ticks * 10^7 / rate, rounded down, with the multiplication first: 61 ticks at 60 per
  // second give 10,166,666, while dividing first would give 166,666 * 61 = 10,166,626. At 100
  // ticks per second, 92233720368547 is the last count that fits a signed 64-bit time; one more
  // saturates. A thread count of 2^32 becomes 2^32 - 1 instead of wrapping to 0.
  const Case cases[] = {
      {"100 ticks per second",
       100,
       4096,
       {.utime = "12345", .stime = "678", .numThreads = "7", .rss = "250"},
       7,
       1'234'500'000,
       67'800'000,
       1'024'000},
      {"a tick rate that does not divide 10^7",
       60,
       16384,
       {.utime = "61", .stime = "1", .numThreads = "1", .rss = "3"},
       1,
       10'166'666,
       166'666,
       49'152},
      {"huge values saturate",
       100,
       4096,
       {.utime = "18446744073709551615",
        .stime = "92233720368548",
        .numThreads = "4294967296",
        .rss = "18446744073709551615"},
       4294967295u,
       kMaxTime,
       kMaxTime,
       std::numeric_limits<std::uint64_t>::max()},
      {"just below the limit",
       100,
       4096,
       {.utime = "92233720368547", .stime = "0", .numThreads = "1", .rss = "1"},
       1,
       9'223'372'036'854'700'000,
       0,
       4096},
      {"zero", 100, 4096, {.utime = "0", .stime = "0", .numThreads = "0", .rss = "0"}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    tree.WriteFile("42/stat", StatLine("42", "values", c.values));
    // The CPU count is left out because it shows up in the idle record, which this test doesn't
    // examine.
    const std::vector<WalkedRecord> records =
        Scan(tree, {.clockTicksPerSecond = c.ticksPerSecond, .pageSize = c.pageSize});
    ASSERT_EQ(records.size(), 2u);
    const WalkedRecord& record = records[1];
    EXPECT_EQ(record.processId, 42u);
    EXPECT_EQ(record.threadCount, c.threads);
    EXPECT_EQ(record.userTime, c.userTime);
    EXPECT_EQ(record.kernelTime, c.kernelTime);
    EXPECT_EQ(record.workingSetSize, c.workingSet);
  }
}

TEST(ProcSnapshotTest, IdleRecordComesFirstWithTheIdleTimeOfAllCpus) {
  struct Case {
    const char* what;
    std::optional<std::string> stat;
    std::int64_t idleTime;
  };
  // The idle time is the fourth number of the "cpu" line: 4000 ticks * 100,000 = 400,000,000.
  // Neither the 50 after it nor the cpu0 line is added. When the number can't be read the record
  // stays, with a time of 0, and the scan still succeeds.
  const Case cases[] = {
      {"from the cpu line", "cpu  10 20 30 4000 50 0 7 0 0 0\ncpu0 1 2 3 400 5 0 0 0 0 0\n",
       400'000'000},
      {"no /proc/stat", std::nullopt, 0},
      {"no cpu line", "intr 1 2 3\n", 0},
      {"cpu line too short", "cpu  10 20 30\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    if (c.stat) tree.WriteFile("stat", *c.stat);
    tree.WriteFile("9/stat", StatLine("9", "nine"));
    const std::vector<WalkedRecord> records = Scan(tree);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].processId, 0u);
    EXPECT_EQ(records[0].name, u"");
    EXPECT_EQ(records[0].threadCount, 6u);
    // Idle time is reported as user time, and kernel time stays 0.
    EXPECT_EQ(records[0].userTime, c.idleTime);
    EXPECT_EQ(records[0].kernelTime, 0);
    EXPECT_EQ(records[0].workingSetSize, 0u);
  }
}

// The whole snapshot of a tree with one process, byte for byte.
TEST(ProcSnapshotTest, LaysOutRecordsByteForByte) {
  FakeProcTree tree;
  tree.WriteFile("stat", "cpu  1 2 3 5 0 0 0 0 0 0\n");
  tree.WriteFile("7/stat",
                 StatLine("7", "ab", {.utime = "2", .stime = "1", .numThreads = "3", .rss = "1"}));
  ProcSnapshotSource source(tree.root().string(), kParameters);
  ASSERT_TRUE(source.TakeSnapshot());

  // The idle record is its 256-byte fixed part alone. The process adds "ab" and a NUL, 6 bytes
  // padded to 8, hence 264. The vector starts zeroed, so bytes not put below are required to be
  // zero, including the last record's offset to a next one.
  std::vector<std::byte> expected(256 + 264);
  // Writes the low byte first, so the expected bytes are little-endian whatever the host's order.
  const auto put = [&](std::size_t offset, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      expected[offset + i] = static_cast<std::byte>(value >> (8 * i));
    }
  };
  // The idle record: no name at all.
  put(0, 256, 4);
  put(4, 6, 4);
  put(40, 500'000, 8);
  // The process: its name follows its fixed part, NUL-terminated, padded to 8.
  put(256 + 4, 3, 4);
  put(256 + 40, 200'000, 8);
  put(256 + 48, 100'000, 8);
  // The name's length in bytes without the NUL; the next value, 6, counts it.
  put(256 + 56, 4, 2);
  put(256 + 58, 6, 2);
  put(256 + 64, 512, 8);  // an offset until the snapshot is copied out
  put(256 + 80, 7, 8);
  put(256 + 144, 4096, 8);
  put(512, u'a', 2);
  put(514, u'b', 2);

  const std::span<const std::byte> snapshot = source.Snapshot();
  // The four-iterator form also fails when the sizes differ.
  EXPECT_TRUE(std::equal(snapshot.begin(), snapshot.end(), expected.begin(), expected.end()));
}

TEST(ProcSnapshotTest, CopyMakesNameAddressesPointIntoTheDestination) {
  FakeProcTree tree;
  tree.WriteFile("7/stat", StatLine("7", "seven"));
  tree.WriteFile("8/stat", StatLine("8", "eight"));
  ProcSnapshotSource source(tree.root().string(), kParameters);
  ASSERT_TRUE(source.TakeSnapshot());
  const std::size_t length = source.Snapshot().size();

  // At an odd offset: the caller's buffer promises no alignment.
  std::vector<std::byte> storage(length + 3);
  // Three bytes in, so neither the records nor the addresses within them can count on being
  // aligned.
  std::byte* const destination = storage.data() + 3;
  source.CopySnapshotTo(destination);

  std::uint64_t firstNameAddress = 0;
  // Copied out with memcpy because reading a 64-bit value through a misaligned pointer is
  // undefined.
  std::memcpy(&firstNameAddress, destination + 256 + 64, sizeof firstNameAddress);
  // The first process starts at 256 and its name 256 bytes later, so the offset 512 has become
  // destination + 512.
  EXPECT_EQ(firstNameAddress, reinterpret_cast<std::uintptr_t>(destination) + 512);
  // No base of 0 this time: the copied records hold real addresses, not offsets.
  const std::vector<WalkedRecord> records = testing::Walk(std::span(destination, length));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].name, u"seven");
  EXPECT_EQ(records[2].name, u"eight");
}

TEST(ProcSnapshotTest, EachScanSeesTheTreeAsItIsNow) {
  FakeProcTree tree;
  tree.WriteFile("7/stat", StatLine("7", "seven"));
  ProcSnapshotSource source(tree.root().string(), kParameters);
  ASSERT_TRUE(source.TakeSnapshot());
  EXPECT_THAT(ProcessIds(testing::Walk(source.Snapshot(), 0)), ElementsAre(0u, 7u));

  tree.Remove("7");
  tree.WriteFile("5/stat", StatLine("5", "five"));
  tree.WriteFile("9/stat", StatLine("9", "nine"));
  // The same source scans again without a release in between; the new result replaces the old one,
  // so 7 is gone and 5 takes its sorted place.
  ASSERT_TRUE(source.TakeSnapshot());
  EXPECT_THAT(ProcessIds(testing::Walk(source.Snapshot(), 0)), ElementsAre(0u, 5u, 9u));

  source.ReleaseSnapshot();
  EXPECT_FALSE(source.HasSnapshot());
  EXPECT_TRUE(source.Snapshot().empty());
}

TEST(ProcSnapshotTest, AMissingRootGivesNoSnapshot) {
  FakeProcTree tree;
  // A root that can't be opened fails the scan, unlike a missing stat file inside it, which just
  // leaves the idle time at 0.
  ProcSnapshotSource source((tree.root() / "absent").string(), kParameters);
  EXPECT_FALSE(source.TakeSnapshot());
  EXPECT_FALSE(source.HasSnapshot());
}

}  // namespace
}  // namespace proclist
