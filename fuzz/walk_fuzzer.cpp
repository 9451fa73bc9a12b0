// libFuzzer harness for the record walk: whatever the bytes, every record
// and every name the walk yields lies wholly inside the snapshot, and the
// walk ends.
//
// Input: one mode byte, eight bytes of base address (little-endian), then
// the snapshot itself.
//   mode bit 0   the layout: 0 = kRecordLayout32, 1 = kRecordLayout64
//   mode bit 1   ignore the eight bytes and walk the buffer at its own
//                address, as a live snapshot is walked
// The snapshot is copied into a heap block of exactly its length, so
// AddressSanitizer stops any read past its end.
//
// Besides those invariants, each yielded record is compared with a plain
// walk written here from the rules of the layout (chained by next-entry
// offsets; a record, a next offset or a name address that leaves the buffer
// ends the walk; a name stops at its NUL or at the buffer's end). That pins
// down which bytes each record was read from, which is how the harness
// knows the record's offset: the walk does not expose it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "process_records.h"

namespace {

using proclist::ProcessRecord;
using proclist::ProcessRecords;
using proclist::RecordLayout;

constexpr std::size_t kHeaderLength = 9;

[[noreturn]] void Finding(const char* what, std::size_t recordIndex) {
  std::fprintf(stderr, "walk_fuzzer: record %zu: %s\n", recordIndex, what);
  __builtin_trap();
}

std::uint64_t LoadLittleEndian(const std::uint8_t* bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return value;
}

// The record the rules say comes next, found without trusting anything the
// walk under test computes.
struct Expected {
  std::size_t offset = 0;
  std::size_t nameOffset = 0;
  std::size_t nameLength = 0;  // bytes
  bool nullName = false;
};

class ReferenceWalk {
 public:
  ReferenceWalk(std::span<const std::uint8_t> buffer, std::uint64_t base,
                const RecordLayout& layout)
      : buffer_(buffer), base_(base), layout_(layout) {}

  // The record at `offset_`, or false when the walk ends there.
  bool Current(Expected& out) const {
    if (ended_ || buffer_.size() - offset_ < layout_.recordLength) return false;
    const std::uint8_t* const fields = buffer_.data() + offset_;
    const std::uint64_t address =
        LoadLittleEndian(fields + layout_.nameAddress, layout_.addressWidth);
    out = Expected{.offset = offset_};
    if (address == 0) {
      out.nullName = true;
      return true;
    }
    if (address < base_ || address - base_ >= buffer_.size()) return false;
    out.nameOffset = static_cast<std::size_t>(address - base_);
    std::size_t length = 0;
    while (buffer_.size() - out.nameOffset - length >= 2 &&
           LoadLittleEndian(buffer_.data() + out.nameOffset + length, 2) != 0) {
      length += 2;
    }
    out.nameLength = length;
    return true;
  }

  void Advance() {
    const std::uint64_t next =
        LoadLittleEndian(buffer_.data() + offset_ + layout_.nextEntryOffset, 4);
    if (next == 0 || offset_ + next >= buffer_.size()) {
      ended_ = true;
      return;
    }
    offset_ += static_cast<std::size_t>(next);
  }

 private:
  std::span<const std::uint8_t> buffer_;
  std::uint64_t base_;
  const RecordLayout& layout_;
  std::size_t offset_ = 0;
  bool ended_ = false;
};

void CheckRecord(const ProcessRecord& record, const Expected& expected,
                 std::span<const std::uint8_t> buffer, const RecordLayout& layout,
                 std::size_t index, std::u16string& name) {
  const auto* const begin = reinterpret_cast<const std::byte*>(buffer.data());
  const auto* const end = begin + buffer.size();

  // The name lies wholly inside the buffer, in whole code units, with no
  // NUL among them.
  const std::span<const std::byte> text = record.nameBytes;
  if (text.size() % 2 != 0) Finding("odd name length", index);
  if (!text.empty() && (text.data() < begin || text.data() > end ||
                        static_cast<std::size_t>(end - text.data()) < text.size())) {
    Finding("name outside the buffer", index);
  }
  if (expected.nullName) {
    if (!text.empty()) Finding("a null name address yielded text", index);
  } else {
    if (text.size() != expected.nameLength) Finding("name length differs", index);
    if (!text.empty() && text.data() != begin + expected.nameOffset) {
      Finding("name read from elsewhere", index);
    }
  }

  record.CopyName(name);
  if (name.size() != text.size() / 2) Finding("CopyName gave the wrong number of units", index);
  if (!name.empty() && std::memcmp(name.data(), text.data(), text.size()) != 0) {
    Finding("CopyName gave other units", index);
  }
  for (const char16_t unit : name) {
    if (unit == 0) Finding("NUL inside a name", index);
  }

  // The fixed part: the fields must be the bytes at the record's offset,
  // which the reference walk found wholly inside the buffer.
  const std::uint8_t* const fields = buffer.data() + expected.offset;
  const std::size_t width = layout.addressWidth;
  if (record.threadCount != LoadLittleEndian(fields + layout.threadCount, 4) ||
      static_cast<std::uint64_t>(record.userTime) !=
          LoadLittleEndian(fields + layout.userTime, 8) ||
      static_cast<std::uint64_t>(record.kernelTime) !=
          LoadLittleEndian(fields + layout.kernelTime, 8) ||
      record.processId != LoadLittleEndian(fields + layout.processId, 4) ||
      record.workingSetSize != LoadLittleEndian(fields + layout.workingSetSize, width)) {
    Finding("fields not read from the record's own bytes", index);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderLength) return 0;
  const std::uint8_t mode = data[0];
  const RecordLayout& layout =
      (mode & 1) != 0 ? proclist::kRecordLayout64 : proclist::kRecordLayout32;
  const bool ownAddress = (mode & 2) != 0;

  const std::size_t length = size - kHeaderLength;
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(length);
  if (length != 0) std::memcpy(block.get(), data + kHeaderLength, length);
  const std::span<const std::uint8_t> buffer(block.get(), length);
  const std::span<const std::byte> bytes = std::as_bytes(buffer);

  const std::uint64_t base =
      ownAddress ? reinterpret_cast<std::uintptr_t>(block.get()) : LoadLittleEndian(data + 1, 8);
  const ProcessRecords records =
      ownAddress ? ProcessRecords(bytes, layout) : ProcessRecords(bytes, base, layout);

  ReferenceWalk reference(buffer, base, layout);
  std::u16string name;
  std::size_t index = 0;
  for (const ProcessRecord& record : records) {
    Expected expected;
    // This is also what bounds the walk: the reference chain's offsets
    // strictly increase through a finite buffer, and each record must match
    // the one at the reference's offset, so a walk that revisits a record or
    // runs on is caught on its first extra step.
    if (!reference.Current(expected)) Finding("the walk went on past its end", index);
    CheckRecord(record, expected, buffer, layout, index, name);
    reference.Advance();
    ++index;
  }
  Expected missed;
  if (reference.Current(missed)) Finding("the walk ended early", index);
  return 0;
}
