// F5 refreshes the window wherever the focus is, as the button does; with a
// modifier held it is another key, and no other key refreshes.
#include <gtest/gtest.h>

#include <QTest>
#include <ostream>
#include <string>

#include "form_fixture.h"

namespace proclist::testing {
namespace {

// Each case runs the form over two snapshots of different length, 2 rows and then 5, and sends one
// key click to the list or the button. Showing the form uses up the first snapshot, so a refresh
// can only bring the second. The label's text, the model's row count and the number of snapshots
// filled must then agree on whether the key refreshed.
enum class Focus { kList, kButton };

struct FormKeyCase {
  const char* name;
  Focus focus;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool refreshes;
  friend void PrintTo(const FormKeyCase& keyCase, std::ostream* out) { *out << keyCase.name; }
};

class FormKeyTest : public FormTest, public ::testing::WithParamInterface<FormKeyCase> {};

TEST_P(FormKeyTest, RefreshesOnF5Alone) {
  const FormKeyCase& c = GetParam();
  ServeSnapshots({NumberedProcesses(2), NumberedProcesses(5)});
  CreateAndShowForm();
  ASSERT_EQ(Label().text().toStdU16String(), u"プロセス数 : 2");
  QWidget& focused = c.focus == Focus::kList ? static_cast<QWidget&>(List()) : Button();
  focused.setFocus(Qt::TabFocusReason);
  // Fatal, since without the focus the key click would no longer test the widget the case names.
  ASSERT_TRUE(focused.hasFocus());

  QTest::keyClick(&focused, c.key, c.modifiers);
  EXPECT_EQ(Label().text().toStdU16String(), c.refreshes ? u"プロセス数 : 5" : u"プロセス数 : 2");
  // Showing the form fills one snapshot, so 1 means the key read nothing and 2 means it refreshed
  // exactly once.
  EXPECT_EQ(FilledSnapshots(), c.refreshes ? 2 : 1);
  EXPECT_EQ(Model().rowCount(), c.refreshes ? 5 : 2);
}

// The name becomes the test's suffix, so it must be unique here and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormKeyTest,
    ::testing::Values(FormKeyCase{"F5InTheList", Focus::kList, Qt::Key_F5, Qt::NoModifier, true},
                      FormKeyCase{"F5OnTheButton", Focus::kButton, Qt::Key_F5, Qt::NoModifier,
                                  true},
                      FormKeyCase{"ShiftF5", Focus::kList, Qt::Key_F5, Qt::ShiftModifier, false},
                      FormKeyCase{"CtrlF5", Focus::kList, Qt::Key_F5, Qt::ControlModifier, false},
                      FormKeyCase{"AltF5", Focus::kButton, Qt::Key_F5, Qt::AltModifier, false},
                      FormKeyCase{"F4", Focus::kList, Qt::Key_F4, Qt::NoModifier, false},
                      FormKeyCase{"F6", Focus::kButton, Qt::Key_F6, Qt::NoModifier, false},
                      FormKeyCase{"Return", Focus::kList, Qt::Key_Return, Qt::NoModifier, false}),
    [](const ::testing::TestParamInfo<FormKeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace proclist::testing
