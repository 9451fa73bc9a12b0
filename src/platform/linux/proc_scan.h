// A scan of the Linux process table from /proc, kept as the values of the
// native query's records (see ScannedProcesses).
//
// One scan opens the /proc root once (and checks that it is procfs) and
// reads each process's `stat` and `statm` once, relative to it (through the
// files kept open since the last scan, KeptProcFiles); `cmdline` and the
// `exe` link only for a name the kernel cut at 15 bytes or left empty, on
// the scan's completion threads within a deadline (NameCompletions), the
// link once for each process (ExeNameCache). The
// first record is the idle record (PID 0, no name); the others follow in
// ascending PID order.
//
// Whole or failed: the values of a row (`stat`, `statm`) decide. A process
// is left out only when it is gone (ENOENT, ESRCH) or not ours to see
// (EACCES, EPERM, as under hidepid). Any other failure to read them, and a
// file that does not read as the kernel writes it, fails the whole scan
// with a status. Completing a name never fails or holds up a scan: whatever
// its files meet, and whenever they do not answer in time, the row keeps the
// kernel's name.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native_query.h"
#include "platform/linux/exe_name_cache.h"
#include "platform/linux/kept_proc_files.h"
#include "platform/linux/name_completions.h"
#include "platform/linux/proc_files.h"
#include "platform/linux/scan_threads.h"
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

// How a scan spends its time. Parameters, so that a test can choose them.
struct ProcScanOptions {
  // How long a scan waits for the names it completes, all together. A
  // completion that has not answered by then leaves the kernel's name.
  std::chrono::milliseconds completionDeadline{50};
  // The threads that read the processes' `stat` and `statm` (the scan's own
  // among them); 0: one for each CPU this program may run on.
  std::size_t readerThreads = 0;
  // A table of fewer processes is read on the scan's thread alone, where
  // handing out the work would cost more than it saves.
  std::size_t parallelFrom = kDefaultParallelFrom;

  // Where threads start to pay was measured with the scan alone in a PID
  // namespace of sleeping processes: see bench/README.md.
  static constexpr std::size_t kDefaultParallelFrom = 256;
};

class ProcScan {
 public:
  explicit ProcScan(std::string procRoot = "/proc",
                    ProcSystemParameters parameters = ProcSystemParameters::FromSystem(),
                    const ProcFiles& files = ProcFiles::System(), ProcScanOptions options = {});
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
  // What a scan read of one process, before its name is complete.
  struct ProcessReading {
    ProcessValues values;
    std::uint64_t startTime = 0;
    bool listed = false;  // false: gone or not ours to see
    bool needsName = false;
    ShortNameKind kind = ShortNameKind::kCut;
    std::uint8_t shortNameLength = 0;
    // The kernel writes at most 63 bytes of a name (a workqueue worker's).
    std::array<char, 64> shortName{};
    std::size_t request = 0;  // into completions_, when one was made
    // What an earlier scan took from the `exe` link, if anything (into
    // exeNames_).
    std::optional<std::string_view> knownExeName;

    std::string_view ShortName() const { return {shortName.data(), shortNameLength}; }
  };

  // What fails the scan at one process: the file, and its errno or what
  // was wrong with it.
  struct ReadFailure {
    std::uint32_t processId = 0;
    const char* file = "";
    int error = 0;
    std::string_view reason;
  };
  // A run of the scan's processes, read by one thread.
  struct PartReading {
    KeptProcFiles::Part part;
    std::optional<ReadFailure> failure;  // where it stopped
  };

  // Reads every process into readings_, on several threads for a large
  // table. Throws the scan's failure: the first in PID order.
  void ReadProcesses();
  std::size_t ReaderThreads() const;
  // Reads the processes of `part` in order, up to the first failure, and
  // then asks for the names they need.
  void ReadPart(PartReading& part);
  // Asks for the better names the readings at [begin, end) need, as one
  // batch. Allocates nothing, so that it can run on any thread.
  void RequestNames(std::size_t begin, std::size_t end);
  // Reads the process at `index` into `reading` (unlisted when it is gone
  // or not ours to see); what fails the scan, if anything. Allocates
  // nothing, so that it can run on any thread.
  std::optional<ReadFailure> ReadProcess(KeptProcFiles::Part& part, std::size_t index,
                                         ProcessReading& reading);
  // Waits (bounded) for the better names the readers asked for.
  void CompleteNames();
  // Keeps the `exe` base names of the listed processes for the next scans.
  void KeepExeNames();
  // Adds the readings to processes_, in order, with their names.
  void AddReadings();

  // Ends the scan for the file at `path` under the root ("" for the root),
  // by its errno, or for a reason of our own (a file that does not parse).
  [[noreturn]] void FailScan(const ReadFailure& failure);
  [[noreturn]] void FailScan(std::string_view path, int error);
  [[noreturn]] void FailScan(std::string_view path, std::string_view reason);

  std::string procRoot_;
  ProcSystemParameters parameters_;
  const ProcFiles* files_;
  FileDescriptor root_;  // the /proc root, opened on first use and kept
  ProcScanOptions options_;
  KeptProcFiles kept_;
  NameCompletions completions_;  // after root_: its threads read under it
  ExeNameCache exeNames_;
  ScanThreads readers_;

  // Of fixed size, reused from scan to scan.
  std::vector<std::byte> directoryBuffer_;
  // The scan's lists, freed after each fill (see Release).
  std::vector<std::uint32_t> processIds_;
  std::vector<ProcessReading> readings_;  // one for each of processIds_
  std::vector<PartReading> parts_;
  ScannedProcesses processes_;
  std::size_t lastProcessCount_ = 0;  // to reserve at the next scan
  bool hasRecords_ = false;

  // What made the last scan fail (see FailureText).
  std::string failedFile_;
  int failedError_ = 0;
  std::string_view failedReason_;
};

}  // namespace proclist
