// The process records of a native process-table snapshot, and the walk over
// them.
//
// A snapshot is a byte buffer of records chained by next-entry offsets, each
// record pointing at its image name (UTF-16, NUL-terminated) by address. The
// walk trusts none of it: a record that does not lie wholly inside the
// buffer, or a name address outside it, ends the walk there; a name with no
// NUL before the buffer's end stops at the end. Records already yielded stay
// valid. Nothing outside the buffer is ever read, whatever its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace proclist {

// Byte offsets of the fields the program reads, per pointer width.
struct RecordLayout {
  std::size_t recordLength;  // the whole fixed part of a record
  std::size_t nextEntryOffset;
  std::size_t threadCount;
  std::size_t userTime;
  std::size_t kernelTime;
  std::size_t nameLength;    // the counted string's byte length (for writers; the walk ignores it)
  std::size_t nameAddress;   // the counted string's text address
  std::size_t addressWidth;  // width of the name address, the PID and the working set: 4 or 8
  std::size_t processId;
  std::size_t workingSetSize;
};

// The layout a 32-bit process receives.
inline constexpr RecordLayout kRecordLayout32{
    .recordLength = 184,
    .nextEntryOffset = 0,
    .threadCount = 4,
    .userTime = 40,
    .kernelTime = 48,
    .nameLength = 56,
    .nameAddress = 60,
    .addressWidth = 4,
    .processId = 68,
    .workingSetSize = 104,
};

// The same record as a 64-bit process receives it: the counted string and
// the pointer-sized members widen, moving the later fields.
inline constexpr RecordLayout kRecordLayout64{
    .recordLength = 256,
    .nextEntryOffset = 0,
    .threadCount = 4,
    .userTime = 40,
    .kernelTime = 48,
    .nameLength = 56,
    .nameAddress = 64,
    .addressWidth = 8,
    .processId = 80,
    .workingSetSize = 144,
};

// The layout of this build's own pointer width: what the platform delivers.
inline constexpr const RecordLayout& kNativeRecordLayout =
    sizeof(void*) == 8 ? kRecordLayout64 : kRecordLayout32;

// One record's fields, read out of the buffer.
struct ProcessRecord {
  // The image name's UTF-16 code units (little-endian, not necessarily
  // aligned), without the NUL; empty for a null address. Lies inside the
  // snapshot buffer.
  std::span<const std::byte> nameBytes;
  std::uint32_t threadCount = 0;
  std::int64_t userTime = 0;         // 100 ns units
  std::int64_t kernelTime = 0;       // 100 ns units
  std::uint32_t processId = 0;       // the low 32 bits of a 64-bit layout's handle-sized field
  std::uint64_t workingSetSize = 0;  // bytes

  // Assigns the image name to `out` (reusing its storage).
  void CopyName(std::u16string& out) const;
};

// The records of one snapshot, in chain order, as a forward range:
//
//   for (const ProcessRecord& record : ProcessRecords(buffer, base, kNativeRecordLayout)) ...
//
// `baseAddress` is the address at which the platform wrote the buffer: name
// addresses are resolved against it. For a live snapshot it is the buffer's
// own address; a test fixture of the 32-bit layout names any base it likes.
class ProcessRecords {
 public:
  ProcessRecords(std::span<const std::byte> buffer, std::uint64_t baseAddress,
                 const RecordLayout& layout)
      : buffer_(buffer), baseAddress_(baseAddress), layout_(&layout) {}

  // A snapshot of this process's own buffer, at its own address.
  explicit ProcessRecords(std::span<const std::byte> buffer,
                          const RecordLayout& layout = kNativeRecordLayout)
      : ProcessRecords(buffer, reinterpret_cast<std::uintptr_t>(buffer.data()), layout) {}

  class Iterator {
   public:
    using value_type = ProcessRecord;
    using difference_type = std::ptrdiff_t;
    using reference = const ProcessRecord&;
    using pointer = const ProcessRecord*;
    using iterator_category = std::input_iterator_tag;

    Iterator() = default;
    reference operator*() const { return record_; }
    pointer operator->() const { return &record_; }
    Iterator& operator++();
    void operator++(int) { ++*this; }
    bool operator==(const Iterator& other) const {
      return owner_ == other.owner_ && (owner_ == nullptr || cursor_ == other.cursor_);
    }

   private:
    friend class ProcessRecords;
    explicit Iterator(const ProcessRecords* owner);
    // Reads the record at `cursor_` into `record_`, or ends the walk.
    void Load();

    const ProcessRecords* owner_ = nullptr;  // null once the walk has ended
    std::size_t cursor_ = 0;
    ProcessRecord record_;
  };

  Iterator begin() const { return Iterator(this); }
  Iterator end() const { return Iterator(); }

 private:
  std::span<const std::byte> buffer_;
  std::uint64_t baseAddress_;
  const RecordLayout* layout_;
};

}  // namespace proclist
