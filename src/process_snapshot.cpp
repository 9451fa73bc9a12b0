#include "process_snapshot.h"

#include "platform.h"

namespace proclist {

ProcessSnapshot TakeProcessSnapshot(NtQuerySystemInformationFunction query,
                                    QueryFailureDetailFunction failureDetail) {
  NtStatus status = kStatusSuccess;
  for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
    // Only the reported length counts: the size query's status is a length
    // mismatch when it worked, and when it did not the fill call tells.
    std::uint32_t length = 0;
    query(kSystemProcessInformation, nullptr, 0, &length);
    std::unique_ptr<std::byte[]> buffer;
    if (length > 0) buffer = std::make_unique_for_overwrite<std::byte[]>(length);
    status = query(kSystemProcessInformation, buffer.get(), length, nullptr);
    if (status == kStatusSuccess) return ProcessSnapshot(std::move(buffer), length);
    if (status != kStatusInfoLengthMismatch) break;
  }
  throw ESnapshotError(status, failureDetail != nullptr ? failureDetail() : std::u16string());
}

ProcessSnapshot TakeProcessSnapshot() {
  return TakeProcessSnapshot(BoundNtQuerySystemInformation(), &PlatformQueryFailureDetail);
}

}  // namespace proclist
