#include "utf.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/name_bytes.h"

namespace proclist {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

struct Utf8Case {
  std::string_view utf8;
  std::u16string_view utf16;
};

class UtfFromUtf8 : public ::testing::TestWithParam<Utf8Case> {};
class UtfFromNameBytes : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(UtfFromNameBytes, DecodesOrKeepsEachByteOfAnIllFormedSequence) {
  std::u16string out;
  AppendNameBytesAsUtf16(GetParam().utf8, out);
  EXPECT_EQ(out, GetParam().utf16);
}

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

// A name's bytes: well-formed sequences decode, and every byte of an
// ill-formed one is kept on its own as U+DC00 + byte.
INSTANTIATE_TEST_SUITE_P(
    NameBytes, UtfFromNameBytes,
    ::testing::Values(Utf8Case{"sshd", u"sshd"}, Utf8Case{"\xE3\x80\x93", u"\u3013"},
                      Utf8Case{"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
                      Utf8Case{"\xEF\xBF\xBD", u"\uFFFD"}, Utf8Case{"\x80", u"\xDC80"},
                      Utf8Case{"\xFF", u"\xDCFF"},
                      // A character cut short, as the kernel cuts a name at
                      // 15 bytes, keeps both bytes it has.
                      Utf8Case{"abcdefghijklm\xE3\x80", u"abcdefghijklm\xDCE3\xDC80"},
                      // The byte after a fault starts a character of its own.
                      Utf8Case{"\xE3\xE3\x80\x93", u"\xDCE3\u3013"}, Utf8Case{"\xC3z", u"\xDCC3z"},
                      // Overlong forms and encoded surrogates, byte by byte.
                      Utf8Case{"\xC0\xAF", u"\xDCC0\xDCAF"},
                      Utf8Case{"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                      Utf8Case{"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"}));

// Every name of up to two bytes, and of three and four from bytes that meet
// at the edges of well-formed sequences, reads back into its own bytes from
// no more units than it has bytes: no two names read alike.
TEST(UtfFromNameBytesAll, KeepsEveryByteInNoMoreUnitsThanBytes) {
  std::vector<std::string> names;
  for (int a = 0; a < 256; ++a) {
    names.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) names.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  constexpr std::string_view kEdges =
      "a\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF";
  for (const char a : kEdges) {
    for (const char b : kEdges) {
      for (const char c : kEdges) {
        names.push_back({a, b, c});
        for (const char d : kEdges) names.push_back({a, b, c, d});
      }
    }
  }
  for (const std::string& name : names) {
    std::u16string units = u"x";
    AppendNameBytesAsUtf16(name, units);
    ASSERT_EQ(units.front(), u'x');
    const std::u16string_view appended = std::u16string_view(units).substr(1);
    ASSERT_LE(appended.size(), name.size());
    ASSERT_EQ(testing_support::NameBytesOf(appended), name);
  }
}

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
