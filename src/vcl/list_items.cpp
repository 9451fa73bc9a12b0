#include "vcl/list_items.h"

#include <cstdint>
#include <stdexcept>

namespace vcl {

namespace {

// A text's length as it precedes the text.
std::size_t LengthAt(const String& texts, std::size_t at) {
  return std::size_t{texts[at]} | std::size_t{texts[at + 1]} << 16;
}

}  // namespace

std::u16string_view TListItemTexts::operator[](int index) const {
  // Empty, and NUL-terminated as every text is.
  static constexpr char16_t kNoText[] = u"";
  if (index < 0 || static_cast<std::uint32_t>(index) >= count_) return kNoText;
  std::size_t at = 0;
  for (int i = 0; i < index; ++i) at += kLengthUnits + LengthAt(texts_, at) + 1;
  return {texts_.data() + at + kLengthUnits, LengthAt(texts_, at)};
}

void TListItemTexts::ThrowTooLong() {
  throw std::length_error("a list item text of 2^32 code units or more");
}

void TListItemTexts::Add(std::u16string_view text) {
  // The text first, then the room for its length: `text` may view this
  // row's own texts, which growing the string would move.
  const std::size_t start = texts_.size();
  texts_.append(text);
  texts_.insert(start, kLengthUnits, u'\0');
  EndText(start);
}

void TListItemTexts::SetFirst(std::u16string_view text) {
  if (count_ == 0) {
    Add(text);
    return;
  }
  if (TooLong(text.size())) ThrowTooLong();
  // The length goes in after: `text` may view the old first text.
  texts_.replace(kLengthUnits, LengthAt(texts_, 0), text);
  WriteLength(0, text.size());
}

void TListItemTexts::TrimNow() {
  String trimmed;
  trimmed.reserve(texts_.size() + kRoom);
  trimmed.assign(texts_);
  texts_.swap(trimmed);
}

}  // namespace vcl
