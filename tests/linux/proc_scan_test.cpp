// The /proc scan over fake /proc trees: names, what leaves a process out and
// what fails the scan, unit conversions, the idle record and the record
// layout.
#include "platform/linux/proc_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fake_proc_tree.h"
#include "process_records.h"
#include "utf.h"

namespace proclist {
namespace {

using ::testing::ElementsAre;
using namespace std::string_literals;
using testing::ByProcessId;
using testing::FakeProcTree;
using testing::StatLine;
using testing::StatmLine;
using testing::StatValues;
using testing::WalkedRecord;

// At 100 ticks per second one tick is 100,000 units of 100 ns, the factor behind the expected
// times in tests that keep these parameters. The six CPUs come back as the thread count of the
// idle record.
constexpr ProcSystemParameters kParameters{
    .clockTicksPerSecond = 100, .pageSize = 4096, .onlineCpus = 6};
// Nothing in a fake tree blocks: a scan's names are all complete as soon as
// their reads return, and the deadline only bounds a scan that goes wrong.
constexpr ProcScanOptions kOptions{.completionDeadline = std::chrono::seconds(60)};

// The kept snapshot's records, laid out in a buffer of their length.
std::vector<std::byte> CopyOut(const ProcScan& scan) {
  // The addresses of the names inside the records point into this buffer. Returning the vector
  // moves it or builds it in place, so its storage stays where it is and the addresses stay valid;
  // a copy of the vector would still point into the first buffer.
  std::vector<std::byte> records(scan.RecordsLength());
  scan.CopyRecordsTo(records.data());
  return records;
}

std::vector<WalkedRecord> WalkKept(const ProcScan& scan) {
  // The buffer is a temporary that lasts until the end of this statement, long enough for Walk to
  // follow the name addresses in it.
  return testing::Walk(CopyOut(scan));
}

// One scan with a ProcScan of its own, for tests that care about the records and not about the
// object. Tests of failures, of repeated scans or of the raw bytes make their own ProcScan
// instead.
std::vector<WalkedRecord> Scan(FakeProcTree& tree,
                               const ProcSystemParameters& parameters = kParameters) {
  ProcScan scan(tree.root().string(), parameters, tree.files(), kOptions);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one to
  // return. After a failed scan the caller still goes on with whatever records there are, so
  // callers check the size or the PIDs before they index.
  EXPECT_EQ(scan.Scan(), kStatusSuccess);
  return WalkKept(scan);
}

// Keeps the order of the records, so an ElementsAre on the result checks the order of the snapshot
// as well as its members.
std::vector<std::uint32_t> ProcessIds(const std::vector<WalkedRecord>& records) {
  std::vector<std::uint32_t> ids;
  ids.reserve(records.size());
  for (const WalkedRecord& record : records) ids.push_back(record.processId);
  return ids;
}

// One process and the name its record must carry. Fields with defaults stand last so that most
// rows can leave them out.
struct NameCase {
  const char* what;
  std::string comm;
  // An absent file and an empty one are different inputs: nullopt writes no file, while an empty
  // string writes one that reads as zero bytes.
  std::optional<std::string> cmdline;  // no file when absent
  std::string exeTarget;               // no link when empty
  std::uint64_t flags;
  // A byte that is not valid UTF-8 becomes 0xDC00 plus the byte, so 0xFF gives U+DCFF and 0xC3
  // gives U+DCC3. The literals for that row are split because a hex escape takes in every hex
  // digit after it, and the c and d that follow would be swallowed.
  std::u16string expected;
  int cmdlineError = 0;  // the open of `cmdline` fails so
  // The link count of the file the process runs; 0: in no directory.
  unsigned runningFileLinks = 0;
};

// These go into the flags field of a stat line. The two values have no set bit in common, and the
// expected names differ by them: a 15-byte name is completed under the first and left alone under
// the second.
constexpr std::uint64_t kUserFlags = 0x00400100;
constexpr std::uint64_t kKernelThreadFlags = 0x00208040;

// The kernel cuts a user process's name to 15 bytes, so a name of exactly 15 may be cut and a
// shorter one is whole. For a possible cut, the base name of argv[0] is taken if it begins with
// the short name, then that of the exe link: "postgres: writer" does not continue
// "postgres-long-s", so the link decides. An empty name asks the link first, then argv[0], and
// ends as U+FFFD. The comparison is on bytes: seven two-byte letters and a lone 0xD0 make 15 and
// match the eight-letter argv[0]. The s suffix keeps the embedded NULs.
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
    {"empty command line: the exe link still names it", "spawning-fiftee", std::string(),
     "/bin/spawning-fifteen-long", kUserFlags, u"spawning-fifteen-long"},
    {"empty command line and no exe link keep the short name", "zombie-fifteen!", std::string(), "",
     kUserFlags, u"zombie-fifteen!"},
    {"unreadable command line: the exe link still names it", "hidden-fifteen!", "x\0"s,
     "/bin/hidden-fifteen!-long", kUserFlags, u"hidden-fifteen!-long", EACCES},
    {"a binary really named \" (deleted)\" keeps it", "fifteen-deleted", "s\0"s,
     "/bin/fifteen-deleted (deleted)", kUserFlags, u"fifteen-deleted (deleted)", 0, 1},
    {"a binary named \" (deleted)\", then removed", "fifteen-deleted", "s\0"s,
     "/bin/fifteen-deleted (deleted) (deleted)", kUserFlags, u"fifteen-deleted (deleted)"},
    {"14 bytes are never looked up", "fourteen-bytes", "/bin/fourteen-bytes-x\0"s, "", kUserFlags,
     u"fourteen-bytes"},
    {"a long kernel worker name stays whole", "kworker/u8:3-events_unbound", std::string(), "",
     kKernelThreadFlags, u"kworker/u8:3-events_unbound"},
    {"invalid UTF-8: each byte kept, as U+DC00 + byte",
     "ab\xFF"
     "cd\xC3",
     std::nullopt, "", kUserFlags,
     u"ab\xDCFF"
     u"cd\xDCC3"},
    {"a mark cut at the 15th byte, nothing to complete it: both bytes kept",
     "abcdefghijklm\xE3\x80", std::nullopt, "", kUserFlags,
     u"abcdefghijklm\xDCE3"
     u"\xDC80"},
    {"cut in the middle of a character", "ддддддд\xD0", "/opt/дддддддд\0"s, "", kUserFlags,
     u"дддддддд"},
    {"empty name: the exe link's base name", "", "/bin/argv-name\0"s, "/usr/bin/exe-name",
     kUserFlags, u"exe-name"},
    {"empty name of a replaced binary", "", std::nullopt, "/usr/bin/gone (deleted)", kUserFlags,
     u"gone"},
    {"empty name, no exe link: argv[0]'s base name", "", "/bin/argv-name\0-x\0"s, "", kUserFlags,
     u"argv-name"},
    {"empty name, nothing to name it: never the idle record's empty name", "", std::string(), "",
     kUserFlags, u"\uFFFD"},
    {"empty name of a kernel thread", "", std::string(), "", kKernelThreadFlags, u"\uFFFD"},
};

TEST(ProcScanTest, NamesFollowTheShortNameCommandLineAndExeRules) {
  FakeProcTree tree;
  // Both loops count up from 100 in table order, which is what ties a record to its row. A row
  // skipped in one loop has to be skipped in the other.
  std::uint32_t pid = 100;
  for (const NameCase& c : kNameCases) {
    const std::string dir = std::to_string(pid++);
    StatValues values;
    values.flags = c.flags;
    tree.WriteProcess(dir, c.comm, values);
    if (c.cmdline) tree.WriteFile(dir + "/cmdline", *c.cmdline);
    // Faults are keyed by the path relative to the tree's root, as the scan hands it to the file
    // calls. The file itself is still written, so it is the error and not an absent file that
    // decides the name.
    if (c.cmdlineError != 0) tree.files().openErrors[dir + "/cmdline"] = c.cmdlineError;
    if (!c.exeTarget.empty()) tree.MakeExeLink(dir, c.exeTarget, c.runningFileLinks);
  }

  const auto byId = ByProcessId(Scan(tree));
  pid = 100;
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    const auto found = byId.find(pid++);
    // Has to stop the test here: the next line dereferences the iterator.
    ASSERT_NE(found, byId.end());
    EXPECT_EQ(found->second.name, c.expected);
  }
}

