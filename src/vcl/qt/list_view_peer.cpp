#include "vcl/qt/list_view_peer.h"

#include <QAccessible>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "vcl/qt/appearance.h"

namespace vcl::qt {
namespace {

// The selection is drawn like the rest of the list while the list lacks
// the focus, so it does not show.
void HideInactiveSelection(QTreeView& view) {
  QPalette palette = view.palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Inactive, QPalette::Base));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Inactive, QPalette::Text));
  view.setPalette(palette);
}

// The first and the last row the view shows, either only in part; when it
// cannot tell, the first or the last row of the list.
std::pair<int, int> RowsInView(const QTreeView& view, int count) {
  const QModelIndex top = view.indexAt(QPoint(0, 0));
  const QModelIndex bottom = view.indexAt(QPoint(0, view.viewport()->height() - 1));
  return {top.isValid() ? top.row() : 0, bottom.isValid() ? bottom.row() : count - 1};
}

}  // namespace

ListViewPeer::ListViewPeer(TListView& listView, QWidget* parent)
    : listView_(listView), model_(listView), view_(std::make_unique<QTreeView>(), parent) {
  QTreeView& view = *view_.get();
  view.setFont(ToQFont(listView.Font()));
  view.setModel(&model_);
  view.setItemDelegate(&delegate_);

  // A flat report: rows without tree decoration, all of one height.
  view.setRootIsDecorated(false);
  view.setItemsExpandable(false);
  view.setUniformRowHeights(true);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setSelectionBehavior(listView.RowSelect ? QAbstractItemView::SelectRows
                                               : QAbstractItemView::SelectItems);
  view.setAllColumnsShowFocus(listView.RowSelect);
  view.setSelectionMode(listView.MultiSelect ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
  if (listView.HideSelection) HideInactiveSelection(view);
  if (listView.BevelInner == TBevelCut::bvNone && listView.BevelOuter == TBevelCut::bvNone) {
    view.setFrameShape(QFrame::NoFrame);
  }
  view.setFocusPolicy(Qt::StrongFocus);

  // Headers that can be clicked, but the rows keep the order they were added
  // in: nothing sorts them.
  view.setSortingEnabled(false);
  QHeaderView& header = *view.header();
  header.setVisible(listView.ShowColumnHeaders);
  header.setSectionsClickable(listView.ColumnClick);
  header.setSortIndicatorShown(false);
  header.setSectionsMovable(false);
  header.setStretchLastSection(false);
  header.setSectionResizeMode(QHeaderView::Interactive);
  header.setMinimumSectionSize(0);
  for (std::size_t column = 0; column < listView.Columns.size(); ++column) {
    header.resizeSection(static_cast<int>(column), listView.Columns[column].Width);
  }
  view.viewport()->installEventFilter(&paintWatcher_);
}

bool ListViewPeer::PaintWatcher::eventFilter(QObject* /*watched*/, QEvent* event) {
  // Inside a bracket the rows are being replaced, and the view is told when
  // it closes.
  if (event->type() == QEvent::Paint && peer_.view_ && !peer_.listView_.Items().Updating() &&
      peer_.listView_.Items().Count() == peer_.shownCount_) {
    peer_.UpdateShownTexts();
  }
  return false;
}

void ListViewPeer::BoundsChanged() {
  ApplyBounds(listView_, view_.get());
}

void ListViewPeer::ItemsChanged() {
  const int count = listView_.Items().Count();
  if (count != shownCount_ || !view_) {
    shownCount_ = count;
    model_.ItemsChanged();
    shownTexts_.Forget();
    return;
  }
  QTreeView& view = *view_.get();
  // A refresh ends the selection and the current row, as the reset does.
  view.selectionModel()->clear();
  for (const auto& [row, column] : UpdateShownTexts()) model_.CellChanged(row, column);
  // The cells out of view were not compared; a screen reader may still be
  // showing some of them.
  if (count > 0 && QAccessible::isActive()) {
    QAccessibleTableModelChangeEvent event(&view, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(0);
    event.setLastRow(count - 1);
    event.setFirstColumn(0);
    event.setLastColumn(model_.columnCount() - 1);
    QAccessible::updateAccessibility(&event);
  }
}

const std::vector<ShownTexts::Cell>& ListViewPeer::UpdateShownTexts() {
  const int count = listView_.Items().Count();
  const auto [first, last] = count > 0 ? RowsInView(*view_.get(), count) : std::pair{0, -1};
  return shownTexts_.Update(listView_.Items(), model_.columnCount(), first, last);
}

}  // namespace vcl::qt
