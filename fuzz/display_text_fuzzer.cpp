// libFuzzer harness for the display copy of a text of UTF-16 code units, as
// the Windows program's names are: see display_check.h for what each copy
// holds to.
//
// Input: UTF-16 code units, two bytes each, little-endian. An odd last byte
// picks the options: bit 0 reads undecoded bytes, bit 1 marks the text as a
// look-alike, bit 2 has a view whose fonts cannot draw every fifth code
// point.
#include <cstddef>
#include <cstdint>
#include <string>

#include "display_check.h"

namespace {

class EveryFifthMissing : public vcl::DrawableCharacters {
 public:
  bool CanDraw(char32_t codePoint) const override { return codePoint % 5 != 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  static const EveryFifthMissing fonts;
  const unsigned flags = size % 2 == 1 ? data[size - 1] : 0;
  const vcl::DisplayOptions options{.drawable = (flags & 4) != 0 ? &fonts : nullptr,
                                    .markLookAlikes = (flags & 2) != 0,
                                    .undecodedBytes = (flags & 1) != 0};
  fuzzing::CheckDisplayCopy(text, options);
  return 0;
}
