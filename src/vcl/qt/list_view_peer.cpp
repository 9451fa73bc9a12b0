#include "vcl/qt/list_view_peer.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "vcl/qt/appearance.h"
#include "vcl/qt/qt_text.h"
#include "vcl/row_copy.h"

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

// The report's view with the list's own copy: the whole selected row. Qt's
// own copies the current cell alone, the name, selected or not.
class ReportView final : public QTreeView {
 public:
  explicit ReportView(ListViewPeer& peer) : peer_(peer) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      peer_.CopySelectedRow();
      event->accept();
      return;
    }
    QTreeView::keyPressEvent(event);
  }

 private:
  ListViewPeer& peer_;
};

// The first and the last row the view shows, either only in part; when it
// cannot tell, the first or the last row of the list.
std::pair<int, int> RowsInView(const QTreeView& view, int count) {
  const QModelIndex top = view.indexAt(QPoint(0, 0));
  const QModelIndex bottom = view.indexAt(QPoint(0, view.viewport()->height() - 1));
  return {top.isValid() ? top.row() : 0, bottom.isValid() ? bottom.row() : count - 1};
}

}  // namespace

ListViewPeer::ListViewPeer(TListView& listView, QWidget* parent)
    : listView_(listView), model_(listView), view_(std::make_unique<ReportView>(*this), parent) {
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

int ListViewPeer::TopIndex() {
  if (!view_) return 0;
  const QModelIndex top = view_.get()->indexAt(QPoint(0, 0));
  return top.isValid() ? top.row() : 0;
}

int ListViewPeer::CurrentIndex() {
  if (!view_) return -1;
  const QModelIndex current = view_.get()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ListViewPeer::ClearSelection() {
  if (view_) view_.get()->selectionModel()->clearSelection();
}

void ListViewPeer::RowsReplaced(int top, int current) {
  model_.ItemsChanged();
  if (!view_) return;
  QTreeView& view = *view_.get();
  // The reset ended the current row. It comes back unselected, before the
  // scroll: making a row current scrolls it into view, and the first row
  // in view is the one kept.
  if (current >= 0) {
    view.selectionModel()->setCurrentIndex(model_.index(current, 0), QItemSelectionModel::NoUpdate);
  }
  if (listView_.Items().Count() > 0) {
    view.scrollTo(model_.index(top, 0), QAbstractItemView::PositionAtTop);
  }
  // The rows in view are painted next, with these texts.
  UpdateShownTexts();
}

void ListViewPeer::RowsUpdated(int first, int last) {
  if (!view_) return;
  QTreeView& view = *view_.get();
  for (const auto& [row, column] : UpdateShownTexts()) model_.CellChanged(row, column);
  // The cells out of view were not compared; a screen reader may still be
  // showing some of them.
  if (QAccessible::isActive()) {
    QAccessibleTableModelChangeEvent event(&view, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(first);
    event.setLastRow(last);
    event.setFirstColumn(0);
    event.setLastColumn(model_.columnCount() - 1);
    QAccessible::updateAccessibility(&event);
  }
}

void ListViewPeer::CopySelectedRow() {
  if (!view_) return;
  const QModelIndexList selected = view_.get()->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return;
  const int row = selected.front().row();
  if (row >= listView_.Items().Count()) return;
  const String text = RowCopyText(listView_.Items()[row], model_.NameDisplayOptions(row));
  QGuiApplication::clipboard()->setText(ToQString(text));
}

const std::vector<ShownTexts::Cell>& ListViewPeer::UpdateShownTexts() {
  const int count = listView_.Items().Count();
  const auto [first, last] = count > 0 ? RowsInView(*view_.get(), count) : std::pair{0, -1};
  return shownTexts_.Update(listView_.Items(), model_.columnCount(), first, last);
}

}  // namespace vcl::qt
