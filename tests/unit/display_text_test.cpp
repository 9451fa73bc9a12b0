// The display copy of a text: every control and bidirectional control as a
// visible symbol, one code unit for one, and every other character as it
// is, on both sides of each range's ends.
#include "vcl/display_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr char16_t kMark = vcl::kHiddenCharacterSymbol;

struct DisplayCase {
  const char* name;
  std::u16string_view text;
  std::u16string shown;
};

class DisplayTextTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTextTest, ShowsEachHiddenCharacterAsASymbolAndTheRestAsItIs) {
  const DisplayCase& c = GetParam();
  EXPECT_EQ(vcl::DisplayText(c.text), c.shown);
  EXPECT_EQ(vcl::NeedsDisplayCopy(c.text), c.shown != c.text);
  // Formed into a string that held a longer text before.
  std::u16string out = u"a longer text formed before this one";
  vcl::FormDisplayText(c.text, out);
  EXPECT_EQ(out, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayTextTest,
    ::testing::Values(
        // C0 controls as their pictures, DEL as its own.
        DisplayCase{"Nul", u"a\0b"sv, u"a\u2400b"}, DisplayCase{"Tab", u"a\tb", u"a\u2409b"},
        DisplayCase{"LineFeed", u"top\nhidden", u"top\u240Ahidden"},
        DisplayCase{"CarriageReturn", u"\r", u"\u240D"},
        DisplayCase{"Escape", u"\x1B[2J", u"\u241B[2J"}, DisplayCase{"Last C0", u"\x1F", u"\u241F"},
        DisplayCase{"Space", u"a b", u"a b"}, DisplayCase{"Tilde", u"~", u"~"},
        DisplayCase{"Delete", u"\x7F", u"\u2421"},
        // C1 controls as the mark.
        DisplayCase{"First C1", u"\u0080", {kMark}},
        DisplayCase{"NextLine", u"top\u0085hidden", u"top" + std::u16string{kMark} + u"hidden"},
        DisplayCase{"Csi", u"\u009B", {kMark}}, DisplayCase{"Last C1", u"\u009F", {kMark}},
        DisplayCase{"NoBreakSpace", u"\u00A0", u"\u00A0"},
        // Each bidirectional control as the mark, its neighbours as they are.
        DisplayCase{"U+061B", u"\u061B", u"\u061B"}, DisplayCase{"U+061C", u"\u061C", {kMark}},
        DisplayCase{"U+061D", u"\u061D", u"\u061D"}, DisplayCase{"U+200D", u"\u200D", u"\u200D"},
        DisplayCase{"U+200E", u"\u200E", {kMark}}, DisplayCase{"U+200F", u"\u200F", {kMark}},
        DisplayCase{"U+2010", u"\u2010", u"\u2010"}, DisplayCase{"U+2027", u"\u2027", u"\u2027"},
        DisplayCase{"LineSeparator", u"top\u2028hidden",
                    u"top" + std::u16string{kMark} + u"hidden"},
        DisplayCase{"U+2029", u"\u2029", u"\u2029"}, DisplayCase{"U+202A", u"\u202A", {kMark}},
        DisplayCase{"U+202B", u"\u202B", {kMark}}, DisplayCase{"U+202C", u"\u202C", {kMark}},
        DisplayCase{"U+202D", u"\u202D", {kMark}},
        DisplayCase{"U+202E", u"\u202Egpj.exe", std::u16string{kMark} + u"gpj.exe"},
        DisplayCase{"U+202F", u"\u202F", u"\u202F"}, DisplayCase{"U+2065", u"\u2065", u"\u2065"},
        DisplayCase{"U+2066", u"\u2066", {kMark}}, DisplayCase{"U+2067", u"\u2067", {kMark}},
        DisplayCase{"U+2068", u"\u2068", {kMark}}, DisplayCase{"U+2069", u"\u2069", {kMark}},
        DisplayCase{"U+206A", u"\u206A", u"\u206A"},
        // Ordinary names, and texts that only look unusual.
        DisplayCase{"Empty", u"", u""}, DisplayCase{"Ascii", u"notepad.exe", u"notepad.exe"},
        DisplayCase{"Japanese", u"エディタ.exe", u"エディタ.exe"},
        DisplayCase{"SurrogatePair", u"\U0001F600.exe", u"\U0001F600.exe"},
        DisplayCase{"LoneSurrogate", u"\xD800", u"\xD800"},
        DisplayCase{"Replacement", u"\uFFFD", u"\uFFFD"},
        DisplayCase{"Symbols", u"\u2400\u2426", u"\u2400\u2426"},
        DisplayCase{"Mixed", u"\u2066a\tb\u2069\u0090c\x7F",
                    std::u16string{kMark} + u"a\u2409b" + kMark + kMark + u"c\u2421"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) {
      std::string name;
      for (const char c : std::string_view(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
      }
      return name;
    });

}  // namespace
