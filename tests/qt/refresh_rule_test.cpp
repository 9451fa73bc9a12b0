// Where a refresh leaves the list: the first visible row kept (clamped to
// the new count), nothing selected and no current row. The cases are the
// ones the Windows window is tested against.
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

TEST_P(RefreshRuleTest, KeepsTheFirstVisibleRowAndEndsTheSelection) {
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
  EXPECT_FALSE(List().currentIndex().isValid());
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

INSTANTIATE_TEST_SUITE_P(Refreshes, RefreshRuleTest,
                         ::testing::ValuesIn(testing_support::kRefreshRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace proclist::testing
