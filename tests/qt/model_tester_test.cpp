// The list's model by the book, watched by Qt's own model tester through
// refreshes that grow, keep, shrink and nearly empty the list: its rows
// change only inside a reset (the count at the reset's start is the old one,
// at its end the new one), and a refresh that keeps the count resets nothing.
#include <QAbstractItemModelTester>
#include <QTest>
#include <vector>

#include "form_fixture.h"
#include "support/refresh_cases.h"

namespace proclist::testing {
namespace {

using ModelTesterTest = FormTest;

TEST_F(ModelTesterTest, RowsChangeOnlyInsideAReset) {
  const std::vector<int> counts{8, 14, 14, 3, 1};
  std::vector<testing_support::Snapshot> snapshots;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    snapshots.push_back(testing_support::NumberedRows(counts[i], static_cast<int>(i)));
  }
  ServeSnapshots(snapshots);
  CreateForm();
  const QAbstractItemModelTester tester(&Model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<int> atBegin;
  std::vector<int> atEnd;
  QObject::connect(&Model(), &QAbstractItemModel::modelAboutToBeReset, &List(),
                   [&] { atBegin.push_back(Model().rowCount()); });
  QObject::connect(&Model(), &QAbstractItemModel::modelReset, &List(),
                   [&] { atEnd.push_back(Model().rowCount()); });
  int changedCells = 0;
  QObject::connect(&Model(), &QAbstractItemModel::dataChanged, &List(), [&] { ++changedCells; });

  form_->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  for (std::size_t i = 1; i < counts.size(); ++i) {
    QTest::mouseClick(&Button(), Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  EXPECT_EQ(Model().rowCount(), 1);
  // 0 -> 8 -> 14, then 14 -> 3 -> 1; 14 -> 14 is no reset.
  EXPECT_EQ(atBegin, (std::vector<int>{0, 8, 14, 3}));
  EXPECT_EQ(atEnd, (std::vector<int>{8, 14, 3, 1}));
  // The busy processes' cells changed in the refresh that kept the count.
  EXPECT_GT(changedCells, 0);
}

}  // namespace
}  // namespace proclist::testing
