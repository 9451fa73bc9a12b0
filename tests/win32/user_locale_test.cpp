// The thousands separator from the user's locale: read at start-up and
// again when the system's settings change.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "gui_test_support.h"
#include "platform_hooks.h"
#include "vcl/sysutils.h"
#include "vcl/win32/wide_text.h"

namespace win32_testing {
namespace {

std::wstring CurrentSeparator() {
  wchar_t text[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, 8);
  return text;
}

// Changes the user's separator for one test and puts it back after.
class UserSeparator {
 public:
  UserSeparator() : saved_(CurrentSeparator()) {}
  ~UserSeparator() { Set(saved_.c_str()); }
  UserSeparator(const UserSeparator&) = delete;
  UserSeparator& operator=(const UserSeparator&) = delete;
  static bool Set(const wchar_t* separator) {
    return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator) != FALSE;
  }

 private:
  std::wstring saved_;
};

struct SeparatorCase {
  const char* name;
  const wchar_t* separator;

  // Test names and messages show the case by its name.
  friend void PrintTo(const SeparatorCase& value, std::ostream* out) { *out << value.name; }
};

class UserLocaleTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(UserLocaleTest, ReadsTheUsersSeparator) {
  UserSeparator restore;
  ASSERT_TRUE(UserSeparator::Set(GetParam().separator));
  EXPECT_EQ(vcl::win32::ToWide(proclist::ReadUserThousandSeparator()), GetParam().separator);
}

// Up to three characters, the most Windows accepts.
INSTANTIATE_TEST_SUITE_P(
    Separators, UserLocaleTest,
    ::testing::Values(SeparatorCase{"FullStop", L"."}, SeparatorCase{"Apostrophe", L"'"},
                      SeparatorCase{"Space", L" "}, SeparatorCase{"NoBreakSpace", L"\u00A0"},
                      SeparatorCase{"ThreeCharacters", L"..."}),
    [](const ::testing::TestParamInfo<SeparatorCase>& info) { return info.param.name; });

using SettingChangeTest = FormTest;

TEST_F(SettingChangeTest, TheNextRefreshUsesTheChangedSeparator) {
  ShowForm();
  UserSeparator restore;
  ASSERT_TRUE(UserSeparator::Set(L"'"));
  SendMessageW(FormWindow(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(vcl::FormatSettings().ThousandSeparator, u"'");

  SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
  PumpMessages();
  // This test's own process holds well over a megabyte, so its memory cell
  // has a separator (other processes may be starting and hold less).
  const std::wstring ownPid = std::to_wstring(GetCurrentProcessId());
  const std::vector<std::vector<std::wstring>> rows = ListRows(ListWindow());
  const auto own =
      std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row[1] == ownPid; });
  ASSERT_NE(own, rows.end());
  EXPECT_NE((*own)[2].find(L'\''), std::wstring::npos) << Narrow((*own)[2]);

  ASSERT_TRUE(UserSeparator::Set(L","));
  SendMessageW(FormWindow(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(vcl::FormatSettings().ThousandSeparator, u",");
}

}  // namespace
}  // namespace win32_testing
