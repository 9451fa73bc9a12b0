// Each cell of the list is drawn inside its own rectangle: a name whose
// marks stack far above its base character ("a" and 200 U+0301) paints
// nothing outside the cell, however the display rule treats it. Drawn
// through the list's own delegate, style and font, into an image.
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <string>

#include "form_fixture.h"

namespace proclist::testing {
namespace {

using CellClipTest = FormTest;

constexpr QRgb kUntouched = 0xFF00FF00;

// The pixels of `image` inside or outside `rect` that are not kUntouched.
int Painted(const QImage& image, const QRect& rect, bool inside) {
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (rect.contains(x, y) == inside && image.pixel(x, y) != kUntouched) ++painted;
    }
  }
  return painted;
}

TEST_F(CellClipTest, NoCellPaintsOutsideItsRectangle) {
  CreateAndShowForm();
  QString tall(QChar(u'a'));
  tall.append(QString(200, QChar(0x0301)));
  QStandardItemModel cells(1, 1);
  cells.setData(cells.index(0, 0), tall);

  QImage image(200, 200, QImage::Format_RGB32);
  const int rowHeight = List().sizeHintForRow(0);
  ASSERT_GT(rowHeight, 0);
  const QRect cell(20, 150, 120, rowHeight);

  // Unclipped, the text reaches far above the cell: the case is one that
  // needs the clip.
  image.fill(kUntouched);
  {
    QPainter painter(&image);
    painter.setFont(List().font());
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, tall);
  }
  ASSERT_GT(Painted(image, cell, false), 0) << "the marks do not leave the cell";

  image.fill(kUntouched);
  {
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(List().viewport());
    option.font = List().font();
    option.rect = cell;
    option.state |= QStyle::State_Enabled;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.widget = &List();
    List().itemDelegate()->paint(&painter, option, cells.index(0, 0));
  }
  EXPECT_EQ(Painted(image, cell, false), 0);
  EXPECT_GT(Painted(image, cell, true), 0) << "nothing drawn";
}

}  // namespace
}  // namespace proclist::testing
