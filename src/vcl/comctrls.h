// The report-style list view: its columns, its rows (the model a native view
// shows) and the update bracket.
#pragma once

#include <deque>
#include <vector>

#include "vcl/controls.h"

namespace vcl {

class TListView;

// One row: Caption is the first column, SubItems the others in column order.
class TListItem {
 public:
  String Caption;
  TStrings SubItems;

  // The text of column `column` (0 = Caption); empty past the last sub-item.
  const String& ColumnText(int column) const;
};

// The rows of a list view. Between BeginUpdate and the matching EndUpdate
// the view is not told of changes; when the outermost bracket closes it is
// told once. A change outside any bracket is told at once.
//
// Rows keep their storage when the list is cleared: the next Add hands the
// old row back emptied, so refilling the list with similar texts reuses
// their memory.
class TListItems {
 public:
  explicit TListItems(TListView& owner) : owner_(owner) {}

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }

  void Clear();
  // Appends an empty row. The reference stays valid until the next Clear.
  TListItem& Add();
  int Count() const { return static_cast<int>(count_); }
  const TListItem& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }

 private:
  void Changed();

  TListView& owner_;
  std::deque<TListItem> items_;  // [0, count_) are live; the rest are kept for reuse
  std::size_t count_ = 0;
  int updateCount_ = 0;
  bool changedInUpdate_ = false;
};

struct TListColumn {
  String Caption;
  int Width = 50;
  TAlignment Alignment = TAlignment::taLeftJustify;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// What a list view's peer is told besides bounds.
class TListViewPeer : public TControlPeer {
 public:
  // The rows changed: read Count() and the texts again.
  virtual void ItemsChanged() = 0;
};

class TListView : public TWinControl {
 public:
  explicit TListView(TComponent* owner);
  std::string_view ClassName() const override { return "TListView"; }

  TListItems& Items() { return items_; }
  const TListItems& Items() const { return items_; }
  std::vector<TListColumn> Columns;

  TViewStyle ViewStyle = TViewStyle::vsIcon;
  bool ReadOnly = false;
  bool RowSelect = false;
  bool MultiSelect = false;
  bool HideSelection = true;
  bool ShowColumnHeaders = true;
  bool ColumnClick = true;
  TBevelCut BevelInner = TBevelCut::bvRaised;
  TBevelCut BevelOuter = TBevelCut::bvLowered;

  bool ReadProperty(std::string_view path, const FormValue& value) override;

 private:
  friend class TListItems;
  TListItems items_;
};

}  // namespace vcl
