#include "vcl/display_text.h"

#include <algorithm>
#include <iterator>

namespace vcl {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The code points that are escaped, in order: the controls (C0, DEL, C1);
// every character of general category Cf and every Default_Ignorable_Code_
// Point of Unicode 15, both sets merged (the ignorable ranges hold the
// unassigned code points reserved as ignorable too, so that a font or a
// later Unicode does not make them draw); the line and paragraph
// separators, which item views break a cell's line at; the escape mark; and
// the surrogates, which a decoded pair never is, so only a lone one meets
// them.
constexpr CodePointRange kEscaped[] = {
    {0x0000, 0x001F},    // C0 controls
    {0x007F, 0x009F},    // DEL, C1 controls
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x0600, 0x0605},    // Arabic number signs
    {0x061C, 0x061C},    // Arabic letter mark
    {0x06DD, 0x06DD},    // Arabic end of ayah
    {0x070F, 0x070F},    // Syriac abbreviation mark
    {0x0890, 0x0891},    // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},    // Arabic disputed end of ayah
    {0x115F, 0x1160},    // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian variation selectors, vowel separator
    {0x200B, 0x200F},    // zero width space, joiners, directional marks
    {0x2028, 0x202E},    // line and paragraph separators, embeddings, overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, isolates, deprecated formats
    {0x3013, 0x3013},    // the escape mark
    {0x3164, 0x3164},    // Hangul filler
    {0xD800, 0xDFFF},    // surrogates not in a pair
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // zero width no-break space (byte order mark)
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFFB},    // reserved ignorables, interlinear annotation
    {0x110BD, 0x110BD},  // Kaithi number sign
    {0x110CD, 0x110CD},  // Kaithi number sign above
    {0x13430, 0x1343F},  // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol beams, ties, slurs, phrases
    {0xE0000, 0xE0FFF},  // tags, variation selectors supplement, reserved
};

// In order, apart and well-formed: the search below relies on it.
static_assert(std::adjacent_find(std::begin(kEscaped), std::end(kEscaped),
                                 [](const CodePointRange& a, const CodePointRange& b) {
                                   return a.first > a.last || a.last >= b.first;
                                 }) == std::end(kEscaped));

// Printable ASCII, the whole of nearly every process name, is decided by
// two compares; anything else by a search of the table.
constexpr bool PlainUnit(char16_t unit) noexcept {
  return unit >= u' ' && unit < u'\u007F';
}

bool Escaped(char32_t codePoint) noexcept {
  const auto* const range =
      std::lower_bound(std::begin(kEscaped), std::end(kEscaped), codePoint,
                       [](const CodePointRange& r, char32_t c) { return r.last < c; });
  return range != std::end(kEscaped) && range->first <= codePoint;
}

struct CodePoint {
  char32_t value;
  std::size_t units;  // 2 for a surrogate pair, else 1
};

// The code point that starts at `text[at]`. A surrogate that is not half of
// a pair stands for its own value.
CodePoint CodePointAt(std::u16string_view text, std::size_t at) noexcept {
  const char16_t unit = text[at];
  if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size()) {
    const char16_t next = text[at + 1];
    if (next >= 0xDC00 && next <= 0xDFFF) {
      return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00), 2};
    }
  }
  return {unit, 1};
}

// Hexadecimal digits of an escape: at least four, as in "U+000A".
constexpr std::size_t HexDigits(char32_t codePoint) noexcept {
  std::size_t digits = 4;
  while ((codePoint >> (4 * digits)) != 0) ++digits;
  return digits;
}

constexpr std::size_t EscapeUnits(char32_t codePoint) noexcept {
  return HexDigits(codePoint) + 2;
}

}  // namespace

bool NeedsDisplayCopy(std::u16string_view text, const DisplayOptions& /*options*/) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    if (PlainUnit(text[at])) {
      ++at;
      continue;
    }
    const CodePoint c = CodePointAt(text, at);
    if (Escaped(c.value)) return true;
    at += c.units;
  }
  return false;
}

std::size_t DisplayUnits(std::u16string_view text, const DisplayOptions& /*options*/) noexcept {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (PlainUnit(text[at])) {
      ++units;
      ++at;
      continue;
    }
    const CodePoint c = CodePointAt(text, at);
    units += Escaped(c.value) ? EscapeUnits(c.value) : c.units;
    at += c.units;
  }
  return units;
}

void WriteDisplayText(std::u16string_view text, std::span<char16_t> out,
                      const DisplayOptions& /*options*/) noexcept {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::size_t written = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (PlainUnit(text[at])) {
      out[written++] = text[at++];
      continue;
    }
    const CodePoint c = CodePointAt(text, at);
    if (Escaped(c.value)) {
      out[written++] = kEscapeMark;
      for (std::size_t digit = HexDigits(c.value); digit-- > 0;) {
        out[written++] = kHex[(c.value >> (4 * digit)) & 0xF];
      }
      out[written++] = kEscapeMark;
    } else {
      for (std::size_t unit = 0; unit < c.units; ++unit) out[written++] = text[at + unit];
    }
    at += c.units;
  }
}

void FormDisplayText(std::u16string_view text, std::u16string& out, const DisplayOptions& options) {
  out.resize(DisplayUnits(text, options));
  WriteDisplayText(text, out, options);
}

}  // namespace vcl
