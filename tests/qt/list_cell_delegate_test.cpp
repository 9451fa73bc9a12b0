// The list's cells, drawn by its own delegate, come out pixel for pixel as
// Qt's stock delegate draws them: texts that fit and texts that are elided,
// names and right-aligned numbers, selected or not, left-to-right and
// right-to-left, in the list's own font, palette and style.
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <ostream>
#include <string>

#include "form_fixture.h"
#include "vcl/qt/list_cell_delegate.h"

namespace proclist::testing {
namespace {

struct CellCase {
  const char* name;
  int row;
  int column;
  QStyle::State state;
  bool wholeCellSelected = true;  // as the list, which selects whole rows, draws it
};

void PrintTo(const CellCase& c, std::ostream* out) {
  *out << c.name;
}

// One row per kind of text: short, too long for its column, right-to-left,
// Japanese, and numbers too wide for their columns.
Snapshot CellTexts() {
  return {
      {.name = u"init", .processId = 1, .threadCount = 1, .workingSetSize = 12 << 20},
      {.name = u"a-name-far-too-long-for-its-column.exe",
       .processId = 4194304,
       .threadCount = 1234567,
       .workingSetSize = 0xFFFFFFFF},
      {.name = u"שלום עולם מה שלומכם היום", .processId = 77, .threadCount = 3},
      {.name = u"エディタ", .processId = 123456, .threadCount = 9},
  };
}

bool IsOneColour(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != image.pixel(0, 0)) return false;
    }
  }
  return true;
}

constexpr QStyle::State kShown = QStyle::State_Enabled | QStyle::State_Active;
constexpr QStyle::State kSelected = kShown | QStyle::State_Selected;
constexpr QStyle::State kSelectedInactive = QStyle::State_Enabled | QStyle::State_Selected;

class ListCellDelegateTest : public FormTest, public ::testing::WithParamInterface<CellCase> {
 protected:
  QImage Draw(const QAbstractItemDelegate& delegate, const QStyleOptionViewItem& option,
              const QModelIndex& index) {
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
  }
};

TEST_P(ListCellDelegateTest, DrawsTheCellAsTheStockDelegateDoes) {
  const CellCase& c = GetParam();
  ServeSnapshots({CellTexts()});
  CreateAndShowForm();
  auto* const delegate = qobject_cast<vcl::qt::ListCellDelegate*>(List().itemDelegate());
  ASSERT_NE(delegate, nullptr);

  QStyleOptionViewItem option;
  option.initFrom(List().viewport());
  option.widget = &List();
  option.font = List().font();
  option.fontMetrics = QFontMetrics(option.font);
  option.state = c.state;
  option.showDecorationSelected = c.wholeCellSelected;
  option.rect = QRect(0, 0, List().header()->sectionSize(c.column), List().sizeHintForRow(0));
  const QModelIndex index = Model().index(c.row, c.column);
  ASSERT_TRUE(index.isValid());

  const QImage own = Draw(*delegate, option, index);
  const QImage stock = Draw(QStyledItemDelegate(), option, index);
  EXPECT_EQ(own, stock);
  // Not two empty cells: the text is drawn over the background.
  EXPECT_FALSE(IsOneColour(own));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ListCellDelegateTest,
    ::testing::Values(CellCase{"ShortName", 0, 0, kShown}, CellCase{"ElidedName", 1, 0, kShown},
                      CellCase{"RightToLeftName", 2, 0, kShown},
                      CellCase{"JapaneseName", 3, 0, kShown}, CellCase{"Number", 0, 2, kShown},
                      CellCase{"ElidedNumber", 1, 1, kShown},
                      CellCase{"SelectedName", 0, 0, kSelected},
                      CellCase{"SelectedElidedName", 1, 0, kSelected},
                      CellCase{"SelectedNumber", 3, 1, kSelected},
                      CellCase{"SelectedInactive", 2, 2, kSelectedInactive},
                      CellCase{"Focused", 0, 0, kSelected | QStyle::State_HasFocus},
                      CellCase{"SelectedTextOnly", 3, 0, kSelected, false}),
    [](const auto& info) { return std::string(info.param.name); });

using ListDrawingTest = FormTest;

// The whole list as the view draws it, with a row selected and another
// current (the focus frame), against the same list drawn by the stock
// delegate.
TEST_F(ListDrawingTest, TheListLooksAsWithTheStockDelegate) {
  ServeSnapshots({CellTexts()});
  CreateAndShowForm();
  List().setFocus();
  List().selectionModel()->select(Model().index(1, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  List().selectionModel()->setCurrentIndex(Model().index(2, 0), QItemSelectionModel::NoUpdate);
  QAbstractItemDelegate* const own = List().itemDelegate();
  const QImage drawn = List().viewport()->grab().toImage();

  QStyledItemDelegate stock;
  List().setItemDelegate(&stock);
  const QImage drawnByStock = List().viewport()->grab().toImage();
  List().setItemDelegate(own);

  EXPECT_EQ(drawn, drawnByStock);
  EXPECT_FALSE(IsOneColour(drawn));
}

}  // namespace
}  // namespace proclist::testing
