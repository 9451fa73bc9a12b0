// Process records with a realistic spread of values, the same on every run:
// names of 3 to 30 characters (a few in Japanese, one in a thousand empty as
// the idle record's), PIDs up to 4,194,304, working sets up to 64 GiB and
// CPU times up to 1,000 hours, each spread evenly over its orders of
// magnitude, as a live process table spreads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/record_builder.h"

namespace proclist::bench {

inline constexpr std::uint64_t kMaxProcessId = 4'194'304;
inline constexpr std::uint64_t kMaxWorkingSetSize = std::uint64_t{64} << 30;
inline constexpr std::int64_t kMaxCpuTime = std::int64_t{1000} * 3600 * 10'000'000;

std::vector<testing_support::FixtureRecord> RealisticRecords(std::size_t count,
                                                             std::uint64_t seed = 1);

// A snapshot of those records in `layout`, at testing_support::kFixtureBaseAddress.
std::vector<std::byte> RealisticSnapshot(std::size_t count, const RecordLayout& layout);

}  // namespace proclist::bench
