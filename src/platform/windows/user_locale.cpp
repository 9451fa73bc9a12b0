// The user's thousands separator on Windows: LOCALE_STHOUSAND of the user's
// default locale.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform_hooks.h"

namespace proclist {

namespace {

// What the run time assumes when the locale cannot be read at all.
constexpr std::u16string_view kFallbackSeparator = u",";

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t is a UTF-16 code unit");

}  // namespace

std::u16string ReadUserThousandSeparator() {
  // The first call asks for the length (with its NUL); the separator can be
  // several characters long, or empty, by the user's choice.
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, nullptr, 0);
  if (length <= 0) return std::u16string(kFallbackSeparator);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  const int written =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, text.data(), length);
  if (written <= 0) return std::u16string(kFallbackSeparator);
  text.resize(static_cast<std::size_t>(written - 1));
  return std::u16string(text.begin(), text.end());
}

}  // namespace proclist
