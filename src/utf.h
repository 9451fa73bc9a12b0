// UTF-8 <-> UTF-16 conversion. Every text the program shows is UTF-16; texts
// that come from outside (Linux process names, the form description, C++
// exception messages) are UTF-8. Conversion never fails and never cuts a
// text short: each ill-formed UTF-8 sequence becomes one U+FFFD, and each
// unpaired UTF-16 surrogate becomes U+FFFD on the way back.
#pragma once

#include <string>
#include <string_view>

namespace proclist {

// Appends the UTF-16 form of `utf8` to `out`.
void AppendUtf8AsUtf16(std::string_view utf8, std::u16string& out);

std::u16string Utf8ToUtf16(std::string_view utf8);

// The length in bytes of the well-formed UTF-8 sequence that starts `utf8`,
// or 0 when it is ill-formed (or `utf8` is empty).
std::size_t WellFormedUtf8Length(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace proclist