// Completing a name reads files any process can make unreadable for a
// viewer: a failure there costs the name, never the row or the scan.
TEST(ProcScanTest, AFailingNameCompletionLeavesTheRowWithTheKernelsName) {
  // The four calls made on the way to a full name, each of which can be made to fail alone.
  enum class Site { kOpenCommandLine, kReadCommandLine, kExeLink, kRunningFileStat };
  struct Case {
    const char* what;
    Site site;
    std::string comm;
    std::string cmdline;
    std::string exeTarget;     // the running file is still in a directory
    std::u16string completed;  // the name when nothing fails
    std::u16string expected;   // the name when the site fails
  };
  const Case cases[] = {
      {"cmdline cannot be opened", Site::kOpenCommandLine, "fifteen-bytes-x",
       "/bin/fifteen-bytes-xyz\0"s, "/bin/other", u"fifteen-bytes-xyz", u"fifteen-bytes-x"},
      {"cmdline cannot be read", Site::kReadCommandLine, "fifteen-bytes-x",
       "/bin/fifteen-bytes-xyz\0"s, "/bin/other", u"fifteen-bytes-xyz", u"fifteen-bytes-x"},
      {"exe link cannot be read", Site::kExeLink, "fifteen-bytes-x", "/bin/other\0"s,
       "/bin/fifteen-bytes-xyz", u"fifteen-bytes-xyz", u"fifteen-bytes-x"},
      {"cmdline fails, the exe link still names it", Site::kOpenCommandLine, "fifteen-bytes-x",
       "/bin/fifteen-bytes-xyz\0"s, "/bin/fifteen-bytes-xyz", u"fifteen-bytes-xyz",
       u"fifteen-bytes-xyz"},
      {"empty name, exe link fails: argv[0]", Site::kExeLink, "", "/bin/argv-name\0"s,
       "/bin/exe-name", u"exe-name", u"argv-name"},
      {"empty name, no exe link, cmdline fails: the mark", Site::kReadCommandLine, "",
       "/bin/argv-name\0"s, "", u"argv-name", u"\uFFFD"},
      {"the running file cannot be asked", Site::kRunningFileStat, "fifteen-deleted", "s\0"s,
       "/bin/fifteen-deleted (deleted)", u"fifteen-deleted (deleted)", u"fifteen-deleted"},
  };
  for (const Case& c : cases) {
    // Errno 0 is the control run: with no fault the tree must give the completed name, which shows
    // that the fault alone makes the difference in the other runs. Errors such as EMFILE, ENOMEM
    // and EIO, which fail the scan when they strike stat or statm, must here cost no more than the
    // name.
    for (const int error : {0, ENAMETOOLONG, ELOOP, EIO, EACCES, EMFILE, ENOMEM, EPERM, ENOENT}) {
      SCOPED_TRACE(std::string(c.what) + ", errno " + std::to_string(error));
      FakeProcTree tree;
      // A neighbour that needs no completion; it shows that the failure of process 9 does not
      // disturb the other rows.
      tree.WriteProcess("7", "seven");
      tree.WriteProcess("9", c.comm);
      tree.WriteFile("9/cmdline", c.cmdline);
      // The link count of 1 says the running file still has a name in a directory, so a trailing "
      // (deleted)" belongs to the name. When that count cannot be had, the suffix is taken as the
      // kernel's mark: "fifteen-deleted (deleted)" then comes out as "fifteen-deleted".
      if (!c.exeTarget.empty()) tree.MakeExeLink("9", c.exeTarget, 1);
      if (error != 0) {
        switch (c.site) {
          case Site::kOpenCommandLine:
            tree.files().openErrors["9/cmdline"] = error;
            break;
          case Site::kReadCommandLine:
            tree.files().readErrors["9/cmdline"] = error;
            break;
          case Site::kExeLink:
            // A link has no separate open and read, so its fault goes into the same map as the
            // failing opens.
            tree.files().openErrors["9/exe"] = error;
            break;
          case Site::kRunningFileStat:
            tree.files().statErrors["9/exe"] = error;
            break;
        }
      }
      const std::vector<WalkedRecord> records = Scan(tree);
      // The row must still be there, in its place, before it is indexed: the idle record is 0,
      // process 7 is 1 and process 9 is 2.
      ASSERT_THAT(ProcessIds(records), ElementsAre(0u, 7u, 9u));
      EXPECT_EQ(records[2].name, error == 0 ? c.completed : c.expected);
    }
  }
}

