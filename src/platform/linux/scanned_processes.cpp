/*
 * Collects processes as compact entries whose names share one UTF-16 pool, then writes them out as
 * a chain of variable-length records. Add keeps a running total of record lengths, which is the
 * size the caller's buffer must have, and CopyRecordsTo walks the entries with the same length
 * rule, so both must go on using RecordLength. Release empties the list but remembers how long the
 * names were, for the next Reserve.
 */
#include "platform/linux/scanned_processes.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "process_records.h"
#include "utf.h"

namespace proclist {
namespace {

constexpr const RecordLayout& kLayout = kRecordLayout64;
static_assert(kLayout.addressWidth == 8);

constexpr std::size_t kRecordAlignment = 8;

std::size_t RecordLength(std::size_t nameUnits) {
  // A name takes two bytes a unit plus a NUL, so 3 units add 8 bytes; no name adds nothing, not
  // even the NUL. The sum is then rounded up to a multiple of 8: 266 becomes 272, and 272 stays.
  const std::size_t length =
      kLayout.recordLength + (nameUnits == 0 ? 0 : (nameUnits + 1) * sizeof(char16_t));
  return (length + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment;
}

template <typename T>
void StoreLittleEndian(std::byte* at, T value) {
  // Writes byte by byte, lowest first, so `at` needs no alignment: a 16-bit 0x1234 is stored as
  // 34, 12.
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    at[i] = static_cast<std::byte>(static_cast<std::uint64_t>(value) >> (8 * i));
  }
}

}  // namespace

void ScannedProcesses::Reserve(std::size_t processCount) {
  entries_.reserve(processCount);
  // A little more than the last scan's names, so that a few new ones do not
  // double the pool.
  namePool_.reserve(lastNamePoolLength_ + lastNamePoolLength_ / 16);
}

void ScannedProcesses::Add(const ProcessValues& values, std::string_view utf8Name) {
  const std::size_t start = namePool_.size();
  AppendNameBytesAsUtf16(utf8Name, namePool_);
  const std::size_t length = recordsLength_ + RecordLength(namePool_.size() - start);
  // The records' total length is held to 32 bits, so the name pool's
  // offsets and lengths fit them too.
  if (length > std::numeric_limits<std::uint32_t>::max()) {
    // Takes the name back out, so that the entries, pool and total still agree after the throw.
    namePool_.resize(start);
    throw std::length_error("process snapshot longer than 4 GiB");
  }
  recordsLength_ = length;
  entries_.push_back({.values = values,
                      .nameStart = static_cast<std::uint32_t>(start),
                      .nameLength = static_cast<std::uint32_t>(namePool_.size() - start)});
}

void ScannedProcesses::CopyRecordsTo(std::byte* destination) const {
  if (entries_.empty()) return;
  // The caller's buffer holds anything: padding and unused fields are zero.
  std::memset(destination, 0, recordsLength_);
  const auto base = reinterpret_cast<std::uintptr_t>(destination);
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const ProcessValues& values = entry.values;
    std::byte* record = destination + cursor;
    const std::size_t length = RecordLength(entry.nameLength);
    const bool last = i + 1 == entries_.size();
    // The distance to the next record; 0 marks the end of the chain.
    StoreLittleEndian<std::uint32_t>(record + kLayout.nextEntryOffset,
                                     last ? 0 : static_cast<std::uint32_t>(length));
    StoreLittleEndian<std::uint32_t>(record + kLayout.threadCount, values.threadCount);
    StoreLittleEndian<std::int64_t>(record + kLayout.userTime, values.userTime);
    StoreLittleEndian<std::int64_t>(record + kLayout.kernelTime, values.kernelTime);
    StoreLittleEndian<std::uint64_t>(record + kLayout.processId, values.processId);
    StoreLittleEndian<std::uint64_t>(record + kLayout.workingSetSize, values.workingSetSize);
    if (entry.nameLength != 0) {
      const auto nameBytes = static_cast<std::uint16_t>(entry.nameLength * sizeof(char16_t));
      // The counted string: Length, MaximumLength (with the NUL), then the
      // text's address, just after the record's fixed part.
      StoreLittleEndian<std::uint16_t>(record + kLayout.nameLength, nameBytes);
      StoreLittleEndian<std::uint16_t>(record + kLayout.nameLength + 2,
                                       static_cast<std::uint16_t>(nameBytes + sizeof(char16_t)));
      // This address holds only for this buffer: records moved elsewhere would still point into
      // the old one.
      StoreLittleEndian<std::uint64_t>(record + kLayout.nameAddress,
                                       base + cursor + kLayout.recordLength);
      std::byte* text = record + kLayout.recordLength;
      // The NUL after the text is not copied here; it comes from the zero fill above.
      for (std::size_t unit = 0; unit < entry.nameLength; ++unit) {
        StoreLittleEndian<char16_t>(text + unit * sizeof(char16_t),
                                    namePool_[entry.nameStart + unit]);
      }
    }
    cursor += length;
  }
}

void ScannedProcesses::Release() {
  // An empty pool leaves the remembered length alone, so releasing twice does not lose it.
  if (!namePool_.empty()) lastNamePoolLength_ = namePool_.size();
  // Swapping with an empty temporary frees the memory; clear() would keep the capacity.
  std::vector<Entry>().swap(entries_);
  std::u16string().swap(namePool_);
  recordsLength_ = 0;
}

}  // namespace proclist
