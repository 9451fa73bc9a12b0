// The stand-in native query: its two-call protocol (over fake trees, where
// the process table holds still) and its snapshot of this very machine.
#include "platform/linux/proc_native_query.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "fake_proc_tree.h"
#include "process_snapshot.h"
#include "utf.h"

namespace proclist {
namespace {

using testing::ByProcessId;
using testing::ChildProcess;
using testing::DeepDirectory;
using testing::FakeProcTree;
using testing::ForkedChild;
using testing::TempDir;
using testing::WalkedRecord;

constexpr ProcSystemParameters kParameters{
    .clockTicksPerSecond = 100, .pageSize = 4096, .onlineCpus = 2};
constexpr std::byte kPattern{0xA5};

std::uint32_t SizeQuery(ProcScan& scan) {
  std::uint32_t needed = 0;
  EXPECT_EQ(QueryProcessInformation(scan, kSystemProcessInformation, nullptr, 0, &needed),
            kStatusInfoLengthMismatch);
  return needed;
}

bool AllBytesAre(const std::vector<std::byte>& buffer, std::byte value) {
  return std::all_of(buffer.begin(), buffer.end(), [value](std::byte b) { return b == value; });
}

TEST(ProcNativeQueryTest, SizeQueryThenExactFill) {
  FakeProcTree tree;
  tree.WriteProcess("7", "seven");
  ProcScan scan(tree.root().string(), kParameters, tree.files());

  const std::uint32_t needed = SizeQuery(scan);
  EXPECT_EQ(needed, 256u + 272u);
  std::vector<std::byte> buffer(needed, kPattern);
  std::uint32_t written = 0;
  ASSERT_EQ(
      QueryProcessInformation(scan, kSystemProcessInformation, buffer.data(), needed, &written),
      kStatusSuccess);
  EXPECT_EQ(written, needed);
  const std::vector<WalkedRecord> records = testing::Walk(buffer);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].name, u"seven");
  EXPECT_FALSE(scan.HasRecords());
}

TEST(ProcNativeQueryTest, ShortBufferIsLeftUntouchedAndTheSameSnapshotFillsLater) {
  FakeProcTree tree;
  tree.WriteProcess("7", "seven");
  ProcScan scan(tree.root().string(), kParameters, tree.files());
  const std::uint32_t needed = SizeQuery(scan);
  // Gone after the size query: the fill still delivers what was measured.
  tree.Remove("7");

  for (const std::uint32_t shortLength : {0u, 1u, needed - 1}) {
    SCOPED_TRACE(shortLength);
    std::vector<std::byte> buffer(needed, kPattern);
    std::uint32_t reported = 0;
    EXPECT_EQ(QueryProcessInformation(scan, kSystemProcessInformation, buffer.data(), shortLength,
                                      &reported),
              kStatusInfoLengthMismatch);
    EXPECT_EQ(reported, needed);
    EXPECT_TRUE(AllBytesAre(buffer, kPattern));
  }

  std::vector<std::byte> buffer(needed + 16, kPattern);
  ASSERT_EQ(QueryProcessInformation(scan, kSystemProcessInformation, buffer.data(),
                                    static_cast<std::uint32_t>(buffer.size()), nullptr),
            kStatusSuccess);
  EXPECT_EQ(ByProcessId(testing::Walk(buffer)).count(7), 1u);
  EXPECT_TRUE(std::all_of(buffer.begin() + needed, buffer.end(),
                          [](std::byte b) { return b == kPattern; }));

  // The next size query scans again.
  EXPECT_EQ(SizeQuery(scan), 256u);
}

TEST(ProcNativeQueryTest, FillWithoutSizeQueryScans) {
  FakeProcTree tree;
  tree.WriteProcess("7", "seven");
  ProcScan scan(tree.root().string(), kParameters, tree.files());
  std::vector<std::byte> buffer(4096);
  std::uint32_t written = 0;
  ASSERT_EQ(QueryProcessInformation(scan, kSystemProcessInformation, buffer.data(), 4096, &written),
            kStatusSuccess);
  EXPECT_EQ(written, 256u + 272u);
}

