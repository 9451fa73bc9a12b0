// A snapshot of the Linux process table, read from /proc and laid out as the
// native query's 64-bit process records (kRecordLayout64).
//
// One scan opens the /proc root once and reads each process's `stat` with
// one openat + read relative to it; `cmdline` (and the `exe` link) only for a
// name the kernel cut at 15 bytes. A process that vanishes mid-scan, or whose
// `stat` does not parse, is left out whole. The first record is the idle
// record (PID 0, no name); the others follow in ascending PID order.
//
// The kept snapshot stores each name address as the name's offset from the
// snapshot's start: CopySnapshotTo relocates them to absolute addresses in
// the destination buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace proclist {

// The system values the scan converts with. Parameters, so that a test can
// pin them while it reads a fake /proc tree.
struct ProcSystemParameters {
  std::uint64_t clockTicksPerSecond = 100;  // USER_HZ, the unit of /proc's CPU times
  std::uint64_t pageSize = 4096;            // the unit of `stat`'s rss
  std::uint32_t onlineCpus = 1;             // the idle record's thread count

  // This machine's values (sysconf).
  static ProcSystemParameters FromSystem();
};

class ProcSnapshotSource {
 public:
  explicit ProcSnapshotSource(std::string procRoot = "/proc",
                              ProcSystemParameters parameters = ProcSystemParameters::FromSystem());
  ~ProcSnapshotSource();
  ProcSnapshotSource(const ProcSnapshotSource&) = delete;
  ProcSnapshotSource& operator=(const ProcSnapshotSource&) = delete;

  // Scans the /proc root into the kept snapshot, replacing any kept one.
  // False (and no snapshot kept) when the root itself cannot be opened or
  // listed. Throws std::bad_alloc when memory runs out.
  bool TakeSnapshot();

  bool HasSnapshot() const { return hasSnapshot_; }

  // The kept snapshot's records, name addresses as offsets from its start
  // (so ProcessRecords(Snapshot(), 0, kRecordLayout64) walks it). Empty when
  // none is kept.
  std::span<const std::byte> Snapshot() const;

  // Writes the kept snapshot to `destination` (at least Snapshot().size()
  // bytes, any alignment) with every name address made absolute: the address
  // of the name inside `destination`.
  void CopySnapshotTo(std::byte* destination) const;

  // Forgets the kept snapshot; its storage stays for the next scan.
  void ReleaseSnapshot() { hasSnapshot_ = false; }

 private:
  // One process's values, as the scan collects them before the records are
  // laid out. `startTime` (ticks since boot) with the PID identifies a
  // process for its whole life: the key for caching resolved names.
  struct Entry {
    std::uint32_t processId;
    std::uint32_t threadCount;
    std::int64_t userTime;    // 100 ns units
    std::int64_t kernelTime;  // 100 ns units
    std::uint64_t workingSetSize;
    std::uint64_t startTime;
    std::size_t nameStart;   // into namePool_, UTF-16 code units
    std::size_t nameLength;  // UTF-16 code units
  };

  // Fills processIds_ (ascending) from the root's entries; false when the
  // root cannot be opened or listed.
  bool ListProcessIds();
  // The idle record's values, from the root's `stat`.
  void AddIdleEntry();
  // Reads one process into entries_, or leaves it out.
  void AddProcessEntry(std::uint32_t processId);
  // The name for a short name the kernel cut at 15 bytes: the base name of
  // argv[0], else of the `exe` link's target, whichever begins with the
  // short name; else the short name itself. UTF-8.
  std::string_view ResolveCutName(std::uint32_t processId, std::string_view shortName);
  void AppendName(Entry& entry, std::string_view utf8Name);
  void LayOutRecords();

  std::string procRoot_;
  ProcSystemParameters parameters_;
  int rootFd_ = -1;  // the /proc root, opened on first use and kept

  // Reused from scan to scan, so a steady process table allocates nothing.
  std::vector<std::byte> directoryBuffer_;
  std::vector<std::uint32_t> processIds_;
  std::vector<Entry> entries_;
  std::u16string namePool_;
  std::string nameScratch_;
  std::vector<std::byte> records_;
  bool hasSnapshot_ = false;
};

}  // namespace proclist
