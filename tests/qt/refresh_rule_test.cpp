// Where a refresh leaves the list: the first visible row and the current row
// kept (clamped to the new count), nothing selected, and the keyboard going
// on from the kept row. The cases are the ones the Windows window is tested
// against.
#include <QTest>
#include <string>

#include "form_fixture.h"
#include "support/refresh_cases.h"

namespace proclist::testing {
namespace {

using testing_support::NumberedRows;

class RefreshRuleTest : public FormTest,
                        public ::testing::WithParamInterface<testing_support::RefreshRuleCase> {
 protected:
  int TopRow() const {
    const QModelIndex top = List().indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
  }
};

TEST_P(RefreshRuleTest, KeepsTheFirstVisibleAndCurrentRowsAndEndsTheSelection) {
  const testing_support::RefreshRuleCase& c = GetParam();
  ServeSnapshots({NumberedRows(c.rowsBefore, 0), NumberedRows(c.rowsAfter, 1)});
  CreateAndShowForm();
  List().setFocus();
  List().scrollTo(Model().index(c.topBefore, 0), QAbstractItemView::PositionAtTop);
  QCoreApplication::processEvents();
  ASSERT_EQ(TopRow(), c.topBefore);
  if (c.selected >= 0) {
    List().selectionModel()->setCurrentIndex(
        Model().index(c.selected, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(List().selectionModel()->hasSelection());
  }

  QTest::mouseClick(&Button(), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(Model().rowCount(), c.rowsAfter);
  EXPECT_FALSE(List().selectionModel()->hasSelection());
  EXPECT_EQ(List().currentIndex().row(), c.currentAfter);
  const int top = TopRow();
  if (c.topAfter == testing_support::kToTheEnd) {
    EXPECT_LT(top, c.topBefore);
    List().scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(TopRow(), top) << "not scrolled to the end";
  } else {
    EXPECT_EQ(top, c.topAfter);
  }
}

// The next arrow key goes on from the kept row, as it would have without the
// refresh, and selects the row it moves to: Down, or Up from the last row.
TEST_P(RefreshRuleTest, AnArrowKeyAfterARefreshMovesFromTheKeptRow) {
  const testing_support::RefreshRuleCase& c = GetParam();
  if (c.selected < 0 || c.rowsAfter < 2) GTEST_SKIP() << "no row to keep or to move to";
  ServeSnapshots({NumberedRows(c.rowsBefore, 0), NumberedRows(c.rowsAfter, 1)});
  CreateAndShowForm();
  List().setFocus();
  List().selectionModel()->setCurrentIndex(
      Model().index(c.selected, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

  QTest::mouseClick(&Button(), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(List().currentIndex().row(), c.currentAfter);
  const bool up = c.currentAfter == c.rowsAfter - 1;
  QTest::keyClick(&List(), up ? Qt::Key_Up : Qt::Key_Down);
  const int next = c.currentAfter + (up ? -1 : 1);
  EXPECT_EQ(List().currentIndex().row(), next);
  const QModelIndexList selected = List().selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front().row(), next);
}

INSTANTIATE_TEST_SUITE_P(Refreshes, RefreshRuleTest,
                         ::testing::ValuesIn(testing_support::kRefreshRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace proclist::testing
