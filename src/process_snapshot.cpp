#include "process_snapshot.h"

#include "platform_hooks.h"

namespace proclist {
namespace {

std::u16string StatusText(NtStatus status) {
  std::u16string text = u"0x";
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(status >> shift) & 0xF]);
  return text;
}

std::u16string SnapshotFailureText(NtStatus status, std::u16string_view detail) {
  std::u16string text = u"Process snapshot failed: status " + StatusText(status);
  // The error report adds no full stop after a closing parenthesis (it ends
  // in a character below '.'), so the sentence brings its own.
  if (!detail.empty()) text.append(u" (").append(detail).append(u").");
  return text;
}

}  // namespace

ESnapshotError::ESnapshotError(NtStatus status, std::u16string_view detail)
    : vcl::Exception(SnapshotFailureText(status, detail)) {}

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
