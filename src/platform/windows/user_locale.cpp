// The user's thousands separator on Windows: LOCALE_STHOUSAND of the user's
// default locale.
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "vcl/sysutils.h"
#include "vcl/win32/wide_text.h"

namespace vcl {

namespace {

// What the run time assumes when the locale cannot be read at all.
constexpr std::u16string_view kFallbackSeparator = u",";

}  // namespace

String ReadUserThousandSeparator() {
  // The first call asks for the length (with its NUL); the separator can be
  // several characters long, or empty, by the user's choice.
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, nullptr, 0);
  if (length <= 0) return String(kFallbackSeparator);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  const int written =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, text.data(), length);
  if (written <= 0) return String(kFallbackSeparator);
  text.resize(static_cast<std::size_t>(written - 1));
  return win32::FromWide(text);
}

}  // namespace vcl
