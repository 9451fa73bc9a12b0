#include "ascii.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace proclist {
namespace {

struct CaseBlindCase {
  std::string_view a;
  std::string_view b;
  bool equal;

  friend void PrintTo(const CaseBlindCase& value, std::ostream* out) {
    *out << '"' << value.a << "\" vs \"" << value.b << '"';
  }
};

class EqualsIgnoringAsciiCaseTest : public ::testing::TestWithParam<CaseBlindCase> {};

TEST_P(EqualsIgnoringAsciiCaseTest, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(EqualsIgnoringAsciiCase(GetParam().a, GetParam().b), GetParam().equal);
  EXPECT_EQ(EqualsIgnoringAsciiCase(GetParam().b, GetParam().a), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EqualsIgnoringAsciiCaseTest,
    ::testing::Values(CaseBlindCase{"", "", true}, CaseBlindCase{"ntdll.dll", "NTDLL.DLL", true},
                      CaseBlindCase{"True", "tRUE", true}, CaseBlindCase{"AZaz", "azAZ", true},
                      CaseBlindCase{"ntdll", "ntdll.dll", false},
                      CaseBlindCase{"ntdll.dll", "ntdll.dlm", false},
                      // The neighbours of the letters are no letters.
                      CaseBlindCase{"@", "`", false}, CaseBlindCase{"[", "{", false},
                      // Bytes outside ASCII fold to nothing: é and É differ.
                      CaseBlindCase{"\xC3\xA9", "\xC3\x89", false},
                      CaseBlindCase{"\xE9", "\xC9", false}));

// The letters' neighbours, digits and bytes outside ASCII stay as they are.
TEST(AsciiCase, ConvertsOnlyAsciiLetters) {
  const std::string_view text = "@AZ[`az{09\xC9\xE9";
  std::string lower;
  std::string upper;
  for (const char c : text) {
    lower += AsciiLower(c);
    upper += AsciiUpper(c);
  }
  EXPECT_EQ(lower, "@az[`az{09\xC9\xE9");
  EXPECT_EQ(upper, "@AZ[`AZ{09\xC9\xE9");
}

}  // namespace
}  // namespace proclist
