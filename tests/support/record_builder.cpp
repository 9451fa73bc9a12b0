/*
 * Lays out process records in two phases. Add only computes offsets and keeps the record; WriteTo
 * later turns both into bytes, and Build does so in a vector of its own. Once a record is added,
 * offsets_ holds one entry more than records_, which gives both the chain distances and the total
 * length.
 */
#include "support/record_builder.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace testing_support {
namespace {

// Little-endian, as the platform writes it: byte by byte, so the fixtures
// are the same bytes on any host.
void Put(std::span<std::byte> out, std::size_t offset, std::uint64_t value, std::size_t width) {
  // A width above 8 would shift a 64-bit value out of range, which is undefined.
  for (std::size_t i = 0; i < width; ++i) {
    out[offset + i] = static_cast<std::byte>(value >> (8 * i));
  }
}

// In bytes: "init" takes 10 with its NUL, 8 without.
std::size_t TextLength(const FixtureRecord& record) {
  if (record.nullName) return 0;
  return record.name.size() * 2 + (record.terminateName ? 2 : 0);
}

}  // namespace

SnapshotBuilder& SnapshotBuilder::Add(FixtureRecord record) {
  const std::size_t start = offsets_.empty() ? 0 : offsets_.back();
  // The previous record's end is padded to 8 bytes once another follows it.
  const std::size_t aligned =
      records_.empty() || !records_.back().terminateName ? start : (start + 7) / 8 * 8;
  if (offsets_.empty()) {
    offsets_.push_back(0);
  } else {
    // The provisional end becomes this record's start: an end of 202 moves to 208, or stays 202
    // after an unterminated name.
    offsets_.back() = aligned;
  }
  // The text length must be taken before the record is moved from below.
  offsets_.push_back(aligned + layout_->recordLength + TextLength(record));
  records_.push_back(std::move(record));
  return *this;
}

std::size_t SnapshotBuilder::RecordOffset(std::size_t index) const {
  return offsets_.at(index);
}

std::size_t SnapshotBuilder::NameOffset(std::size_t index) const {
  return RecordOffset(index) + layout_->recordLength;
}

std::size_t SnapshotBuilder::Length() const {
  return offsets_.empty() ? 0 : offsets_.back();
}

std::vector<std::byte> SnapshotBuilder::Build(std::uint64_t baseAddress) const {
  std::vector<std::byte> bytes(Length());
  WriteTo(bytes, baseAddress);
  return bytes;
}

void SnapshotBuilder::WriteTo(std::span<std::byte> destination, std::uint64_t baseAddress) const {
  assert(destination.size() == Length());
  // Name terminators, padding and unset fields are not written later; they rely on this zeroing.
  std::memset(destination.data(), 0, destination.size());
  const proclist::RecordLayout& layout = *layout_;
  const std::size_t width = layout.addressWidth;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const FixtureRecord& record = records_[i];
    const std::size_t at = offsets_[i];
    const bool last = i + 1 == records_.size();
    // The distance between starts includes the padding: records at 0 and 208 chain by 208.
    const std::uint64_t chained = last ? 0 : offsets_[i + 1] - at;
    Put(destination, at + layout.nextEntryOffset, record.nextEntryOffset.value_or(chained), 4);
    Put(destination, at + layout.threadCount, record.threadCount, 4);
    Put(destination, at + layout.userTime, static_cast<std::uint64_t>(record.userTime), 8);
    Put(destination, at + layout.kernelTime, static_cast<std::uint64_t>(record.kernelTime), 8);
    Put(destination, at + layout.processId, record.processId, width);
    Put(destination, at + layout.workingSetSize, record.workingSetSize, width);

    const std::size_t nameAt = NameOffset(i);
    if (!record.nullName) {
      // The counted string's lengths, as the platform fills them (the walk
      // ignores them).
      const std::size_t nameLength = record.name.size() * 2;
      Put(destination, at + layout.nameLength, nameLength, 2);
      // The second length counts the NUL, so "init" gives 8 and then 10.
      Put(destination, at + layout.nameLength + 2, nameLength + (record.terminateName ? 2 : 0), 2);
      for (std::size_t unit = 0; unit < record.name.size(); ++unit) {
        Put(destination, nameAt + unit * 2, record.name[unit], 2);
      }
    }
    std::uint64_t nameAddress = 0;
    // An explicit offset takes precedence even over nullName; with neither a name nor an offset,
    // the address stays 0.
    if (record.nameOffset) {
      nameAddress = baseAddress + *record.nameOffset;
    } else if (!record.nullName) {
      nameAddress = baseAddress + nameAt;
    }
    Put(destination, at + layout.nameAddress, nameAddress, width);
  }
}

}  // namespace testing_support
