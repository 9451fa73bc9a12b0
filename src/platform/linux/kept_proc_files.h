// The files of each process that a /proc scan reads every time (`stat` and
// `statm`), kept open from one scan to the next.
//
// Read again from its start, a kept file is written anew by the kernel, at
// a third to a sixth of the cost of opening it by its path. A kept file of
// a process that has ended reads as ESRCH, even once its PID is another
// process's, which is then opened by its path. Keeping files never fails a
// scan: they take at most half the program's descriptors, and when
// descriptors run out they are all given back and the open tried again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/linux/proc_files.h"

namespace proclist {

// How many processes' files a scan keeps open: half the descriptors the
// program may hold, so that the rest of it always has the other half (a
// window takes a few dozen: the X connection, fonts, the session bus).
std::size_t KeptProcessLimit();

// The files a scan reads of every process.
enum class KeptFile { kStat, kStatm };

class KeptProcFiles {
 public:
  explicit KeptProcFiles(const ProcFiles& files) : files_(&files) {}
  KeptProcFiles(const KeptProcFiles&) = delete;
  KeptProcFiles& operator=(const KeptProcFiles&) = delete;

  // Reads relative to the open /proc root `root` (its owner keeps it open);
  // keeps files only where `keep` (they read current, see ProcFiles).
  void SetRoot(int root, bool keep);

  // A scan of about `processCount` processes starts, in ascending PID order.
  void BeginScan(std::size_t processCount);

  // Reads `file` of process `processId` from its start (see ReadFromStart):
  // through the file kept since the last scan, else by its path, keeping
  // that file for the next scan.
  ReadResult Read(std::uint32_t processId, KeptFile file, std::span<char> buffer, ReadStop stop);

  // Reads the file at `path` (relative to the root) once, keeping nothing.
  ReadResult ReadOnce(const char* path, std::span<char> buffer, ReadStop stop);

  // The scan is whole: the files of the processes it read stay kept, those
  // of processes that have gone close.
  void EndScan();

  // Closes every kept file, and keeps none for the rest of this scan.
  void Drop();

 private:
  struct Process {
    std::uint32_t processId = 0;
    FileDescriptor stat;
    FileDescriptor statm;
  };

  // Opens `path` relative to the root; -1 with errno set when it cannot.
  FileDescriptor Open(const char* path);
  // Done with the process being read: its files are kept, within the limit.
  void SettleCurrent();

  const ProcFiles* files_;
  int root_ = -1;
  bool keep_ = false;
  // The last scan's kept files (ascending PID), this scan's, the process
  // being read, and how far this scan has come through the last one's.
  std::vector<Process> kept_;
  std::vector<Process> next_;
  Process current_;
  std::size_t cursor_ = 0;
  std::size_t limit_ = 0;  // processes whose files this scan may keep
};

}  // namespace proclist
