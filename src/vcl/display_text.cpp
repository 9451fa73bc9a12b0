#include "vcl/display_text.h"

#include <cstdint>

#include "vcl/unicode_properties.h"

namespace vcl {
namespace {

// Printable ASCII but the space, the whole of nearly every process name, is
// decided by two compares; anything else by the generated tables.
constexpr bool PlainUnit(char16_t unit) noexcept {
  return unit > u' ' && unit < u'\u007F';
}

constexpr char16_t kLeftToRightOverride = u'\u202D';
constexpr char16_t kPopDirectionalFormatting = u'\u202C';

struct CodePoint {
  char32_t value;
  std::size_t units;  // 2 for a surrogate pair, else 1
};

// The code point that starts at `text[at]`. A surrogate that is not half of
// a pair stands for its own value.
CodePoint CodePointAt(std::u16string_view text, std::size_t at) noexcept {
  const char16_t unit = text[at];
  if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size()) {
    const char16_t next = text[at + 1];
    if (next >= 0xDC00 && next <= 0xDFFF) {
      return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00), 2};
    }
  }
  return {unit, 1};
}

enum class Shown : std::uint8_t {
  kItself,
  kCodePointEscape,  // "〓200B〓", at least four digits
  kByteEscape,       // "〓80〓", two digits
};

struct Decision {
  CodePoint codePoint;
  Shown shown;
  bool rightToLeft;  // drawn as itself, and may reorder the text
};

// Decides, code point by code point, how each character of one text is
// shown. Held across the text for the count of combining marks that stack
// on one base character.
class Classifier {
 public:
  Classifier(std::u16string_view text, const DisplayOptions& options) noexcept
      : text_(text), options_(options) {}

  // The slow path: any unit that is not PlainUnit, at `at`.
  Decision At(std::size_t at) noexcept {
    // Plain units since the last call stand between the marks and the
    // character they stack on.
    if (at != end_) marks_ = 0;
    const CodePoint c = CodePointAt(text_, at);
    end_ = at + c.units;
    if (c.value == u' ') {
      marks_ = 0;
      return {c, SpaceShows(at) ? Shown::kItself : Shown::kCodePointEscape, false};
    }
    if (c.value >= 0xD800 && c.value <= 0xDFFF) {
      marks_ = 0;
      const bool byte = options_.undecodedBytes && c.value >= 0xDC80 && c.value <= 0xDCFF;
      return {c, byte ? Shown::kByteEscape : Shown::kCodePointEscape, false};
    }
    const std::uint8_t properties = unicode::Properties(c.value);
    bool escaped = (properties & unicode::kEscapedBit) != 0;
    if ((properties & unicode::kCombiningBit) != 0) {
      // Past the few that a cell can show on one base character, the marks
      // are escaped: their number can be read, and they stay in their row.
      if (++marks_ > kMarksShownOnOneBase) escaped = true;
    } else {
      marks_ = 0;
    }
    if (!escaped && options_.drawable != nullptr && !options_.drawable->CanDraw(c.value)) {
      escaped = true;
    }
    if (!escaped && options_.markLookAlikes && c.value >= 0x80 && !unicode::OwnSkeleton(c.value)) {
      escaped = true;
    }
    return {c, escaped ? Shown::kCodePointEscape : Shown::kItself,
            !escaped && (properties & unicode::kRightToLeftBit) != 0};
  }

 private:
  static constexpr std::size_t kMarksShownOnOneBase = 3;

  // A U+0020 shows as itself only as a single space between two other
  // characters: a leading, trailing or doubled space would not be seen.
  bool SpaceShows(std::size_t at) const noexcept {
    return at > 0 && at + 1 < text_.size() && text_[at - 1] != u' ' && text_[at + 1] != u' ';
  }

  std::u16string_view text_;
  const DisplayOptions& options_;
  std::size_t marks_ = 0;
  std::size_t end_ = 0;  // where the last code point classified ends
};

// Hexadecimal digits of a code point's escape: at least four, as in
// "U+000A".
constexpr std::size_t HexDigits(char32_t codePoint) noexcept {
  std::size_t digits = 4;
  while ((codePoint >> (4 * digits)) != 0) ++digits;
  return digits;
}

std::size_t ShownUnits(const Decision& decision) noexcept {
  switch (decision.shown) {
    case Shown::kItself:
      return decision.codePoint.units;
    case Shown::kCodePointEscape:
      return HexDigits(decision.codePoint.value) + 2;
    case Shown::kByteEscape:
      return 4;
  }
  return 0;
}

// Whether the copy is wrapped in a left-to-right override, and its length
// without the wrapper.
struct Measure {
  bool wrapped = false;
  std::size_t units = 0;
};

Measure MeasureText(std::u16string_view text, const DisplayOptions& options) noexcept {
  Measure measure;
  Classifier classifier(text, options);
  for (std::size_t at = 0; at < text.size();) {
    if (PlainUnit(text[at])) {
      ++measure.units;
      ++at;
      continue;
    }
    const Decision decision = classifier.At(at);
    measure.wrapped = measure.wrapped || decision.rightToLeft;
    measure.units += ShownUnits(decision);
    at += decision.codePoint.units;
  }
  return measure;
}

}  // namespace

bool NeedsDisplayCopy(std::u16string_view text, const DisplayOptions& options) noexcept {
  Classifier classifier(text, options);
  for (std::size_t at = 0; at < text.size();) {
    if (PlainUnit(text[at])) {
      ++at;
      continue;
    }
    const Decision decision = classifier.At(at);
    if (decision.shown != Shown::kItself || decision.rightToLeft) return true;
    at += decision.codePoint.units;
  }
  return false;
}

std::size_t DisplayUnits(std::u16string_view text, const DisplayOptions& options) noexcept {
  const Measure measure = MeasureText(text, options);
  return measure.units + (measure.wrapped ? 2 : 0);
}

void WriteDisplayText(std::u16string_view text, std::span<char16_t> out,
                      const DisplayOptions& options) noexcept {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const bool wrapped = MeasureText(text, options).wrapped;
  std::size_t written = 0;
  // Every character then draws in its stored order, left to right, and an
  // escape as one left-to-right unit.
  if (wrapped) out[written++] = kLeftToRightOverride;
  Classifier classifier(text, options);
  for (std::size_t at = 0; at < text.size();) {
    if (PlainUnit(text[at])) {
      out[written++] = text[at++];
      continue;
    }
    const Decision decision = classifier.At(at);
    const char32_t value = decision.codePoint.value;
    switch (decision.shown) {
      case Shown::kItself:
        for (std::size_t unit = 0; unit < decision.codePoint.units; ++unit) {
          out[written++] = text[at + unit];
        }
        break;
      case Shown::kCodePointEscape:
        out[written++] = kEscapeMark;
        for (std::size_t digit = HexDigits(value); digit-- > 0;) {
          out[written++] = kHex[(value >> (4 * digit)) & 0xF];
        }
        out[written++] = kEscapeMark;
        break;
      case Shown::kByteEscape:
        out[written++] = kEscapeMark;
        out[written++] = kHex[(value >> 4) & 0xF];
        out[written++] = kHex[value & 0xF];
        out[written++] = kEscapeMark;
        break;
    }
    at += decision.codePoint.units;
  }
  if (wrapped) out[written++] = kPopDirectionalFormatting;
}

void FormDisplayText(std::u16string_view text, std::u16string& out, const DisplayOptions& options) {
  out.resize(DisplayUnits(text, options));
  WriteDisplayText(text, out, options);
}

}  // namespace vcl
