// The keys that press the focused refresh button: Space, and Enter on
// either key of the keyboard, as in the Windows program; no other key.
#include <gtest/gtest.h>

#include <QTest>
#include <ostream>
#include <string>

#include "form_fixture.h"

namespace proclist::testing {
namespace {

struct KeyCase {
  // Doubles as the last part of the test's name through the generator below, so it must be unique
  // in the suite and hold only letters, digits or underscores.
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool refreshes;
  // GoogleTest finds this friend by argument-dependent lookup and prints the name where it would
  // otherwise dump the struct's bytes.
  friend void PrintTo(const KeyCase& keyCase, std::ostream* out) { *out << keyCase.name; }
};

class ButtonKeyTest : public FormTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ButtonKeyTest, RefreshesOnlyOnAPressKey) {
  // The two counts differ so that the label tells which snapshot was read last: showing the form
  // takes the 2, a refresh takes the 5.
  ServeSnapshots({NumberedProcesses(2), NumberedProcesses(5)});
  CreateAndShowForm();
  ASSERT_EQ(Label().text().toStdU16String(), u"プロセス数 : 2");
  Button().setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(Button().hasFocus());

  QTest::keyClick(&Button(), GetParam().key, GetParam().modifiers);
  EXPECT_EQ(Label().text().toStdU16String(),
            GetParam().refreshes ? u"プロセス数 : 5" : u"プロセス数 : 2");
  // The label can't tell one refresh from two, because the last snapshot stays served; the fill
  // count can.
  EXPECT_EQ(FilledSnapshots(), GetParam().refreshes ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonKeyTest,
    ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, true},
                      KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
                      KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, true},
                      KeyCase{"Letter", Qt::Key_A, Qt::NoModifier, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace proclist::testing