// The text of an `exe` link is a path the process shapes (a chain of
// symbolic links, a file system that never answers): whether " (deleted)"
// is the kernel's mark is asked of the running file, and the text is never
// looked up.
TEST(ProcScanTest, NoExeLinkTextIsLookedUp) {
  struct Case {
    std::string comm;
    std::string program;  // the link's text is the trap directory's path to it
    // The first two rows have the same link text and differ in this count alone, so the text
    // cannot be what decides. At 0 one " (deleted)" is taken off, and one only: a doubled suffix
    // leaves a single one behind.
    unsigned runningFileLinks;
    std::u16string expected;
  };
  const Case cases[] = {
      {"fifteen-bytes-a", "fifteen-bytes-abc (deleted)", 0, u"fifteen-bytes-abc"},
      {"fifteen-bytes-a", "fifteen-bytes-abc (deleted)", 1, u"fifteen-bytes-abc (deleted)"},
      {"fifteen-bytes-a", "fifteen-bytes-abc (deleted) (deleted)", 0,
       u"fifteen-bytes-abc (deleted)"},
      {"", "empty-named (deleted)", 0, u"empty-named"},
      {"", "empty-named (deleted)", 2, u"empty-named (deleted)"},
  };
  FakeProcTree tree;
  // The texts name real files, reached through a chain of links: a lookup
  // would find them.
  tree.MakeDirectory("trap/real");
  tree.MakeLink("trap/link0", (tree.root() / "trap/real").string());
  // Builds link1 to link7, each pointing at the one before, down to link0 and the real directory.
  // Eight links are few enough for Linux to resolve, so a lookup would succeed rather than fail
  // with ELOOP and go unnoticed.
  for (int link = 1; link < 8; ++link) {
    tree.MakeLink("trap/link" + std::to_string(link),
                  (tree.root() / "trap" / ("link" + std::to_string(link - 1))).string());
  }
  const std::string trap = (tree.root() / "trap/link7").string();
  std::uint32_t pid = 20;
  for (const Case& c : cases) {
    const std::string dir = std::to_string(pid++);
    tree.WriteProcess(dir, c.comm);
    // "other" does not begin with the 15-byte short name, so argv[0] cannot complete it and the
    // scan has to turn to the exe link.
    tree.WriteFile(dir + "/cmdline", "other\0"s);
    // The file exists under the full text, suffix included, even in the rows whose running file
    // has no links. A scan that looked the text up would find it there and wrongly keep the
    // suffix, so the expected names alone would show the lookup.
    tree.WriteFile("trap/real/" + c.program, "a program");
    tree.MakeExeLink(dir, trap + "/" + c.program, c.runningFileLinks);
  }

  const auto byId = ByProcessId(Scan(tree));
  pid = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + ", links " + std::to_string(c.runningFileLinks));
    const auto found = byId.find(pid++);
    ASSERT_NE(found, byId.end());
    EXPECT_EQ(found->second.name, c.expected);
  }
  // Every path the scan gave a call: the root, or a file under it.
  const std::string root = tree.root().string();
  for (const auto& [path, count] : tree.files().lookups) {
    SCOPED_TRACE(path);
    // Paths under the root are recorded relative to it, so those of a process begin with its PID,
    // whose first digit is never 0.
    EXPECT_TRUE(path == root || path == "stat" ||
                (!path.empty() && path.front() >= '1' && path.front() <= '9'));
    EXPECT_EQ(path.find("trap"), std::string::npos);
  }
  // The link is reached once and no more. This also shows that calls are being recorded, without
  // which the loop above would pass with nothing to check.
  EXPECT_EQ(tree.files().lookups.count("20/exe"), 1u);
}

// Lets a fake tree's blocked reads return when it goes, before the scan
// that waits for them (declare it after the scan).
class ReleaseWhenDone {
 public:
  explicit ReleaseWhenDone(FakeProcTree& tree) : tree_(tree) {}
  // Locals are destroyed in reverse order, so this runs before the destructor of the scan, which
  // waits for its blocked reads. It also runs when an ASSERT leaves the test early; without it
  // such a failure would show as a hang.
  ~ReleaseWhenDone() { tree_.files().ReleaseBlockedReads(); }
  // A copy would release the reads when it was destroyed, perhaps in the middle of a test that
  // still needs them blocked.
  ReleaseWhenDone(const ReleaseWhenDone&) = delete;
  ReleaseWhenDone& operator=(const ReleaseWhenDone&) = delete;

 private:
  // Held by reference, so the tree has to be declared before this object and outlive it.
  FakeProcTree& tree_;
};

// Scans until `done` holds of the records, for at most 10 s; the last
// scan's records.
template <typename Done>
std::vector<WalkedRecord> ScanUntil(ProcScan& scan, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<WalkedRecord> records;
  // Scans at least once, even if the condition would hold at once. When time runs out the last
  // records are returned all the same, so the caller has to check again what it waited for.
  do {
    EXPECT_EQ(scan.Scan(), kStatusSuccess);
    records = WalkKept(scan);
  } while (!done(records) && std::chrono::steady_clock::now() < deadline);
  return records;
}

// How a table is read: on the scan's thread alone, or on several, whose
// names are asked for while the rest of the table is read.
struct ReadingCase {
  const char* what;
  std::size_t readerThreads;
  // The table size from which several threads are used. The trees in these tests are small, so 0
  // is what makes the second case read in parallel at all.
  std::size_t parallelFrom;
};
constexpr ReadingCase kReadingCases[] = {
    {"one reader", 1, ProcScanOptions::kDefaultParallelFrom},
    {"three readers", 3, 0},
};

