// What a /proc scan found, kept from the size query to the fill call, and
// laid out there as the native query's 64-bit process records
// (kRecordLayout64).
//
// Only the values the records need are kept (about 40 bytes a process, and
// its name): the records themselves are written once, by CopyRecordsTo,
// straight into the caller's buffer, so the program never holds a second
// copy of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace proclist {

// One process's values, in the records' units.
struct ProcessValues {
  std::uint32_t processId = 0;
  std::uint32_t threadCount = 0;
  std::int64_t userTime = 0;    // 100 ns units
  std::int64_t kernelTime = 0;  // 100 ns units
  std::uint64_t workingSetSize = 0;
};

class ScannedProcesses {
 public:
  // Makes room for `processCount` processes and about the last scan's names,
  // so that the list grows nothing step by step.
  void Reserve(std::size_t processCount);

  // A process, with its name in UTF-8 (empty: no name at all, the idle
  // record's). Throws std::length_error when the records would outgrow the
  // 32 bits the query reports lengths in.
  void Add(const ProcessValues& values, std::string_view utf8Name);

  // The length in bytes of the records of everything added.
  std::size_t RecordsLength() const { return recordsLength_; }

  // Lays out the records in `destination` (at least RecordsLength() bytes,
  // any alignment; every byte is written), each name address the address of
  // the name inside `destination`.
  void CopyRecordsTo(std::byte* destination) const;

  // Forgets everything and frees the storage: between refreshes the
  // stand-in holds nothing that grows with the process table.
  void Release();

 private:
  struct Entry {
    ProcessValues values;
    std::uint32_t nameStart;   // into namePool_, UTF-16 code units
    std::uint32_t nameLength;  // UTF-16 code units
  };

  std::vector<Entry> entries_;
  std::u16string namePool_;
  std::size_t recordsLength_ = 0;
  std::size_t lastNamePoolLength_ = 0;  // what the last scan's names took
};

}  // namespace proclist
