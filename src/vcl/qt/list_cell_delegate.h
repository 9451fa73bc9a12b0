// How the list view draws a cell: pixel for pixel what Qt's own delegate
// draws (the background and selection by the style; the text in the cell's
// font, alignment and colour, elided when it does not fit), with the text
// shaped once, where the style shapes it five times to measure and place it
// and once more to draw it. A refresh that keeps the row count repaints only
// the cells whose text changed, and there it makes no difference; a refresh
// that changes the count, a scroll and an expose repaint every visible cell,
// and there it pays: bench_qt_view (offscreen, 10,000 rows, the form's
// 423x197 window) measured a whole repaint of the list at 0.59-0.77 ms
// against 0.94-1.17 ms with Qt's delegate, and a refresh that changes the
// count at 4.9-6.1 ms against 5.4-7.2 ms (three runs, medians of 15).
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