// A `cmdline` read can wait for as long as its process wants: the scan
// does not wait for it beyond its deadline, does not read that process
// again while the read is out, and completes the name once it has returned.
TEST(ProcScanTest, ABlockedNameReadLeavesTheKernelsNameAndIsNotStartedTwice) {
  for (const ReadingCase& c : kReadingCases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    tree.WriteProcess("9", "fifteen-bytes-x");
    tree.WriteFile("9/cmdline", "/bin/fifteen-bytes-xyz\0"s);
    tree.WriteProcess("10", "fifteen-bytes-y");
    tree.WriteFile("10/cmdline", "/bin/fifteen-bytes-yz\0"s);
    // Process 10 is left unblocked: its name must be completed while the read for process 9 is
    // stuck.
    tree.files().blockedReads.insert("9/cmdline");
    ProcScan scan(tree.root().string(), kParameters, tree.files(),
                  {.completionDeadline = std::chrono::milliseconds(100),
                   .readerThreads = c.readerThreads,
                   .parallelFrom = c.parallelFrom});
    const ReleaseWhenDone release(tree);

    ASSERT_EQ(scan.Scan(), kStatusSuccess);
    std::vector<WalkedRecord> records = WalkKept(scan);
    ASSERT_THAT(ProcessIds(records), ElementsAre(0u, 9u, 10u));
    // Nothing is said yet about the name of process 10: on a loaded machine its read may not have
    // finished within the 100 ms either.
    EXPECT_EQ(records[1].name, u"fifteen-bytes-x");
    // Once its read waits (a loaded machine may start it only at a later
    // scan), the next scans leave that process alone; the other's name
    // completes.
    records = ScanUntil(scan, [&tree](const std::vector<WalkedRecord>& r) {
      // Both conditions are needed. The name of process 10 shows that completions still get
      // through, and the count shows that the read of process 9 has really begun; before that, a
      // check that it is not started twice would prove nothing.
      return r.size() == 3 && r[2].name == u"fifteen-bytes-yz" &&
             tree.files().BlockedReadsStarted() == 1;
    });
    ASSERT_THAT(ProcessIds(records), ElementsAre(0u, 9u, 10u));
    EXPECT_EQ(records[2].name, u"fifteen-bytes-yz");
    // One more scan while the read is known to be out. If the scan asked for process 9 again, the
    // open count checked below would rise to 2.
    ASSERT_EQ(scan.Scan(), kStatusSuccess);
    records = WalkKept(scan);
    ASSERT_THAT(ProcessIds(records), ElementsAre(0u, 9u, 10u));
    EXPECT_EQ(records[1].name, u"fifteen-bytes-x");
    EXPECT_EQ(tree.files().opens["9/cmdline"], 1);
    EXPECT_EQ(tree.files().BlockedReadsWaiting(), 1u);

    // Once the read has returned, the name is read again, and completes.
    tree.files().ReleaseBlockedReads();
    records = ScanUntil(scan, [](const std::vector<WalkedRecord>& r) {
      return r.size() == 3 && r[1].name == u"fifteen-bytes-xyz";
    });
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].name, u"fifteen-bytes-xyz");
    // One open for the read that blocked and one for the read that completed the name. The loop
    // stops at the first scan that shows the full name, so no later scan can add to the count.
    EXPECT_EQ(tree.files().opens["9/cmdline"], 2);
  }
}

// However many reads block, only the scan's few completion threads wait
// on them: no scan starts another thread (or read) for them.
TEST(ProcScanTest, BlockedNameReadsHoldAtMostTheCompletionThreads) {
  for (const ReadingCase& c : kReadingCases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    // Three times as many blocked reads as there are completion threads. With enough for every
    // thread and plenty left over, a scan that started threads or reads beyond the limit would
    // push the count past it.
    constexpr std::uint32_t kBlocked = 3 * NameCompletions::kDefaultThreads;
    for (std::uint32_t pid = 20; pid < 20 + kBlocked; ++pid) {
      const std::string dir = std::to_string(pid);
      tree.WriteProcess(dir, "fifteen-bytes-x");
      tree.WriteFile(dir + "/cmdline", "/bin/fifteen-bytes-xyz\0"s);
      tree.files().blockedReads.insert(dir + "/cmdline");
    }
    ProcScan scan(tree.root().string(), kParameters, tree.files(),
                  {.completionDeadline = std::chrono::milliseconds(20),
                   .readerThreads = c.readerThreads,
                   .parallelFrom = c.parallelFrom});
    const ReleaseWhenDone release(tree);
    for (int round = 0; round < 3; ++round) {
      ASSERT_EQ(scan.Scan(), kStatusSuccess);
      const std::vector<WalkedRecord> records = WalkKept(scan);
      // One more than the processes, for the idle record. It has no name to complete, so the loops
      // over names start at index 1.
      ASSERT_EQ(records.size(), kBlocked + 1);
      for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(records[i].name, u"fifteen-bytes-x");
      }
      // An upper bound and not an exact count: with a deadline of 20 ms a loaded machine may not
      // yet have started a read on every thread. The count runs over the rounds, so threads added
      // by a later scan would show.
      EXPECT_LE(tree.files().BlockedReadsStarted(), NameCompletions::kDefaultThreads);
    }
    // Released, every name completes.
    tree.files().ReleaseBlockedReads();
    const std::vector<WalkedRecord> records =
        ScanUntil(scan, [](const std::vector<WalkedRecord>& r) {
          // Skipping the first record relies on there being one; a successful scan gives the idle
          // record even for a tree without processes.
          return std::all_of(r.begin() + 1, r.end(),
                             [](const WalkedRecord& w) { return w.name == u"fifteen-bytes-xyz"; });
        });
    ASSERT_EQ(records.size(), kBlocked + 1);
    for (std::size_t i = 1; i < records.size(); ++i) {
      EXPECT_EQ(records[i].name, u"fifteen-bytes-xyz");
    }
  }
}

