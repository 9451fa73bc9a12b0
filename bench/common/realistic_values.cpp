/*
 * Turns one seeded 64-bit Mersenne Twister into process records, and those into snapshot bytes
 * through the builder. All values come from that generator in a fixed order, so adding, dropping
 * or moving a draw changes what follows it. Process IDs are drawn independently, so two records
 * may share one.
 */
#include "common/realistic_values.h"

#include <cmath>
#include <random>
#include <string>

namespace proclist::bench {
namespace {

// A value spread evenly over the orders of magnitude of [1, max], so that
// each digit count is about as common as the next.
template <typename T>
T LogUniform(std::mt19937_64& random, T max) {
  // The logarithm is drawn evenly: for a max of 2000 it runs from 0 to about 7.6, and a full
  // decade, 2.3 wide, gets about 30% of the draws.
  std::uniform_real_distribution<double> exponent(0.0, std::log(static_cast<double>(max)));
  const double value = std::exp(exponent(random));
  // Caps a rounding excess of exp before the cast truncates.
  return static_cast<T>(std::min(value, static_cast<double>(max)));
}

std::u16string RandomName(std::mt19937_64& random) {
  constexpr std::u16string_view kAscii = u"abcdefghijklmnopqrstuvwxyz0123456789-_.";
  constexpr std::u16string_view kJapanese = u"プロセス表示監視エディタ端末";
  const bool japanese = random() % 50 == 0;
  const std::u16string_view alphabet = japanese ? kJapanese : kAscii;
  const std::size_t length = 3 + random() % 28;  // 3 to 30
  std::u16string name;
  for (std::size_t i = 0; i < length; ++i) name.push_back(alphabet[random() % alphabet.size()]);
  return name;
}

}  // namespace

std::vector<testing_support::FixtureRecord> RealisticRecords(std::size_t count,
                                                             std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<testing_support::FixtureRecord> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t cpuTime = LogUniform(random, kMaxCpuTime);
    // Dividing by 100 first drops the remainder: a cpuTime of 12345 with a share of 30 gives 3690
    // user and 8610 kernel, 12300 together.
    const std::int64_t userShare = static_cast<std::int64_t>(random() % 101);
    records.push_back({
        .name = random() % 1000 == 0 ? std::u16string() : RandomName(random),
        .processId = LogUniform(random, kMaxProcessId),
        .threadCount = LogUniform<std::uint32_t>(random, 2000),
        .userTime = cpuTime / 100 * userShare,
        .kernelTime = cpuTime / 100 * (100 - userShare),
        .workingSetSize = LogUniform(random, kMaxWorkingSetSize),
    });
  }
  return records;
}

// The default seed applies, so equal counts hold the same records in either layout.
std::vector<std::byte> RealisticSnapshot(std::size_t count, const RecordLayout& layout) {
  testing_support::SnapshotBuilder builder(layout);
  for (testing_support::FixtureRecord& record : RealisticRecords(count))
    builder.Add(std::move(record));
  return builder.Build();
}

}  // namespace proclist::bench
