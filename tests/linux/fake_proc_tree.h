// Test support: a temporary directory laid out like /proc, file calls that
// fail on demand, and the records of a snapshot read back through the
// program's own walk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/proc_files.h"
#include "process_records.h"

namespace proclist::testing {

// A directory under the test's temporary directory, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The values of a fake `stat` line; the fields the scan does not read get
// plausible values (some negative, as the kernel writes them).
struct StatValues {
  std::uint64_t flags = 0x00400100;
  std::string utime = "12";
  std::string stime = "3";
  std::string numThreads = "1";
  std::string startTime = "5000";
  std::string rss = "100";
  std::string resident = "25";  // `statm`'s second field, in pages
};

// "pid (comm) S ppid ... \n" with all 52 fields.
std::string StatLine(std::string_view pid, std::string_view comm, const StatValues& values = {});

// "size resident shared text lib data 0\n"
std::string StatmLine(std::string_view resident);

// The system's file calls, but for paths (as the scan passes them: the
// root's own path, or "PID/file" relative to it) given an errno to fail
// with, and a verdict on whether the root is procfs.
class FaultyProcFiles : public ProcFiles {
 public:
  int OpenAt(int dirFd, const char* path, int flags) const override;
  ssize_t ReadAt(int fd, void* buffer, std::size_t length, off_t offset) const override;
  ssize_t ReadLinkAt(int dirFd, const char* path, char* buffer, std::size_t length) const override;
  int StatxAt(int dirFd, const char* path, int flags, unsigned mask,
              struct statx* status) const override;
  off_t Seek(int fd, off_t offset, int whence) const override;
  ssize_t ReadDirectory(int fd, void* buffer, std::size_t length) const override;
  bool IsProcFileSystem(int fd) const override;
  // The tree's plain files keep what they held: every scan opens them anew.
  bool KeptFilesReadCurrent() const override;

  // Also the link read of "PID/exe".
  std::map<std::string, int, std::less<>> openErrors;
  std::map<std::string, int, std::less<>> statErrors;  // statx of a path fails so
  // What statx of "PID/exe" says of the running file: its link count (0
  // once it is in no directory). It never follows the tree's own link,
  // whose text is only a name; a link not listed here answers ENOENT.
  std::map<std::string, unsigned, std::less<>> runningFileLinks;
  // The open works, the read (of a file, or the listing of a directory) fails.
  std::map<std::string, int, std::less<>> readErrors;
  std::map<std::string, int, std::less<>> seekErrors;  // the open works, the seek fails
  bool procFileSystem = true;
  // Reads of a file opened by one of these paths wait until the test
  // releases them (or 30 s have passed, so that a failed test still ends).
  std::set<std::string, std::less<>> blockedReads;
  mutable std::map<std::string, int, std::less<>> opens;  // opens that worked, by path
  // Every path any call was given, by path (whether the call worked or not).
  mutable std::map<std::string, int, std::less<>> lookups;

  // Lets every blocked read return, now and from now on.
  void ReleaseBlockedReads();
  // How many reads have waited so far, and how many wait now.
  std::size_t BlockedReadsStarted() const;
  std::size_t BlockedReadsWaiting() const;

 private:
  // The error of a call on `fd` from `errors`, by the path it was opened by.
  const int* ErrorFor(int fd, const std::map<std::string, int, std::less<>>& errors) const;
  // Waits while reads of `fd` are blocked.
  void WaitIfBlocked(int fd) const;
  void RecordLookup(const char* path) const;

  // The scan calls from several threads; the tables a test sets are only
  // read then, and what the calls record is kept under this lock.
  mutable std::mutex mutex_;
  mutable std::map<int, std::string> openedPaths_;  // fd -> path
  mutable std::condition_variable released_;
  bool readsReleased_ = false;
  mutable std::size_t blockedStarted_ = 0;
  mutable std::size_t blockedWaiting_ = 0;
};

// A fake /proc: a `stat` with a cpu line, and the processes a test writes.
class FakeProcTree {
 public:
  FakeProcTree();
  const std::filesystem::path& root() const { return dir_.path(); }
  // The file calls a source over this tree takes; set faults on them.
  FaultyProcFiles& files() { return files_; }
  // "PID/stat" and "PID/statm".
  void WriteProcess(std::string_view pid, std::string_view comm,
                    const StatValues& values = {}) const;
  // Writes `contents` to root/relativePath, making the directories on the way.
  void WriteFile(const std::filesystem::path& relativePath, std::string_view contents) const;
  void MakeLink(const std::filesystem::path& relativePath, const std::string& target) const;
  // "PID/exe" with the link text `target`, and the link count statx gives
  // for the file the process runs.
  void MakeExeLink(std::string_view pid, const std::string& target, unsigned runningFileLinks);
  void MakeDirectory(const std::filesystem::path& relativePath) const;
  void Remove(const std::filesystem::path& relativePath) const;

 private:
  TempDir dir_;
  FaultyProcFiles files_;
};

// One walked record, copied out.
struct WalkedRecord {
  std::uint32_t processId;
  std::u16string name;
  std::uint32_t threadCount;
  std::int64_t userTime;
  std::int64_t kernelTime;
  std::uint64_t workingSetSize;
};

std::vector<WalkedRecord> Walk(std::span<const std::byte> buffer, std::uint64_t baseAddress);

// The records of `buffer`, which lies at its own address.
std::vector<WalkedRecord> Walk(std::span<const std::byte> buffer);

// The records by PID (the idle record under 0).
std::map<std::uint32_t, WalkedRecord> ByProcessId(const std::vector<WalkedRecord>& records);

}  // namespace proclist::testing
