/*
 * Builds throwaway directories laid out like /proc and answers file calls on them with the
 * failures and waits a test asks for. A test writes processes into a FakeProcTree, sets tables on
 * its FaultyProcFiles and gives that object to the scan; Walk turns the resulting buffer back into
 * plain records. Calls that take a path look up their fault by it, while calls on a descriptor go
 * through the path OpenAt recorded. Tests fill the fault tables without the lock, so no scan may
 * be running meanwhile.
 */
#include "fake_proc_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace proclist::testing {

TempDir::TempDir() {
  // The leading :: picks GoogleTest's function, as plain TempDir is the class here. mkdtemp writes
  // the final name over the X's, so path_ is set only afterwards.
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / "proclist-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code a failed removal does not throw, which in a destructor would end the
  // program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string StatLine(std::string_view pid, std::string_view comm, const StatValues& values) {
  // comm goes in unescaped, so a test can put spaces, newlines or ")" in a name.
  std::string line = std::string(pid) + " (" + std::string(comm) + ") S";
  // Fields 4 to 52; the ones the scan reads come from `values`.
  for (int number = 4; number <= 52; ++number) {
    line += ' ';
    switch (number) {
      case 8:  // tpgid: -1 without a terminal
        line += "-1";
        break;
      case 9:
        line += std::to_string(values.flags);
        break;
      case 14:
        line += values.utime;
        break;
      case 15:
        line += values.stime;
        break;
      case 16:  // cutime, signed
        line += "-7";
        break;
      case 20:
        line += values.numThreads;
        break;
      case 22:
        line += values.startTime;
        break;
      case 24:
        line += values.rss;
        break;
      default:
        // Filler that tells its own field: reading field 21 in place of 22 would give 231, not the
        // start time.
        line += std::to_string(number * 11);
    }
  }
  return line + '\n';
}

std::string StatmLine(std::string_view resident) {
  return "9000 " + std::string(resident) + " 300 20 0 700 0\n";
}

void FaultyProcFiles::RecordLookup(const char* path) const {
  const std::lock_guard lock(mutex_);
  ++lookups[path];
}

int FaultyProcFiles::OpenAt(int dirFd, const char* path, int flags) const {
  // Counted before the fault check, so failed opens show in lookups but not in opens.
  RecordLookup(path);
  if (const auto fault = openErrors.find(path); fault != openErrors.end()) {
    errno = fault->second;
    return -1;
  }
  const int fd = ProcFiles::OpenAt(dirFd, path, flags);
  // A descriptor number is reused once closed: it fails as its latest path says.
  if (fd >= 0) {
    const std::lock_guard lock(mutex_);
    openedPaths_[fd] = path;
    ++opens[path];
  }
  return fd;
}

// The result points into the caller's table, not into anything the lock guards, so it may be used
// after the lock is gone. Null means either no fault for the path or a descriptor that OpenAt did
// not record.
const int* FaultyProcFiles::ErrorFor(int fd,
                                     const std::map<std::string, int, std::less<>>& errors) const {
  const std::lock_guard lock(mutex_);
  const auto opened = openedPaths_.find(fd);
  if (opened == openedPaths_.end()) return nullptr;
  const auto fault = errors.find(opened->second);
  return fault == errors.end() ? nullptr : &fault->second;
}

// The wait gives up the mutex, so other threads go on opening and reading. The condition is tested
// before sleeping: after the release a read of a blocked path passes straight through, yet still
// adds to blockedStarted_. A wait that times out goes on to read as well.
void FaultyProcFiles::WaitIfBlocked(int fd) const {
  std::unique_lock lock(mutex_);
  const auto opened = openedPaths_.find(fd);
  if (opened == openedPaths_.end() || !blockedReads.contains(opened->second)) return;
  ++blockedStarted_;
  ++blockedWaiting_;
  released_.wait_for(lock, std::chrono::seconds(30), [this] { return readsReleased_; });
  --blockedWaiting_;
}

void FaultyProcFiles::ReleaseBlockedReads() {
  {
    // Set under the lock, or a reader that has just tested the flag and is about to sleep would
    // miss the notification.
    const std::lock_guard lock(mutex_);
    readsReleased_ = true;
  }
  released_.notify_all();
}

std::size_t FaultyProcFiles::BlockedReadsStarted() const {
  const std::lock_guard lock(mutex_);
  return blockedStarted_;
}

std::size_t FaultyProcFiles::BlockedReadsWaiting() const {
  const std::lock_guard lock(mutex_);
  return blockedWaiting_;
}

ssize_t FaultyProcFiles::ReadAt(int fd, void* buffer, std::size_t length, off_t offset) const {
  // Waits first, so a read that is both blocked and set to fail reports its error only once
  // released. The mutex is not recursive: WaitIfBlocked must have let it go before ErrorFor locks
  // it.
  WaitIfBlocked(fd);
  if (const int* error = ErrorFor(fd, readErrors)) {
    errno = *error;
    return -1;
  }
  return ProcFiles::ReadAt(fd, buffer, length, offset);
}

