// The bytes of a Linux process name back from the UTF-16 the program holds
// it in (proclist::AppendNameBytesAsUtf16): a lone low surrogate
// U+DC80..U+DCFF stands for the byte it was made from, and every other
// character for its UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "utf.h"

namespace testing_support {

inline std::string NameBytesOf(std::u16string_view units) {
  std::string bytes;
  for (std::size_t at = 0; at < units.size(); ++at) {
    const char16_t unit = units[at];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && at + 1 < units.size() &&
                      units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF;
    if (!pair && unit >= 0xDC80 && unit <= 0xDCFF) {
      bytes += static_cast<char>(unit - 0xDC00);
    } else {
      bytes += proclist::Utf16ToUtf8(units.substr(at, pair ? 2 : 1));
      at += pair ? 1 : 0;
    }
  }
  return bytes;
}

}  // namespace testing_support
