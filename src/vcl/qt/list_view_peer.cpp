#include "vcl/qt/list_view_peer.h"

#include <QHeaderView>
#include <cstddef>
#include <memory>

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
}

void ListViewPeer::BoundsChanged() {
  ApplyBounds(listView_, view_.get());
}

void ListViewPeer::ItemsChanged() {
  model_.ItemsChanged();
}

}  // namespace vcl::qt
