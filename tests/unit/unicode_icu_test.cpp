// The generated Unicode tables against ICU itself, where the program's
// build machine has it (Linux): every code point's properties and
// skeleton as the tables give them, and the look-alike names of a table as
// ICU's skeletons of whole names find them.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/names_as_shown.h"
#include "vcl/look_alikes.h"
#include "vcl/unicode_properties.h"

namespace {

using vcl::unicode::Properties;

// Owns one ICU checker from construction to destruction. It can't be copied, because two owners
// would close the same checker twice. Each test opens one and reuses it for its whole run instead
// of opening one per character.
class Spoof {
 public:
  Spoof() {
    // ICU functions return at once when handed a status that already holds a failure, so each call
    // here starts from U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    checker_ = uspoof_open(&status);
    EXPECT_TRUE(U_SUCCESS(status));
  }
  ~Spoof() { uspoof_close(checker_); }
  Spoof(const Spoof&) = delete;
  Spoof& operator=(const Spoof&) = delete;

  // Gives the skeleton ICU forms for a whole text. The buffer has 20 units for each unit of input
  // and 20 more, so one unit gets 40 and an empty text still has room. A skeleton that doesn't fit
  // sets a failing status, which fails the test instead of passing as a shortened text.
  std::u16string Skeleton(std::u16string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    std::u16string out(text.size() * 20 + 20, u'\0');
    const int32_t length =
        uspoof_getSkeleton(checker_, 0, text.data(), static_cast<int32_t>(text.size()), out.data(),
                           static_cast<int32_t>(out.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    // After a failure the length can't be relied on, since on overflow it is the size needed and
    // exceeds the buffer; the result is then empty.
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
  }

 private:
  USpoofChecker* checker_ = nullptr;
};

// Encodes one code point. The macro checks nothing and advances length by the units it writes, at
// most two: U+0041 leaves length 1, U+1F600 becomes D83D DE00 and leaves 2.
std::u16string Utf16(UChar32 c) {
  std::u16string text(2, u'\0');
  int32_t length = 0;
  U16_APPEND_UNSAFE(text.data(), length, c);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Run against an ICU of another Unicode version, the comparisons below could fail on characters
// added or changed between the two; this test names that cause directly.
TEST(UnicodeTablesAgainstIcu, TheTablesAreOfIcusUnicodeVersion) {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, text);
  EXPECT_EQ(vcl::unicode::kUnicodeVersion, text);
}

// Each property the rule reads, over every code point.
TEST(UnicodeTablesAgainstIcu, EveryCodePointHasTheProperties) {
  int mismatches = 0;
  // Stops after 20 mismatches, so that a wrong table doesn't print a failure for every code point.
  for (UChar32 c = 0; c <= 0x10FFFF && mismatches < 20; ++c) {
    const std::uint8_t bits = Properties(static_cast<char32_t>(c));
    const bool escaped = (bits & vcl::unicode::kEscapedBit) != 0;
    const auto type = static_cast<UCharCategory>(u_charType(c));
    const auto direction = static_cast<UCharDirection>(u_charDirection(c));
    bool expectEscaped = false;
    switch (type) {
      case U_CONTROL_CHAR:
      case U_FORMAT_CHAR:
      case U_SURROGATE:
      case U_PRIVATE_USE_CHAR:
      case U_UNASSIGNED:
      case U_LINE_SEPARATOR:
      case U_PARAGRAPH_SEPARATOR:
        expectEscaped = true;
        break;
      case U_SPACE_SEPARATOR:
        // U+0020 is the one space left as it is; others of the category, such as U+00A0 and
        // U+3000, must be escaped.
        expectEscaped = c != 0x20;
        break;
      default:
        // Some default ignorables have an ordinary category, as U+3164 is a letter, so the
        // category alone would miss them. U+2800 and U+3013 aren't default ignorable and have to
        // be named.
        expectEscaped = u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0 ||
                        c == 0x2800 || c == 0x3013;
        break;
    }
    // Escaping takes precedence over the other two bits: U+200F is right-to-left by direction but
    // a format character by category, so it must carry the escaped bit alone.
    const bool expectRightToLeft =
        !expectEscaped && (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ||
                           direction == U_ARABIC_NUMBER);
    // Spacing marks, such as U+0903, aren't counted as combining.
    const bool expectCombining =
        !expectEscaped && (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK);
    const bool ok =
        escaped == expectEscaped &&
        ((bits & vcl::unicode::kRightToLeftBit) != 0) == expectRightToLeft &&
        ((bits & vcl::unicode::kCombiningBit) != 0) == expectCombining &&
        vcl::unicode::CombiningClass(static_cast<char32_t>(c)) == u_getCombiningClass(c);
    if (!ok) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << c << " bits " << static_cast<int>(bits);
    }
  }
  // The first value past the last code point must read as having no properties.
  EXPECT_EQ(Properties(0x110000), 0);
}

TEST(UnicodeTablesAgainstIcu, EveryCharacterHasIcusSkeleton) {
  const Spoof spoof;
  int mismatches = 0;
  for (UChar32 c = 0; c <= 0x10FFFF && mismatches < 20; ++c) {
    // A lone surrogate is no well-formed text to hand to ICU, and unassigned code points aren't
    // compared either.
    if (U_IS_SURROGATE(c) || u_charType(c) == U_UNASSIGNED) continue;
    const std::u16string text = Utf16(c);
    std::u32string table;
    vcl::unicode::AppendSkeleton(static_cast<char32_t>(c), table);
    std::u16string tableUnits;
    for (const char32_t point : table) tableUnits += Utf16(static_cast<UChar32>(point));
    const std::u16string expected = spoof.Skeleton(text);
    // OwnSkeleton is held to both directions: true where ICU returns the character unchanged,
    // false where it returns anything else.
    if (tableUnits != expected ||
        vcl::unicode::OwnSkeleton(static_cast<char32_t>(c)) != (expected == text)) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << c;
    }
  }
}

// True for an empty name as well.
bool Ascii(std::u16string_view name) {
  return std::all_of(name.begin(), name.end(), [](char16_t unit) { return unit < 0x80; });
}

// The names a table marks are those whose whole-name skeleton, as ICU
// forms it, a different name shares, one of the two not ASCII.
TEST(UnicodeTablesAgainstIcu, LookAlikeNamesAreThoseOfEqualIcuSkeletons) {
  std::vector<std::u16string_view> names;
  for (const auto& entry : testing_support::kNamesAsShown) names.push_back(entry.name);
  // Many of these come in groups that test one point: marks in either order, composed and
  // decomposed forms, a Hangul syllable and its jamo. "rn" and "m" share a skeleton but are both
  // ASCII, so neither marks the other.
  for (const std::u16string_view more : {u"a\u0323\u0301",
                                         u"a\u0301\u0323",
                                         u"\u1EA1\u0301",
                                         u"\u00E1\u0323",
                                         u"\u30AC",
                                         u"\u30AB\u3099",
                                         u"\u529B\u3099",
                                         u"sshd\u0307",
                                         u"\u1E61hd",
                                         u"ſshd",
                                         u"rn",
                                         u"m",
                                         u"\u217Fn",
                                         u"\uFF4D",
                                         u"%",
                                         u"\u00BA/\u2080",
                                         u"50%",
                                         u"5O\u00BA/\u2080",
                                         u"ls",
                                         u"\u217Cs",
                                         u"\uD55C",
                                         u"\u1112\u1161\u11AB",
                                         u"\uD558",
                                         u"\u1112\u1161"}) {
    names.push_back(more);
  }
  const Spoof spoof;
  std::vector<std::u16string> skeletons;
  skeletons.reserve(names.size());
  for (const std::u16string_view name : names) skeletons.push_back(spoof.Skeleton(name));
  vcl::LookAlikeNames lookAlikes;
  // Marked takes the same indexes as this accessor, so names must keep its order until the checks
  // below are done.
  lookAlikes.Find(names.size(), [&](std::size_t i) { return names[i]; });
  bool anyMarked = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    bool shared = false;
    // Compares every pair. The test for different names rules out a name against itself and also a
    // second copy of it in the list.
    for (std::size_t j = 0; j < names.size(); ++j) {
      // Two names of ASCII alone are left to each other.
      shared = shared || (skeletons[i] == skeletons[j] && names[i] != names[j] &&
                          !(Ascii(names[i]) && Ascii(names[j])));
    }
    EXPECT_EQ(lookAlikes.Marked(i), shared) << i;
    anyMarked = anyMarked || shared;
  }
  // Without a shared skeleton in the list, a Find that marks nothing would pass.
  EXPECT_TRUE(anyMarked);
}

}  // namespace
