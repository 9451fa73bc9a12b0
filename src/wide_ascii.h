// ASCII names (libraries, resources, window classes) as the wide text that
// Windows' W functions take, by AsciiToUtf16's rule: a byte outside ASCII
// becomes U+FFFD, so such a name matches nothing rather than another name.
#pragma once

#include <string>
#include <string_view>

#include "utf.h"

namespace proclist {

inline std::wstring AsciiToWide(std::string_view text) {
  const std::u16string units = AsciiToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

}  // namespace proclist
