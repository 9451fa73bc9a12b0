// Process names and what the list draws for them, for screen and screen
// reader alike. Side by side: names that would look the same as another
// name if a character of theirs drew nothing or were drawn as a symbol of
// its own (a line break against its Control Picture, a zero-width space
// against no space), if a space or a byte that is not UTF-8 passed for
// another, if right-to-left letters turned the order around, or if a letter
// of another script passed for a Latin one, each such character drawn as an
// escape; and ordinary names, drawn as they are. No two names of the table
// draw alike. The Qt and the Win32 view's tests run the same table through
// the real refresh, as one table: its look-alike names are marked as the
// views mark them (vcl/look_alikes.h). A name from the process table never
// holds a NUL: the record walk ends it there.
#pragma once

#include <string_view>

namespace testing_support {

struct NameAsShown {
  std::u16string_view name;
  // As the Windows program shows it, whose names are UTF-16 from the
  // system.
  std::u16string_view shown;
  // As the Linux program shows it, whose names were bytes (its lone low
  // surrogates U+DC80..U+DCFF stand for bytes that were not UTF-8), where
  // that differs; empty where it does not.
  std::u16string_view shownFromBytes = {};
};

// What a view shows for `entry`: with `undecodedBytes` as the view's display
// options hold it.
constexpr std::u16string_view ShownBy(const NameAsShown& entry, bool undecodedBytes) {
  return undecodedBytes && !entry.shownFromBytes.empty() ? entry.shownFromBytes : entry.shown;
}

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
    // Bytes that are not UTF-8 against one another and the replacement
    // character, a mark cut short by the kernel's 15 bytes among them.
    {u"\xDC80", u"〓DC80〓", u"〓80〓"},
    {u"\xDCFF", u"〓DCFF〓", u"〓FF〓"},
    {u"\xDCE3\xDC80", u"〓DCE3〓〓DC80〓", u"〓E3〓〓80〓"},
    {u"\uFFFD", u"\uFFFD"},
    {u"abcdefghijklm\xDCE3\xDC80", u"abcdefghijklm〓DCE3〓〓DC80〓", u"abcdefghijklm〓E3〓〓80〓"},
    {u"abcdefghijklm\uFFFD", u"abcdefghijklm\uFFFD"},
    // Spaces where they can be seen, and space characters as escapes.
    {u"sshd ", u"sshd〓0020〓"},
    {u" sshd", u"〓0020〓sshd"},
    {u"ss  hd", u"ss〓0020〓〓0020〓hd"},
    {u"sshd\u00A0", u"sshd〓00A0〓"},
    {u"sshd\u3000", u"sshd〓3000〓"},
    {u"sshd\u2800", u"sshd〓2800〓"},
    {u"ab cd", u"ab cd"},
    {u"ab\u00A0cd", u"ab〓00A0〓cd"},
    {u"a\u2000b", u"a〓2000〓b"},
    {u"a\u2002b", u"a〓2002〓b"},
    {u"\U0001F600 \u00A0.exe", u"\U0001F600 〓00A0〓.exe"},
    // Right-to-left letters drawn in their stored order, left to right.
    {u"abc\u05D0\u05D1123", u"\u202Dabc\u05D0\u05D1123\u202C"},
    {u"abc123\u05D0\u05D1", u"\u202Dabc123\u05D0\u05D1\u202C"},
    {u"abc\u0627\u0644123", u"\u202Dabc\u0627\u0644123\u202C"},
    {u"abc123\u0627\u0644", u"\u202Dabc123\u0627\u0644\u202C"},
    {u"\u0627\u2066123", u"\u202D\u0627〓2066〓123\u202C"},
    {u"123\u2066\u0627", u"\u202D123〓2066〓\u0627\u202C"},
    {u"\u05D0\u200B", u"\u202D\u05D0〓200B〓\u202C"},
    // Look-alikes of one table: a Cyrillic letter beside the Latin name
    // (sshd, above), and an accented letter precomposed beside decomposed.
    {u"\u0455shd", u"〓0455〓shd"},
    {u"caf\u00E9", u"caf〓00E9〓"},
    {u"cafe\u0301", u"cafe\u0301"},
    // What would draw as the font's box: noncharacters, private use, an
    // unassigned code point.
    {u"a\uFFFF", u"a〓FFFF〓"},
    {u"a\uFDD0", u"a〓FDD0〓"},
    {u"a\uE000", u"a〓E000〓"},
    {u"a\u0378", u"a〓0378〓"},
    // Combining marks past the three one character shows.
    {u"a\u0301\u0301\u0301", u"a\u0301\u0301\u0301"},
    {u"a\u0301\u0301\u0301\u0301\u0301", u"a\u0301\u0301\u0301〓0301〓〓0301〓"},
    // Ordinary names.
    {u"notepad.exe", u"notepad.exe"},
    {u"C:\\Program Files\\a\\b.exe", u"C:\\Program Files\\a\\b.exe"},
    {u"エディタ", u"エディタ"},
    {u"café naïve", u"café naïve"},
    {u"\U0001F600.exe", u"\U0001F600.exe"},
};

}  // namespace testing_support
