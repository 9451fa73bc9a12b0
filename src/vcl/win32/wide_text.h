// The class library's UTF-16 strings and the W functions' wchar_t texts are
// the same code units on Windows: the conversions are views and copies, no
// transcoding.
#pragma once

#include <string>
#include <string_view>

#include "vcl/sysutils.h"

namespace vcl::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t is a UTF-16 code unit");

// A NUL-terminated wide view of a class library string; valid as long as
// the string is unchanged.
inline const wchar_t* WideText(const String& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline String FromWide(std::wstring_view text) {
  return String(text.begin(), text.end());
}

inline std::wstring ToWide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

}  // namespace vcl::win32
