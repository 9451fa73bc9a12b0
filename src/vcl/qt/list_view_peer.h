// The list view's peer: a QTreeView in report style over ListItemsModel. A
// refresh that changes the row count resets the model; one that keeps it
// repaints only the cells in view whose text changed. Copying puts the
// selected row on the clipboard as vcl/row_copy.h forms it.
#pragma once

#include <QTreeView>
#include <vector>

#include "vcl/comctrls.h"
#include "vcl/qt/list_cell_delegate.h"
#include "vcl/qt/list_items_model.h"
#include "vcl/qt/native_widget.h"
#include "vcl/qt/widget_peer.h"
#include "vcl/shown_texts.h"

namespace vcl::qt {

class ListViewPeer final : public TListViewPeer, public WidgetPeer {
 public:
  ListViewPeer(TListView& listView, QWidget* parent);
  void BoundsChanged() override;
  int TopIndex() override;
  int CurrentIndex() override;
  void ClearSelection() override;
  void RowsReplaced(int top, int current) override;
  void RowsUpdated(int first, int last) override;
  QWidget* Widget() const override { return view_.get(); }

  // From the view: the user asked to copy (Ctrl+C). Puts the selected row on
  // the clipboard, its cells as shown; with no row selected does nothing and
  // leaves the clipboard as it was.
  void CopySelectedRow();

 private:
  // Keeps the texts of the rows in view now; returns the cells that differ
  // from what they showed.
  const std::vector<ShownTexts::Cell>& UpdateShownTexts();

  TListView& listView_;
  // Declared before the view, so the view goes first.
  ListItemsModel model_;
  ListCellDelegate delegate_;
  NativeWidget<QTreeView> view_;
  ShownTexts shownTexts_;
};

}  // namespace vcl::qt
