// The display copy of a text: every character that draws nothing or
// changes how the rest draws as an escape of its code point between two
// marks, the mark itself escaped too, and every other character as it is,
// on both sides of each escaped range's ends. Every copy reads back into
// its own text, so no two texts draw alike.
#include "vcl/display_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "support/display_text_reader.h"

namespace {

using namespace std::string_view_literals;

// The display copy as the list views form it: into a string that held a
// longer text before, and into one that held a shorter one.
std::u16string Shown(std::u16string_view text) {
  std::u16string longer = u"a longer text formed before this one, longer than any case";
  vcl::FormDisplayText(text, longer);
  std::u16string shorter = u"a";
  vcl::FormDisplayText(text, shorter);
  EXPECT_EQ(longer, shorter);
  return shorter;
}

struct DisplayCase {
  const char* name;
  std::u16string_view text;
  std::u16string_view shown;
};

class DisplayTextTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTextTest, EscapesWhatDrawsNothingAndShowsTheRestAsItIs) {
  const DisplayCase& c = GetParam();
  EXPECT_EQ(Shown(c.text), c.shown);
  EXPECT_EQ(vcl::DisplayUnits(c.text), c.shown.size());
  EXPECT_EQ(vcl::NeedsDisplayCopy(c.text), c.shown != c.text);
  EXPECT_EQ(testing_support::ReadDisplayText(c.shown), std::u16string(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayTextTest,
    ::testing::Values(
        // Controls, as their code points.
        DisplayCase{"Nul", u"a\0b"sv, u"a〓0000〓b"}, DisplayCase{"Tab", u"t\tab", u"t〓0009〓ab"},
        DisplayCase{"LineFeed", u"top\nhidden", u"top〓000A〓hidden"},
        DisplayCase{"Escape", u"\x1B[2J", u"〓001B〓[2J"},
        DisplayCase{"LastC0", u"\x1F", u"〓001F〓"}, DisplayCase{"Space", u" ", u" "},
        DisplayCase{"Tilde", u"~", u"~"}, DisplayCase{"Delete", u"\x7F", u"〓007F〓"},
        DisplayCase{"NextLine", u"\u0085", u"〓0085〓"},
        DisplayCase{"LastC1", u"\u009F", u"〓009F〓"},
        DisplayCase{"NoBreakSpace", u"\u00A0", u"\u00A0"},
        // Characters that draw nothing between letters.
        DisplayCase{"ZeroWidthSpace", u"ss\u200Bhd", u"ss〓200B〓hd"},
        DisplayCase{"ByteOrderMark", u"\uFEFFsshd", u"〓FEFF〓sshd"},
        DisplayCase{"SoftHyphen", u"ss\u00ADhd", u"ss〓00AD〓hd"},
        DisplayCase{"WordJoiner", u"ss\u2060hd", u"ss〓2060〓hd"},
        DisplayCase{"ParagraphSeparator", u"top\u2029hidden", u"top〓2029〓hidden"},
        DisplayCase{"LineSeparator", u"top\u2028hidden", u"top〓2028〓hidden"},
        DisplayCase{"Annotation", u"a\uFFF9b\uFFFBc", u"a〓FFF9〓b〓FFFB〓c"},
        DisplayCase{"Override", u"\u202Egpj.exe", u"〓202E〓gpj.exe"},
        DisplayCase{"HangulFiller", u"\u3164", u"〓3164〓"},
        // Supplementary characters as their code points, not their units.
        DisplayCase{"LanguageTag", u"\U000E0001\U000E006A", u"〓E0001〓〓E006A〓"},
        DisplayCase{"MusicalBeam", u"\U0001D173", u"〓1D173〓"},
        DisplayCase{"KaithiNumberSign", u"\U000110BD", u"〓110BD〓"},
        DisplayCase{"LastReservedIgnorable", u"\U000E0FFF", u"〓E0FFF〓"},
        // Emoji sequences are escaped inside too.
        DisplayCase{"VariationSelector", u"\u2764\uFE0F", u"\u2764〓FE0F〓"},
        DisplayCase{"ZeroWidthJoiner", u"\U0001F469\u200D\U0001F4BB",
                    u"\U0001F469〓200D〓\U0001F4BB"},
        // Surrogates not in a pair as their own values; a pair as it is.
        DisplayCase{"LoneHigh", u"a\xD800"sv, u"a〓D800〓"},
        DisplayCase{"LoneLow",
                    u"\xDFFF"
                    u"b"sv,
                    u"〓DFFF〓b"},
        DisplayCase{"ReversedPair", u"\xDC00\xD800"sv, u"〓DC00〓〓D800〓"},
        DisplayCase{"HighBeforeEscaped", u"\xD83D\u200B"sv, u"〓D83D〓〓200B〓"},
        DisplayCase{"Pair", u"\U0001F600.exe", u"\U0001F600.exe"},
        DisplayCase{"Replacement", u"\uFFFD", u"\uFFFD"},
        // The mark written in a name, and a name that tries to pass for an
        // escape.
        DisplayCase{"Mark", u"\u3013", u"〓3013〓"},
        DisplayCase{"ForgedEscape", u"ss\u3013200B\u3013hd", u"ss〓3013〓200B〓3013〓hd"},
        // Ordinary names, and texts that only look unusual.
        DisplayCase{"Empty", u"", u""}, DisplayCase{"Ascii", u"notepad.exe", u"notepad.exe"},
        DisplayCase{"Backslash", u"C:\\Windows\\a b.exe", u"C:\\Windows\\a b.exe"},
        DisplayCase{"Japanese", u"エディタ.exe", u"エディタ.exe"},
        DisplayCase{"Accented", u"café naïve", u"café naïve"},
        DisplayCase{"CombiningAccent", u"cafe\u0301", u"cafe\u0301"},
        DisplayCase{"ControlPictures", u"top\u240Ahidden\u2426", u"top\u240Ahidden\u2426"},
        DisplayCase{"NextToTheMark", u"\u3012\u3014", u"\u3012\u3014"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) {
      std::string name;
      for (const char c : std::string_view(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
      }
      return name;
    });

// The code points that draw nothing or change how the rest draws (general
// category Cf, Default_Ignorable_Code_Point, the controls, the separators),
// the mark and the surrogates, by range.
struct EscapedRange {
  char32_t first;
  char32_t last;
};
constexpr EscapedRange kEscapedRanges[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
    {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0x3013, 0x3013},   {0x3164, 0x3164},   {0xD800, 0xDFFF},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

std::u16string Utf16(char32_t codePoint) {
  if (codePoint < 0x10000) return {static_cast<char16_t>(codePoint)};
  return {static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)),
          static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF))};
}

std::u16string Escape(char32_t codePoint, int digits) {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string escape{vcl::kEscapeMark};
  while (digits-- > 0) escape += kHex[(codePoint >> (4 * digits)) & 0xF];
  return escape + vcl::kEscapeMark;
}

// "a", then `middle`, then "b": neighbours for it on both sides.
std::u16string Between(std::u16string_view middle) {
  std::u16string text = u"a";
  text += middle;
  text += u'b';
  return text;
}

int Digits(char32_t codePoint) {
  return codePoint > 0xFFFFF ? 6 : codePoint > 0xFFFF ? 5 : 4;
}

TEST(DisplayTextRanges, EscapesEachRangeToItsEndsAndNotOneBeyond) {
  for (const EscapedRange& range : kEscapedRanges) {
    for (const char32_t inside : {range.first, range.last}) {
      SCOPED_TRACE(static_cast<unsigned>(inside));
      EXPECT_EQ(Shown(Between(Utf16(inside))), Between(Escape(inside, Digits(inside))));
    }
    for (const char32_t outside : {range.first - 1, range.last + 1}) {
      // A neighbour that lies in the next range is checked as its end;
      // U+0000 has none below.
      bool escaped = false;
      for (const EscapedRange& other : kEscapedRanges) {
        escaped = escaped || (outside >= other.first && outside <= other.last);
      }
      if (escaped || outside > 0x10FFFF) continue;
      SCOPED_TRACE(static_cast<unsigned>(outside));
      const std::u16string text = Between(Utf16(outside));
      EXPECT_EQ(Shown(text), text);
      EXPECT_FALSE(vcl::NeedsDisplayCopy(text));
    }
  }
}

TEST(DisplayTextRanges, WritesFiveAndSixDigitsOnlyWhereTheCodePointNeedsThem) {
  // U+10FFFF is not escaped; the widest escape is of the last tag range's
  // end, and the narrowest of U+0000.
  EXPECT_EQ(Shown(u"\U000E007F"), u"〓E007F〓");
  EXPECT_EQ(Shown(u"\U0010FFFF"), u"\U0010FFFF");
  EXPECT_EQ(Shown(u"\u0001"), u"〓0001〓");
}

// Every text of up to three code units from an alphabet of the kinds that
// meet at an escape's edges (ASCII letters and hexadecimal digits, controls,
// the mark, both halves of a pair, escaped and plain non-ASCII characters)
// reads back from its copy into itself: no two of them draw alike.
TEST(DisplayTextReadBack, EveryShortTextReadsBackIntoItself) {
  constexpr std::u16string_view kAlphabet =
      u"a0B\n\x1B\u3013\u2409\u200B\u00AD\uFE0F\u3012\xD83D\xDE00\xDC00\uFFFD"sv;
  std::vector<std::u16string> texts{u""};
  for (std::size_t from = 0, length = 0; length < 3; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (const char16_t unit : kAlphabet) texts.push_back(texts[i] + unit);
    }
    from = to;
  }
  ASSERT_EQ(texts.size(), 1 + 15 + 15 * 15 + 15 * 15 * 15);
  for (const std::u16string& text : texts) {
    const std::u16string shown = Shown(text);
    ASSERT_EQ(vcl::DisplayUnits(text), shown.size());
    ASSERT_EQ(vcl::NeedsDisplayCopy(text), shown != text);
    ASSERT_EQ(testing_support::ReadDisplayText(shown), text);
  }
}

}  // namespace
