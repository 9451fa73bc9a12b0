// The `exe` base names a /proc scan keeps from one scan to the next: each
// process's link is read once, a process that is not the same one (another
// start time, another program) or that left the table is read again, and a
// completion that did not answer in time keeps nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "fake_proc_tree.h"
#include "platform/linux/proc_scan.h"

namespace proclist {
namespace {

using namespace std::string_literals;
using testing::ByProcessId;
using testing::FakeProcTree;
using testing::WalkedRecord;

constexpr ProcSystemParameters kParameters{
    .clockTicksPerSecond = 100, .pageSize = 4096, .onlineCpus = 6};
// Nothing here blocks but what a test blocks: the deadline only bounds a
// scan that goes wrong.
constexpr ProcScanOptions kOptions{.completionDeadline = std::chrono::seconds(60)};

std::vector<WalkedRecord> ScanRecords(ProcScan& scan) {
  EXPECT_EQ(scan.Scan(), kStatusSuccess);
  std::vector<std::byte> records(scan.RecordsLength());
  scan.CopyRecordsTo(records.data());
  return testing::Walk(records);
}

// The name of process `pid` in a new scan, "" when it is not listed.
std::u16string ScanName(ProcScan& scan, std::uint32_t pid) {
  const auto byId = ByProcessId(ScanRecords(scan));
  const auto found = byId.find(pid);
  return found == byId.end() ? u"" : found->second.name;
}

// How many calls were given the process's `exe` link (its read, and the
// statx of the running file for a text ending in " (deleted)").
int ExeCalls(FakeProcTree& tree, const std::string& pid) {
  const auto found = tree.files().lookups.find(pid + "/exe");
  return found == tree.files().lookups.end() ? 0 : found->second;
}

TEST(ExeNameCacheTest, EachProcessLinkIsReadOnceAcrossScansAndItsCommandLineAtEach) {
  struct Case {
    std::string pid;
    std::string comm;
    std::string cmdline;
    std::string exeTarget;  // no link when empty
    unsigned runningFileLinks;
    int exeError;  // the link's read fails so
    int exeCalls;  // in the first scan, and in all of them
    std::u16string expected;
  };
  const Case cases[] = {
      {"9", "fifteen-bytes-x", "worker: writer\0"s, "/usr/lib/fifteen-bytes-xyz", 1, 0, 1,
       u"fifteen-bytes-xyz"},
      {"10", "", "/bin/argv-name\0"s, "/usr/bin/exe-name", 1, 0, 1, u"exe-name"},
      {"11", "fifteen-bytes-d", "s\0"s, "/usr/bin/fifteen-bytes-del (deleted)", 0, 0, 2,
       u"fifteen-bytes-del"},
      {"12", "fifteen-bytes-u", "s\0"s, "/usr/bin/fifteen-bytes-unseen", 1, EACCES, 1,
       u"fifteen-bytes-u"},
      {"13", "", "/bin/argv-only\0"s, "", 1, 0, 1, u"argv-only"},
  };
  FakeProcTree tree;
  for (const Case& c : cases) {
    tree.WriteProcess(c.pid, c.comm);
    tree.WriteFile(c.pid + "/cmdline", c.cmdline);
    if (!c.exeTarget.empty()) tree.MakeExeLink(c.pid, c.exeTarget, c.runningFileLinks);
    if (c.exeError != 0) tree.files().openErrors[c.pid + "/exe"] = c.exeError;
  }
  ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
  constexpr int kScans = 4;
  for (int round = 0; round < kScans; ++round) {
    const auto byId = ByProcessId(ScanRecords(scan));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.pid + ", scan " + std::to_string(round));
      const auto found = byId.find(static_cast<std::uint32_t>(std::stoul(c.pid)));
      ASSERT_NE(found, byId.end());
      EXPECT_EQ(found->second.name, c.expected);
      EXPECT_EQ(ExeCalls(tree, c.pid), c.exeCalls);
    }
  }
  // A cut name's argv[0] is read at every refresh: a process may rewrite it.
  EXPECT_EQ(tree.files().opens["9/cmdline"], kScans);
  tree.WriteFile("9/cmdline", "/usr/lib/fifteen-bytes-xy-renamed\0"s);
  EXPECT_EQ(ScanName(scan, 9), u"fifteen-bytes-xy-renamed");
  EXPECT_EQ(ExeCalls(tree, "9"), 1);
}

// A completion that argv[0] answers does not read the link, and keeps
// nothing for it: once argv[0] no longer names the program, the link is read.
TEST(ExeNameCacheTest, ALinkNotReadIsNotKeptAsUnreadable) {
  FakeProcTree tree;
  tree.WriteProcess("9", "fifteen-bytes-q");
  tree.WriteFile("9/cmdline", "/bin/fifteen-bytes-qrs\0"s);
  tree.MakeExeLink("9", "/bin/fifteen-bytes-qrs-exe", 1);
  ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
  EXPECT_EQ(ScanName(scan, 9), u"fifteen-bytes-qrs");
  EXPECT_EQ(ExeCalls(tree, "9"), 0);

  tree.WriteFile("9/cmdline", "worker\0"s);
  EXPECT_EQ(ScanName(scan, 9), u"fifteen-bytes-qrs-exe");
  EXPECT_EQ(ScanName(scan, 9), u"fifteen-bytes-qrs-exe");
  EXPECT_EQ(ExeCalls(tree, "9"), 1);
}

