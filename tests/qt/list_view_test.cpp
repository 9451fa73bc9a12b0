// The list: its columns and view settings, the rows filled when the window
// is shown and replaced by each click of the button, one reset per refresh
// that changes the row count (list_repaint_test.cpp has the others), column
// headers that never sort, and names drawn so that none can hide part of
// itself or read as another, in characters the list's own face draws.
#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <set>

#include "form_fixture.h"
#include "row_texts.h"
#include "support/names_as_shown.h"
#include "vcl/display_text.h"

using namespace Qt::StringLiterals;

namespace proclist::testing {
namespace {

using ListViewTest = FormTest;

std::u16string Count(int rows) {
  return u"プロセス数 : " + QString::number(rows).toStdU16String();
}

// The texts of ThreeProcesses(): the idle process has no name; 36e9 ticks
// of 100 ns are an hour.
std::vector<std::vector<std::u16string>> ThreeProcessTexts() {
  const std::u16string& separator = vcl::FormatSettings().ThousandSeparator;
  return {
      {u"System Idel Process", u"systemd", u"エディタ"},
      {u"0", u"1", u"30"},
      {u"0 KB", u"12" + separator + u"288 KB", u"400 KB"},
      {u"2", u"1", u"7"},
      {u"1:00:00", u"0:00:00", u"0:00:01"},
  };
}

TEST_F(ListViewTest, HasTheFiveColumnsOfTheFormDescription) {
  CreateForm();
  struct Column {
    QString caption;
    int width;
    Qt::Alignment alignment;
  };
  const std::array<Column, 5> expected{{
      {u"イメージ名"_s, 120, Qt::AlignLeft},
      {u"PID"_s, 50, Qt::AlignRight},
      {u"メモリ使用量"_s, 100, Qt::AlignRight},
      {u"スレッド"_s, 60, Qt::AlignRight},
      {u"CPU時間"_s, 70, Qt::AlignRight},
  }};
  ASSERT_EQ(Model().columnCount(), 5);
  QHeaderView& header = *List().header();
  for (int column = 0; column < 5; ++column) {
    const Column& c = expected[static_cast<std::size_t>(column)];
    SCOPED_TRACE(column);
    EXPECT_EQ(Model().headerData(column, Qt::Horizontal).toString(), c.caption);
    EXPECT_EQ(header.sectionSize(column), c.width);
    const auto alignment = c.alignment | Qt::AlignVCenter;
    EXPECT_EQ(Model().headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              static_cast<int>(alignment));
  }
  EXPECT_TRUE(header.isVisibleTo(&List()));
  EXPECT_TRUE(header.sectionsClickable());
  EXPECT_FALSE(header.isSortIndicatorShown());
  EXPECT_FALSE(header.stretchLastSection());
  EXPECT_FALSE(List().isSortingEnabled());
}

TEST_F(ListViewTest, IsAFlatReadOnlyReportWithOneWholeRowSelected) {
  CreateAndShowForm();
  QTreeView& list = List();
  EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(list.rootIsDecorated());
  EXPECT_FALSE(list.itemsExpandable());
  EXPECT_TRUE(list.uniformRowHeights());
  EXPECT_FALSE(Model().flags(Model().index(0, 0)).testFlag(Qt::ItemIsEditable));

  // The selection does not show while the list lacks the focus.
  const QPalette palette = list.palette();
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
            palette.color(QPalette::Inactive, QPalette::Base));
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText),
            palette.color(QPalette::Inactive, QPalette::Text));

  // A double click on a row does not open an editor.
  const QRect row = list.visualRect(Model().index(1, 0));
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_TRUE(list.viewport()->findChildren<QLineEdit*>().isEmpty());
  EXPECT_EQ(ColumnTexts(0)[1], u"systemd");
}

TEST_F(ListViewTest, IsFilledBeforeTheWindowIsFirstShown) {
  CreateForm();
  int rowsWhenShown = -1;
  QString labelWhenShown;
  struct ShowWatcher : QObject {
    std::function<void()> onShow;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show && onShow) std::exchange(onShow, nullptr)();
      return false;
    }
  } watcher;
  watcher.onShow = [&] {
    rowsWhenShown = Model().rowCount();
    labelWhenShown = Label().text();
  };
  Window().installEventFilter(&watcher);
  form_->Show();
  Window().removeEventFilter(&watcher);

  EXPECT_EQ(rowsWhenShown, 3);
  EXPECT_EQ(labelWhenShown, QString::fromStdU16String(Count(3)));
  EXPECT_EQ(FilledSnapshots(), 1);
}

