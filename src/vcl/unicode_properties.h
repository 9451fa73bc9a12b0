// The Unicode properties the display rule of names reads, in tables that the
// build writes from ICU's data (tools/unicode_tables.cpp): the programs carry
// them, and load no Unicode library.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vcl::unicode {

// What decides how a character of a name is drawn.
enum PropertyBit : std::uint8_t {
  // Drawn as an escape wherever it is: controls, format and default-
  // ignorable characters, surrogates, private use, unassigned code points
  // and noncharacters, every space but U+0020, the line and paragraph
  // separators, U+2800 BRAILLE PATTERN BLANK and the escape mark itself.
  kEscapedBit = 1,
  // Right-to-left (bidirectional class R or AL) or an Arabic number: a
  // text that holds one may be drawn in an order other than its own.
  kRightToLeftBit = 2,
  // A combining mark that stacks on the character before (general category
  // Mn or Me).
  kCombiningBit = 4,
};

// The bits of `codePoint`; 0 past U+10FFFF.
std::uint8_t Properties(char32_t codePoint) noexcept;

// The canonical combining class of `codePoint`.
std::uint8_t CombiningClass(char32_t codePoint) noexcept;

// The confusable skeleton (UTS #39) of `codePoint` alone, in UTF-16, as
// the table holds it; empty when the character is its own skeleton or a
// Hangul syllable, which the table leaves to their rule.
std::u16string_view Skeleton(char32_t codePoint) noexcept;

// Whether `codePoint` alone is its own skeleton.
bool OwnSkeleton(char32_t codePoint) noexcept;

// Appends the skeleton of `codePoint` alone, code point by code point: a
// Hangul syllable's is the skeleton of each of its jamo.
void AppendSkeleton(char32_t codePoint, std::u32string& out);

// The Unicode version of the data, "15.0".
extern const std::string_view kUnicodeVersion;

// The generated tables. The properties of U+0000..U+FFFF: the page of each
// block of 256 code points, then each page's 256 values.
extern const std::span<const std::uint8_t, 0x100> kBmpPageOfBlock;
extern const std::span<const std::uint8_t> kBmpPages;
// Ranges are held as their starts, (first << 8) |
// value, in order; each runs until the next one starts.
extern const std::span<const std::uint32_t> kPropertyRanges;
extern const std::span<const std::uint32_t> kCombiningClassRanges;
// The characters that are not their own skeleton, in order; the skeleton of
// kSkeletonCodePoints[i] is kSkeletonUnits from kSkeletonStarts[i] to
// kSkeletonStarts[i + 1].
extern const std::span<const char32_t> kSkeletonCodePoints;
extern const std::span<const std::uint32_t> kSkeletonStarts;
extern const std::span<const char16_t> kSkeletonUnits;

}  // namespace vcl::unicode
