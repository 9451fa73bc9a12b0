// The snapshot step of a refresh: the size query, one allocation of exactly
// the reported length, the fill call, and a bounded retry when the process
// table grew between the two calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "native_query.h"
#include "process_records.h"
#include "vcl/sysutils.h"

namespace proclist {

// The process table could not be read: "Process snapshot failed: status
// 0xC0000001", and after it, where the platform knows why, " (" detail ").".
class ESnapshotError : public vcl::Exception {
 public:
  explicit ESnapshotError(NtStatus status, std::u16string_view detail = {});
};

// The process table can grow between the size query and the fill call; the
// fill then reports a length mismatch and the snapshot is taken again, this
// many times in all.
inline constexpr int kSnapshotAttempts = 4;

// One snapshot of the process table: the records the query wrote, in a
// buffer of exactly the length it reported. Released when it goes.
class ProcessSnapshot {
 public:
  ProcessSnapshot(std::unique_ptr<std::byte[]> buffer, std::uint32_t length)
      : buffer_(std::move(buffer)), length_(length) {}

  std::span<const std::byte> Bytes() const { return {buffer_.get(), length_}; }
  // The records, in the layout of this build's pointer width.
  ProcessRecords Records() const { return ProcessRecords(Bytes()); }

 private:
  std::unique_ptr<std::byte[]> buffer_;
  std::uint32_t length_;
};

// What a query knows of why its last call failed (empty when nothing).
using QueryFailureDetailFunction = std::u16string (*)();

// A snapshot through `query`. Normally two calls and one allocation. Throws
// ESnapshotError with the fill's status, and `failureDetail`'s answer when
// given, when the fill fails or the table still grew on the last attempt;
// std::bad_alloc when the buffer cannot be had.
ProcessSnapshot TakeProcessSnapshot(NtQuerySystemInformationFunction query,
                                    QueryFailureDetailFunction failureDetail = nullptr);

// A snapshot through the process-wide binding of the native query, bound
// first if need be, with the platform's failure detail: also throws the
// binding errors.
ProcessSnapshot TakeProcessSnapshot();

}  // namespace proclist
