// The list view's peer: a QTreeView in report style over ListItemsModel.
#pragma once

#include <QTreeView>

#include "vcl/comctrls.h"
#include "vcl/qt/list_cell_delegate.h"
#include "vcl/qt/list_items_model.h"
#include "vcl/qt/native_widget.h"
#include "vcl/qt/widget_peer.h"

namespace vcl::qt {

class ListViewPeer final : public TListViewPeer, public WidgetPeer {
 public:
  ListViewPeer(TListView& listView, QWidget* parent);
  void BoundsChanged() override;
  void ItemsChanged() override;
  QWidget* Widget() const override { return view_.get(); }

 private:
  TListView& listView_;
  // Declared before the view, so the view goes first.
  ListItemsModel model_;
  ListCellDelegate delegate_;
  NativeWidget<QTreeView> view_;
};

}  // namespace vcl::qt
