// What a refresh repaints: when the row count stays, only the cells whose
// text changed (most refreshes change a few cells of a few busy processes);
// when it changes, every visible row. Either way the window then shows
// exactly what a whole repaint of the new rows shows, and screen readers
// are told of the new texts (refresh_rule_test.cpp has where the list is
// left).
#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "form_fixture.h"

namespace proclist::testing {
namespace {

using Cell = std::pair<int, int>;  // row, column

// The view's delegate, noting each cell it is asked to paint.
class PaintedCells final : public QAbstractItemDelegate {
 public:
  explicit PaintedCells(QAbstractItemDelegate& drawer) : drawer_(drawer) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    cells.insert({index.row(), index.column()});
    drawer_.paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return drawer_.sizeHint(option, index);
  }

  mutable std::set<Cell> cells;

 private:
  QAbstractItemDelegate& drawer_;
};

constexpr int kRows = 40;  // more than the list shows at its size
constexpr int kThreadsColumn = 3;

Snapshot WithThreads(Snapshot snapshot, std::initializer_list<int> rows) {
  for (const int row : rows) snapshot[static_cast<std::size_t>(row)].threadCount = 5;
  return snapshot;
}

class ListRepaintTest : public FormTest {
 public:
  ~ListRepaintTest() override {
    if (painted_) List().setItemDelegate(own_);
  }

 protected:
  // The rows the list shows in its viewport now.
  std::set<int> VisibleRows() const {
    std::set<int> rows;
    for (int row = 0; row < Model().rowCount(); ++row) {
      if (List().viewport()->rect().intersects(List().visualRect(Model().index(row, 0)))) {
        rows.insert(row);
      }
    }
    return rows;
  }

  // The list as the window shows it now, against the list painted whole.
  void ExpectShownAsPaintedWhole() const {
    QCoreApplication::processEvents();
    QWidget& viewport = *List().viewport();
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(Window().winId(), viewport.mapTo(&Window(), QPoint()).x(),
                                          viewport.mapTo(&Window(), QPoint()).y(), viewport.width(),
                                          viewport.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage whole = viewport.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, whole);
  }

  // Shows the form with `first`'s rows, refreshes it once to the same rows
  // (the list has no current row after a refresh), then clicks the refresh
  // button over `second`, noting what the list paints for it.
  void RefreshFrom(const Snapshot& first, Snapshot second) {
    ServeSnapshots({first, first, std::move(second)});
    CreateAndShowForm();
    ClickRefresh();
    ClickRefresh();
  }