TEST_F(ListViewTest, ShowsTheTextsOfTheRowsInColumnOrder) {
  CreateAndShowForm();
  const auto expected = ThreeProcessTexts();
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(ColumnTexts(column), expected[static_cast<std::size_t>(column)]) << column;
  }
  // Names left, numbers right, both vertically centred.
  EXPECT_EQ(Model().index(0, 0).data(Qt::TextAlignmentRole).toInt(),
            static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter));
  for (int column = 1; column < 5; ++column) {
    EXPECT_EQ(Model().index(2, column).data(Qt::TextAlignmentRole).toInt(),
              static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
  }
  EXPECT_EQ(Label().text().toStdU16String(), Count(3));
}

TEST_F(ListViewTest, ReadsTheTextsFromTheListsOwnRows) {
  CreateAndShowForm();
  QSignalSpy resets(&Model(), &QAbstractItemModel::modelReset);
  vcl::TListItems& items = form_->ListView1->Items();
  items.BeginUpdate();
  items.Clear();
  vcl::TListItem& item = items.Add();
  item.SetCaption(u"only");
  item.SubItems.Add(u"7");
  EXPECT_EQ(resets.count(), 0);  // nothing is told inside the bracket
  items.EndUpdate();

  EXPECT_EQ(resets.count(), 1);
  ASSERT_EQ(Model().rowCount(), 1);
  EXPECT_EQ(ColumnTexts(0), std::vector<std::u16string>{u"only"});
  EXPECT_EQ(ColumnTexts(1), std::vector<std::u16string>{u"7"});
  // Past the last sub-item a row's cells are empty.
  EXPECT_EQ(ColumnTexts(4), std::vector<std::u16string>{u""});
  // A row past the end (a view that has not caught up) has no data.
  EXPECT_FALSE(Model().data(Model().index(0, 0).siblingAtRow(5)).isValid());
}

// The view asks for an index of every row at each refresh: the model makes
// them itself, for the rows and columns the list has and nothing else.
TEST_F(ListViewTest, HasAnIndexForEachCellOfTheListAndNoOther) {
  CreateAndShowForm();
  const QModelIndex cell = Model().index(2, 4);
  ASSERT_TRUE(cell.isValid());
  EXPECT_EQ(cell.row(), 2);
  EXPECT_EQ(cell.column(), 4);
  EXPECT_EQ(cell.model(), &Model());
  EXPECT_EQ(cell.data().toString(), u"0:00:01"_s);
  const struct {
    int row;
    int column;
  } outside[] = {{3, 0}, {0, 5}, {-1, 0}, {0, -1}};
  for (const auto& c : outside) {
    EXPECT_FALSE(Model().index(c.row, c.column).isValid()) << c.row << "," << c.column;
  }
  // Rows have no children.
  EXPECT_FALSE(Model().index(0, 0, Model().index(0, 0)).isValid());
}

TEST_F(ListViewTest, AClickOnTheButtonReplacesTheRows) {
  ServeSnapshots({ThreeProcesses(), NumberedProcesses(5)});
  CreateAndShowForm();
  QSignalSpy resets(&Model(), &QAbstractItemModel::modelReset);

  QTest::mouseClick(&Button(), Qt::LeftButton);

  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::u16string>{u"p0", u"p1", u"p2", u"p3", u"p4"}));
  EXPECT_EQ(ColumnTexts(1), (std::vector<std::u16string>{u"0", u"1", u"2", u"3", u"4"}));
  EXPECT_EQ(Label().text().toStdU16String(), Count(5));
  // The strip and the columns stay as they were.
  EXPECT_EQ(List().header()->sectionSize(0), 120);
  EXPECT_EQ(List().header()->sectionSize(4), 70);
}

TEST_F(ListViewTest, TwoQuickClicksGiveTwoWholeRefreshes) {
  ServeSnapshots({ThreeProcesses(), NumberedProcesses(4), NumberedProcesses(2)});
  CreateAndShowForm();
  std::vector<int> rowsAtEachReset;
  QObject::connect(&Model(), &QAbstractItemModel::modelReset, &Window(),
                   [&] { rowsAtEachReset.push_back(Model().rowCount()); });

  QTest::mouseClick(&Button(), Qt::LeftButton);
  QTest::mouseClick(&Button(), Qt::LeftButton);

  EXPECT_EQ(FilledSnapshots(), 3);
  EXPECT_EQ(rowsAtEachReset, (std::vector<int>{4, 2}));
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::u16string>{u"p0", u"p1"}));
  EXPECT_EQ(Label().text().toStdU16String(), Count(2));
}

TEST_F(ListViewTest, LabelWidensForAThousandProcesses) {
  ServeSnapshots({ThreeProcesses(), NumberedProcesses(1000)});
  CreateAndShowForm();
  const int narrow = Label().width();

  QTest::mouseClick(&Button(), Qt::LeftButton);

  EXPECT_EQ(Model().rowCount(), 1000);
  EXPECT_EQ(Label().text().toStdU16String(), Count(1000));
  const QFontMetrics metrics(Label().font());
  EXPECT_EQ(Label().width(), metrics.horizontalAdvance(Label().text()));
  EXPECT_GT(Label().width(), narrow);
  EXPECT_EQ(Label().pos(), QPoint(112, 12));
}

