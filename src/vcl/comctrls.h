// The report-style list view: its columns, its rows (the model a native view
// shows) and the update bracket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/controls.h"
#include "vcl/look_alikes.h"

namespace vcl {

class TListView;

// A row's texts, the caption first and then the sub-items, all in one
// string, so that a row costs one block of storage however many columns it
// has: each text follows its length in two code units (32 bits) and ends in
// a NUL, so every text handed out is also NUL-terminated. Cleared for reuse,
// the string keeps its storage.
class TListItemTexts {
 public:
  int Count() const { return static_cast<int>(count_); }
  // The text at `index`; empty past the last. NUL-terminated; valid until
  // the texts change.
  std::u16string_view operator[](int index) const;

  void Add(std::u16string_view text);
  // Adds the text that `write(out)` appends to `out`, this row's own string
  // (what is before its end must stay): a text formed in place, so that a
  // reused row allocates nothing when the text fits. A `write` that throws
  // leaves the texts as they were.
  template <class Write>
  void AddWith(Write&& write) {
    const std::size_t start = texts_.size();
    texts_.append(kLengthUnits, u'\0');
    try {
      write(texts_);
    } catch (...) {
      texts_.erase(start);
      throw;
    }
    EndText(start);
  }
  // Replaces the first text; adds it when there is none.
  void SetFirst(std::u16string_view text);

  // Empties the row for reuse, keeping its storage.
  void Clear() {
    texts_.clear();
    count_ = 0;
    capacityAtClear_ = static_cast<std::uint32_t>(texts_.capacity());
  }
  // Once the row is filled: when its storage grew since it was cleared (a
  // new row's grows in steps, each doubling it), gives back what it holds
  // beyond its texts and a little room to grow. Storage that did not grow
  // is kept, even when shorter texts came to it, so that refilling the row
  // allocates nothing whichever texts come and go.
  void Trim() {
    if (texts_.capacity() != capacityAtClear_ && texts_.capacity() > texts_.size() + 2 * kRoom)
        [[unlikely]] {
      TrimNow();
    }
  }

 private:
  static constexpr std::size_t kLengthUnits = 2;
  // Room for a text to grow by a digit or two without a new block.
  static constexpr std::size_t kRoom = 8;

  // Writes the length of the text that starts after `start`, and its NUL.
  // Inline, as AddWith: a refresh forms five texts a row.
  void EndText(std::size_t start) {
    const std::size_t length = texts_.size() - start - kLengthUnits;
    if (TooLong(length)) [[unlikely]] {
      texts_.erase(start);
      ThrowTooLong();
    }
    WriteLength(start, length);
    texts_.push_back(u'\0');
    ++count_;
  }
  // Whether the length needs more than 32 bits, which only a 64-bit build
  // can hold (two shifts: one of 32 would be undefined in a 32-bit build).
  static bool TooLong(std::size_t length) { return (length >> 16 >> 16) != 0; }
  [[noreturn]] static void ThrowTooLong();
  void WriteLength(std::size_t at, std::size_t length) {
    texts_[at] = static_cast<char16_t>(length & 0xFFFF);
    texts_[at + 1] = static_cast<char16_t>(length >> 16);
  }
  void TrimNow();

  String texts_;
  std::uint32_t count_ = 0;
  // The storage's size when the row was last cleared (it fits the object's
  // padding).
  std::uint32_t capacityAtClear_ = 0;
};

// A row's sub-items: the row's texts after its caption.
class TListSubItems {
 public:
  explicit TListSubItems(TListItemTexts& texts) : texts_(texts) {}
  TListSubItems(const TListSubItems&) = delete;
  TListSubItems& operator=(const TListSubItems&) = delete;

  void Add(std::u16string_view text) {
    EnsureCaption();
    texts_.Add(text);
  }
  // Adds a sub-item that `write(out)` appends to `out` (TListItemTexts::AddWith).
  template <class Write>
  void AddWith(Write&& write) {
    EnsureCaption();
    texts_.AddWith(std::forward<Write>(write));
  }
  int Count() const { return texts_.Count() == 0 ? 0 : texts_.Count() - 1; }
  // NUL-terminated; valid until the row changes.
  std::u16string_view operator[](int index) const {
    return texts_[index >= 0 && index < Count() ? index + 1 : -1];
  }

 private:
  void EnsureCaption() {
    if (texts_.Count() == 0) texts_.Add({});
  }
  TListItemTexts& texts_;
};

// One row: the caption is the first column, SubItems the others in column
// order.
class TListItem {
 public:
  TListItem() : SubItems(texts_) {}
  TListItem(const TListItem&) = delete;
  TListItem& operator=(const TListItem&) = delete;

  std::u16string_view Caption() const { return texts_[0]; }
  void SetCaption(std::u16string_view text) { texts_.SetFirst(text); }
  // Sets the caption to what `write(out)` appends to the empty `out`: in
  // place when the row has no texts yet, as a row being filled has not.
  template <class Write>
  void SetCaptionWith(Write&& write) {
    if (texts_.Count() == 0) {
      texts_.AddWith(std::forward<Write>(write));
      return;
    }
    String text;
    write(text);
    SetCaption(text);
  }

  // The text of column `column` (0 = the caption); empty past the last
  // sub-item. NUL-terminated; valid until the row changes.
  std::u16string_view ColumnText(int column) const { return texts_[column]; }

 private:
  // The list empties the rows it hands out again and trims them when its
  // update bracket closes.
  friend class TListItems;
  TListItemTexts texts_;

 public:
  TListSubItems SubItems;
};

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
  // The rows whose captions look like another row's, as of the view's last
  // telling.
  const LookAlikeNames& LookAlikes() const { return lookAlikes_; }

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
  LookAlikeNames lookAlikes_;
};

struct TListColumn {
  String Caption;
  int Width = 50;
  TAlignment Alignment = TAlignment::taLeftJustify;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// What a list view's peer is told besides bounds. What a change of the rows
// does to the view is decided by the list, once for every widget set: the
// selection and the current row end, and the first visible row stays
// (clamped to the new count), as the user left the list scrolled.
class TListViewPeer : public TControlPeer {
 public:
  // The first row the view shows, even in part (0 when it shows none).
  virtual int TopIndex() = 0;
  // No row selected and no current row.
  virtual void ClearSelection() = 0;
  // The row count changed, so any row may be another: read Count() and the
  // texts again, with row `top` (less than Count(), or 0) first in view, or
  // the view scrolled as far towards it as it goes.
  virtual void RowsReplaced(int top) = 0;
  // The row count did not change; the texts of rows [first, last] may have.
  // The view stays where it is.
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
