// The list view's window: an owner-data SysListView32 over the model's
// rows. The control keeps only the row count; it asks for each text it
// paints and gets a pointer into the model's own string, so there is no
// second copy of the rows and a refresh costs one repaint.
#pragma once

#include "vcl/comctrls.h"
#include "vcl/win32/native_window.h"
#include "vcl/win32/win32_api.h"

namespace vcl::win32 {

class Win32WidgetSet;

class ListViewPeer final : public TListViewPeer, public NativeWindow {
 public:
  ListViewPeer(Win32WidgetSet& widgetSet, TListView& listView);

  void BoundsChanged() override { ApplyChildBounds(); }
  void ItemsChanged() override;
  bool Notify(NMHDR& header, LRESULT& result) override;

  DWORD Style() const;

 private:
  void InsertColumns();
  void ClearSelectionAndFocus();
  void ServeText(LVITEMW& item) const;
  int FindItem(const LVFINDINFOW& find, int start) const;

  TListView& listView_;
};

}  // namespace vcl::win32
