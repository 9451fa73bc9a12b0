// The files of each process that a /proc scan reads every time (`stat` and
// `statm`), kept open from one scan to the next.
//
// Read again from its start, a kept file is written anew by the kernel, at
// a third to a sixth of the cost of opening it by its path. A kept file of
// a process that has ended reads as ESRCH, even once its PID is another
// process's, which is then opened by its path. Keeping files never fails a
// scan: they leave the rest of the program a thousand descriptors, or half
// of them where it may have fewer than two thousand, and when descriptors
// run out the files a reader holds are given back and the open tried again.
//
// A scan's processes may be read on several threads at once, each through
// a Part of its own: a run of consecutive processes of the scan's list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/linux/proc_files.h"

namespace proclist {

// How many processes' files a scan keeps open: two descriptors each, out of
// what the program may hold less what the rest of it needs (a window takes
// a few dozen: the X connection, fonts, the session bus).
std::size_t KeptProcessLimit();

// The files a scan reads of every process.
enum class KeptFile { kStat, kStatm };

class KeptProcFiles {
 public:
  // One thread's way through the processes [begin, end) of a scan's list.
  class Part {
   public:
    std::size_t begin() const { return begin_; }
    std::size_t end() const { return end_; }

   private:
    friend class KeptProcFiles;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    // The last scan's kept files that this part may take: [keptBegin_, keptEnd_).
    std::size_t keptBegin_ = 0;
    std::size_t keptEnd_ = 0;
    std::size_t keptCursor_ = 0;
    std::size_t current_ = static_cast<std::size_t>(-1);  // the process being read
    bool keeping_ = true;
  };

  explicit KeptProcFiles(const ProcFiles& files) : files_(&files) {}
  KeptProcFiles(const KeptProcFiles&) = delete;
  KeptProcFiles& operator=(const KeptProcFiles&) = delete;

  // Reads relative to the open /proc root `root` (its owner keeps it open);
  // keeps files only where `keep` (they read current, see ProcFiles).
  void SetRoot(int root, bool keep);

  // A scan of `processIds` (ascending) starts. Throws std::bad_alloc.
  void BeginScan(std::span<const std::uint32_t> processIds);

  // The part of the scan's processes [begin, end); the parts a scan reads
  // through must not overlap.
  Part MakePart(std::size_t begin, std::size_t end) const;

  // Reads `file` of the process at `index` in the scan's list (inside
  // `part`) from its start (see ReadFromStart): through the file kept since
  // the last scan, else by its path, keeping that file for the next scan.
  // Allocates nothing, and touches only what belongs to `part`.
  ReadResult Read(Part& part, std::size_t index, KeptFile file, std::span<char> buffer,
                  ReadStop stop);

  // Done with `part`: the files of its last process stay only within the
  // limit.
  void EndPart(Part& part) { Settle(part); }

  // Reads the file at `path` (relative to the root) once, keeping nothing;
  // between scans only (it may give back every kept file).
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

  // Opens `path` relative to the root for `part`; -1 with errno set when it
  // cannot.
  FileDescriptor Open(Part& part, const char* path);
  // Closes the files `part` holds, and keeps none in it after.
  void DropPart(Part& part);
  // Done with the process `part` was reading: its files stay only within
  // the limit.
  void Settle(Part& part);

  const ProcFiles* files_;
  int root_ = -1;
  bool keep_ = false;
  // The last scan's kept files (ascending PID), and this scan's, one for
  // each process of its list.
  std::vector<Process> kept_;
  std::vector<Process> next_;
  std::span<const std::uint32_t> processIds_;
  std::size_t limit_ = 0;  // this scan keeps the files of its first `limit_` processes
};

}  // namespace proclist
