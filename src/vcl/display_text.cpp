#include "vcl/display_text.h"

namespace vcl {
namespace {

constexpr char16_t kControlPictures = u'\u2400';
constexpr char16_t kDeletePicture = u'\u2421';

// The symbol drawn for `unit`, or `unit` itself. Printable ASCII and every
// character past the last bidirectional control leave after one or two
// compares: the names of nearly every process.
constexpr char16_t DisplayUnit(char16_t unit) noexcept {
  if (unit < u'\u0020') return static_cast<char16_t>(kControlPictures + unit);
  if (unit < u'\u007F') return unit;
  if (unit == u'\u007F') return kDeletePicture;
  if (unit <= u'\u009F') return kHiddenCharacterSymbol;
  if (unit < u'\u061C' || unit > u'\u2069') return unit;
  const bool bidiControl = unit == u'\u061C' || unit == u'\u200E' || unit == u'\u200F' ||
                           (unit >= u'\u202A' && unit <= u'\u202E') || unit >= u'\u2066';
  // LINE SEPARATOR is no control character, but Qt's item views break a
  // cell's line at it (they turn '\n' into it before laying a cell out), so
  // it hides the rest of a name just as '\n' would.
  return bidiControl || unit == u'\u2028' ? kHiddenCharacterSymbol : unit;
}

}  // namespace

bool NeedsDisplayCopy(std::u16string_view text) noexcept {
  for (const char16_t unit : text) {
    if (DisplayUnit(unit) != unit) return true;
  }
  return false;
}

void FormDisplayText(std::u16string_view text, std::u16string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = DisplayUnit(text[i]);
}

std::u16string DisplayText(std::u16string_view text) {
  std::u16string out;
  FormDisplayText(text, out);
  return out;
}

}  // namespace vcl
