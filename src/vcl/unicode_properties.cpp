#include "vcl/unicode_properties.h"

#include <algorithm>

namespace vcl::unicode {
namespace {

std::uint8_t RangeValue(std::span<const std::uint32_t> ranges, char32_t codePoint) noexcept {
  if (codePoint > 0x10FFFF) return 0;
  // The first range starts at 0, so the one that holds the code point is the
  // one before the first that starts after it.
  const std::uint32_t key = (static_cast<std::uint32_t>(codePoint) << 8) | 0xFF;
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), key);
  return after == ranges.begin() ? 0 : static_cast<std::uint8_t>(*(after - 1) & 0xFF);
}

}  // namespace

std::uint8_t Properties(char32_t codePoint) noexcept {
  if (codePoint < 0x10000) {
    return kBmpPages[(std::size_t{kBmpPageOfBlock[codePoint >> 8]} << 8) | (codePoint & 0xFF)];
  }
  return RangeValue(kPropertyRanges, codePoint);
}

std::uint8_t CombiningClass(char32_t codePoint) noexcept {
  return RangeValue(kCombiningClassRanges, codePoint);
}

std::u16string_view Skeleton(char32_t codePoint) noexcept {
  const auto at =
      std::lower_bound(kSkeletonCodePoints.begin(), kSkeletonCodePoints.end(), codePoint);
  if (at == kSkeletonCodePoints.end() || *at != codePoint) return {};
  const auto index = static_cast<std::size_t>(at - kSkeletonCodePoints.begin());
  return {kSkeletonUnits.data() + kSkeletonStarts[index],
          kSkeletonStarts[index + 1] - kSkeletonStarts[index]};
}

}  // namespace vcl::unicode
