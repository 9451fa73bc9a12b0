#include "utf.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace proclist {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

struct Utf8Case {
  std::string_view utf8;
  std::u16string_view utf16;
};

class UtfFromUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(UtfFromUtf8, DecodesOrReplacesEachIllFormedSequenceOnce) {
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, UtfFromUtf8,
    ::testing::Values(
        Utf8Case{"", u""}, Utf8Case{"notepad.exe", u"notepad.exe"}, Utf8Case{"a\0b"sv, u"a\0b"sv},
        Utf8Case{"\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xBB\xE3\x82\xB9", u"プロセス"},
        Utf8Case{"\xC3\xA9", u"\u00E9"}, Utf8Case{"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        Utf8Case{"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", u"\u007F\u0080\u07FF\u0800\uFFFF"},
        Utf8Case{"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\xD800\xDC00\xDBFF\xDFFF"}));

// One U+FFFD per maximal subpart of an ill-formed sequence, as Unicode
// recommends; the bytes after it decode normally.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, UtfFromUtf8,
    ::testing::Values(Utf8Case{"\x80", u"\uFFFD"},
                      Utf8Case{"a\xFF"
                               "b",
                               u"a\uFFFDb"},
                      Utf8Case{"\xF5\x80", u"\uFFFD\uFFFD"},
                      // Overlong forms.
                      Utf8Case{"\xC0\xAF", u"\uFFFD\uFFFD"}, Utf8Case{"\xC1\xBF", u"\uFFFD\uFFFD"},
                      Utf8Case{"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      // Surrogates encoded in UTF-8, and a value past U+10FFFF.
                      Utf8Case{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"\xED\xBF\xBFx", u"\uFFFD\uFFFD\uFFFDx"},
                      Utf8Case{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      // A sequence cut short, at the end or before another character.
                      Utf8Case{"ab\xE3\x81", u"ab\uFFFD"}, Utf8Case{"\xF0\x9F\x98", u"\uFFFD"},
                      Utf8Case{"\xE3\x81z", u"\uFFFDz"},
                      Utf8Case{"\xF0\x9F\xE3\x83\x97", u"\uFFFDプ"}, Utf8Case{"\xC3", u"\uFFFD"}));

TEST(UtfAppend, AppendsToWhatIsThere) {
  std::u16string out = u"x=";
  AppendUtf8AsUtf16("\xE6\x97\xA5", out);
  EXPECT_EQ(out, u"x=日");
}

TEST(UtfToUtf8, EncodesAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E9日\U0001F600"), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(u"\xD800"), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00"
                        "a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D"
                        "a"),
            "\xEF\xBF\xBD"
            "a");
  // A low then a high surrogate is no pair.
  EXPECT_EQ(Utf16ToUtf8(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UtfReplacementCharacter, BothSpellingsAreTheSameCharacter) {
  EXPECT_EQ(Utf8ToUtf16(kReplacementCharacterUtf8), std::u16string(1, kReplacementCharacter));
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, kReplacementCharacter)), kReplacementCharacterUtf8);
}

// Each ASCII byte stays itself, NUL and DEL included; each other byte is
// one replacement character, never a Latin-1 letter.
TEST(UtfFromAscii, KeepsAsciiAndReplacesEveryOtherByte) {
  EXPECT_EQ(AsciiToUtf16(""), u"");
  EXPECT_EQ(AsciiToUtf16("ntdll.dll"), u"ntdll.dll");
  EXPECT_EQ(AsciiToUtf16("a\0\x7F"sv), u"a\0\x7F"sv);
  EXPECT_EQ(AsciiToUtf16("ntdll\xC3\xA9.dll\x80"), u"ntdll\uFFFD\uFFFD.dll\uFFFD");
}

TEST(UtfRoundTrip, WellFormedTextSurvivesBothWays) {
  const std::u16string text =
      u"\0\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFD\uFFFF\U00010000\U0010FFFF"
      u"イメージ名 CPU時間"s;
  const std::string utf8 = Utf16ToUtf8(text);
  EXPECT_EQ(Utf8ToUtf16(utf8), text);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
}

}  // namespace
}  // namespace proclist