TEST_F(ListViewTest, ARefreshOfAnySizeRepaintsTheListOnce) {
  ServeSnapshots({NumberedProcesses(4000), NumberedProcesses(5000)});
  CreateAndShowForm();
  // The focus moving to the button repaints the list by itself.
  Button().setFocus();
  QCoreApplication::processEvents();
  PaintCounter counter;
  List().viewport()->installEventFilter(&counter);

  QTest::mouseClick(&Button(), Qt::LeftButton);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();

  EXPECT_EQ(Model().rowCount(), 5000);
  EXPECT_EQ(counter.paints, 1);
  List().viewport()->removeEventFilter(&counter);
}

// The face the list's font resolves to draws every character an escape is
// made of itself, with no fallback to another font that a system may lack.
TEST_F(ListViewTest, TheListsOwnFaceDrawsEveryCharacterOfAnEscape) {
  CreateAndShowForm();
  const QRawFont face = QRawFont::fromFont(List().font());
  ASSERT_TRUE(face.isValid());
  for (const char16_t c : std::u16string{vcl::kEscapeMark} + u"0123456789ABCDEF") {
    EXPECT_TRUE(face.supportsCharacter(QChar(c))) << "U+" << QString::number(c, 16).toStdString()
                                                  << " in " << face.familyName().toStdString();
  }
}

TEST_F(ListViewTest, DrawsNoTwoNamesAlikeAndTellsScreenReadersWhatItDraws) {
  Snapshot snapshot;
  for (const testing_support::NameAsShown& entry : testing_support::kNamesAsShown) {
    snapshot.push_back(
        {.name = std::u16string(entry.name), .processId = snapshot.size() + 1, .threadCount = 1});
  }
  ServeSnapshots({snapshot});
  CreateAndShowForm();
  QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(&List());
  ASSERT_NE(accessible, nullptr);
  QAccessibleTableInterface* const table = accessible->tableInterface();
  ASSERT_NE(table, nullptr);

  const vcl::TListItems& items = form_->ListView1->Items();
  ASSERT_EQ(items.Count(), static_cast<int>(std::size(testing_support::kNamesAsShown)));
  const std::vector<std::u16string> drawn = ColumnTexts(0);
  std::set<std::u16string> drawnOnce;
  std::set<std::u16string> readOnce;
  for (int row = 0; row < items.Count(); ++row) {
    const testing_support::NameAsShown& entry =
        testing_support::kNamesAsShown[static_cast<std::size_t>(row)];
    SCOPED_TRACE(row);
    EXPECT_EQ(items[row].Caption(), entry.name);
    // The Linux program's names were bytes: a lone low surrogate stands for
    // a byte that was not UTF-8.
    const std::u16string_view shown = testing_support::ShownBy(entry, /*undecodedBytes=*/true);
    EXPECT_EQ(drawn[static_cast<std::size_t>(row)], shown);
    QAccessibleInterface* const cell = table->cellAt(row, 0);
    ASSERT_NE(cell, nullptr);
    const std::u16string read = cell->text(QAccessible::Name).toStdU16String();
    EXPECT_EQ(read, shown);
    EXPECT_TRUE(drawnOnce.insert(drawn[static_cast<std::size_t>(row)]).second) << "drawn alike";
    EXPECT_TRUE(readOnce.insert(read).second) << "read alike";
  }
}

TEST_F(ListViewTest, AClickOnAColumnHeaderDoesNotReorder) {
  CreateAndShowForm();
  QHeaderView& header = *List().header();
  QSignalSpy clicks(&header, &QHeaderView::sectionClicked);
  const std::vector<std::u16string> names = ColumnTexts(0);

  for (const int column : {1, 0, 2}) {
    const QPoint centre(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                        header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
  }

  EXPECT_EQ(clicks.count(), 3);  // the clicks did reach the headers
  EXPECT_EQ(List().model()->rowCount(), 3);
  EXPECT_EQ(ColumnTexts(0), names);
  // Row by row from the top, the view shows the rows in the list's order.
  const int rowHeight = List().sizeHintForRow(0);
  for (int row = 0; row < 3; ++row) {
    const QModelIndex shown = List().indexAt(QPoint(2, rowHeight * row + rowHeight / 2));
    EXPECT_EQ(shown.data().toString().toStdU16String(), names[static_cast<std::size_t>(row)]);
  }
  EXPECT_FALSE(header.isSortIndicatorShown());
}

}  // namespace
}  // namespace proclist::testing