TEST(ProcNativeQueryTest, RejectsWhatItCannotServe) {
  FakeProcTree tree;
  ProcScan scan(tree.root().string(), kParameters, tree.files());
  std::vector<std::byte> buffer(4096, kPattern);
  std::uint32_t reported = 12345;

  // Another information class: no scan, nothing written.
  EXPECT_EQ(QueryProcessInformation(scan, 4, nullptr, 0, &reported), kStatusInvalidInfoClass);
  EXPECT_EQ(QueryProcessInformation(scan, 4, buffer.data(), 4096, &reported),
            kStatusInvalidInfoClass);
  EXPECT_EQ(reported, 12345u);
  EXPECT_FALSE(scan.HasRecords());
  EXPECT_TRUE(AllBytesAre(buffer, kPattern));

  // A length with no buffer behind it.
  EXPECT_EQ(QueryProcessInformation(scan, kSystemProcessInformation, nullptr, 4096, &reported),
            kStatusAccessViolation);
  EXPECT_EQ(reported, 256u);

  // No /proc to read.
  ProcScan absent((tree.root() / "absent").string(), kParameters, tree.files());
  EXPECT_EQ(QueryProcessInformation(absent, kSystemProcessInformation, nullptr, 0, &reported),
            kStatusUnsuccessful);
  EXPECT_EQ(reported, 0u);
  EXPECT_EQ(
      QueryProcessInformation(absent, kSystemProcessInformation, buffer.data(), 4096, nullptr),
      kStatusUnsuccessful);
  EXPECT_TRUE(AllBytesAre(buffer, kPattern));
}

// The scan's kept snapshot, walked.
std::map<std::uint32_t, WalkedRecord> KeptById(const ProcScan& scan) {
  std::vector<std::byte> bytes(scan.RecordsLength());
  scan.CopyRecordsTo(bytes.data());
  return ByProcessId(testing::Walk(bytes));
}

// A scan that waits as long as this machine's names take (within 10 s),
// for the tests that check a name; on one thread, so that this process's
// thread count is the test's own threads and the completion threads
// (started after the values are read).
constexpr ProcScanOptions kPatient{.completionDeadline = std::chrono::seconds(10),
                                   .readerThreads = 1};

// This machine's process table, through a patient scan of the test's own.
std::map<std::uint32_t, WalkedRecord> PatientlyScannedById() {
  ProcScan scan("/proc", ProcSystemParameters::FromSystem(), ProcFiles::System(), kPatient);
  EXPECT_EQ(scan.Scan(), kStatusSuccess);
  return KeptById(scan);
}

// This machine's process table, through the exported stand-in, taken as
// the refresh takes it.
ProcessSnapshot TakeLiveSnapshot() {
  return TakeProcessSnapshot(&ProcNtQuerySystemInformation);
}

TEST(ProcNativeQueryLiveTest, IdleRecordComesFirstWithNoName) {
  const ProcessSnapshot snapshot = TakeLiveSnapshot();
  const std::span<const std::byte> buffer = snapshot.Bytes();
  ASSERT_GE(buffer.size(), 256u);
  // The counted string: length, maximum length and address all zero.
  EXPECT_TRUE(std::all_of(buffer.begin() + 56, buffer.begin() + 72,
                          [](std::byte b) { return b == std::byte{0}; }));
  const std::vector<WalkedRecord> records = testing::Walk(buffer);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0].processId, 0u);
  EXPECT_EQ(records[0].name, u"");
  EXPECT_EQ(records[0].threadCount, static_cast<std::uint32_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_GT(records[0].userTime, 0);
  EXPECT_EQ(records[0].kernelTime, 0);
}