// The kept name belongs to one process running one program: another
// process given the PID, a new program (an exec sets a new short name),
// and a process after its PID left the table are read again.
TEST(ExeNameCacheTest, AnotherProcessOrProgramUnderTheSamePidReadsTheLinkAgain) {
  enum class Change { kStartTime, kShortName, kLeftTheTable };
  struct Case {
    const char* what;
    Change change;
    std::string comm;  // after the change
    std::u16string expected;
  };
  const Case cases[] = {
      {"another start time", Change::kStartTime, "fifteen-bytes-x", u"fifteen-bytes-x-new"},
      {"another short name", Change::kShortName, "fifteen-bytes-y", u"fifteen-bytes-y-new"},
      {"left the table and came back the same", Change::kLeftTheTable, "fifteen-bytes-x",
       u"fifteen-bytes-x-new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    tree.WriteProcess("7", "seven");
    tree.WriteProcess("9", "fifteen-bytes-x", {.startTime = "5000"});
    tree.WriteFile("9/cmdline", "worker\0"s);
    tree.MakeExeLink("9", "/bin/fifteen-bytes-x-old", 1);
    ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
    EXPECT_EQ(ScanName(scan, 9), u"fifteen-bytes-x-old");
    EXPECT_EQ(ScanName(scan, 9), u"fifteen-bytes-x-old");
    ASSERT_EQ(ExeCalls(tree, "9"), 1);

    if (c.change == Change::kLeftTheTable) {
      tree.Remove("9");
      EXPECT_EQ(ScanName(scan, 9), u"");
      tree.WriteProcess("9", c.comm, {.startTime = "5000"});
      tree.WriteFile("9/cmdline", "worker\0"s);
    } else {
      tree.WriteProcess("9", c.comm,
                        {.startTime = c.change == Change::kStartTime ? "6000" : "5000"});
      tree.Remove("9/exe");
    }
    tree.MakeExeLink("9", "/bin/"s + std::string(c.comm) + "-new", 1);
    EXPECT_EQ(ScanName(scan, 9), c.expected);
    EXPECT_EQ(ScanName(scan, 9), c.expected);
    EXPECT_EQ(ExeCalls(tree, "9"), 2);
  }
}

// Lets a fake tree's blocked reads return when it goes, before the scan
// that waits for them (declare it after the scan).
class ReleaseWhenDone {
 public:
  explicit ReleaseWhenDone(FakeProcTree& tree) : tree_(tree) {}
  ~ReleaseWhenDone() { tree_.files().ReleaseBlockedReads(); }
  ReleaseWhenDone(const ReleaseWhenDone&) = delete;
  ReleaseWhenDone& operator=(const ReleaseWhenDone&) = delete;

 private:
  FakeProcTree& tree_;
};

// Scans until `done` holds, for at most 10 s; the last scan's name of
// process 9.
template <typename Done>
std::u16string ScanUntil(ProcScan& scan, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::u16string name;
  do {
    name = ScanName(scan, 9);
  } while (!done(name) && std::chrono::steady_clock::now() < deadline);
  return name;
}

// An empty short name reads the link first, then argv[0]: with no link and
// argv[0]'s read blocked, the completion misses its deadline after reading
// the link. What it read is not kept, so a later completion reads it again.
TEST(ExeNameCacheTest, ACompletionThatTimedOutKeepsNothing) {
  FakeProcTree tree;
  tree.WriteProcess("9", "");
  tree.WriteFile("9/cmdline", "/bin/argv-name\0"s);
  tree.files().blockedReads.insert("9/cmdline");
  ProcScan scan(tree.root().string(), kParameters, tree.files(),
                {.completionDeadline = std::chrono::milliseconds(100)});
  const ReleaseWhenDone release(tree);

  const std::u16string blocked = ScanUntil(
      scan, [&tree](const std::u16string&) { return tree.files().BlockedReadsStarted() == 1; });
  ASSERT_EQ(tree.files().BlockedReadsStarted(), 1u);
  EXPECT_EQ(blocked, u"\uFFFD");
  EXPECT_EQ(ExeCalls(tree, "9"), 1);

  tree.files().ReleaseBlockedReads();
  const std::u16string completed =
      ScanUntil(scan, [](const std::u16string& name) { return name == u"argv-name"; });
  ASSERT_EQ(completed, u"argv-name");
  // Read again (on a loaded machine a completion may miss its deadline
  // more than once), then kept: the next scans do not read it.
  const int calls = ExeCalls(tree, "9");
  EXPECT_GE(calls, 2);
  EXPECT_EQ(ScanName(scan, 9), u"argv-name");
  EXPECT_EQ(ScanName(scan, 9), u"argv-name");
  EXPECT_EQ(ExeCalls(tree, "9"), calls);
}

}  // namespace
}  // namespace proclist