off_t FaultyProcFiles::Seek(int fd, off_t offset, int whence) const {
  if (const int* error = ErrorFor(fd, seekErrors)) {
    errno = *error;
    return -1;
  }
  return ProcFiles::Seek(fd, offset, whence);
}

ssize_t FaultyProcFiles::ReadDirectory(int fd, void* buffer, std::size_t length) const {
  // Shares readErrors with ReadAt, but a listing does not wait on blockedReads.
  if (const int* error = ErrorFor(fd, readErrors)) {
    errno = *error;
    return -1;
  }
  return ProcFiles::ReadDirectory(fd, buffer, length);
}

ssize_t FaultyProcFiles::ReadLinkAt(int dirFd, const char* path, char* buffer,
                                    std::size_t length) const {
  RecordLookup(path);
  if (const auto fault = openErrors.find(path); fault != openErrors.end()) {
    errno = fault->second;
    return -1;
  }
  return ProcFiles::ReadLinkAt(dirFd, path, buffer, length);
}

// Answers from the tables alone, without touching the file system. A path in both tables fails,
// since statErrors is looked up first.
int FaultyProcFiles::StatxAt(int /*dirFd*/, const char* path, int /*flags*/, unsigned mask,
                             struct statx* status) const {
  RecordLookup(path);
  if (const auto fault = statErrors.find(path); fault != statErrors.end()) {
    errno = fault->second;
    return -1;
  }
  const auto running = runningFileLinks.find(path);
  if (running == runningFileLinks.end()) {
    errno = ENOENT;
    return -1;
  }
  *status = {};
  // Only the link count is reported as valid, and only if asked for: a mask without STATX_NLINK
  // gives stx_mask 0.
  status->stx_mask = mask & STATX_NLINK;
  status->stx_nlink = running->second;
  return 0;
}

bool FaultyProcFiles::IsProcFileSystem(int /*fd*/) const {
  return procFileSystem;
}

bool FaultyProcFiles::KeptFilesReadCurrent() const {
  return false;
}

FakeProcTree::FakeProcTree() {
  WriteFile("stat", "cpu  10 20 30 4000 50 0 7 0 0 0\n");
}

void FakeProcTree::WriteProcess(std::string_view pid, std::string_view comm,
                                const StatValues& values) const {
  WriteFile(std::string(pid) + "/stat", StatLine(pid, comm, values));
  WriteFile(std::string(pid) + "/statm", StatmLine(values.resident));
}

void FakeProcTree::WriteFile(const std::filesystem::path& relativePath,
                             std::string_view contents) const {
  // The path must be relative: joining an absolute one drops the root, and the write would land
  // outside the tree.
  const std::filesystem::path path = root() / relativePath;
  std::filesystem::create_directories(path.parent_path());
  // Truncates an existing file rather than replacing it, so a descriptor kept open on it reads the
  // new contents.
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void FakeProcTree::MakeLink(const std::filesystem::path& relativePath,
                            const std::string& target) const {
  const std::filesystem::path path = root() / relativePath;
  std::filesystem::create_directories(path.parent_path());
  // The target need not exist, but an existing path makes this throw: remove a link before making
  // it again.
  std::filesystem::create_symlink(target, path);
}

void FakeProcTree::MakeExeLink(std::string_view pid, const std::string& target,
                               unsigned runningFileLinks) {
  const std::string path = std::string(pid) + "/exe";
  MakeLink(path, target);
  // StatxAt looks up this very text, so the key must be spelled as the scan passes it.
  files_.runningFileLinks[path] = runningFileLinks;
}

void FakeProcTree::MakeDirectory(const std::filesystem::path& relativePath) const {
  std::filesystem::create_directories(root() / relativePath);
}

void FakeProcTree::Remove(const std::filesystem::path& relativePath) const {
  // Takes a whole process directory at once; a path that does not exist is no error.
  std::filesystem::remove_all(root() / relativePath);
}

std::vector<WalkedRecord> Walk(std::span<const std::byte> buffer, std::uint64_t baseAddress) {
  std::vector<WalkedRecord> records;
  for (const ProcessRecord& record : ProcessRecords(buffer, baseAddress, kRecordLayout64)) {
    // The reference holds only until the next emplace_back may move the vector's elements.
    WalkedRecord& walked = records.emplace_back();
    walked.processId = record.processId;
    record.CopyName(walked.name);
    walked.threadCount = record.threadCount;
    walked.userTime = record.userTime;
    walked.kernelTime = record.kernelTime;
    walked.workingSetSize = record.workingSetSize;
  }
  return records;
}

std::vector<WalkedRecord> Walk(std::span<const std::byte> buffer) {
  // Right only while the bytes lie where they were filled in; for a copy, pass the original
  // address to the other overload.
  return Walk(buffer, reinterpret_cast<std::uintptr_t>(buffer.data()));
}

std::map<std::uint32_t, WalkedRecord> ByProcessId(const std::vector<WalkedRecord>& records) {
  std::map<std::uint32_t, WalkedRecord> byId;
  // emplace keeps the first record of a repeated PID, so a map smaller than the vector shows
  // duplicates.
  for (const WalkedRecord& record : records) byId.emplace(record.processId, record);
  return byId;
}

}  // namespace proclist::testing
