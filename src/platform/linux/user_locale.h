// The user's locale settings on Linux. ReadUserThousandSeparator itself is
// declared in platform_hooks.h; these are the conversions it and the scan's error
// texts are built on.
#pragma once

#include <string>
#include <string_view>

namespace proclist {

// `text`, encoded in the locale character set `codeset` (as nl_langinfo's
// CODESET names it), as UTF-16. A byte that does not convert becomes one
// U+FFFD; a codeset the system cannot convert from keeps ASCII bytes and
// replaces the others.
std::u16string LocaleTextToUtf16(std::string_view text, const char* codeset);

// The system's text for `error` (an errno value), in the language the
// environment selects, as UTF-16.
std::u16string SystemErrorText(int error);

}  // namespace proclist
