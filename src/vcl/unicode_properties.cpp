/*
 * Looks up character properties, combining classes and skeletons in the generated tables. Basic
 * Multilingual Plane properties come from a two-stage page table, the other lookups from binary
 * searches. AppendSkeleton splits Hangul syllables by arithmetic and sends each part, like any
 * other character, through the skeleton table.
 */
#include "vcl/unicode_properties.h"

#include <algorithm>

namespace vcl::unicode {
namespace {

std::uint8_t RangeValue(std::span<const std::uint32_t> ranges, char32_t codePoint) noexcept {
  if (codePoint > 0x10FFFF) return 0;
  // The first range starts at 0, so the one that holds the code point is the
  // one before the first that starts after it.
  const std::uint32_t key = (static_cast<std::uint32_t>(codePoint) << 8) | 0xFF;
  // The key's low byte 0xFF keeps a range that starts exactly at the code point before `after`:
  // for U+10400 the key is 0x10400FF, above an entry 0x1040001.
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
  // The starts need one entry more than the code points, to end the last skeleton.
  return {kSkeletonUnits.data() + kSkeletonStarts[index],
          kSkeletonStarts[index + 1] - kSkeletonStarts[index]};
}

namespace {

constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulLast = 0xD7A3;

void AppendTableSkeleton(char32_t codePoint, std::u32string& out) {
  const std::u16string_view units = Skeleton(codePoint);
  if (units.empty()) {
    out += codePoint;
    return;
  }
  for (std::size_t at = 0; at < units.size(); ++at) {
    const char16_t unit = units[at];
    // Joins a surrogate pair: 0xD835 0xDC00 gives 0x10000 + (0x35 << 10) + 0 = U+1D400.
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < units.size()) {
      const char16_t low = units[++at];
      out += static_cast<char32_t>(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                   (low - 0xDC00));
    } else {
      out += unit;
    }
  }
}

}  // namespace

bool OwnSkeleton(char32_t codePoint) noexcept {
  // Skeleton() is empty for Hangul syllables too, so they are ruled out first.
  return !(codePoint >= kHangulFirst && codePoint <= kHangulLast) && Skeleton(codePoint).empty();
}

void AppendSkeleton(char32_t codePoint, std::u32string& out) {
  if (codePoint < kHangulFirst || codePoint > kHangulLast) {
    AppendTableSkeleton(codePoint, out);
    return;
  }
  // The syllable's leading consonant, vowel and trailing consonant, if any.
  const char32_t index = codePoint - kHangulFirst;
  // U+D55C has index 10588, which splits into 18, 0 and 4: U+1112, U+1161 and U+11AB. A last
  // remainder of 0 means no trailing consonant.
  AppendTableSkeleton(0x1100 + index / 588, out);
  AppendTableSkeleton(0x1161 + index % 588 / 28, out);
  if (index % 28 != 0) AppendTableSkeleton(0x11A7 + index % 28, out);
}

}  // namespace vcl::unicode