// A large table is read on several threads: what a scan gives must be what
// one thread gives, record for record and failure for failure.
TEST(ProcScanTest, AScanOnSeveralThreadsGivesWhatOneThreadGives) {
  struct Case {
    const char* what;
    // An empty path means that no file fails. A path has to name a PID the loop below creates, or
    // its fault is never met.
    const char* path = "";  // a file that fails
    int openError = 0;
    int readError = 0;
    const char* contents = nullptr;  // a file rewritten so
  };
  const Case cases[] = {
      {"a whole table"},
      {"a read failing in the middle", "250/statm", 0, EIO},
      {"descriptors running out in the middle", "211/stat", EMFILE},
      {"a stat line not as the kernel writes it", "300/stat", 0, 0, "300 (x) S\n"},
      {"processes gone in the middle", "160/stat", ENOENT},
      {"failures in two parts: the first in PID order counts", "390/stat", 0, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    // The step is 2 or 1 in turn: 100, 102, 103, 105, 106 and so on, which leaves out the PIDs
    // with remainder 2 modulo 3. That gives 200 processes with gaps between them, so position in
    // the table and PID do not run in step.
    for (std::uint32_t pid = 100; pid < 400; pid += 1 + pid % 3) {
      const std::string dir = std::to_string(pid);
      StatValues values;
      values.utime = std::to_string(pid * 7);
      values.numThreads = std::to_string(pid % 5 + 1);
      values.resident = std::to_string(pid * 3);
      // Mixes the ways to a name. PID 100 gets "fifteen-bytes-0", 15 bytes long and so completed
      // from argv[0]; PID 117 has an empty name and takes one from its command line; PID 103 is
      // plain "p103". The digit and the PID keep a name given to the wrong record from passing
      // unseen.
      const std::string name = pid % 4 == 0   ? "fifteen-bytes-" + std::to_string(pid % 10)
                               : pid % 9 == 0 ? std::string()
                                              : "p" + dir;
      tree.WriteProcess(dir, name, values);
      std::string commandLine = "/bin/" + name;
      commandLine.append("-long-").append(dir).append("\0x\0"s);
      tree.WriteFile(dir + "/cmdline", commandLine);
      // An exe link matters here for the empty names, which ask it first: PID 189 becomes
      // "exe-189". The cut names find their match in argv[0] before it.
      if (pid % 7 == 0) tree.MakeExeLink(dir, "/usr/bin/exe-" + dir, 1);
    }
    if (c.contents != nullptr) tree.WriteFile(c.path, c.contents);
    if (c.openError != 0) tree.files().openErrors[c.path] = c.openError;
    if (c.readError != 0) tree.files().readErrors[c.path] = c.readError;
    // Adds a second fault at PID 150 to the one at 390. Both are EIO, so the path in the failure
    // text is what tells which was reported. The case is recognised by the start of its label, so
    // rewording the label would silently drop this fault.
    if (std::string_view(c.what).starts_with("failures in two parts")) {
      tree.files().readErrors["150/stat"] = EIO;
    }

    ProcScan serial(tree.root().string(), kParameters, tree.files(),
                    {.completionDeadline = kOptions.completionDeadline, .readerThreads = 1});
    const NtStatus serialStatus = serial.Scan();
    std::vector<std::byte> serialBytes(serial.RecordsLength());
    serial.CopyRecordsTo(serialBytes.data());  // for the count below
    // ENOENT on a process's stat means the process has exited, which costs one row and not the
    // scan. The other faults must fail the serial scan, or the comparison below would compare two
    // successes and test nothing of failures.
    if (c.path[0] == '\0' || c.openError == ENOENT) {
      ASSERT_EQ(serialStatus, kStatusSuccess);
      ASSERT_GT(testing::Walk(serialBytes).size(), 150u);
    } else {
      ASSERT_NE(serialStatus, kStatusSuccess);
      ASSERT_NE(serial.FailureText(), u"");
    }

    // A single thread with a threshold of 0 is included, as is 8, so the table is cut into parts
    // of quite different sizes.
    for (const std::size_t threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      ProcScan parallel(tree.root().string(), kParameters, tree.files(),
                        {.completionDeadline = kOptions.completionDeadline,
                         .readerThreads = threads,
                         .parallelFrom = 0});
      // The second round reuses the same object, so anything left over from the first scan, a
      // failed one included, would show as a difference.
      for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(parallel.Scan(), serialStatus);
        EXPECT_EQ(parallel.FailureText(), serial.FailureText());
        ASSERT_EQ(parallel.RecordsLength(), serialBytes.size());
        // Laid out at the same address, the records are the same bytes.
        std::vector<std::byte> layout(serialBytes.size());
        parallel.CopyRecordsTo(layout.data());
        // Saves the bytes before the serial scan's records are written over the same buffer. The
        // name addresses are absolute, so two separate buffers would differ in them even for equal
        // records.
        const std::vector<std::byte> parallelBytes = layout;
        serial.CopyRecordsTo(layout.data());
        EXPECT_EQ(parallelBytes, layout);
      }
    }
  }
}

