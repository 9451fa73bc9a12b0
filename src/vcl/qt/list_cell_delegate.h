// How the list view draws a cell: pixel for pixel what Qt's own delegate
// draws (the background and selection by the style; the text in the cell's
// font, alignment and colour, elided when it does not fit), with the text
// shaped once, where the style shapes it five times to measure and place it
// and once more to draw it. A refresh that keeps the row count repaints only
// the cells whose text changed, and there it makes no difference; a refresh
// that changes the count, a scroll and an expose repaint every visible cell,
// and there bench_qt_view measured it to pay against Qt's delegate; see
// bench/README.md.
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
