// A snapshot of the Linux process table, read from /proc and laid out as the
// native query's 64-bit process records (kRecordLayout64).
//
// One scan opens the /proc root once (and checks that it is procfs) and
// reads each process's `stat` and `statm` once, relative to it: by a read
// from the start of the files kept open since the last scan, else by an
// openat + read; `cmdline` and the `exe` link only for a name the kernel cut
// at 15 bytes or left empty. The first record is the idle record (PID 0, no
// name); the others follow in ascending PID order.
//
// Whole or failed: a process is left out only when it is gone (ENOENT,
// ESRCH) or not ours to see (EACCES, EPERM, as under hidepid). Any other
// failure to read it, and a file that does not read as the kernel writes it,
// fails the whole scan with a status.
//
// The kept snapshot is only the values the records need (about 40 bytes a
// process, and its name): the records themselves are laid out once, by
// CopySnapshotTo, straight into the caller's buffer, so the program never
// holds a second copy of them. ReleaseSnapshot gives that storage back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native_query.h"
#include "platform/linux/proc_files.h"

namespace proclist {

// The system values the scan converts with. Parameters, so that a test can
// pin them while it reads a fake /proc tree.
struct ProcSystemParameters {
  std::uint64_t clockTicksPerSecond = 100;  // USER_HZ, the unit of /proc's CPU times
  std::uint64_t pageSize = 4096;            // the unit of `statm`'s resident count
  std::uint32_t onlineCpus = 1;             // the idle record's thread count

  // This machine's values (sysconf).
  static ProcSystemParameters FromSystem();
};

// How many processes' `stat` and `statm` a scan keeps open: half the
// descriptors the program may hold, so that the rest of it always has the
// other half (a window takes a few dozen: the X connection, fonts, the
// session bus).
std::size_t KeptProcessLimit();

// Grows the program's descriptor table, once at start-up while it has one
// thread, to what a first scan of a desktop's processes keeps open. Grown
// later, with threads running, the kernel waits for an RCU grace period at
// each doubling of the table: about 18 ms in all before the first paint,
// measured on a machine of 170 processes.
void ReserveDescriptorTable();

class ProcSnapshotSource {
 public:
  explicit ProcSnapshotSource(std::string procRoot = "/proc",
                              ProcSystemParameters parameters = ProcSystemParameters::FromSystem(),
                              const ProcFiles& files = ProcFiles::System());
  ProcSnapshotSource(const ProcSnapshotSource&) = delete;
  ProcSnapshotSource& operator=(const ProcSnapshotSource&) = delete;

  // Scans the /proc root into the kept snapshot, replacing any kept one.
  // kStatusSuccess, or the failure's status with no snapshot kept:
  // kStatusInsufficientResources when descriptors or kernel memory ran out
  // (EMFILE, ENFILE, ENOMEM), kStatusUnsuccessful for anything else (a root
  // that is not procfs, a file that cannot be read or does not parse).
  // Throws std::bad_alloc when the program's own memory runs out.
  NtStatus TakeSnapshot();

  bool HasSnapshot() const { return hasSnapshot_; }

  // What made the last scan fail, "path: why" (the system's error text, or
  // what was wrong with the file); empty after a scan that worked.
  std::u16string FailureText() const;

  // The length in bytes of the kept snapshot's records; 0 when none is kept.
  std::size_t SnapshotLength() const { return hasSnapshot_ ? snapshotLength_ : 0; }

  // Lays out the kept snapshot's records in `destination` (at least
  // SnapshotLength() bytes, any alignment; every byte is written), each name
  // address the address of the name inside `destination`.
  void CopySnapshotTo(std::byte* destination) const;

  // Forgets the kept snapshot and frees its storage: between refreshes the
  // stand-in holds nothing that grows with the process table. The next scan
  // reserves what this one needed, so it grows nothing step by step.
  void ReleaseSnapshot();

 private:
  // One process's values, as the scan collects them before the records are
  // laid out: kept until the fill, so as small as the values allow.
  struct Entry {
    std::uint32_t processId;
    std::uint32_t threadCount;
    std::int64_t userTime;    // 100 ns units
    std::int64_t kernelTime;  // 100 ns units
    std::uint64_t workingSetSize;
    std::uint32_t nameStart;   // into namePool_, UTF-16 code units
    std::uint32_t nameLength;  // UTF-16 code units
  };

