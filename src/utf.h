// UTF-8 <-> UTF-16 conversion. Every text the program shows is UTF-16; texts
// that come from outside (Linux process names, the form description, C++
// exception messages) are UTF-8. Conversion never fails and never cuts a
// text short: each ill-formed UTF-8 sequence becomes one U+FFFD, and each
// unpaired UTF-16 surrogate becomes U+FFFD on the way back.
#pragma once

#include <string>
#include <string_view>

namespace proclist {

// What stands for a code unit or byte that does not convert.
inline constexpr char16_t kReplacementCharacter = u'\uFFFD';
// The same character in UTF-8, for texts that stay UTF-8 until they are
// shown.
inline constexpr std::string_view kReplacementCharacterUtf8 = "\xEF\xBF\xBD";

// Appends the UTF-16 form of `utf8` to `out`.
void AppendUtf8AsUtf16(std::string_view utf8, std::u16string& out);

std::u16string Utf8ToUtf16(std::string_view utf8);

// Appends the UTF-16 form of a name's bytes, which are meant to be UTF-8 and
// may be anything, to `out`: each byte that is not part of a well-formed
// sequence becomes the lone low surrogate U+DC00 + byte (U+DC80..U+DCFF, as
// a byte below 0x80 is always a character), so that the name keeps every
// byte and no byte sequence reads as a character, U+FFFD included. The
// result has no more code units than `bytes` has bytes.
void AppendNameBytesAsUtf16(std::string_view bytes, std::u16string& out);

// The length in bytes of the well-formed UTF-8 sequence that starts `utf8`,
// or 0 when it is ill-formed (or `utf8` is empty).
std::size_t WellFormedUtf8Length(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The UTF-16 form of a name that is ASCII by its nature (a library, a
// resource, a window class): each byte as itself. A byte outside ASCII,
// which cannot be part of such a name, becomes kReplacementCharacter, so
// the name matches nothing rather than another name.
std::u16string AsciiToUtf16(std::string_view ascii);

}  // namespace proclist
