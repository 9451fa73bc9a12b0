#include "platform/linux/proc_native_query.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform.h"

namespace proclist {
namespace {

NtStatus Query(ProcSnapshotSource& source, std::uint32_t informationClass, void* buffer,
               std::uint32_t bufferLength, std::uint32_t* returnLength) {
  if (informationClass != kSystemProcessInformation) return kStatusInvalidInfoClass;

  const bool sizeQuery = buffer == nullptr && bufferLength == 0;
  // Each size query starts a fresh snapshot; a fill call reuses the one its
  // size query took, so the length it was sized to still holds.
  if (sizeQuery || !source.HasSnapshot()) {
    if (const NtStatus status = source.TakeSnapshot(); status != kStatusSuccess) {
      if (returnLength != nullptr) *returnLength = 0;
      return status;
    }
  }
  const auto needed = static_cast<std::uint32_t>(source.SnapshotLength());
  if (returnLength != nullptr) *returnLength = needed;
  if (bufferLength < needed) return kStatusInfoLengthMismatch;
  if (buffer == nullptr) return kStatusAccessViolation;

  source.CopySnapshotTo(static_cast<std::byte*>(buffer));
  source.ReleaseSnapshot();
  return kStatusSuccess;
}

// The one process-wide source, and what serializes its callers.
struct ProcessWideSource {
  std::mutex mutex;
  ProcSnapshotSource source{"/proc"};
};

ProcessWideSource& TheProcessWideSource() {
  static ProcessWideSource instance;
  return instance;
}

}  // namespace

NtStatus QueryProcessInformation(ProcSnapshotSource& source, std::uint32_t informationClass,
                                 void* buffer, std::uint32_t bufferLength,
                                 std::uint32_t* returnLength) noexcept {
  // A native call reports failure by status: nothing may unwind through it.
  try {
    return Query(source, informationClass, buffer, bufferLength, returnLength);
  } catch (const std::bad_alloc&) {
    source.ReleaseSnapshot();
    return kStatusNoMemory;
  } catch (const std::length_error&) {
    source.ReleaseSnapshot();
    return kStatusNoMemory;
  }
}

NtStatus PROCLIST_NTAPI ProcNtQuerySystemInformation(std::uint32_t informationClass, void* buffer,
                                                     std::uint32_t bufferLength,
                                                     std::uint32_t* returnLength) noexcept {
  try {
    ProcessWideSource& instance = TheProcessWideSource();
    const std::lock_guard lock(instance.mutex);
    return QueryProcessInformation(instance.source, informationClass, buffer, bufferLength,
                                   returnLength);
  } catch (const std::bad_alloc&) {  // the source's first construction
    return kStatusNoMemory;
  } catch (const std::system_error&) {  // the lock
    return kStatusUnsuccessful;
  }
}

std::u16string PlatformQueryFailureDetail() {
  ProcessWideSource& instance = TheProcessWideSource();
  const std::lock_guard lock(instance.mutex);
  return instance.source.FailureText();
}

}  // namespace proclist
