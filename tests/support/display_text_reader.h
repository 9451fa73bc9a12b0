// Reads a display copy (vcl/display_text.h) back into the text it was made
// from, as a reader of the screen would: every escape mark opens or closes
// an escape of hexadecimal digits, and everything else stands for itself.
// When every display copy reads back into its own text, no two texts draw
// alike. Empty when `shown` is no display copy of any text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vcl/display_text.h"

namespace testing_support {

inline std::optional<std::u16string> ReadDisplayText(std::u16string_view shown) {
  std::u16string text;
  std::size_t at = 0;
  while (at < shown.size()) {
    if (shown[at] != vcl::kEscapeMark) {
      text += shown[at++];
      continue;
    }
    const std::size_t close = shown.find(vcl::kEscapeMark, at + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view digits = shown.substr(at + 1, close - at - 1);
    if (digits.size() < 4 || digits.size() > 6) return std::nullopt;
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
    // Only as many digits as the code point needs, but at least four.
    if (digits.size() > 4 && (codePoint >> (4 * (digits.size() - 1))) == 0) return std::nullopt;
    if (codePoint > 0x10FFFF) return std::nullopt;
    if (codePoint >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(codePoint);
    }
    at = close + 1;
  }
  return text;
}

}  // namespace testing_support
