// What a list draws for a text. A process picks its own name, and a name
// may hold characters that no view shows as themselves: control characters
// and the line separator (a line break that pushes the rest of the name out
// of its row, a tab, a NUL) and bidirectional controls (an override that
// makes "\u202Egpj.exe" read "exe.jpg"). The list's rows keep the exact
// name; what the views draw, and hand to screen readers, is a display copy
// in which each such character is a visible symbol of the same single code
// unit. Most names have none, and their text is drawn as it is.
#pragma once

#include <string>
#include <string_view>

namespace vcl {

// True when `text` holds a character that DisplayText replaces.
bool NeedsDisplayCopy(std::u16string_view text) noexcept;

// `text` with each C0 control (U+0000..U+001F) as its picture
// (U+2400..U+241F), DEL (U+007F) as U+2421, and each C1 control
// (U+0080..U+009F), bidirectional control (U+061C, U+200E, U+200F,
// U+202A..U+202E, U+2066..U+2069) and the line separator (U+2028) as
// kHiddenCharacterSymbol. One code unit stands for one: the copy is as long
// as `text`. `out` is replaced, and keeps its storage when it is long
// enough.
void FormDisplayText(std::u16string_view text, std::u16string& out);
std::u16string DisplayText(std::u16string_view text);

// U+2426 SYMBOL FOR SUBSTITUTE FORM TWO: the standard picture for "a
// character was substituted here", which is what the view does. It lies in
// the Control Pictures block with the C0 pictures, so a font that draws
// those draws it too, and it is none of them (U+241A is SUB's own
// picture). U+FFFD would say the name was ill-formed text, which it is not.
inline constexpr char16_t kHiddenCharacterSymbol = u'\u2426';

}  // namespace vcl