TEST(ProcNativeQueryLiveTest, WalkReachesTheLastRecordInAscendingPidOrder) {
  const ProcessSnapshot snapshot = TakeLiveSnapshot();
  const std::span<const std::byte> buffer = snapshot.Bytes();
  // The chain as written: every offset, up to the 0 of the last record.
  std::size_t chainLength = 0;
  for (std::size_t cursor = 0;;) {
    ASSERT_LE(cursor + 256, buffer.size());
    ASSERT_EQ(cursor % 8, 0u);
    ++chainLength;
    std::uint32_t next = 0;
    std::memcpy(&next, buffer.data() + cursor, sizeof next);
    if (next == 0) break;
    cursor += next;
  }
  // The walk checks every record and name address against the buffer, and
  // would stop early at the first that did not fit.
  const std::vector<WalkedRecord> records = testing::Walk(buffer);
  EXPECT_EQ(records.size(), chainLength);
  EXPECT_GT(records.size(), 2u);
  for (std::size_t i = 1; i < records.size(); ++i) {
    EXPECT_LT(records[i - 1].processId, records[i].processId);
  }
}

// Threads that wait until the object goes.
class WaitingThreads {
 public:
  explicit WaitingThreads(int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this](const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, stop, [] { return false; });
      });
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

std::size_t CountOwnTasks() {
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST(ProcNativeQueryLiveTest, ThisProcessAppearsWithItsThreadsAndFullName) {
  const std::size_t tasksBefore = CountOwnTasks();
  const WaitingThreads threads(4);
  const auto byId = PatientlyScannedById();

  const auto self = byId.find(static_cast<std::uint32_t>(::getpid()));
  ASSERT_NE(self, byId.end());
  EXPECT_EQ(self->second.threadCount, tasksBefore + 4);
  // This program's name is longer than the kernel's 15 bytes.
  const std::string ownName = std::filesystem::read_symlink("/proc/self/exe").filename();
  ASSERT_GT(ownName.size(), 15u);
  EXPECT_EQ(self->second.name, Utf8ToUtf16(ownName));
  EXPECT_GT(self->second.workingSetSize, 0u);
}

// VmRSS from /proc/PID/status, in bytes.
std::uint64_t ResidentBytes(std::uint32_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// This machine's table read on several threads as on one: every process
// the test started is there with its name and values, the rest in
// ascending PID order.
TEST(ProcNativeQueryLiveTest, ATableReadOnSeveralThreadsHoldsWhatOneThreadFinds) {
  const ForkedChild first("threads-first", 0);
  const ForkedChild second("threads-second", std::size_t{4} << 20);
  ASSERT_TRUE(first.ready());
  ASSERT_TRUE(second.ready());
  for (const std::size_t threads : {1, 2, 5}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ProcScan scan("/proc", ProcSystemParameters::FromSystem(), ProcFiles::System(),
                  {.completionDeadline = std::chrono::seconds(10),
                   .readerThreads = threads,
                   .parallelFrom = 0});
    for (int round = 0; round < 2; ++round) {  // by path, then through the kept files
      ASSERT_EQ(scan.Scan(), kStatusSuccess);
      std::vector<std::byte> bytes(scan.RecordsLength());
      scan.CopyRecordsTo(bytes.data());
      const std::vector<WalkedRecord> records = testing::Walk(bytes);
      for (std::size_t i = 1; i < records.size(); ++i) {
        ASSERT_LT(records[i - 1].processId, records[i].processId);
      }
      const auto byId = ByProcessId(records);
      ASSERT_EQ(byId.count(first.pid()), 1u);
      ASSERT_EQ(byId.count(second.pid()), 1u);
      EXPECT_EQ(byId.at(first.pid()).name, u"threads-first");
      EXPECT_EQ(byId.at(second.pid()).name, u"threads-second");
      EXPECT_EQ(byId.at(second.pid()).workingSetSize, ResidentBytes(second.pid()));
      EXPECT_EQ(byId.count(static_cast<std::uint32_t>(::getpid())), 1u);
    }
  }
}

TEST(ProcNativeQueryLiveTest, ChildWithALongNameAppearsWithItsFullName) {
  constexpr const char* kLongName = "proclist-long-child-name";
  struct Case {
    const char* what;
    bool viaLink;       // run through a symbolic link (exe names the real binary)
    bool fullArgv0;     // argv[0] is the program's path
    bool removeBinary;  // the exe link then ends in " (deleted)"
  };
  const Case cases[] = {
      {"argv[0] names it", true, true, false},
      {"only the exe link names it", false, false, false},
      {"the exe link of a deleted binary names it", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::filesystem::path program = dir.path() / kLongName;
    if (c.viaLink) {
      std::filesystem::create_symlink("/bin/sleep", program);
    } else {
      std::filesystem::copy_file("/bin/sleep", program);
      std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    const ChildProcess child(program, c.fullArgv0 ? program.string() : "s");
    ASSERT_GT(child.pid(), 0);
    ASSERT_TRUE(child.WaitUntilExecComplete());
    if (c.removeBinary) std::filesystem::remove(program);

    const auto byId = PatientlyScannedById();
    const auto found = byId.find(static_cast<std::uint32_t>(child.pid()));
    ASSERT_NE(found, byId.end());
    EXPECT_EQ(found->second.name, u"proclist-long-child-name");
    EXPECT_EQ(found->second.threadCount, 1u);
  }
}

// Any user can make the `exe` link of a process of theirs unreadable (its
// path is longer than PATH_MAX), slow to read (a path of thousands of
// steps) and end in " (deleted)" by the file's own name: the name comes
// from argv[0] or the link as far as they can tell, and never from a walk
// of the link's text; the scan succeeds.
TEST(ProcNativeQueryLiveTest, ADeepProgramNamedAsDeletedIsListedUnderItsName) {
  struct Case {
    const char* what;
    const char* programName;
    std::size_t depth;  // the directory's path is longer than this
    const char* argv0;
    bool removeBinary;
    bool linkReadable;
    std::u16string expected;
  };
  const Case cases[] = {
      {"deeper than PATH_MAX, another argv[0]: the kernel's name", "proclist-deep-sleeper",
       DeepDirectory::kPathMax, "x", false, false, u"proclist-deep-s"},
      {"deeper than PATH_MAX, named by argv[0]", "proclist-deep-sleeper (deleted)",
       DeepDirectory::kPathMax, "./proclist-deep-sleeper (deleted)", false, false,
       u"proclist-deep-sleeper (deleted)"},
      {"a deep link to a file named so", "proclist-deep-sleeper (deleted)", 3000, "x", false, true,
       u"proclist-deep-sleeper (deleted)"},
      {"a deep link to a file named so, removed", "proclist-deep-sleeper (deleted)", 3000, "x",
       true, true, u"proclist-deep-sleeper (deleted)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir base;
    const DeepDirectory deep(base.path(), "/bin/sleep", c.programName, c.depth);
    ASSERT_TRUE(deep.made());
    ASSERT_GT(deep.pathLength(), c.depth);
    const ChildProcess child(std::string("./") + c.programName, c.argv0, deep.deepest());
    ASSERT_GT(child.pid(), 0);
    ASSERT_TRUE(child.WaitUntilExecComplete());
    if (c.removeBinary) {
      ASSERT_TRUE(deep.RemoveProgram());
    }
    std::string target(PATH_MAX, '\0');
    const std::string exeLink = "/proc/" + std::to_string(child.pid()) + "/exe";
    const ssize_t linkLength = ::readlink(exeLink.c_str(), target.data(), target.size());
    if (c.linkReadable) {
      ASSERT_GT(linkLength, 0);
      target.resize(static_cast<std::size_t>(linkLength));
      EXPECT_TRUE(target.ends_with(c.removeBinary ? " (deleted) (deleted)" : " (deleted)"));
    } else {
      ASSERT_EQ(linkLength, -1);
      ASSERT_EQ(errno, ENAMETOOLONG);
    }

    ProcScan scan("/proc", ProcSystemParameters::FromSystem(), ProcFiles::System(), kPatient);
    ASSERT_EQ(scan.Scan(), kStatusSuccess);
    const auto byId = KeptById(scan);
    const auto found = byId.find(static_cast<std::uint32_t>(child.pid()));
    ASSERT_NE(found, byId.end());
    EXPECT_EQ(found->second.name, c.expected);
  }
}

TEST(ProcNativeQueryLiveTest, HostileShortNamesAppearExactlyAndNoneAsTheIdleRecord) {
  const std::string ownName = std::filesystem::read_symlink("/proc/self/exe").filename();
  struct Case {
    const char* what;
    std::string shortName;
    std::u16string expected;
  };
  const Case cases[] = {
      {"empty: named by its program", "", Utf8ToUtf16(ownName)},
      {"a newline", "top\nhidden", u"top\nhidden"},
      {"right-to-left override", "\xE2\x80\xAEgpj.exe", u"\u202Egpj.exe"},
      {"not UTF-8: the byte kept", "ab\xFF", u"ab\xDCFF"},
      {"the rest of a stat line", ") S 1 2 3", u") S 1 2 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ForkedChild child(c.shortName, 0);
    ASSERT_TRUE(child.ready());
    const auto byId = PatientlyScannedById();
    const auto found = byId.find(child.pid());
    ASSERT_NE(found, byId.end());
    EXPECT_EQ(found->second.name, c.expected);
  }
}

TEST(ProcNativeQueryLiveTest, WorkingSetIsTheKernelsExactResidentCount) {
  constexpr std::size_t kTouched = std::size_t{48} << 20;
  const ForkedChild child("holds-memory", kTouched);
  ASSERT_TRUE(child.ready());
  // The child only waits now, so its resident count holds still.
  const auto byId = ByProcessId(testing::Walk(TakeLiveSnapshot().Bytes()));
  const std::uint64_t residentBytes = ResidentBytes(child.pid());
  const auto found = byId.find(child.pid());
  ASSERT_NE(found, byId.end());
  EXPECT_GE(found->second.workingSetSize, kTouched);
  EXPECT_EQ(found->second.workingSetSize, residentBytes);
}

// Lowers the soft limit on open descriptors so that none more can be
// opened, and restores it when it goes.
class NoMoreDescriptors {
 public:
  NoMoreDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // The lowest free descriptor: every open needs one below the limit.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowestFree);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    applied_ = lowestFree >= 0 && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~NoMoreDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  NoMoreDescriptors(const NoMoreDescriptors&) = delete;
  NoMoreDescriptors& operator=(const NoMoreDescriptors&) = delete;
  bool applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};

std::size_t CountOwnDescriptors() {
  const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

// The scan keeps the files of the processes it has read open between
// scans; what it reads through them must be the process as it is now.
TEST(ProcNativeQueryLiveTest, KeptFilesReadEachProcessAsItIsNow) {
  // This machine's /proc, read on the scan's thread alone: the reader
  // threads start once the table has grown large enough, which the rest of
  // the machine decides, and they would count among this process's threads.
  ProcScan scan("/proc", ProcSystemParameters::FromSystem(), ProcFiles::System(),
                {.readerThreads = 1});
  const auto self = static_cast<std::uint32_t>(::getpid());
  // The first scan starts the scan's own threads (this program's name is
  // completed on them); the second counts them.
  ASSERT_EQ(scan.Scan(), kStatusSuccess);
  ASSERT_EQ(scan.Scan(), kStatusSuccess);
  const std::uint32_t threadsBefore = KeptById(scan).at(self).threadCount;
  const std::size_t tasksBefore = CountOwnTasks();

  std::optional<ForkedChild> child(std::in_place, "kept-then-gone", 0);
  ASSERT_TRUE(child->ready());
  const std::uint32_t childId = child->pid();
  {
    const WaitingThreads threads(3);
    ASSERT_EQ(scan.Scan(), kStatusSuccess);
    const auto byId = KeptById(scan);
    EXPECT_EQ(byId.at(self).threadCount, threadsBefore + 3);
    ASSERT_EQ(byId.count(childId), 1u);
    EXPECT_EQ(byId.at(childId).name, u"kept-then-gone");
  }
  child.reset();  // killed and reaped: its kept files now read as ESRCH
  // A joined thread may still be leaving the kernel's thread group: wait
  // (bounded) until it has.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (CountOwnTasks() != tasksBefore && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(CountOwnTasks(), tasksBefore);
  ASSERT_EQ(scan.Scan(), kStatusSuccess);
  const auto byId = KeptById(scan);
  EXPECT_EQ(byId.at(self).threadCount, threadsBefore);
  // Its PID may already be another process's, but not the child's.
  const auto reused = byId.find(childId);
  if (reused != byId.end()) {
    EXPECT_NE(reused->second.name, u"kept-then-gone");
  }
}

TEST(ProcNativeQueryLiveTest, KeptFilesTakeAtMostHalfTheDescriptorLimit) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const std::size_t open = CountOwnDescriptors();
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(open + 80);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  ProcScan scan;
  const NtStatus status = scan.Scan();
  const std::size_t held = CountOwnDescriptors() - open;
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_EQ(status, kStatusSuccess);
  // The root, and two files for each process kept, up to half the limit.
  EXPECT_LE(held, 1 + (open + 80) / 2);
}

TEST(ProcNativeQueryLiveTest, RunningOutOfDescriptorsNeverShortensTheSnapshot) {
  ProcScan scan;                           // this machine's /proc
  ASSERT_EQ(scan.Scan(), kStatusSuccess);  // its root and files are open now, and kept
  // A process the first scan did not see: reading it needs a new descriptor.
  const ForkedChild child("after-the-first", 0);
  ASSERT_TRUE(child.ready());
  {
    const NoMoreDescriptors limit;
    ASSERT_TRUE(limit.applied());
    // The scan gives its kept files back to read the new process.
    ASSERT_EQ(scan.Scan(), kStatusSuccess) << Utf16ToUtf8(scan.FailureText());
    EXPECT_EQ(KeptById(scan).count(child.pid()), 1u);
  }
  {
    // With nothing kept to give back, the scan fails rather than leave
    // processes out (the fake tree's table has the same for each file).
    const NoMoreDescriptors limit;
    ASSERT_TRUE(limit.applied());
    ProcScan fresh;  // cannot even open its root
    EXPECT_EQ(fresh.Scan(), kStatusInsufficientResources);
  }
  EXPECT_EQ(scan.Scan(), kStatusSuccess);
}

TEST(ProcNativeQueryLiveTest, ShortBufferIsLeftUntouchedAndExactLengthFills) {
  std::uint32_t needed = 0;
  ASSERT_EQ(ProcNtQuerySystemInformation(kSystemProcessInformation, nullptr, 0, &needed),
            kStatusInfoLengthMismatch);
  std::vector<std::byte> buffer(needed, kPattern);
  std::uint32_t reported = 0;
  EXPECT_EQ(
      ProcNtQuerySystemInformation(kSystemProcessInformation, buffer.data(), needed - 1, &reported),
      kStatusInfoLengthMismatch);
  EXPECT_EQ(reported, needed);
  EXPECT_TRUE(AllBytesAre(buffer, kPattern));
  EXPECT_EQ(ProcNtQuerySystemInformation(kSystemProcessInformation, buffer.data(), needed, nullptr),
            kStatusSuccess);
  EXPECT_EQ(testing::Walk(buffer).front().processId, 0u);

  reported = 7;
  EXPECT_EQ(ProcNtQuerySystemInformation(0, buffer.data(), needed, &reported),
            kStatusInvalidInfoClass);
  EXPECT_EQ(reported, 7u);
}

}  // namespace
}  // namespace proclist
