// How the list view draws a cell: pixel for pixel what Qt's own delegate
// draws (the background and selection by the style; the text in the cell's
// font, alignment and colour, elided when it does not fit), with the text
// shaped once, where the style shapes it five times to measure and place it
// and once more to draw it. Shaping was most of the cost of a repaint, and
// every refresh repaints every visible cell.
#pragma once

#include <QStyledItemDelegate>

namespace vcl::qt {

class ListCellDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace vcl::qt
