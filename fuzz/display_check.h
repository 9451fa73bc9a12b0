// What every display copy holds to, for the display text fuzzers: the copy
// has the length DisplayUnits gives, is a copy exactly when
// NeedsDisplayCopy says so, reads back into the text it was made from (so
// no two texts draw alike), and without its escape marks and its
// left-to-right wrapper holds nothing that would be escaped: every
// character that draws nothing, passes for another or draws as a box is
// inside an escape, as hexadecimal digits. The copy is formed into the
// string of the input before, as the Win32 list view's copies are.
#pragma once

#include <string>
#include <string_view>

#include "support/display_text_reader.h"
#include "vcl/display_text.h"

namespace fuzzing {

inline void CheckDisplayCopy(std::u16string_view text, const vcl::DisplayOptions& options) {
  static std::u16string shown;
  vcl::FormDisplayText(text, shown, options);
  if (shown.size() != vcl::DisplayUnits(text, options)) __builtin_trap();
  if (vcl::NeedsDisplayCopy(text, options) != (shown != text)) __builtin_trap();
  if (testing_support::ReadDisplayText(shown) != text) __builtin_trap();
  std::u16string_view inner = shown;
  const bool wrapped = !inner.empty() && inner.front() == u'\u202D';
  if (wrapped) inner = inner.substr(1, inner.size() - 2);
  std::u16string unmarked;
  for (const char16_t unit : inner) {
    if (unit != vcl::kEscapeMark) unmarked += unit;
  }
  if (vcl::DisplayUnits(unmarked, options) != unmarked.size() + (wrapped ? 2 : 0)) {
    __builtin_trap();
  }
}

}  // namespace fuzzing
