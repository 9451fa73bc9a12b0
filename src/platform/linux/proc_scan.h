// A scan of the Linux process table from /proc, kept as the values of the
// native query's records (see ScannedProcesses).
//
// One scan opens the /proc root once (and checks that it is procfs) and
// reads each process's `stat` and `statm` once, relative to it (through the
// files kept open since the last scan, KeptProcFiles); `cmdline` and the
// `exe` link only for a name the kernel cut at 15 bytes or left empty. The
// first record is the idle record (PID 0, no name); the others follow in
// ascending PID order.
//
// Whole or failed: the values of a row (`stat`, `statm`) decide. A process
// is left out only when it is gone (ENOENT, ESRCH) or not ours to see
// (EACCES, EPERM, as under hidepid). Any other failure to read them, and a
// file that does not read as the kernel writes it, fails the whole scan
// with a status. Completing a name never fails a scan: whatever its files
// meet, the row keeps the kernel's name, or the completion it could get.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native_query.h"
#include "platform/linux/kept_proc_files.h"
#include "platform/linux/proc_files.h"
#include "platform/linux/scanned_processes.h"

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

class ProcScan {
 public:
  explicit ProcScan(std::string procRoot = "/proc",
                    ProcSystemParameters parameters = ProcSystemParameters::FromSystem(),
                    const ProcFiles& files = ProcFiles::System());
  ProcScan(const ProcScan&) = delete;
  ProcScan& operator=(const ProcScan&) = delete;

  // Scans the /proc root, replacing what the last scan kept.
  // kStatusSuccess, or the failure's status with nothing kept:
  // kStatusInsufficientResources when descriptors or kernel memory ran out
  // (EMFILE, ENFILE, ENOMEM), kStatusUnsuccessful for anything else (a root
  // that is not procfs, a file that cannot be read or does not parse).
  // Throws std::bad_alloc when the program's own memory runs out, and
  // std::length_error for more records than one snapshot can hold.
  NtStatus Scan();

  // Whether the last scan's records are kept.
  bool HasRecords() const { return hasRecords_; }

  // The length in bytes of the kept records; 0 when none are kept.
  std::size_t RecordsLength() const { return hasRecords_ ? processes_.RecordsLength() : 0; }

  // Lays out the kept records in `destination` (see ScannedProcesses).
  void CopyRecordsTo(std::byte* destination) const;

  // Forgets the kept records and frees their storage. The next scan
  // reserves what this one needed, so it grows nothing step by step.
  void Release();

  // What made the last scan fail, "path: why" (the system's error text, or
  // what was wrong with the file); empty after a scan that worked.
  std::u16string FailureText() const;

 private:
  // These throw the scan's failure (see Scan).
  void OpenRoot();
  // Fills processIds_ (ascending) from the root's entries.
  void ListProcessIds();
  // The idle record, with the idle time from the root's `stat`.
  void AddIdleRecord();
  // Reads one process into processes_, or leaves it out when it is gone or
  // not ours to see.
  void AddProcess(std::uint32_t processId);
  // The byte count of a read of a process's file, or nothing when the
  // process is gone or not ours to see; any other failure fails the scan.
  std::optional<std::size_t> ProcessFileLength(const ReadResult& result, const char* path);

  // The name for a short name the kernel cut at 15 bytes: the base name of
  // argv[0], else of the `exe` link's target, whichever begins with the
  // short name; else the short name itself. UTF-8.
  std::string_view CompleteCutName(std::uint32_t processId, std::string_view shortName);
  // The name for an empty short name: the base name of the `exe` link's
  // target, else of argv[0]; else the replacement character, so that only
  // the idle record is ever nameless.
  std::string_view NameEmptyName(std::uint32_t processId);
  // argv[0] as read into nameScratch_; empty when there is none or it
  // cannot be read.
  std::string_view ReadArgv0(std::uint32_t processId);
  // The base name of the `exe` link's target, as read into linkScratch_;
  // empty when the link cannot be read.
  std::string_view ReadExeBaseName(std::uint32_t processId);
  // Whether the file process `processId` runs is still in a directory, so
  // that a name ending in " (deleted)" is the file's own, not the kernel's
  // mark of a removed binary.
  bool RunningFileHasName(std::uint32_t processId);

  // Ends the scan for the file at `path` under the root ("" for the root),
  // by its errno, or for a reason of our own (a file that does not parse).
  [[noreturn]] void FailScan(std::string_view path, int error);
  [[noreturn]] void FailScan(std::string_view path, std::string_view reason);

  std::string procRoot_;
  ProcSystemParameters parameters_;
  const ProcFiles* files_;
  FileDescriptor root_;  // the /proc root, opened on first use and kept
  KeptProcFiles kept_;

  // Of fixed size, reused from scan to scan.
  std::vector<std::byte> directoryBuffer_;
  std::string nameScratch_;
  std::string linkScratch_;
  // The scan's lists, freed after each fill (see Release).
  std::vector<std::uint32_t> processIds_;
  ScannedProcesses processes_;
  std::size_t lastProcessCount_ = 0;  // to reserve at the next scan
  bool hasRecords_ = false;

  // What made the last scan fail (see FailureText).
  std::string failedFile_;
  int failedError_ = 0;
  std::string_view failedReason_;
};

}  // namespace proclist
