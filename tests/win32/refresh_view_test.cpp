// What a refresh leaves in the window: pixel for pixel what the window
// draws when it paints everything anew, and the list where it was (the
// first visible row and the current row kept, clamped to the new count)
// with nothing selected.
// The cases are the ones the Linux window is tested against.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui_test_support.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "support/refresh_cases.h"
#include "vcl/win32/wide_text.h"

namespace win32_testing {
namespace {

using testing_support::NumberedRows;

// The window over tables of the test's own behind the real binding.
class ServedTablesTest : public FormTest {
 protected:
  void TearDown() override {
    proclist::RebindNtQuerySystemInformationForTesting(proclist::PlatformModuleLoader());
    testing_support::FakeNativeQuery::Instance().Reset();
    FormTest::TearDown();
  }

  void Click() {
    SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
    PumpMessages();
  }
};

// Every window of the form invalidated and erased, then painted: what the
// window draws anew, from nothing. (A resize and back repaints it all too,
// but under Wine a list header that shrinks keeps its old right edge drawn.)
void RepaintWhole(HWND window) {
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();
}

// A refresh that keeps the row count repaints the rows in view whose texts
// changed, and asks for their texts only: none when nothing changed.
struct ChangedRowsCase {
  const char* name;
  std::set<int> changed;  // rows whose thread count changes, of 8
};

void PrintTo(const ChangedRowsCase& c, std::ostream* out) {
  *out << c.name;
}

class ChangedRowsTest : public ServedTablesTest,
                        public ::testing::WithParamInterface<ChangedRowsCase> {};

TEST_P(ChangedRowsTest, RepaintsOnlyTheRowsWhoseTextsChanged) {
  const ChangedRowsCase& c = GetParam();
  testing_support::Snapshot after = NumberedRows(8);
  for (const int row : c.changed) after[static_cast<std::size_t>(row)].threadCount = 9;
  testing_support::ServeSnapshots({NumberedRows(8), after});
  ShowForm();
  const HWND list = ListWindow();
  const HWND form = FormWindow();
  int listPaints = 0;
  std::set<int> rowsAsked;
  {
    SentMessageRecorder sent([&](const CWPSTRUCT& message) {
      if (message.hwnd != form || message.message != WM_NOTIFY) return;
      const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(message.lParam);
      if (info->hdr.hwndFrom == list && info->hdr.code == LVN_GETDISPINFOW) {
        rowsAsked.insert(info->item.iItem);
      }
    });
    RetrievedMessageRecorder retrieved([&](const MSG& message) {
      if (message.message == WM_PAINT && message.hwnd == list) ++listPaints;
    });
    Click();
  }
  EXPECT_EQ(rowsAsked, c.changed);
  EXPECT_EQ(listPaints, c.changed.empty() ? 0 : 1);
  EXPECT_EQ(ListItemText(list, 2, 3), c.changed.contains(2) ? L"9" : L"1");
}

INSTANTIATE_TEST_SUITE_P(Refreshes, ChangedRowsTest,
                         ::testing::Values(ChangedRowsCase{"NothingChanged", {}},
                                           ChangedRowsCase{"OneRow", {2}},
                                           ChangedRowsCase{"TwoRows", {0, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

int TopRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
}

// Scrolls `list` so that `row` is the first in view, or as near as it goes.
void ScrollTo(HWND list, int row) {
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(ListItemCount(list) - 1), FALSE);
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  PumpMessages();
}

class RepaintCaptureTest : public ServedTablesTest,
                           public ::testing::WithParamInterface<testing_support::RepaintCase> {};

TEST_P(RepaintCaptureTest, TheWindowShowsWhatAWholeRepaintDraws) {
  const testing_support::RepaintCase& c = GetParam();
  testing_support::ServeSnapshots({NumberedRows(c.rowsBefore, 0), NumberedRows(c.rowsAfter, 1)});
  ShowForm();
  ASSERT_EQ(ListItemCount(ListWindow()), c.rowsBefore);
  if (c.topBefore > 0) ScrollTo(ListWindow(), c.topBefore);
  ASSERT_EQ(TopRow(ListWindow()), c.topBefore);

  Click();
  ASSERT_EQ(ListItemCount(ListWindow()), c.rowsAfter);
  ASSERT_EQ(LabelNumber(TextOf(LabelWindow())), c.rowsAfter);
  const ClientPixels shown(FormWindow());
  RepaintWhole(FormWindow());
  const ClientPixels whole(FormWindow());
  EXPECT_EQ(shown.DifferenceFrom(whole), "");
}

INSTANTIATE_TEST_SUITE_P(Refreshes, RepaintCaptureTest,
                         ::testing::ValuesIn(testing_support::kRepaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RefreshRuleTest : public ServedTablesTest,
                        public ::testing::WithParamInterface<testing_support::RefreshRuleCase> {};

TEST_P(RefreshRuleTest, KeepsTheFirstVisibleRowAndTheCurrentRowAndEndsTheSelection) {
  const testing_support::RefreshRuleCase& c = GetParam();
  testing_support::ServeSnapshots({NumberedRows(c.rowsBefore, 0), NumberedRows(c.rowsAfter, 1)});
  ShowForm();
  const HWND list = ListWindow();
  if (c.topBefore > 0) ScrollTo(list, c.topBefore);
  ASSERT_EQ(TopRow(list), c.topBefore);
  if (c.selected >= 0) {
    LVITEMW state{};
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(c.selected),
                 reinterpret_cast<LPARAM>(&state));
    ASSERT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  }

  Click();
  ASSERT_EQ(ListItemCount(list), c.rowsAfter);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED),
            c.currentAfter);
  const int top = TopRow(list);
  if (c.topAfter == testing_support::kToTheEnd) {
    EXPECT_LT(top, c.topBefore);
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(c.rowsAfter - 1), FALSE);
    EXPECT_EQ(TopRow(list), top) << "not scrolled to the end";
  } else {
    EXPECT_EQ(top, c.topAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(Refreshes, RefreshRuleTest,
                         ::testing::ValuesIn(testing_support::kRefreshRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace win32_testing
