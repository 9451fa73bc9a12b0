#include "vcl/comctrls.h"

#include <utility>

#include "vcl/property_readers.h"

namespace vcl {

namespace {

constexpr std::size_t kLongTextLength = TListSubItems::kLongTextLength;

// The length that starts at `at`, and where its text starts.
std::pair<std::size_t, std::size_t> LengthAt(const String& texts, std::size_t at) {
  const std::size_t first = texts[at];
  if (first < kLongTextLength) return {first, at + 1};
  return {((first - kLongTextLength) << 16) | texts[at + 1], at + 2};
}

void AppendLength(std::size_t length, String& texts) {
  if (length < kLongTextLength) {
    texts.push_back(static_cast<char16_t>(length));
  } else {
    texts.push_back(static_cast<char16_t>(kLongTextLength | (length >> 16)));
    texts.push_back(static_cast<char16_t>(length & 0xFFFF));
  }
}

// One text as the row stores it.
void AppendEntry(std::u16string_view text, String& texts) {
  AppendLength(text.size(), texts);
  texts.append(text);
  texts.push_back(u'\0');
}

}  // namespace

void TListSubItems::Add(std::u16string_view text) {
  EnsureCaption();
  AppendEntry(text, texts_);
  ++count_;
}

void TListSubItems::Clear() {
  texts_.clear();
  count_ = 0;
  capacityAtClear_ = static_cast<std::uint32_t>(texts_.capacity());
}

std::u16string_view TListSubItems::Text(int index) const {
  // Empty, and NUL-terminated as every text is.
  static constexpr char16_t kNoText[] = u"";
  if (index < 0 || static_cast<std::uint32_t>(index) > count_ || texts_.empty()) {
    return std::u16string_view(kNoText);
  }
  std::size_t at = 0;
  for (int i = 0;; ++i) {
    const auto [length, start] = LengthAt(texts_, at);
    if (i == index) return {texts_.data() + start, length};
    at = start + length + 1;
  }
}

void TListSubItems::EndLongText(std::size_t start, std::size_t length) {
  texts_[start] = static_cast<char16_t>(kLongTextLength | (length >> 16));
  texts_.insert(start + 1, 1, static_cast<char16_t>(length & 0xFFFF));
  texts_.push_back(u'\0');
}

void TListItem::SetCaption(std::u16string_view text) {
  String& texts = SubItems.texts_;
  if (SubItems.count_ == 0) {
    texts.clear();
    AppendEntry(text, texts);
    return;
  }
  const auto [length, start] = LengthAt(texts, 0);
  String entry;
  AppendEntry(text, entry);
  texts.replace(0, start + length + 1, entry);
}

void TListItem::TrimStorageNow() {
  String& texts = SubItems.texts_;
  String trimmed;
  trimmed.reserve(texts.size() + kRowRoom);
  trimmed.assign(texts);
  texts.swap(trimmed);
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
