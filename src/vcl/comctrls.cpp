/*
 * Holds the rows of a list view, reports their changes to its peer, and reads its stored
 * properties. Row edits end in Changed, which reports at once or, inside an update bracket, leaves
 * a flag for the outermost EndUpdate. The report compares the row count with the one last told to
 * choose between a full replacement and a refresh of texts. Property names missing from the view's
 * own table pass to the base class.
 */
#include "vcl/comctrls.h"

#include <algorithm>
#include <cstddef>

#include "vcl/property_readers.h"

namespace vcl {

void TListItems::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the depth cannot go negative.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0 && changedInUpdate_) {
    changedInUpdate_ = false;
    TrimRows();
    TellView();
  }
}

void TListItems::Clear() {
  if (count_ == 0) return;
  count_ = 0;
  Changed();
}

TListItem& TListItems::Add() {
  // Spare rows left by Clear are used first: with five rows stored and cleared, five Adds reuse
  // them and the sixth grows the deque, which keeps references to existing rows valid.
  if (count_ == items_.size()) items_.emplace_back();
  TListItem& item = items_[count_++];
  item.texts_.Clear();
  // Outside a bracket the peer hears of the row here, while it is still empty, so fill rows inside
  // one.
  Changed();
  return item;
}

void TListItems::TrimRows() {
  const auto end = items_.begin() + static_cast<std::ptrdiff_t>(count_);
  for (auto row = items_.begin(); row != end; ++row) row->texts_.Trim();
}

void TListItems::Changed() {
  if (updateCount_ > 0) {
    changedInUpdate_ = true;
  } else {
    TellView();
  }
}

void TListItems::TellView() {
  auto* peer = dynamic_cast<TListViewPeer*>(owner_.Peer());
  if (peer == nullptr) return;
  const int count = Count();
  // Read before the selection ends, which may move it in a view that ties
  // the two.
  const int current = peer->CurrentIndex();
  peer->ClearSelection();
  if (count == toldCount_) {
    if (count > 0) peer->RowsUpdated(0, count - 1);
    return;
  }
  // Going from 40 rows to 10 with row 25 on top and row 30 current gives 9 for both. With no rows,
  // last is -1 and the inner max keeps the clamp's bounds in order, giving top 0 and current -1.
  const int last = count - 1;
  const int top = std::clamp(peer->TopIndex(), 0, std::max(last, 0));
  toldCount_ = count;
  peer->RowsReplaced(top, current < 0 ? -1 : std::min(current, last));
}

TListView::TListView(TComponent* owner) : TWinControl(owner), items_(*this) {}

namespace {

TViewStyle FormViewStyle(const FormValue& value) {
  return FormEnum<TViewStyle>(value, {{"vsIcon", TViewStyle::vsIcon},
                                      {"vsSmallIcon", TViewStyle::vsSmallIcon},
                                      {"vsList", TViewStyle::vsList},
                                      {"vsReport", TViewStyle::vsReport}});
}

// One item of `Columns += { Caption = "PID", Width = 50 }`.
TListColumn FormColumn(const FormValue& value) {
  if (value.kind != FormValue::Kind::Record) {
    throw EReadError(u"Columns takes items: Columns += { ... }");
  }
  static constexpr PropertyEntry<TListColumn> kFields[] = {
      {"Caption", StoreField<&TListColumn::Caption, FormString>},
      {"Width", StoreField<&TListColumn::Width, FormInteger>},
      {"Alignment", StoreField<&TListColumn::Alignment, FormAlignment>},
  };
  // A field the record omits keeps its default: an item with only a Caption is 50 wide and
  // left-justified.
  TListColumn column;
  for (const FormProperty& field : value.record) {
    if (!ReadTableProperty(kFields, column, field.path, field.value)) {
      throw EReadError(u"unknown column property " +
                       proclist::Utf8ToUtf16(QuoteForMessage(field.path)));
    }
  }
  return column;
}

}  // namespace

bool TListView::ReadProperty(std::string_view path, const FormValue& value) {
  static constexpr PropertyEntry<TListView> kProperties[] = {
      {"ReadOnly", StoreField<&TListView::ReadOnly, FormBoolean>},
      {"RowSelect", StoreField<&TListView::RowSelect, FormBoolean>},
      {"MultiSelect", StoreField<&TListView::MultiSelect, FormBoolean>},
      {"HideSelection", StoreField<&TListView::HideSelection, FormBoolean>},
      {"ShowColumnHeaders", StoreField<&TListView::ShowColumnHeaders, FormBoolean>},
      {"ColumnClick", StoreField<&TListView::ColumnClick, FormBoolean>},
      {"ViewStyle", StoreField<&TListView::ViewStyle, FormViewStyle>},
      {"BevelInner", StoreField<&TListView::BevelInner, FormBevelCut>},
      {"BevelOuter", StoreField<&TListView::BevelOuter, FormBevelCut>},
      {"Columns",
       [](TListView& view, const FormValue& items) { view.Columns.push_back(FormColumn(items)); }},
  };
  return ReadTableProperty(kProperties, *this, path, value) ||
         TWinControl::ReadProperty(path, value);
}

}  // namespace vcl
