/*
 * Answers the program's process query from a prebuilt image. A SyntheticSnapshot builds the image
 * once for a fixed base address and notes where its name addresses lie; ServeSyntheticSnapshot
 * puts it in shared state, then rebinds the query. From then on a query with a large enough buffer
 * gets a copy with those addresses moved to the buffer.
 */
#include "common/synthetic_query.h"

#include <cstring>
#include <string_view>

#include "common/realistic_values.h"
#include "native_query.h"
#include "support/single_query_loader.h"

namespace proclist::bench {
namespace {

// Reached through a static, as a plain function pointer carries no context; `fills` runs on across
// snapshots.
struct Served {
  const SyntheticSnapshot* snapshot = nullptr;
  std::uint64_t fills = 0;
};

Served& TheServed() {
  static Served served;
  return served;
}

NtStatus PROCLIST_NTAPI SyntheticQuery(std::uint32_t informationClass, void* buffer,
                                       std::uint32_t bufferLength, std::uint32_t* returnLength) {
  if (informationClass != kSystemProcessInformation) return 0xC0000003;
  Served& served = TheServed();
  const auto needed = static_cast<std::uint32_t>(served.snapshot->Length());
  // Reported even when the buffer is null or short, so a caller can ask for the size first; such
  // calls count as no fill.
  if (returnLength != nullptr) *returnLength = needed;
  if (buffer == nullptr || bufferLength < needed) return kStatusInfoLengthMismatch;
  served.snapshot->WriteTo(static_cast<std::byte*>(buffer));
  ++served.fills;
  return kStatusSuccess;
}

}  // namespace

SyntheticSnapshot::SyntheticSnapshot(const std::vector<testing_support::FixtureRecord>& records) {
  testing_support::SnapshotBuilder builder(kNativeRecordLayout);
  for (const testing_support::FixtureRecord& record : records) builder.Add(record);
  bytes_ = builder.Build(testing_support::kFixtureBaseAddress);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A nullName record gets no entry, so WriteTo leaves its address field as built.
    if (!records[i].nullName) {
      nameAddresses_.push_back(builder.RecordOffset(i) + kNativeRecordLayout.nameAddress);
    }
  }
}

SyntheticSnapshot::SyntheticSnapshot(std::size_t count)
    : SyntheticSnapshot(RealisticRecords(count)) {}

void SyntheticSnapshot::WriteTo(std::byte* destination) const {
  std::memcpy(destination, bytes_.data(), bytes_.size());
  // Unsigned wraparound lets the shift go down too: from base 0x5000 to 0x2000, address 0x5040
  // becomes 0x2040.
  const std::uintptr_t shift =
      reinterpret_cast<std::uintptr_t>(destination) - testing_support::kFixtureBaseAddress;
  for (const std::size_t at : nameAddresses_) {
    std::uintptr_t address;
    std::memcpy(&address, destination + at, sizeof address);
    address += shift;
    std::memcpy(destination + at, &address, sizeof address);
  }
}

void ServeSyntheticSnapshot(const SyntheticSnapshot& snapshot) {
  static testing_support::SingleQueryLoader loader(&SyntheticQuery);
  // Set before the rebinding, so the query finds a snapshot from its first call.
  TheServed().snapshot = &snapshot;
  RebindNtQuerySystemInformationForTesting(loader);
}

std::uint64_t SyntheticFillCount() {
  return TheServed().fills;
}

}  // namespace proclist::bench
