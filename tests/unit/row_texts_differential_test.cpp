// The new cell writers against the ones they replace, text for text, over
// many values and separators of every length from none to eight units.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "previous_row_texts.h"
#include "row_texts.h"

namespace proclist {
namespace {

// splitmix64: the same values on every run.
class Values {
 public:
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Spread evenly over bit widths, as over orders of magnitude.
  std::uint64_t NextOfAnyWidth() {
    // The width runs from 0 to 64. Width 3 masks with 7 and gives 0 to 7, and width 0 gives 0.
    // Width 64 is handled apart because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t bits = Next() % 65;
    return bits == 64 ? Next() : Next() & ((std::uint64_t{1} << bits) - 1);
  }

 private:
  std::uint64_t state_ = 1;
};

// The span refers to the caller's units without copying them, so the text must outlive it.
std::span<const std::byte> Units(std::u16string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

std::u16string Separator(Values& values, std::size_t length) {
  // The two surrogate halves are drawn independently and so may stand alone, and the null unit
  // catches a writer that stops at a terminator instead of using the length. The modulus below
  // must match the number of entries.
  static constexpr char16_t kUnits[] = {u',',      u'.',   u'\'',  u' ',  u'\u00a0',
                                        u'\u202f', 0xD83D, 0xDE00, u'\0', u'9'};
  std::u16string separator;
  for (std::size_t i = 0; i < length; ++i) separator.push_back(kUnits[values.Next() % 10]);
  return separator;
}

TEST(RowTextsDifferential, TheNewWritersGiveTheTextsOfThePreviousOnes) {
  Values values;
  int compared = 0;
  for (int round = 0; round < 400'000; ++round) {
    const std::u16string separator = Separator(values, static_cast<std::size_t>(round % 9));
    const std::uint64_t wide = values.NextOfAnyWidth();
    // The casts keep the low bits, so narrow covers the full 32-bit range and user turns negative
    // when bit 63 is set.
    const auto narrow = static_cast<std::uint32_t>(values.NextOfAnyWidth());
    const auto user = static_cast<std::int64_t>(values.NextOfAnyWidth());
    // About half of the kernel times are negated. The subtraction is done on unsigned values,
    // where wrapping is defined.
    const auto kernel = static_cast<std::int64_t>(
        (values.Next() & 1) != 0 ? values.NextOfAnyWidth() : 0 - values.NextOfAnyWidth());
    // Lengths run from 0 to 39, so the empty name is covered too, and the random units include
    // controls and unpaired surrogates.
    std::u16string name(values.Next() % 40, u'\0');
    for (char16_t& unit : name) unit = static_cast<char16_t>(values.Next());
    // What the row held before its cell: nothing, or earlier texts.
    const std::u16string before(round % 3 == 0 ? 0 : values.Next() % 20, u'b');

    // Both strings start alike and collect the cells in the same order, so a writer that damaged
    // earlier text would also show up as a difference.
    std::u16string old = before, now = before;
    previous::AppendPidCell(narrow, old);
    AppendPidCell(narrow, now);
    previous::AppendMemoryCell(wide, separator, old);
    AppendMemoryCell(wide, separator, now);
    // A size that fits 32 bits is also given to the previous writer as that type. The new writer
    // repeats its cell so that both strings stay in step.
    if (wide <= UINT32_MAX) {
      previous::AppendMemoryCell(static_cast<std::uint32_t>(wide), separator, old);
      AppendMemoryCell(wide, separator, now);
    }
    previous::AppendThreadsCell(narrow, old);
    AppendThreadsCell(narrow, now);
    previous::AppendCpuTimeCell(user, kernel, old);
    AppendCpuTimeCell(user, kernel, now);
    ASSERT_EQ(now, old) << "values " << narrow << ", " << wide << ", " << user << ", " << kernel
                        << ", separator of " << separator.size();

    std::u16string oldName;
    // The previous name text is made on its own, so the new one is expected to equal it with the
    // earlier row text in front.
    previous::FormatNameCell(name, oldName);
    std::u16string newName = before;
    AppendNameCell(Units(name), newName);
    ASSERT_EQ(newName, before + oldName) << name.size();

    const auto count = static_cast<int>(values.NextOfAnyWidth());
    std::u16string oldCount;
    previous::FormatProcessCount(count, oldCount);
    std::array<char16_t, kProcessCountTextCapacity> buffer;
    ASSERT_EQ(FormatProcessCount(count, buffer), oldCount) << count;
    ++compared;
  }
  EXPECT_EQ(compared, 400'000);
}

// Each side of every power of ten, for each cell's unit (a PID, a kilobyte,
// a second, an hour), with and without a sign.
TEST(RowTextsDifferential, AtEachSideOfEveryPowerOfTen) {
  Values values;
  std::uint64_t power = 1;
  for (int digits = 1; digits <= 20; ++digits) {
    for (const std::uint64_t near : {power - 1, power, power + 1}) {
      for (const std::uint64_t unit : {std::uint64_t{1}, std::uint64_t{1024},
                                       std::uint64_t{10'000'000}, std::uint64_t{36'000'000'000}}) {
        // For the larger powers the product wraps modulo 2^64. That is harmless here, since both
        // writers receive the same wrapped value.
        const std::uint64_t value = near * unit;
        for (std::size_t length = 0; length <= 8; ++length) {
          const std::u16string separator = Separator(values, length);
          std::u16string old, now;
          previous::AppendPidCell(static_cast<std::uint32_t>(value), old);
          AppendPidCell(static_cast<std::uint32_t>(value), now);
          previous::AppendMemoryCell(value, separator, old);
          AppendMemoryCell(value, separator, now);
          // When value is a multiple of 1024, adding 1023 reaches the last byte of the same
          // kilobyte, where rounding up instead of truncating would show.
          previous::AppendMemoryCell(value + 1023, separator, old);
          AppendMemoryCell(value + 1023, separator, now);
          // The extremes make many of the sums leave the signed range, so wrapping is compared as
          // well as ordinary totals.
          for (const std::int64_t other :
               {std::int64_t{0}, std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
            previous::AppendCpuTimeCell(static_cast<std::int64_t>(value), other, old);
            AppendCpuTimeCell(static_cast<std::int64_t>(value), other, now);
            previous::AppendCpuTimeCell(other, 0 - static_cast<std::int64_t>(value), old);
            AppendCpuTimeCell(other, 0 - static_cast<std::int64_t>(value), now);
          }
          ASSERT_EQ(now, old) << value << ", separator of " << length;
        }
      }
    }
    // 10^19 is the largest power of ten that fits 64 bits, so the last round must not multiply
    // again.
    if (digits < 20) power *= 10;
  }
}

}  // namespace
}  // namespace proclist
