// Byte-exact process-table snapshots for tests, benchmarks and fuzz seeds.
//
// SnapshotBuilder lays records out one after another as the platform does:
// each record's fixed part (layout.recordLength bytes, zero except the
// fields written below), then its name in UTF-16LE with a NUL unit, then
// zero padding to a multiple of 8 before the next record. The next-entry
// offsets chain the records and the last one is 0. Nothing follows the last
// record's name, so a snapshot ends with its last name (or, when that
// record has no name text, with its fixed part).
//
//   SnapshotBuilder builder(kRecordLayout32);
//   builder.Add({.name = u"init", .processId = 1, .threadCount = 1});
//   std::vector<std::byte> bytes = builder.Build();  // at kFixtureBaseAddress
//   ProcessRecords records(bytes, kFixtureBaseAddress, kRecordLayout32);
//
// Fields wider than the layout's (the PID and the working set in the 32-bit
// layout, the address in either) are written truncated to their width.
//
// Malformed snapshots, per record:
//   .nextEntryOffset = N  write N instead of the chained offset;
//   .nameOffset = N       the name address is base + N (wrapping), wherever
//                         the text is; with .nullName the text is still not
//                         written;
//   .nullName = true      name address 0 and no text;
//   .terminateName = false  no NUL and no padding after the text, so the
//                         last record's name runs to the buffer's end.
// A record cut short, or an odd byte after a name: resize the built vector.
//
// WriteTo() writes the same bytes into a caller's buffer of Length() bytes,
// resolving names against the address given: what a stand-in for the
// native query needs, whose base is the real buffer's address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "process_records.h"

namespace testing_support {

// A base that fits either layout's addresses.
inline constexpr std::uint64_t kFixtureBaseAddress = 0x00A40000;

struct FixtureRecord {
  std::u16string name{};
  std::uint64_t processId = 0;
  std::uint32_t threadCount = 0;
  std::int64_t userTime = 0;
  std::int64_t kernelTime = 0;
  std::uint64_t workingSetSize = 0;
  bool nullName = false;
  bool terminateName = true;
  std::optional<std::uint32_t> nextEntryOffset{};
  std::optional<std::uint64_t> nameOffset{};
};

class SnapshotBuilder {
 public:
  explicit SnapshotBuilder(const proclist::RecordLayout& layout) : layout_(&layout) {}

  SnapshotBuilder& Add(FixtureRecord record);

  // Byte offsets in the built snapshot of record `index` and of its name text.
  std::size_t RecordOffset(std::size_t index) const;
  std::size_t NameOffset(std::size_t index) const;

  // The snapshot's length in bytes.
  std::size_t Length() const;

  std::vector<std::byte> Build(std::uint64_t baseAddress = kFixtureBaseAddress) const;
  // `destination` must be Length() bytes long.
  void WriteTo(std::span<std::byte> destination, std::uint64_t baseAddress) const;

  const proclist::RecordLayout& layout() const { return *layout_; }

 private:
  const proclist::RecordLayout* layout_;
  std::vector<FixtureRecord> records_;
  std::vector<std::size_t> offsets_;  // each record's start, then the snapshot's end
};

}  // namespace testing_support
