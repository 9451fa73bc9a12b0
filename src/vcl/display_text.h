// What a list draws for a text. A process picks its own name, and a name
// may hold characters that draw nothing or that change how the rest is
// drawn: control characters (a line break that pushes the rest of the name
// out of its row, a tab, an escape), bidirectional controls (an override
// that makes "\u202Egpj.exe" read "exe.jpg"), the line and paragraph
// separators, and the format and default-ignorable characters, which draw
// nothing at all ("ss\u200Bhd" would look like "sshd"). Others draw, but
// like another: a space at either end or beside another, any space
// character but U+0020, a byte that was not UTF-8, a letter of another
// script that looks like a Latin one, or a character the font cannot draw
// and every font draws as the same box. The list's rows keep the exact
// name; what the views draw, and hand to screen readers, is a display copy
// in which each such character is written as an escape.
//
// The escape is the character's code point in upper-case hexadecimal, at
// least four digits, between two escape marks: "ss\u200Bhd" draws as
// "ss〓200B〓hd", "top\nhidden" as "top〓000A〓hidden", and a supplementary
// character as its code point, not as its two code units ("〓E0001〓"). A
// surrogate that is not half of a pair (Windows lets a name hold one) is
// escaped as its own value: it has no character to draw, and a view would
// draw it as U+FFFD, which a name can hold too. Where the name came as bytes
// (DisplayOptions::undecodedBytes), a byte that was not UTF-8 is held as a
// lone low surrogate and escaped as two digits, "〓80〓", which no code point
// escape is. The escape mark itself, where a name holds it, is escaped in
// turn ("〓3013〓"), so every mark on screen begins or ends an escape and no
// text can pass for one: a name that draws "ss〓200B〓hd" holds U+200B,
// whatever else it holds.
//
// Escaped wherever they are: the controls, the format and default-ignorable
// characters (zero-width joiners and variation selectors inside an emoji
// sequence too, "❤〓FE0F〓": a joiner between two emoji that do not form one
// draws as nothing, so no place of its is safe to leave unmarked), the
// separators, every space character but U+0020 (general category Zs) and
// U+2800 BRAILLE PATTERN BLANK, private use, noncharacters and the code
// points unassigned in the Unicode data the build was made with, whatever
// the view says its fonts cannot draw (DrawableCharacters), and combining
// marks past the third on one character, so that a stack of them shows its
// number and stays in its row. A U+0020 draws as itself where it is a
// single space between two characters, and is escaped at either end and
// beside another U+0020.
//
// A copy of a text that holds a right-to-left letter (or an Arabic number)
// is wrapped in U+202D LEFT-TO-RIGHT OVERRIDE ... U+202C: every character
// then draws in its stored order, left to right, so no two texts that
// differ in the order of their characters draw alike, and an escape draws
// as one unit. Hebrew and Arabic names so read from left to right, their
// letters shaped and joined as ever. The two characters of the wrapper are
// escaped inside a copy, so only the wrapper draws them.
//
// Every other character, and so every name of printable characters (ASCII,
// backslash included, or any script), is drawn as it is. The mark is U+3013
// GETA MARK, the sign Japanese typesetting puts where a character cannot be
// set. It is in the JIS X 0208 set, so the Japanese face the window's font
// names draws it (MS PGothic on Windows, the IPA Gothic faces that stand in
// for it under Wine and on Linux), where the Control Pictures (U+2400..) are
// missing and would draw as the font's missing-glyph box. Where even the
// mark is missing, the digits between the boxes still tell the characters
// apart.
//
// Most names hold nothing to escape, and their text is drawn as it is.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vcl {

inline constexpr char16_t kEscapeMark = u'\u3013';

// What a view's fonts can draw; asked only for code points outside printable
// ASCII.
class DrawableCharacters {
 public:
  virtual ~DrawableCharacters() = default;
  virtual bool CanDraw(char32_t codePoint) const = 0;
};

struct DisplayOptions {
  // Null: every assigned, graphic character is taken to draw.
  const DrawableCharacters* drawable = nullptr;
  // The name shares its confusable skeleton with another, different name of
  // the same table (LookAlikeNames in look_alikes.h): its non-ASCII
  // characters that are not their own skeleton are escaped.
  bool markLookAlikes = false;
  // A lone low surrogate U+DC80..U+DCFF stands for the byte 0x80..0xFF of a
  // name that was not UTF-8 (the Linux stand-in writes names so): it is
  // escaped as that byte, "〓80〓".
  bool undecodedBytes = false;
};

// True when `text` holds a character that the display copy escapes.
bool NeedsDisplayCopy(std::u16string_view text, const DisplayOptions& options = {}) noexcept;

// The length of the display copy of `text`, in code units. An escape is
// longer than the character it stands for, so this is `text.size()` exactly
// when nothing is escaped.
std::size_t DisplayUnits(std::u16string_view text, const DisplayOptions& options = {}) noexcept;

// Writes the display copy of `text` into `out`, which holds
// DisplayUnits(text, options) code units.
void WriteDisplayText(std::u16string_view text, std::span<char16_t> out,
                      const DisplayOptions& options = {}) noexcept;

// The display copy of `text` in `out`, which is replaced and keeps its
// storage when it is long enough. `text` is not a view of `out`: the copy
// may be longer than the text, and `out` may move as it grows.
void FormDisplayText(std::u16string_view text, std::u16string& out,
                     const DisplayOptions& options = {});

}  // namespace vcl
