// libFuzzer harness for the display copy of a text: for any code units, the
// copy has the length DisplayUnits gives, is a copy exactly when
// NeedsDisplayCopy says so, holds nothing that draws nothing outside its
// escapes, and reads back into the text it was made from, so no two texts
// draw alike. The copy is formed into the string of the input before, as
// the Win32 list view's copies are.
//
// Input: UTF-16 code units, two bytes each, little-endian.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/display_text_reader.h"
#include "vcl/display_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  static std::u16string shown;
  vcl::FormDisplayText(text, shown);
  if (shown.size() != vcl::DisplayUnits(text)) __builtin_trap();
  if (vcl::NeedsDisplayCopy(text) != (shown != text)) __builtin_trap();
  if (testing_support::ReadDisplayText(shown) != text) __builtin_trap();
  // Without its marks the copy holds nothing that would be escaped: every
  // character that draws nothing is inside an escape, as hexadecimal digits.
  std::u16string unmarked;
  for (const char16_t unit : shown) {
    if (unit != vcl::kEscapeMark) unmarked += unit;
  }
  if (vcl::NeedsDisplayCopy(unmarked)) __builtin_trap();
  return 0;
}
