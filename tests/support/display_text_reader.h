// Reads a display copy (vcl/display_text.h) back into the text it was made
// from, as a reader of the screen would: every escape mark opens or closes
// an escape of hexadecimal digits (two for a byte that was not UTF-8, at
// least four for a code point), a copy that begins with a left-to-right
// override ends with its pop and is read without them, and everything else
// stands for itself. When every display copy reads back into its own text,
// no two texts draw alike. Empty when `shown` is no display copy of any
// text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vcl/display_text.h"

namespace testing_support {

inline std::optional<std::u16string> ReadDisplayText(std::u16string_view shown) {
  if (!shown.empty() && shown.front() == u'\u202D') {
    if (shown.size() < 2 || shown.back() != u'\u202C') return std::nullopt;
    shown = shown.substr(1, shown.size() - 2);
  }
  std::u16string text;
  std::size_t at = 0;
  while (at < shown.size()) {
    if (shown[at] != vcl::kEscapeMark) {
      // The wrapper's two characters are escaped inside a copy.
      if (shown[at] == u'\u202D' || shown[at] == u'\u202C') return std::nullopt;
      text += shown[at++];
      continue;
    }
    const std::size_t close = shown.find(vcl::kEscapeMark, at + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view digits = shown.substr(at + 1, close - at - 1);
    if (digits.size() != 2 && (digits.size() < 4 || digits.size() > 6)) return std::nullopt;
    char32_t codePoint = 0;
    for (const char16_t digit : digits) {
      codePoint <<= 4;
      if (digit >= u'0' && digit <= u'9') {
        codePoint += digit - u'0';
      } else if (digit >= u'A' && digit <= u'F') {
        codePoint += digit - u'A' + 10;
      } else {
        return std::nullopt;
      }
    }
    at = close + 1;
    if (digits.size() == 2) {
      // A byte of a name that was not UTF-8, held as a lone low surrogate.
      if (codePoint < 0x80) return std::nullopt;
      text += static_cast<char16_t>(0xDC00 + codePoint);
      continue;
    }
    // Only as many digits as the code point needs, but at least four.
    if (digits.size() > 4 && (codePoint >> (4 * (digits.size() - 1))) == 0) return std::nullopt;
    if (codePoint > 0x10FFFF) return std::nullopt;
    if (codePoint >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(codePoint);
    }
  }
  return text;
}

}  // namespace testing_support
