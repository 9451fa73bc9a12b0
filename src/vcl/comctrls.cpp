#include "vcl/comctrls.h"

#include "vcl/property_readers.h"

namespace vcl {

const String& TListItem::ColumnText(int column) const {
  static const String kEmpty;
  if (column == 0) return Caption;
  if (column < 0 || column > SubItems.Count()) return kEmpty;
  return SubItems[column - 1];
}

void TListItems::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0 && changedInUpdate_) {
    changedInUpdate_ = false;
    if (auto* peer = dynamic_cast<TListViewPeer*>(owner_.Peer())) peer->ItemsChanged();
  }
}

void TListItems::Clear() {
  if (count_ == 0) return;
  count_ = 0;
  Changed();
}

TListItem& TListItems::Add() {
  if (count_ == items_.size()) items_.emplace_back();
  TListItem& item = items_[count_++];
  item.Caption.clear();
  item.SubItems.Clear();
  Changed();
  return item;
}

void TListItems::Changed() {
  if (updateCount_ > 0) {
    changedInUpdate_ = true;
  } else if (auto* peer = dynamic_cast<TListViewPeer*>(owner_.Peer())) {
    peer->ItemsChanged();
  }
}

TListView::TListView(TComponent* owner) : TWinControl(owner), items_(*this) {}

bool TListView::ReadProperty(std::string_view path, const FormValue& value) {
  const auto flag = [&](bool& field) {
    field = FormBoolean(value);
    return true;
  };
  if (path == "ReadOnly") return flag(ReadOnly);
  if (path == "RowSelect") return flag(RowSelect);
  if (path == "MultiSelect") return flag(MultiSelect);
  if (path == "HideSelection") return flag(HideSelection);
  if (path == "ShowColumnHeaders") return flag(ShowColumnHeaders);
  if (path == "ColumnClick") return flag(ColumnClick);
  if (path == "ViewStyle") {
    ViewStyle = FormEnum<TViewStyle>(value, {{"vsIcon", TViewStyle::vsIcon},
                                             {"vsSmallIcon", TViewStyle::vsSmallIcon},
                                             {"vsList", TViewStyle::vsList},
                                             {"vsReport", TViewStyle::vsReport}});
    return true;
  }
  if (ReadBevels(path, value, BevelInner, BevelOuter)) return true;
  if (path == "Columns") {
    if (value.kind != FormValue::Kind::Record) {
      throw EReadError(u"Columns takes items: Columns += { ... }");
    }
    TListColumn column;
    for (const FormProperty& field : value.record) {
      if (field.path == "Caption") {
        column.Caption = FormString(field.value);
      } else if (field.path == "Width") {
        column.Width = FormInteger(field.value);
      } else if (field.path == "Alignment") {
        column.Alignment = FormAlignment(field.value);
      } else {
        throw EReadError(u"unknown column property " +
                         proclist::Utf8ToUtf16(QuoteForMessage(field.path)));
      }
    }
    Columns.push_back(std::move(column));
    return true;
  }
  return TWinControl::ReadProperty(path, value);
}

}  // namespace vcl
