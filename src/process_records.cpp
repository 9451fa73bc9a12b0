#include "process_records.h"

#include <bit>
#include <cstring>

namespace proclist {
namespace {

// The platform writes its records little-endian; so do both build targets.
// Reading a field is then a plain copy of its bytes.
static_assert(std::endian::native == std::endian::little);

// Field reads go through memcpy: the buffer promises no alignment, and a
// fixture may place a record at any offset.
template <typename T>
T ReadField(const std::byte* record, std::size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// An address-sized member: 4 bytes in the 32-bit layout, 8 in the 64-bit one.
std::uint64_t ReadAddressSized(const std::byte* record, std::size_t offset, std::size_t width) {
  return width == 8 ? ReadField<std::uint64_t>(record, offset)
                    : ReadField<std::uint32_t>(record, offset);
}

}  // namespace

void ProcessRecord::CopyName(std::u16string& out) const {
  const std::size_t length = nameBytes.size() / 2;
  out.resize(length);
  // The span of a null name has no data pointer, which memcpy must not see.
  if (length == 0) return;
  std::memcpy(out.data(), nameBytes.data(), length * 2);
}

ProcessRecords::Iterator::Iterator(const ProcessRecords* owner) : owner_(owner) {
  Load();
}

void ProcessRecords::Iterator::Load() {
  const std::span<const std::byte> buffer = owner_->buffer_;
  const RecordLayout& layout = *owner_->layout_;
  // `cursor_` never passes the buffer's end, so this cannot wrap.
  if (buffer.size() - cursor_ < layout.recordLength) {
    owner_ = nullptr;
    return;
  }
  const std::byte* const fields = buffer.data() + cursor_;

  std::span<const std::byte> name;
  const std::uint64_t nameAddress =
      ReadAddressSized(fields, layout.nameAddress, layout.addressWidth);
  if (nameAddress != 0) {
    // Compared as distances from the base, so neither side can wrap.
    const std::uint64_t base = owner_->baseAddress_;
    if (nameAddress < base || nameAddress - base >= buffer.size()) {
      owner_ = nullptr;
      return;
    }
    const auto nameOffset = static_cast<std::size_t>(nameAddress - base);
    const std::byte* const text = buffer.data() + nameOffset;
    // Whole code units only: an odd byte left at the buffer's end is dropped.
    const std::size_t unitLimit = (buffer.size() - nameOffset) / 2;
    std::size_t units = 0;
    while (units < unitLimit && ReadField<std::uint16_t>(text, units * 2) != 0) ++units;
    name = std::span(text, units * 2);
  }

  record_.nameBytes = name;
  record_.threadCount = ReadField<std::uint32_t>(fields, layout.threadCount);
  record_.userTime = ReadField<std::int64_t>(fields, layout.userTime);
  record_.kernelTime = ReadField<std::int64_t>(fields, layout.kernelTime);
  // In the 64-bit layout the identifier is a handle-sized field; the
  // identifier itself is its low half.
  record_.processId = ReadField<std::uint32_t>(fields, layout.processId);
  record_.workingSetSize = ReadAddressSized(fields, layout.workingSetSize, layout.addressWidth);
}

ProcessRecords::Iterator& ProcessRecords::Iterator::operator++() {
  const std::span<const std::byte> buffer = owner_->buffer_;
  const auto next =
      ReadField<std::uint32_t>(buffer.data() + cursor_, owner_->layout_->nextEntryOffset);
  // Against the remaining length, not cursor + next: with a 32-bit size_t
  // that sum can wrap back into the buffer.
  if (next == 0 || next >= buffer.size() - cursor_) {
    owner_ = nullptr;
    return *this;
  }
  cursor_ += next;
  Load();
  return *this;
}

}  // namespace proclist
