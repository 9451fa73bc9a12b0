// The report-style list view: its columns, its rows (the model a native view
// shows, stored as list_items.h holds them), the update bracket and what a
// refresh tells the view.
#pragma once

#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

#include "vcl/controls.h"
#include "vcl/list_items.h"

namespace vcl {

class TListView;

// The rows of a list view. Between BeginUpdate and the matching EndUpdate
// the view is not told of changes; when the outermost bracket closes it is
// told once. A change outside any bracket is told at once. The view is told
// "rows replaced" when the count changed and "rows updated" when it did not
// (TListViewPeer).
//
// Rows keep their storage when the list is cleared: the next Add hands the
// old row back emptied, so refilling the list with similar texts reuses
// their memory. When the outermost bracket closes, the rows filled in it
// give back the room their storage grew beyond their texts.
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
  void TrimRows();
  void TellView();

  TListView& owner_;
  std::deque<TListItem> items_;  // [0, count_) are live; the rest are kept for reuse
  std::size_t count_ = 0;
  int updateCount_ = 0;
  bool changedInUpdate_ = false;
  int toldCount_ = 0;  // the row count the view was last told of
};

struct TListColumn {
  String Caption;
  int Width = 50;
  TAlignment Alignment = TAlignment::taLeftJustify;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// What a list view's peer is told besides bounds. What a change of the rows
// does to the view is decided by the list, once for every widget set: the
// selection ends; the first visible row and the current row (the one the
// keyboard moves from) keep their indexes, clamped to the new count, as the
// user left the list scrolled and where the next arrow key should go on from.
class TListViewPeer : public TControlPeer {
 public:
  // The first row the view shows, even in part (0 when it shows none).
  virtual int TopIndex() = 0;
  // The current row, selected or not; -1 when there is none.
  virtual int CurrentIndex() = 0;
  // No row selected. The current row stays.
  virtual void ClearSelection() = 0;
  // The row count changed, so any row may be another: read Count() and the
  // texts again, with row `top` (less than Count(), or 0) first in view, or
  // the view scrolled as far towards it as it goes, and row `current` (less
  // than Count(), or -1 for none) the current row, not selected.
  virtual void RowsReplaced(int top, int current) = 0;
  // The row count did not change; the texts of rows [first, last] may have.
  // The view stays where it is, its current row too.
  virtual void RowsUpdated(int first, int last) = 0;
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