  // A process's `stat` and `statm`, kept open from one scan to the next.
  // Read again from its start, a kept file is written anew by the kernel,
  // at a third to a sixth of the cost of opening it by its path; a kept
  // file of a process that has ended reads as ESRCH, even once its PID is
  // another process's, which is then opened by its path.
  struct KeptFiles {
    std::uint32_t processId = 0;
    FileDescriptor stat;
    FileDescriptor statm;
  };

  // These throw the scan's failure (see TakeSnapshot).
  void OpenRoot();
  // Fills processIds_ (ascending) from the root's entries.
  void ListProcessIds();
  // The idle record's values, from the root's `stat`.
  void AddIdleEntry();
  // Reads one process into entries_, or leaves it out when it is gone or
  // not ours to see.
  void AddProcessEntry(std::uint32_t processId);
  // The name for a short name the kernel cut at 15 bytes: the base name of
  // argv[0], else of the `exe` link's target, whichever begins with the
  // short name; else the short name itself. UTF-8.
  std::string_view ResolveCutName(std::uint32_t processId, std::string_view shortName);
  // The name for an empty short name: the base name of the `exe` link's
  // target, else of argv[0]; else the replacement character, so that only
  // the idle record is ever nameless.
  std::string_view ResolveEmptyName(std::uint32_t processId);
  // argv[0] as read into nameScratch_; empty when there is none.
  std::string_view ReadArgv0(std::uint32_t processId);
  // The base name of the `exe` link's target, as read into linkScratch_;
  // empty when the link cannot be read.
  std::string_view ReadExeBaseName(std::uint32_t processId);
  void AppendName(Entry& entry, std::string_view utf8Name);
  // Reads one of a process's files through `kept` when that is open, else
  // by its path, leaving it open in `kept`. The byte count, or nothing when
  // the process is gone or not ours to see.
  template <typename Stop>
  std::optional<std::size_t> ReadKeptFile(FileDescriptor& kept, const char* path,
                                          std::span<char> buffer, Stop stop);
  // Opens `path` relative to the root into `opened` and reads it, as
  // ReadKeptFile does.
  template <typename Stop>
  std::optional<std::size_t> ReadUnderRoot(const char* path, std::span<char> buffer, Stop stop,
                                           FileDescriptor& opened);
  // Opens `path` relative to the root; -1 with errno set when it cannot.
  // When descriptors run out while files are kept, it closes them all and
  // tries once more, so that keeping files never fails a scan.
  FileDescriptor OpenUnderRoot(const char* path);
  // The byte count of a read of the file at `path`, or nothing when its
  // process is gone or not ours to see. Any other failure fails the scan.
  std::optional<std::size_t> ProcessFileLength(const ReadResult& result, const char* path);
  // Ends the scan for the file at `path` under the root ("" for the root),
  // by its errno, or for a reason of our own (a file that does not parse).
  [[noreturn]] void FailScan(std::string_view path, int error);
  [[noreturn]] void FailScan(std::string_view path, std::string_view reason);
  bool HoldsKeptFiles() const;
  void DropKeptFiles();
  // Sets snapshotLength_ from the entries.
  void MeasureRecords();

  std::string procRoot_;
  ProcSystemParameters parameters_;
  const ProcFiles* files_;
  FileDescriptor root_;     // the /proc root, opened on first use and kept
  bool keepFiles_ = false;  // whether the root's files read current when kept

  // The last scan's kept files (ascending PID), this scan's, and how far
  // this scan has come through the last one's.
  std::vector<KeptFiles> kept_;
  std::vector<KeptFiles> nextKept_;
  std::size_t keptCursor_ = 0;
  std::size_t keptLimit_ = 0;  // processes whose files this scan may keep

  // Of fixed size, reused from scan to scan.
  std::vector<std::byte> directoryBuffer_;
  std::string nameScratch_;
  std::string linkScratch_;
  // The scan's lists, freed after each fill (see ReleaseSnapshot).
  std::vector<std::uint32_t> processIds_;
  std::vector<Entry> entries_;
  std::u16string namePool_;
  // What the last scan needed, to reserve at the next.
  std::size_t lastProcessCount_ = 0;
  std::size_t lastNamePoolLength_ = 0;
  std::size_t snapshotLength_ = 0;
  bool hasSnapshot_ = false;
  // What made the last scan fail (see FailureText).
  std::string failedFile_;
  int failedError_ = 0;
  std::string_view failedReason_;
};

}  // namespace proclist
