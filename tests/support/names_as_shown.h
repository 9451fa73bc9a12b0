// Process names and what the list draws for them, for screen and screen
// reader alike. Side by side: names that would look the same as another
// name if a character of theirs drew nothing or were drawn as a symbol of
// its own (a line break against its Control Picture, a zero-width space
// against no space), each such character drawn as an escape; and ordinary
// names, drawn as they are. No two names of the table draw alike. The Qt
// and the Win32 view's tests run the same table through the real refresh.
// A name from the process table never holds a NUL: the record walk ends it
// there.
#pragma once

#include <string_view>

namespace testing_support {

struct NameAsShown {
  std::u16string_view name;
  std::u16string_view shown;
};

inline constexpr NameAsShown kNamesAsShown[] = {
    // A control character against its picture, written in the name.
    {u"top\nhidden", u"top〓000A〓hidden"},
    {u"top\u240Ahidden", u"top\u240Ahidden"},
    {u"t\tab", u"t〓0009〓ab"},
    {u"t\u2409ab", u"t\u2409ab"},
    // Characters that draw nothing against no character at all.
    {u"sshd", u"sshd"},
    {u"ss\u200Bhd", u"ss〓200B〓hd"},
    {u"\uFEFFsshd", u"〓FEFF〓sshd"},
    {u"ss\u00ADhd", u"ss〓00AD〓hd"},
    {u"ss\u2060hd", u"ss〓2060〓hd"},
    {u"top\u2029hidden", u"top〓2029〓hidden"},
    {u"tophidden", u"tophidden"},
    {u"a\uFFF9b\uFFFBc", u"a〓FFF9〓b〓FFFB〓c"},
    {u"abc", u"abc"},
    {u"lang\U000E0001\U000E006A\U000E0061", u"lang〓E0001〓〓E006A〓〓E0061〓"},
    {u"lang", u"lang"},
    // The mark written in a name, also where it poses as an escape.
    {u"ss\u3013200B\u3013hd", u"ss〓3013〓200B〓3013〓hd"},
    // A surrogate that is not half of a pair against the replacement
    // character that a view would draw for it.
    {u"lone\xD800", u"lone〓D800〓"},
    {u"lone\uFFFD", u"lone\uFFFD"},
    // Controls that would break the row or turn the name around.
    {u"\u202Egpj.exe", u"〓202E〓gpj.exe"},
    {u"\x1B[8mgone\x7F", u"〓001B〓[8mgone〓007F〓"},
    {u"next\u0085line\u009B", u"next〓0085〓line〓009B〓"},
    {u"line\u2028separator", u"line〓2028〓separator"},
    {u"\u2067isolate\u2069.exe", u"〓2067〓isolate〓2069〓.exe"},
    // Emoji sequences are escaped inside too.
    {u"\u2764\uFE0F", u"\u2764〓FE0F〓"},
    // Ordinary names.
    {u"notepad.exe", u"notepad.exe"},
    {u"C:\\Program Files\\a\\b.exe", u"C:\\Program Files\\a\\b.exe"},
    {u"エディタ", u"エディタ"},
    {u"café naïve", u"café naïve"},
    {u"\U0001F600 \u00A0.exe", u"\U0001F600 \u00A0.exe"},
};

}  // namespace testing_support