// A /proc mounted with subset=pid has its processes and no `stat`.
TEST(ProcScanTest, WithoutProcStatTheProcessesStayAndTheIdleTimeIsZero) {
  struct Case {
    const char* what;
    int openError;  // of "stat"; 0: the file is not there
  };
  const Case cases[] = {{"no /proc/stat", 0}, {"/proc/stat not ours to read", EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    tree.WriteProcess("7", "seven", {.utime = "12", .stime = "3"});
    // The tree comes with a stat file, so its absence has to be made by removing it.
    if (c.openError == 0) {
      tree.Remove("stat");
    } else {
      tree.files().openErrors["stat"] = c.openError;
    }
    const std::vector<WalkedRecord> records = Scan(tree);
    ASSERT_THAT(ProcessIds(records), ElementsAre(0u, 7u));
    EXPECT_EQ(records[0].name, u"");
    // The thread count of the idle record comes from the parameters and not from the stat file, so
    // it stays 6 without that file.
    EXPECT_EQ(records[0].threadCount, 6u);
    EXPECT_EQ(records[0].userTime, 0);
    EXPECT_EQ(records[0].kernelTime, 0);
    EXPECT_EQ(records[1].name, u"seven");
    // 12 ticks of 100,000 units each. The times of a process come from its own stat line and do
    // not depend on the file that is absent here.
    EXPECT_EQ(records[1].userTime, 1'200'000);
  }
}

TEST(ProcScanTest, OnlyAProcessThatIsGoneOrNotOursIsLeftOut) {
  FakeProcTree tree;
  tree.WriteProcess("300", "good");
  tree.MakeDirectory("201");  // exited: the directory went before its files could be read
  tree.WriteFile("202/stat", StatLine("202", "no statm"));  // exited between the two reads
  tree.WriteFile("203", "a file, not a process directory");
  // Processes 204 to 207 have whole files, so the error set for each is the sole reason for
  // leaving it out. The last one fails at statm, after its stat has been read: what was already
  // gathered for it must be dropped too.
  tree.WriteProcess("204", "gone");
  tree.files().openErrors["204/stat"] = ESRCH;
  tree.WriteProcess("205", "hidden");
  tree.files().openErrors["205/stat"] = EACCES;
  tree.WriteProcess("206", "hidepid");
  tree.files().openErrors["206/stat"] = EPERM;
  tree.WriteProcess("207", "reaped while read");
  tree.files().readErrors["207/statm"] = ESRCH;
  // Entries that are not PIDs.
  tree.WriteProcess("self", "self");
  tree.WriteProcess("12a", "12a");
  // PID 0 belongs to the idle record, "0300" would give 300 a second time if leading zeros were
  // accepted, and 4294967296 is one more than 32 bits can hold and would wrap to 0.
  tree.WriteProcess("0", "pid zero");
  tree.WriteProcess("0300", "leading zero");
  tree.WriteProcess("4294967296", "too big");

  const std::vector<WalkedRecord> records = Scan(tree);
  EXPECT_THAT(ProcessIds(records), ElementsAre(0u, 300u));
  EXPECT_EQ(records.back().name, u"good");
}

TEST(ProcScanTest, AnyOtherFailureOfTheValuesFailsTheScanSayingWhatFailed) {
  struct Case {
    const char* what;
    const char* path;  // the file that fails, relative to the root ("" for the root itself)
    int openError;
    int readError;
    // Running out of descriptors or memory (EMFILE, ENFILE, ENOMEM) is reported as insufficient
    // resources, and other errors as plainly unsuccessful.
    NtStatus expected;
    std::u16string detail;  // after the root's path
    // A fault in going back to the start of the root's listing. It already strikes the first scan
    // of a new object, so the scan seeks before its first listing too.
    int seekError = 0;
  };
  const Case cases[] = {
      {"descriptors exhausted opening stat", "7/stat", EMFILE, 0, kStatusInsufficientResources,
       u"/7/stat: Too many open files"},
      {"system file table full", "7/stat", ENFILE, 0, kStatusInsufficientResources,
       u"/7/stat: Too many open files in system"},
      {"kernel memory exhausted reading stat", "7/stat", 0, ENOMEM, kStatusInsufficientResources,
       u"/7/stat: Cannot allocate memory"},
      {"I/O error reading stat", "7/stat", 0, EIO, kStatusUnsuccessful,
       u"/7/stat: Input/output error"},
      {"descriptors exhausted opening statm", "7/statm", EMFILE, 0, kStatusInsufficientResources,
       u"/7/statm: Too many open files"},
      {"I/O error reading statm", "7/statm", 0, EIO, kStatusUnsuccessful,
       u"/7/statm: Input/output error"},
      {"/proc/stat cannot be opened", "stat", EIO, 0, kStatusUnsuccessful,
       u"/stat: Input/output error"},
      {"/proc/stat cannot be read", "stat", 0, EIO, kStatusUnsuccessful,
       u"/stat: Input/output error"},
      {"the root cannot be opened", "", EMFILE, 0, kStatusInsufficientResources,
       u": Too many open files"},
      {"the root's entries cannot be listed", "", 0, EIO, kStatusUnsuccessful,
       u": Input/output error"},
      {"the root cannot be listed again", "", 0, 0, kStatusUnsuccessful, u": Invalid argument",
       EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    tree.WriteProcess("7", "seven");
    // This name has 15 bytes and needs the exe link to complete it, so a failing scan may have a
    // name completion under way for process 8 when process 7 fails, and the next scan has to cope
    // with that.
    tree.WriteProcess("8", "cut-at-fifteen!");
    tree.WriteFile("8/cmdline", "s\0"s);
    tree.MakeLink("8/exe", "/bin/cut-at-fifteen!-long");
    // Faults on the root are keyed by its full path, those on files by their path below it. An
    // empty path in a row therefore has to be replaced before it is used as a key.
    const std::string path = *c.path == '\0' ? tree.root().string() : c.path;
    if (c.openError != 0) tree.files().openErrors[path] = c.openError;
    if (c.readError != 0) tree.files().readErrors[path] = c.readError;
    if (c.seekError != 0) tree.files().seekErrors[path] = c.seekError;

    ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
    EXPECT_EQ(scan.Scan(), c.expected);
    EXPECT_FALSE(scan.HasRecords());
    // A failed scan leaves no partial table: the length is 0, even where process 8 could have been
    // read.
    EXPECT_EQ(scan.RecordsLength(), 0u);
    EXPECT_EQ(scan.FailureText(), Utf8ToUtf16(tree.root().string()) + c.detail);

    // The fault gone, the same scan scans whole again, and has nothing to tell.
    tree.files().openErrors.clear();
    tree.files().readErrors.clear();
    tree.files().seekErrors.clear();
    EXPECT_EQ(scan.Scan(), kStatusSuccess);
    EXPECT_THAT(ProcessIds(WalkKept(scan)), ElementsAre(0u, 7u, 8u));
    EXPECT_EQ(scan.FailureText(), u"");
  }
}

// The kernel writes these files whole and in one form: anything else is no
// process table to show.
TEST(ProcScanTest, AFileThatDoesNotReadAsTheKernelWritesItFailsTheScan) {
  std::string cutShort = StatLine("7", "cut");
  // Relies on the default thread count in StatLine being 209. If that default changed, find would
  // give npos and resize would throw, rather than quietly test a whole line. The newline put back
  // next leaves the number of fields as the one thing wrong.
  cutShort.resize(cutShort.find(" 209 "));  // ends before num_threads (field 20)
  cutShort += '\n';
  std::string noNewline = StatLine("7", "nonl");
  noNewline.pop_back();
  std::string doubleSpace = StatLine("7", "double");
  // The second space makes an empty field, which a parser that skips runs of blanks would accept.
  doubleSpace.replace(doubleSpace.find(" S "), 3, " S  ");
  const std::string cpuLine = "cpu  10 20 30 4000 50 0 7 0 0 0\n";
  struct Case {
    const char* what;
    std::string stat;
    std::string statm;
    std::string procStat;
    // The file the failure text must name. Each row spoils one of the three files and leaves the
    // other two good, so the path shows that the scan stopped at the right one.
    const char* failing = "/7/stat";  // after the root's path
  };
  const Case cases[] = {
      {"no closing parenthesis",
       "7 (noclose S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n", StatmLine("1"),
       cpuLine},
      {"stat cut short", cutShort, StatmLine("1"), cpuLine},
      {"stat without its newline", noNewline, StatmLine("1"), cpuLine},
      {"letters in a number", StatLine("7", "x", {.utime = "12x"}), StatmLine("1"), cpuLine},
      {"a number too big", StatLine("7", "x", {.numThreads = "99999999999999999999999"}),
       StatmLine("1"), cpuLine},
      {"a negative time", StatLine("7", "x", {.stime = "-3"}), StatmLine("1"), cpuLine},
      {"another process's line", StatLine("999", "other pid"), StatmLine("1"), cpuLine},
      {"empty stat", "", StatmLine("1"), cpuLine},
      {"two spaces", doubleSpace, StatmLine("1"), cpuLine},
      {"stat longer than any the kernel writes", std::string(8192, '1'), StatmLine("1"), cpuLine},
      {"empty statm", StatLine("7", "x"), "", cpuLine, "/7/statm"},
      {"statm with one number", StatLine("7", "x"), "9000\n", cpuLine, "/7/statm"},
      {"statm with letters", StatLine("7", "x"), "9000 1x 3 4 5 6 0\n", cpuLine, "/7/statm"},
      {"/proc/stat without a cpu line", StatLine("7", "x"), StatmLine("1"), "intr 1 2 3\n",
       "/stat"},
      {"/proc/stat cpu line too short", StatLine("7", "x"), StatmLine("1"), "cpu  10 20 30\n",
       "/stat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    tree.WriteFile("stat", c.procStat);
    tree.WriteFile("7/stat", c.stat);
    tree.WriteFile("7/statm", c.statm);
    ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
    EXPECT_EQ(scan.Scan(), kStatusUnsuccessful);
    EXPECT_FALSE(scan.HasRecords());
    // The text gives the file and one fixed reason, whichever field was wrong. The root's path and
    // the failing path are joined before the conversion to UTF-16.
    EXPECT_EQ(scan.FailureText(),
              Utf8ToUtf16(tree.root().string() + c.failing) + u": not as the kernel writes it");
  }
}

TEST(ProcScanTest, ARootThatIsNotProcfsFailsTheScan) {
  // Where /proc is not mounted it is an empty directory, which would read
  // as a table of the idle record alone.
  FakeProcTree tree;
  // A fake tree lies in an ordinary file system and passes for procfs by default; this setting
  // takes that away, and the check must then stop the scan.
  tree.files().procFileSystem = false;
  ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
  EXPECT_EQ(scan.Scan(), kStatusUnsuccessful);
  EXPECT_FALSE(scan.HasRecords());
  EXPECT_EQ(scan.FailureText(), Utf8ToUtf16(tree.root().string()) + u": not a proc file system");
}

TEST(ProcScanTest, ProcessesComeInAscendingPidOrder) {
  FakeProcTree tree;
  // Chosen so that text order and number order differ: as text, "3000" sorts before "50" and "7"
  // comes last. The largest value is the highest PID that fits 32 bits and must be accepted.
  for (const char* pid : {"50", "7", "3000", "12", "4294967295", "1"}) {
    tree.WriteProcess(pid, "p");
  }
  EXPECT_THAT(ProcessIds(Scan(tree)), ElementsAre(0u, 1u, 7u, 12u, 50u, 3000u, 4294967295u));
}

TEST(ProcScanTest, ConvertsTicksAndPagesExactly) {
  struct Case {
    const char* what;
    std::uint64_t ticksPerSecond;
    std::uint64_t pageSize;
    // The stat line's rss and the statm resident count are set to different values where both are
    // given, to show which is used: 250 resident pages of 4096 bytes make 1,024,000, while rss
    // says 1.
    StatValues values;
    std::uint32_t threads;
    std::int64_t userTime;
    std::int64_t kernelTime;
    std::uint64_t workingSet;
  };
  // At 100 ticks per second 92,233,720,368,547 ticks come to 9,223,372,036,854,700,000, just under
  // this limit; one tick more would pass it and gives the limit itself instead of wrapping to a
  // negative time. A thread count of 2^32 likewise stops at 4,294,967,295.
  constexpr std::int64_t kMaxTime = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {"100 ticks per second",
       100,
       4096,
       {.utime = "12345", .stime = "678", .numThreads = "7", .rss = "1", .resident = "250"},
       7,
       1'234'500'000,
       67'800'000,
       1'024'000},
      {"a tick rate that does not divide 10^7",
       60,
       16384,
       {.utime = "61", .stime = "1", .numThreads = "1", .rss = "1000", .resident = "3"},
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
        .resident = "18446744073709551615"},
       4294967295u,
       kMaxTime,
       kMaxTime,
       std::numeric_limits<std::uint64_t>::max()},
      {"just below the limit",
       100,
       4096,
       {.utime = "92233720368547", .stime = "0", .numThreads = "1", .resident = "1"},
       1,
       9'223'372'036'854'700'000,
       0,
       4096},
      {"zero",
       100,
       4096,
       {.utime = "0", .stime = "0", .numThreads = "0", .resident = "0"},
       0,
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    tree.WriteProcess("42", "values", c.values);
    // The ticks are multiplied before they are divided, and the remainder is dropped: 61 ticks at
    // 60 per second are 610,000,000 / 60 = 10,166,666. Dividing first would give 166,666 units per
    // tick and 10,166,626 in all.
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

TEST(ProcScanTest, IdleRecordComesFirstWithTheIdleTimeOfAllCpus) {
  FakeProcTree tree;
  // The idle time is the fourth number of the "cpu" line: 4000 ticks of 100,000 units give
  // 400,000,000. Counting the 50 ticks of the next column as well would give 405,000,000, and
  // adding the line for cpu0 would give 440,000,000.
  tree.WriteFile("stat", "cpu  10 20 30 4000 50 0 7 0 0 0\ncpu0 1 2 3 400 5 0 0 0 0 0\n");
  tree.WriteProcess("9", "nine");
  const std::vector<WalkedRecord> records = Scan(tree);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].processId, 0u);
  EXPECT_EQ(records[0].name, u"");
  EXPECT_EQ(records[0].threadCount, 6u);
  // The idle time is carried as user time, and kernel time stays 0.
  EXPECT_EQ(records[0].userTime, 400'000'000);
  EXPECT_EQ(records[0].kernelTime, 0);
  EXPECT_EQ(records[0].workingSetSize, 0u);
}

// The whole snapshot of a tree with one process, byte for byte.
TEST(ProcScanTest, LaysOutRecordsByteForByte) {
  FakeProcTree tree;
  tree.WriteFile("stat", "cpu  1 2 3 5 0 0 0 0 0 0\n");
  tree.WriteProcess("7", "ab", {.utime = "2", .stime = "1", .numThreads = "3", .resident = "1"});
  ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
  ASSERT_EQ(scan.Scan(), kStatusSuccess);

  // The idle record is its 256-byte fixed part alone. The process adds a name of two characters
  // and a NUL, 6 bytes padded to 8, which makes 264. The vector starts as zeros, so every byte not
  // put below, padding and unused fields included, must be zero in the snapshot.
  std::vector<std::byte> expected(256 + 264);
  // Writes the low byte first, the order in which a little-endian machine stores the number.
  const auto put = [&](std::size_t offset, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      expected[offset + i] = static_cast<std::byte>(value >> (8 * i));
    }
  };
  // The idle record: no name at all.
  put(0, 256, 4);
  put(4, 6, 4);
  // User time stands at offset 40 of a record: 5 idle ticks of 100,000 units each.
  put(40, 500'000, 8);
  // The process: its name follows its fixed part, NUL-terminated, padded to 8.
  put(256 + 4, 3, 4);
  put(256 + 40, 200'000, 8);
  put(256 + 48, 100'000, 8);
  // The length of the name in bytes without its NUL, followed by the length with it: two UTF-16
  // units are 4 bytes, three are 6.
  put(256 + 56, 4, 2);
  put(256 + 58, 6, 2);
  put(256 + 64, 512, 8);  // the name's offset: made an address below
  // Offset 0 of this record is left at zero: it holds the distance to the next record, 256 in the
  // idle record, and this one is the last.
  put(256 + 80, 7, 8);
  put(256 + 144, 4096, 8);
  put(512, u'a', 2);
  put(514, u'b', 2);

  // Over a buffer that held other bytes: every byte is written.
  std::vector<std::byte> snapshot(scan.RecordsLength(), std::byte{0xA5});
  scan.CopyRecordsTo(snapshot.data());
  // Can be filled in only now, since the address depends on where the snapshot buffer lies. The
  // name starts at 512, after two fixed parts of 256 bytes.
  put(256 + 64, reinterpret_cast<std::uintptr_t>(snapshot.data()) + 512, 8);
  EXPECT_EQ(snapshot, expected);
}

TEST(ProcScanTest, CopyMakesNameAddressesPointIntoTheDestination) {
  FakeProcTree tree;
  tree.WriteProcess("7", "seven");
  tree.WriteProcess("8", "eight");
  ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
  ASSERT_EQ(scan.Scan(), kStatusSuccess);
  const std::size_t length = scan.RecordsLength();

  // At an odd offset: the caller's buffer promises no alignment.
  std::vector<std::byte> storage(length + 3);
  std::byte* const destination = storage.data() + 3;
  scan.CopyRecordsTo(destination);

  std::uint64_t firstNameAddress = 0;
  // Copied out bytewise, because the field need not be aligned for a 64-bit load three bytes into
  // the storage.
  std::memcpy(&firstNameAddress, destination + 256 + 64, sizeof firstNameAddress);
  EXPECT_EQ(firstNameAddress, reinterpret_cast<std::uintptr_t>(destination) + 512);
  const std::vector<WalkedRecord> records = testing::Walk(std::span(destination, length));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].name, u"seven");
  // The second process checks that the addresses are right beyond the first name, where an error
  // in adding up the record lengths would show.
  EXPECT_EQ(records[2].name, u"eight");
}

TEST(ProcScanTest, EachScanSeesTheTreeAsItIsNow) {
  FakeProcTree tree;
  tree.WriteProcess("7", "seven");
  ProcScan scan(tree.root().string(), kParameters, tree.files(), kOptions);
  ASSERT_EQ(scan.Scan(), kStatusSuccess);
  EXPECT_THAT(ProcessIds(WalkKept(scan)), ElementsAre(0u, 7u));

  // One process goes and two come, one on each side of its PID, so neither a row kept from the
  // first scan nor one merely appended would give the expected order.
  tree.Remove("7");
  tree.WriteProcess("5", "five");
  tree.WriteProcess("9", "nine");
  ASSERT_EQ(scan.Scan(), kStatusSuccess);
  EXPECT_THAT(ProcessIds(WalkKept(scan)), ElementsAre(0u, 5u, 9u));

  // Gives up the kept snapshot; afterwards the object answers as it does after a failed scan.
  scan.Release();
  EXPECT_FALSE(scan.HasRecords());
  EXPECT_EQ(scan.RecordsLength(), 0u);
}

TEST(ProcScanTest, AMissingRootGivesNoSnapshot) {
  FakeProcTree tree;
  // A path inside the temporary tree that nothing creates. An absent process directory means an
  // exited process and is passed over, but an absent root must fail the scan.
  ProcScan scan((tree.root() / "absent").string(), kParameters, tree.files());
  EXPECT_EQ(scan.Scan(), kStatusUnsuccessful);
  EXPECT_FALSE(scan.HasRecords());
}

}  // namespace
}  // namespace proclist
