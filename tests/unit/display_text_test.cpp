// The display copy of a text: every character that draws nothing, changes
// how the rest draws, passes for another or would draw as a box as an
// escape of its code point between two marks, the mark itself escaped too,
// a byte that was not UTF-8 as an escape of the byte, a text with
// right-to-left letters held in its stored order, and every other
// character as it is. Every copy reads back into its own text, so no two
// texts draw alike.
#include "vcl/display_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "support/display_text_reader.h"
#include "support/names_as_shown.h"
#include "vcl/look_alikes.h"

namespace {

using namespace std::string_view_literals;

// The display copy as the list views form it: into a string that held a
// longer text before, and into one that held a shorter one.
std::u16string Shown(std::u16string_view text, const vcl::DisplayOptions& options = {}) {
  std::u16string longer = u"a longer text formed before this one, longer than any case";
  vcl::FormDisplayText(text, longer, options);
  std::u16string shorter = u"a";
  vcl::FormDisplayText(text, shorter, options);
  EXPECT_EQ(longer, shorter);
  EXPECT_EQ(vcl::DisplayUnits(text, options), shorter.size());
  EXPECT_EQ(vcl::NeedsDisplayCopy(text, options), shorter != text);
  EXPECT_EQ(testing_support::ReadDisplayText(shorter), std::u16string(text));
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
        DisplayCase{"LastC0", u"\x1F", u"〓001F〓"}, DisplayCase{"Space", u" ", u"〓0020〓"},
        DisplayCase{"Tilde", u"~", u"~"}, DisplayCase{"Delete", u"\x7F", u"〓007F〓"},
        DisplayCase{"NextLine", u"\u0085", u"〓0085〓"},
        DisplayCase{"LastC1", u"\u009F", u"〓009F〓"},
        DisplayCase{"NoBreakSpace", u"\u00A0", u"〓00A0〓"},
        // A space where it cannot be seen, and the other spaces anywhere.
        DisplayCase{"SingleSpace", u"a b", u"a b"},
        DisplayCase{"LeadingSpace", u" ab", u"〓0020〓ab"},
        DisplayCase{"TrailingSpace", u"ab ", u"ab〓0020〓"},
        DisplayCase{"DoubleSpace", u"a  b", u"a〓0020〓〓0020〓b"},
        DisplayCase{"SpaceBesideOtherSpace", u"a \u00A0b", u"a 〓00A0〓b"},
        DisplayCase{"SpaceBesideEscape", u"a \u200Bb", u"a 〓200B〓b"},
        DisplayCase{"IdeographicSpace", u"\u30A2\u3000\u30A2", u"\u30A2〓3000〓\u30A2"},
        DisplayCase{"EnQuad", u"a\u2000b", u"a〓2000〓b"},
        DisplayCase{"BrailleBlank", u"a\u2800b", u"a〓2800〓b"},
        DisplayCase{"BrailleDots", u"a\u2801b", u"a\u2801b"},
        // What would draw as the font's box.
        DisplayCase{"Noncharacter", u"\uFFFE\uFFFF", u"〓FFFE〓〓FFFF〓"},
        DisplayCase{"ArabicNoncharacters", u"\uFDD0\uFDEF", u"〓FDD0〓〓FDEF〓"},
        // Arabic ligatures, right to left, on both sides.
        DisplayCase{"BeyondArabicNoncharacters", u"\uFDCF\uFDF0", u"\u202D\uFDCF\uFDF0\u202C"},
        DisplayCase{"PlaneNoncharacter", u"\U0010FFFF\U0001FFFE", u"〓10FFFF〓〓1FFFE〓"},
        DisplayCase{"PrivateUse", u"\uE000\U000F0000", u"〓E000〓〓F0000〓"},
        DisplayCase{"Unassigned", u"\u0378\U0001FFFD", u"〓0378〓〓1FFFD〓"},
        // Right-to-left letters and Arabic numbers: the copy is held in
        // stored order, left to right, escapes included.
        DisplayCase{"Hebrew", u"\u05E9\u05DC\u05D5\u05DD", u"\u202D\u05E9\u05DC\u05D5\u05DD\u202C"},
        DisplayCase{"ArabicAfterLatin", u"abc\u0627\u0644123", u"\u202Dabc\u0627\u0644123\u202C"},
        DisplayCase{"ArabicIndicDigits", u"\u0661+\u0662", u"\u202D\u0661+\u0662\u202C"},
        DisplayCase{"EscapeAfterHebrew", u"\u05D0\u200B", u"\u202D\u05D0〓200B〓\u202C"},
        DisplayCase{"EscapedRightToLeftOnly", u"a\u202Eb", u"a〓202E〓b"},
        DisplayCase{"WrapperCharactersInName", u"\u202Da\u202C", u"〓202D〓a〓202C〓"},
        // Combining marks: three on one character as they are, the rest
        // as escapes, counted again after each base character.
        DisplayCase{"ThreeMarks", u"a\u0301\u0302\u0303", u"a\u0301\u0302\u0303"},
        DisplayCase{"FourMarks", u"a\u0301\u0302\u0303\u0304", u"a\u0301\u0302\u0303〓0304〓"},
        DisplayCase{"MarksOnTwoBases", u"a\u0301\u0301\u0301b\u0301\u0301\u0301",
                    u"a\u0301\u0301\u0301b\u0301\u0301\u0301"},
        DisplayCase{"EnclosingMarks", u"1\u20DD\u20DD\u20DD\u20DD", u"1\u20DD\u20DD\u20DD〓20DD〓"},
        DisplayCase{"JapaneseVoicedMark", u"\u30AB\u3099", u"\u30AB\u3099"},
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

// Where each range ends and what lies beyond is checked against ICU itself
// (unicode_properties_test.cpp); here, the ends of each, in a text.
TEST(DisplayTextRanges, EscapesEachRangeToItsEnds) {
  for (const EscapedRange& range : kEscapedRanges) {
    for (const char32_t inside : {range.first, range.last}) {
      SCOPED_TRACE(static_cast<unsigned>(inside));
      EXPECT_EQ(Shown(Between(Utf16(inside))), Between(Escape(inside, Digits(inside))));
    }
  }
}

TEST(DisplayTextRanges, WritesFiveAndSixDigitsOnlyWhereTheCodePointNeedsThem) {
  EXPECT_EQ(Shown(u"\U000E007F"), u"〓E007F〓");
  EXPECT_EQ(Shown(u"\U0010FFFD"), u"〓10FFFD〓");
  EXPECT_EQ(Shown(u"\U0001F600"), u"\U0001F600");
  EXPECT_EQ(Shown(u"\u0001"), u"〓0001〓");
}

// Every text of up to three code units from an alphabet of the kinds that
// meet at an escape's edges (ASCII letters and hexadecimal digits, the
// space, controls, the mark, both halves of a pair, a byte that was not
// UTF-8, escaped and plain non-ASCII characters, a right-to-left letter, a
// combining mark) reads back from its copy into itself, bytes read or not:
// no two of them draw alike.
TEST(DisplayTextReadBack, EveryShortTextReadsBackIntoItself) {
  constexpr std::u16string_view kAlphabet =
      u"a0B \n\x1B\u3013\u2409\u200B\u00AD\uFE0F\u3012\xD83D\xDE00\xDC00\xDC80\uFFFD\u05D0\u0301"sv;
  std::vector<std::u16string> texts{u""};
  for (std::size_t from = 0, length = 0; length < 3; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (const char16_t unit : kAlphabet) texts.push_back(texts[i] + unit);
    }
    from = to;
  }
  const std::size_t n = kAlphabet.size();
  ASSERT_EQ(texts.size(), 1 + n + n * n + n * n * n);
  for (const bool undecodedBytes : {false, true}) {
    const vcl::DisplayOptions options{.undecodedBytes = undecodedBytes};
    for (const std::u16string& text : texts) {
      std::u16string shown;
      vcl::FormDisplayText(text, shown, options);
      ASSERT_EQ(vcl::DisplayUnits(text, options), shown.size());
      ASSERT_EQ(vcl::NeedsDisplayCopy(text, options), shown != text);
      ASSERT_EQ(testing_support::ReadDisplayText(shown), text);
    }
  }
}

// A name's bytes that were not UTF-8, each held as U+DC00 + byte: two
// digits where the view reads them so, the surrogate's own value where it
// does not (a Windows name may hold a lone surrogate of its own).
TEST(DisplayTextBytes, EscapesUndecodedBytesAsBytesOnlyWhereAsked) {
  const vcl::DisplayOptions bytes{.undecodedBytes = true};
  EXPECT_EQ(Shown(u"a\xDC80"sv, bytes), u"a〓80〓");
  EXPECT_EQ(Shown(u"\xDCFF"sv, bytes), u"〓FF〓");
  EXPECT_EQ(Shown(u"\xDCE3\xDC80"sv, bytes), u"〓E3〓〓80〓");
  EXPECT_EQ(Shown(u"a\xDC80"sv), u"a〓DC80〓");
  // Below 0x80 a byte is a character: such a surrogate is its own value.
  EXPECT_EQ(Shown(u"\xDC7F\xDC00"sv, bytes), u"〓DC7F〓〓DC00〓");
  // The low half of a pair is no byte.
  EXPECT_EQ(Shown(u"\xD83D\xDC80"sv, bytes), u"\U0001F480");
  EXPECT_EQ(Shown(u"\xD800\xD800\xDC80"sv, bytes), u"〓D800〓\U00010080");
}

// What the view's fonts cannot draw, as it tells: asked only outside
// printable ASCII and only for what would otherwise be drawn as it is.
class NoHangul : public vcl::DrawableCharacters {
 public:
  bool CanDraw(char32_t codePoint) const override {
    asked.push_back(codePoint);
    return codePoint < 0xAC00 || codePoint > 0xD7A3;
  }
  mutable std::u32string asked;
};

TEST(DisplayTextDrawable, EscapesWhatTheFontsCannotDraw) {
  NoHangul fonts;
  const vcl::DisplayOptions options{.drawable = &fonts};
  EXPECT_EQ(Shown(u"a\uD55C\u200B\u30A2 b", options), u"a〓D55C〓〓200B〓\u30A2 b");
  EXPECT_EQ(fonts.asked.find_first_of(U"ab \u200B"), std::u32string::npos);
  EXPECT_NE(fonts.asked.find(U'\u30A2'), std::u32string::npos);
  EXPECT_EQ(Shown(u"\u30A2", options), u"\u30A2");
}

// Combining marks past the three one character shows are escaped, so a
// stack of hundreds shows its number and stays in its row.
TEST(DisplayTextMarks, EscapesAStackBeyondThreeMarks) {
  std::u16string text = u"a";
  text.append(200, u'\u0301');
  std::u16string expected = u"a\u0301\u0301\u0301";
  for (int i = 3; i < 200; ++i) expected += u"〓0301〓";
  EXPECT_EQ(Shown(text), expected);
}

// With the look-alike mark, the characters that are not their own
// skeleton are escaped, and ASCII and the characters that are stay.
TEST(DisplayTextLookAlikes, EscapesWhatIsNotItsOwnSkeleton) {
  const vcl::DisplayOptions marked{.markLookAlikes = true};
  EXPECT_EQ(Shown(u"\u0455shd", marked), u"〓0455〓shd");
  EXPECT_EQ(Shown(u"\u0455shd"), u"\u0455shd");
  EXPECT_EQ(Shown(u"caf\u00E9", marked), u"caf〓00E9〓");
  EXPECT_EQ(Shown(u"cafe\u0301", marked), u"cafe\u0301");
  EXPECT_EQ(Shown(u"rn0Il", marked), u"rn0Il");
  EXPECT_EQ(Shown(u"\uD55C", marked), u"〓D55C〓");
}

std::vector<bool> MarksOf(const std::vector<std::u16string_view>& names) {
  vcl::LookAlikeNames lookAlikes;
  lookAlikes.Find(names.size(), [&](std::size_t i) { return names[i]; });
  std::vector<bool> marks;
  for (std::size_t i = 0; i < names.size(); ++i) marks.push_back(lookAlikes.Marked(i));
  EXPECT_FALSE(lookAlikes.Marked(names.size()));
  return marks;
}

TEST(LookAlikeNamesTest, MarksNamesThatShareASkeletonWithADifferentName) {
  EXPECT_EQ(MarksOf({u"sshd", u"\u0455shd", u"bash", u"sshd"}),
            (std::vector<bool>{true, true, false, true}));
  // Canonical equivalents, and marks in another order that draws the same.
  EXPECT_EQ(MarksOf({u"caf\u00E9", u"cafe\u0301", u"caf\u00E8"}),
            (std::vector<bool>{true, true, false}));
  EXPECT_EQ(MarksOf({u"a\u0323\u0301", u"a\u0301\u0323", u"\u30A2"}),
            (std::vector<bool>{true, true, false}));
  // A Hangul syllable and its jamo.
  EXPECT_EQ(MarksOf({u"\uD55C", u"\u1112\u1161\u11AB", u"\uD558"}),
            (std::vector<bool>{true, true, false}));
  // An ASCII name whose skeleton is longer than itself, or not ASCII.
  EXPECT_EQ(MarksOf({u"m", u"\u217F", u"mm", u"rn"}), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(MarksOf({u"50%", u"5O\u00BA/\u2080", u"%"}), (std::vector<bool>{true, true, false}));
  // The same name twice (two processes of one program) is no look-alike.
  EXPECT_EQ(MarksOf({u"\u0455shd", u"\u0455shd"}), (std::vector<bool>{false, false}));
  // Two names of ASCII alone are not compared: "rn" and "m" are told
  // apart, in a table of ASCII names or not.
  EXPECT_EQ(MarksOf({u"rn", u"m", u"I1", u"ll"}), (std::vector<bool>(4, false)));
  EXPECT_EQ(MarksOf({u"rn", u"m", u"\u0455", u"s"}), (std::vector<bool>{false, false, true, true}));
}

TEST(LookAlikeNamesTest, ClearForgetsTheMarks) {
  vcl::LookAlikeNames lookAlikes;
  const std::u16string_view names[] = {u"sshd", u"\u0455shd"};
  lookAlikes.Find(2, [&](std::size_t i) { return names[i]; });
  ASSERT_TRUE(lookAlikes.Marked(1));
  lookAlikes.Clear();
  EXPECT_FALSE(lookAlikes.Marked(1));
  lookAlikes.Find(0, [&](std::size_t i) { return names[i]; });
  EXPECT_FALSE(lookAlikes.Marked(0));
}

// The table both views are tested with, through the rule as a view applies
// it to one refresh: each name's look-alike mark, then its copy, bytes read
// as the Linux program reads them and as the Windows program does.
TEST(DisplayTextNamesAsShown, EveryNameShowsAsTheTableSaysAndNoTwoAlike) {
  const auto& table = testing_support::kNamesAsShown;
  vcl::LookAlikeNames lookAlikes;
  lookAlikes.Find(std::size(table), [&](std::size_t i) { return table[i].name; });
  for (const bool undecodedBytes : {false, true}) {
    std::vector<std::u16string> shownOnce;
    for (std::size_t i = 0; i < std::size(table); ++i) {
      SCOPED_TRACE(i);
      const vcl::DisplayOptions options{.markLookAlikes = lookAlikes.Marked(i),
                                        .undecodedBytes = undecodedBytes};
      const std::u16string shown = Shown(table[i].name, options);
      EXPECT_EQ(shown, testing_support::ShownBy(table[i], undecodedBytes));
      EXPECT_EQ(std::count(shownOnce.begin(), shownOnce.end(), shown), 0);
      shownOnce.push_back(shown);
    }
  }
}

}  // namespace
