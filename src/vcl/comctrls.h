// The report-style list view: its columns, its rows (the model a native view
// shows) and the update bracket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "vcl/controls.h"

namespace vcl {

class TListView;

// A row's texts: its caption and its sub-items, all in one string, so that
// a row costs one block of storage however many columns it has. Each text
// follows its length (one code unit, two from 32,768 units on) and ends in
// a NUL, so every text handed out is also NUL-terminated. Cleared for reuse,
// the string keeps its storage.
class TListSubItems {
 public:
  // A length of this or more takes two code units: the first, with its top
  // bit set, holds the upper bits.
  static constexpr std::size_t kLongTextLength = 0x8000;

  void Add(std::u16string_view text);
  // Adds a sub-item that `write(out)` appends to `out`, the row's own string
  // (its end is where the text starts; what is before must stay): a text
  // formed in place, so that a reused row allocates nothing when it fits.
  template <class Write>
  void AddWith(Write&& write) {
    EnsureCaption();
    const std::size_t start = BeginText();
    write(texts_);
    EndText(start);
    ++count_;
  }
  int Count() const { return static_cast<int>(count_); }
  // NUL-terminated; valid until the row changes.
  std::u16string_view operator[](int index) const { return Text(index + 1); }

 private:
  friend class TListItem;
  friend class TListItems;
  void Clear();
  // The text at `index` among all of the row's (0 = the caption); empty
  // past the last.
  std::u16string_view Text(int index) const;
  // An empty caption, when the row has no texts yet.
  void EnsureCaption() {
    if (texts_.empty()) texts_.append(2, u'\0');
  }
  // A place for a text's length, at the end; returns where it is. Inline, as
  // the next two: a refresh forms five texts a row.
  std::size_t BeginText() {
    const std::size_t start = texts_.size();
    texts_.push_back(u'\0');
    return start;
  }
  // Writes the length of the text that starts after `start`, and its NUL.
  void EndText(std::size_t start) {
    const std::size_t length = texts_.size() - start - 1;
    if (length >= kLongTextLength) [[unlikely]] {
      EndLongText(start, length);
      return;
    }
    texts_[start] = static_cast<char16_t>(length);
    texts_.push_back(u'\0');
  }
  void EndLongText(std::size_t start, std::size_t length);

  String texts_;  // empty: no caption and no sub-items
  std::uint32_t count_ = 0;
  // The storage's size when the row was last cleared (it fits the row
  // object's padding).
  std::uint32_t capacityAtClear_ = 0;
};

// One row: the caption is the first column, SubItems the others in column
// order.
class TListItem {
 public:
  std::u16string_view Caption() const { return SubItems.Text(0); }
  void SetCaption(std::u16string_view text);
  // Sets the caption to what `write(out)` appends to the empty `out`: in
  // place when the row has no sub-items yet, as a row being filled has not.
  template <class Write>
  void SetCaptionWith(Write&& write) {
    if (SubItems.count_ != 0) {
      String text;
      write(text);
      SetCaption(text);
      return;
    }
    SubItems.texts_.clear();
    const std::size_t start = SubItems.BeginText();
    write(SubItems.texts_);
    SubItems.EndText(start);
  }

  TListSubItems SubItems;

  // The text of column `column` (0 = the caption); empty past the last
  // sub-item. NUL-terminated; valid until the row changes.
  std::u16string_view ColumnText(int column) const { return SubItems.Text(column); }

  // After the row is filled: when its storage grew while it was (a new row's
  // grows in steps, each doubling it), gives back what it holds beyond its
  // texts and a little room to grow. Storage that did not grow is kept,
  // even when shorter texts came to it, so that refilling the row allocates
  // nothing whichever texts come and go.
  void TrimStorage() {
    const String& texts = SubItems.texts_;
    if (texts.capacity() != SubItems.capacityAtClear_ &&
        texts.capacity() > texts.size() + 2 * kRowRoom) [[unlikely]] {
      TrimStorageNow();
    }
  }

 private:
  // A row's texts need a few units more than their length at most while a
  // number cell is formed at its fixed width; a little more lets a text grow
  // by a digit without a new block.
  static constexpr std::size_t kRowRoom = 8;
  void TrimStorageNow();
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
