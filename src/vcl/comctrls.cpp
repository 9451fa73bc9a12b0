#include "vcl/comctrls.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "vcl/property_readers.h"

namespace vcl {

namespace {

// A text's length as it precedes the text.
std::size_t LengthAt(const String& texts, std::size_t at) {
  return std::size_t{texts[at]} | std::size_t{texts[at + 1]} << 16;
}

}  // namespace

std::u16string_view TListItemTexts::operator[](int index) const {
  // Empty, and NUL-terminated as every text is.
  static constexpr char16_t kNoText[] = u"";
  if (index < 0 || static_cast<std::uint32_t>(index) >= count_) return kNoText;
  std::size_t at = 0;
  for (int i = 0; i < index; ++i) at += kLengthUnits + LengthAt(texts_, at) + 1;
  return {texts_.data() + at + kLengthUnits, LengthAt(texts_, at)};
}

void TListItemTexts::ThrowTooLong() {
  throw std::length_error("a list item text of 2^32 code units or more");
}

void TListItemTexts::Add(std::u16string_view text) {
  // The text first, then the room for its length: `text` may view this
  // row's own texts, which growing the string would move.
  const std::size_t start = texts_.size();
  texts_.append(text);
  texts_.insert(start, kLengthUnits, u'\0');
  EndText(start);
}

void TListItemTexts::SetFirst(std::u16string_view text) {
  if (count_ == 0) {
    Add(text);
    return;
  }
  if (TooLong(text.size())) ThrowTooLong();
  // The length goes in after: `text` may view the old first text.
  texts_.replace(kLengthUnits, LengthAt(texts_, 0), text);
  WriteLength(0, text.size());
}

void TListItemTexts::TrimNow() {
  String trimmed;
  trimmed.reserve(texts_.size() + kRoom);
  trimmed.assign(texts_);
  texts_.swap(trimmed);
}

void TListItems::EndUpdate() {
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
  if (count_ == items_.size()) items_.emplace_back();
  TListItem& item = items_[count_++];
  item.texts_.Clear();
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
  lookAlikes_.Find(count_, [this](std::size_t row) { return items_[row].Caption(); });
  auto* peer = dynamic_cast<TListViewPeer*>(owner_.Peer());
  if (peer == nullptr) return;
  const int count = Count();
  peer->ClearSelection();
  if (count == toldCount_) {
    if (count > 0) peer->RowsUpdated(0, count - 1);
    return;
  }
  const int top = std::clamp(peer->TopIndex(), 0, std::max(count - 1, 0));
  toldCount_ = count;
  peer->RowsReplaced(top);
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