  // Clicks the refresh button and lets the list repaint, noting each cell
  // it paints.
  void ClickRefresh() {
    if (!painted_) {
      // A new delegate, the window becoming active and the focus moving to
      // the button each repaint the whole list by themselves.
      own_ = List().itemDelegate();
      painted_.emplace(*own_);
      List().setItemDelegate(&*painted_);
      Window().activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
      Button().setFocus();
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
    }
    painted_->cells.clear();
    QTest::mouseClick(&Button(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    paintedCells_ = std::exchange(painted_->cells, {});
  }

  std::set<int> PaintedRows() const {
    std::set<int> rows;
    for (const Cell& cell : paintedCells_) rows.insert(cell.first);
    return rows;
  }

  std::set<Cell> paintedCells_;

 private:
  QAbstractItemDelegate* own_ = nullptr;
  std::optional<PaintedCells> painted_;
};

struct RefreshCase {
  const char* name;
  Snapshot second;
  // The rows a refresh from NumberedProcesses(kRows) to `second` repaints;
  // empty for every visible row.
  std::function<std::set<int>(const std::set<int>& visible)> repainted;
};

void PrintTo(const RefreshCase& c, std::ostream* out) {
  *out << c.name;
}

class ListRefreshRepaintTest : public ListRepaintTest,
                               public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(ListRefreshRepaintTest, RepaintsTheChangedRowsOnlyAndShowsTheNewTexts) {
  const RefreshCase& c = GetParam();
  RefreshFrom(NumberedProcesses(kRows), c.second);
  const std::set<int> visible = VisibleRows();
  ASSERT_FALSE(visible.empty());

  EXPECT_EQ(PaintedRows(), c.repainted(visible));
  ASSERT_EQ(Model().rowCount(), static_cast<int>(c.second.size()));
  for (int row = 0; row < Model().rowCount(); ++row) {
    const auto& record = c.second[static_cast<std::size_t>(row)];
    EXPECT_EQ(Model().index(row, 0).data().toString().toStdU16String(), record.name);
    EXPECT_EQ(Model().index(row, kThreadsColumn).data().toString(),
              QString::number(record.threadCount));
  }
  EXPECT_EQ(Label().text(),
            QString::fromStdU16String(u"プロセス数 : ") + QString::number(c.second.size()));
  ExpectShownAsPaintedWhole();
}

const auto kNone = [](const std::set<int>&) { return std::set<int>{}; };
const auto kAllVisible = [](const std::set<int>& visible) { return visible; };

INSTANTIATE_TEST_SUITE_P(
    Refreshes, ListRefreshRepaintTest,
    ::testing::Values(RefreshCase{"SameTexts", NumberedProcesses(kRows), kNone},
                      RefreshCase{"OneRowChanged", WithThreads(NumberedProcesses(kRows), {2}),
                                  [](const std::set<int>&) { return std::set<int>{2}; }},
                      RefreshCase{"TwoRowsChanged", WithThreads(NumberedProcesses(kRows), {0, 7}),
                                  [](const std::set<int>&) {
                                    return std::set<int>{0, 7};
                                  }},
                      RefreshCase{"RowBelowTheViewChanged",
                                  WithThreads(NumberedProcesses(kRows), {kRows - 1}), kNone},
                      RefreshCase{"OneRowMore", NumberedProcesses(kRows + 1), kAllVisible},
                      RefreshCase{"FewerRowsThanShown", NumberedProcesses(3), kAllVisible}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListRepaintTest, AChangeRepaintsOnlyTheCellThatChanged) {
  RefreshFrom(NumberedProcesses(kRows), WithThreads(NumberedProcesses(kRows), {2}));
  EXPECT_EQ(paintedCells_, (std::set<Cell>{{2, kThreadsColumn}}));
}

TEST_F(ListRepaintTest, RowsScrolledIntoViewShowTheirNewTexts) {
  const Snapshot rows = NumberedProcesses(kRows);
  const Snapshot lastChanged = WithThreads(rows, {kRows - 1});
  ServeSnapshots({rows, rows, lastChanged, WithThreads(rows, {kRows - 1, 0}),
                  WithThreads(rows, {kRows - 2, 0})});
  CreateAndShowForm();
  ClickRefresh();
  ClickRefresh();  // the last row changes, out of view
  EXPECT_TRUE(PaintedRows().empty());

  List().scrollToBottom();
  QCoreApplication::processEvents();
  const std::set<int> visible = VisibleRows();
  ASSERT_TRUE(visible.contains(kRows - 1));
  ASSERT_FALSE(visible.contains(0));
  ExpectShownAsPaintedWhole();

  // The rows scrolled into view were not kept as they were shown: the next
  // refresh repaints them, though only a row now out of view changed ...
  ClickRefresh();
  EXPECT_EQ(PaintedRows(), visible);
  ExpectShownAsPaintedWhole();
  // ... and keeps them, so the one after repaints only what changed.
  ClickRefresh();
  EXPECT_EQ(PaintedRows(), (std::set<int>{kRows - 2, kRows - 1}));
  ExpectShownAsPaintedWhole();
}

// Screen readers learn of a change through the model's dataChanged (the
// view passes it on to them) and read the cell's new text.
TEST_F(ListRepaintTest, TellsTheViewAndScreenReadersOfEachChangedCell) {
  ServeSnapshots({NumberedProcesses(kRows), WithThreads(NumberedProcesses(kRows), {2})});
  CreateAndShowForm();
  QSignalSpy changes(&Model(), &QAbstractItemModel::dataChanged);
  QSignalSpy resets(&Model(), &QAbstractItemModel::modelReset);

  QTest::mouseClick(&Button(), Qt::LeftButton);

  EXPECT_EQ(resets.count(), 0);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>(), Model().index(2, kThreadsColumn));
  EXPECT_EQ(changes[0][1].value<QModelIndex>(), Model().index(2, kThreadsColumn));
  QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(&List());
  ASSERT_NE(accessible, nullptr);
  QAccessibleInterface* const cell = accessible->tableInterface()->cellAt(2, kThreadsColumn);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name), u"5");
}

// The count's label is repainted only when the count changes.
TEST_F(ListRepaintTest, TheLabelIsRepaintedOnlyWhenTheCountChanges) {
  const Snapshot rows = NumberedProcesses(kRows);
  ServeSnapshots({rows, rows, rows, NumberedProcesses(kRows + 1)});
  CreateAndShowForm();
  ClickRefresh();
  PaintCounter counter;
  Label().installEventFilter(&counter);
  for (const bool countChanges : {false, true}) {
    SCOPED_TRACE(countChanges);
    counter.paints = 0;
    ClickRefresh();
    EXPECT_EQ(counter.paints > 0, countChanges);
  }
  Label().removeEventFilter(&counter);
}

}  // namespace
}  // namespace proclist::testing
