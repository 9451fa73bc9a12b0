#include "platform/linux/proc_native_query.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform_hooks.h"

namespace proclist {
namespace {

NtStatus Query(ProcScan& scan, std::uint32_t informationClass, void* buffer,
               std::uint32_t bufferLength, std::uint32_t* returnLength) {
  if (informationClass != kSystemProcessInformation) return kStatusInvalidInfoClass;

  const bool sizeQuery = buffer == nullptr && bufferLength == 0;
  // Each size query starts a fresh scan; a fill call delivers the records
  // its size query measured, so the length it was sized to still holds.
  if (sizeQuery || !scan.HasRecords()) {
    if (const NtStatus status = scan.Scan(); status != kStatusSuccess) {
      if (returnLength != nullptr) *returnLength = 0;
      return status;
    }
  }
  const auto needed = static_cast<std::uint32_t>(scan.RecordsLength());
  if (returnLength != nullptr) *returnLength = needed;
  if (bufferLength < needed) return kStatusInfoLengthMismatch;
  if (buffer == nullptr) return kStatusAccessViolation;

  scan.CopyRecordsTo(static_cast<std::byte*>(buffer));
  scan.Release();
  return kStatusSuccess;
}

// The one process-wide scan, and what serializes its callers.
struct ProcessWideScan {
  std::mutex mutex;
  ProcScan scan{"/proc"};
};

// Never destroyed: one of its completion threads may be held by a read
// that does not return, and the program's exit must not wait for it (the
// system ends the thread with the process).
ProcessWideScan& TheProcessWideScan() {
  union Storage {
    Storage() : instance() {}
    ~Storage() {}
    ProcessWideScan instance;
  };
  static Storage storage;
  return storage.instance;
}

}  // namespace

NtStatus QueryProcessInformation(ProcScan& scan, std::uint32_t informationClass, void* buffer,
                                 std::uint32_t bufferLength, std::uint32_t* returnLength) noexcept {
  // A native call reports failure by status: nothing may unwind through it.
  try {
    return Query(scan, informationClass, buffer, bufferLength, returnLength);
  } catch (const std::bad_alloc&) {
    scan.Release();
    return kStatusNoMemory;
  } catch (const std::length_error&) {
    scan.Release();
    return kStatusNoMemory;
  }
}

NtStatus PROCLIST_NTAPI ProcNtQuerySystemInformation(std::uint32_t informationClass, void* buffer,
                                                     std::uint32_t bufferLength,
                                                     std::uint32_t* returnLength) noexcept {
  try {
    ProcessWideScan& instance = TheProcessWideScan();
    const std::lock_guard lock(instance.mutex);
    return QueryProcessInformation(instance.scan, informationClass, buffer, bufferLength,
                                   returnLength);
  } catch (const std::bad_alloc&) {  // the scan's first construction
    return kStatusNoMemory;
  } catch (const std::system_error&) {  // the lock
    return kStatusUnsuccessful;
  }
}

std::u16string PlatformQueryFailureDetail() {
  ProcessWideScan& instance = TheProcessWideScan();
  const std::lock_guard lock(instance.mutex);
  return instance.scan.FailureText();
}

}  // namespace proclist
