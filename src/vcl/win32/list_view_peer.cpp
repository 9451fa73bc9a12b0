#include "vcl/win32/list_view_peer.h"

#include <algorithm>
#include <cwchar>

#include "vcl/display_text.h"
#include "vcl/forms.h"
#include "vcl/row_copy.h"
#include "vcl/win32/clipboard.h"
#include "vcl/win32/wide_text.h"
#include "vcl/win32/win32_widget_set.h"

namespace vcl::win32 {
namespace {

DWORD ViewStyle(TViewStyle style) {
  switch (style) {
    case TViewStyle::vsIcon:
      return LVS_ICON;
    case TViewStyle::vsSmallIcon:
      return LVS_SMALLICON;
    case TViewStyle::vsList:
      return LVS_LIST;
    case TViewStyle::vsReport:
      return LVS_REPORT;
  }
  return LVS_ICON;
}

int ColumnFormat(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taLeftJustify:
      return LVCFMT_LEFT;
    case TAlignment::taRightJustify:
      return LVCFMT_RIGHT;
    case TAlignment::taCenter:
      return LVCFMT_CENTER;
  }
  return LVCFMT_LEFT;
}

bool KeyHeld(int key) {
  return GetKeyState(key) < 0;
}

// Ctrl+C, and not Ctrl+Alt+C (AltGr+C, a character on some layouts) or
// Ctrl+Shift+C.
bool IsCopyKey(WORD key) {
  return key == 'C' && KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU) && !KeyHeld(VK_SHIFT);
}

}  // namespace

ListViewPeer::ListViewPeer(Win32WidgetSet& widgetSet, TListView& listView)
    : NativeWindow(listView), listView_(listView), coverage_(widgetSet.Font(listView.Font())) {
  HWND parent = ParentHandle(listView);
  // The list's own sunken border (the class default); the model's bevels
  // are none.
  CreateSystemWindow(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", Style(), parent,
                     widgetSet.NextControlId());
  if (listView.RowSelect) {
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
  }
  SetFont(widgetSet.Font(listView.Font()));
  header_ = reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETHEADER, 0, 0));
  InsertColumns();
  SendMessageW(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(listView.Items().Count()), 0);
}

DWORD ListViewPeer::Style() const {
  DWORD style = WS_CHILD | WS_TABSTOP | LVS_OWNERDATA | ViewStyle(listView_.ViewStyle);
  if (listView_.Visible) style |= WS_VISIBLE;
  if (!listView_.MultiSelect) style |= LVS_SINGLESEL;
  if (!listView_.HideSelection) style |= LVS_SHOWSELALWAYS;
  if (!listView_.ReadOnly) style |= LVS_EDITLABELS;
  if (!listView_.ShowColumnHeaders) style |= LVS_NOCOLUMNHEADER;
  if (!listView_.ColumnClick) style |= LVS_NOSORTHEADER;
  return style;
}

void ListViewPeer::InsertColumns() {
  int index = 0;
  for (const TListColumn& column : listView_.Columns) {
    LVCOLUMNW native{};
    native.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    native.fmt = ColumnFormat(column.Alignment);
    native.cx = column.Width;
    native.pszText = const_cast<wchar_t*>(WideText(column.Caption));
    native.iSubItem = index;
    SendMessageW(Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&native));
    ++index;
  }
}

int ListViewPeer::TopIndex() {
  return static_cast<int>(SendMessageW(Handle(), LVM_GETTOPINDEX, 0, 0));
}

int ListViewPeer::CurrentIndex() {
  return static_cast<int>(
      SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void ListViewPeer::RowsReplaced(int top, int current) {
  const int count = listView_.Items().Count();
  const int headerWidth = HeaderWidth();
  // Setting the count redraws both scroll bars there and then, even for an
  // unchanged count (under Wine that is several blits of the theme's images
  // and many calls to its server), so it is set only when it changes. It
  // then invalidates only the rows that come or go, erasing them: no old
  // row stays drawn below the new last one.
  if (SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0) != count) {
    SendMessageW(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(count),
                 LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  // After the count: an item past the old count cannot take the focus, and
  // the control may drop the focus of an item the new count leaves out.
  SetCurrentRow(current);
  ScrollToTop(top);
  InvalidateRows();
  // The rows in view are painted next, with these texts.
  UpdateShownTexts();
  // The header widens or narrows as the vertical scroll bar comes or goes,
  // and then paints only what it gained: the divider it drew at its old
  // right end would stay.
  if (header_ != nullptr && HeaderWidth() != headerWidth) InvalidateRect(header_, nullptr, TRUE);
}

void ListViewPeer::RowsUpdated(int /*first*/, int /*last*/) {
  // Only the cells in view whose text changed are painted again, over what
  // they showed. A changed name repaints its whole row: the first column's
  // rectangle is the row's.
  for (const auto& [row, column] : UpdateShownTexts()) {
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (SendMessageW(Handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&cell))) {
      InvalidateRect(Handle(), &cell, FALSE);
    }
  }
}

const std::vector<ShownTexts::Cell>& ListViewPeer::UpdateShownTexts() {
  const TListItems& items = listView_.Items();
  const int count = items.Count();
  const int first = TopIndex();
  // The rows wholly in view and the one cut off below them.
  const auto perPage = static_cast<int>(SendMessageW(Handle(), LVM_GETCOUNTPERPAGE, 0, 0));
  const int last = count > 0 ? std::min(count - 1, first + perPage) : -1;
  changedCells_ =
      shownTexts_.Update(items, static_cast<int>(listView_.Columns.size()), first, last);
  // A name draws otherwise when another row came to look like it, or no
  // longer does, though its text is the same.
  for (const int row : shownMarks_.Update(items.LookAlikes(), first, last)) {
    const ShownTexts::Cell name{row, 0};
    if (std::find(changedCells_.begin(), changedCells_.end(), name) == changedCells_.end()) {
      changedCells_.push_back(name);
    }
  }
  return changedCells_;
}

void ListViewPeer::ScrollToTop(int top) {
  const int current = TopIndex();
  if (top == current || listView_.Items().Count() == 0) return;
  // In report view the control scrolls by whole rows, given in pixels.
  RECT row{};
  row.left = LVIR_BOUNDS;
  if (!SendMessageW(Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) return;
  SendMessageW(Handle(), LVM_SCROLL, 0, (top - current) * (row.bottom - row.top));
}

int ListViewPeer::HeaderWidth() const {
  RECT header{};
  if (header_ != nullptr) GetWindowRect(header_, &header);
  return header.right - header.left;
}

void ListViewPeer::InvalidateRows() {
  // Every visible row's texts are new. The rows are painted over what they
  // showed, with no erase first (no flicker), and the column headers, which
  // have not changed, are left out.
  RECT rows{};
  GetClientRect(Handle(), &rows);
  if (header_ != nullptr && IsWindowVisible(header_)) {
    RECT header{};
    GetWindowRect(header_, &header);
    MapWindowPoints(HWND_DESKTOP, Handle(), reinterpret_cast<POINT*>(&header), 2);
    if (header.bottom > rows.top) rows.top = header.bottom;
  }
  InvalidateRect(Handle(), &rows, FALSE);
}

void ListViewPeer::SetItemState(int item, UINT state, UINT mask) {
  LVITEMW change{};
  change.state = state;
  change.stateMask = mask;
  SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(item),
               reinterpret_cast<LPARAM>(&change));
}

void ListViewPeer::ClearSelection() {
  // A state change for item -1 is applied item by item, with notifications
  // for each (so under Wine), which costs as much as the rows listed; only
  // the item that holds the selection is changed instead. The focus (the
  // current row) is a state of its own and stays.
  if (SendMessageW(Handle(), LVM_GETSELECTEDCOUNT, 0, 0) == 0) return;
  if (listView_.MultiSelect) {
    SetItemState(-1, 0, LVIS_SELECTED);
    return;
  }
  const auto selected = static_cast<int>(
      SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (selected >= 0) SetItemState(selected, 0, LVIS_SELECTED);
}

void ListViewPeer::SetCurrentRow(int row) {
  // The control's current row is its focused item, which the arrow keys
  // move from; it is one item at most, so focusing one unfocuses any other.
  // Neither state change scrolls the view.
  const int focused = CurrentIndex();
  if (row == focused) return;
  if (row >= 0) {
    SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    SetItemState(focused, 0, LVIS_FOCUSED);
  }
}

void ListViewPeer::ServeText(LVITEMW& item) {
  const TListItems& items = listView_.Items();
  if (item.iItem < 0 || item.iItem >= items.Count()) {
    // Past the model's rows (a count change on its way): no text.
    static wchar_t noText[] = L"";
    item.pszText = noText;
    return;
  }
  const std::u16string_view text = items[item.iItem].ColumnText(item.iSubItem);
  const DisplayOptions options =
      item.iSubItem == 0 ? NameDisplayOptions(item.iItem) : DisplayOptions{.drawable = &coverage_};
  if (NeedsDisplayCopy(text, options)) {
    String& copy = displayCopies_[nextDisplayCopy_];
    nextDisplayCopy_ = (nextDisplayCopy_ + 1) % displayCopies_.size();
    FormDisplayText(text, copy, options);
    item.pszText = const_cast<wchar_t*>(WideText(copy));
    return;
  }
  // The model's text itself, NUL-terminated in the row: it stays unchanged
  // until the next refresh, which tells the control (RowsReplaced/Updated) before it
  // asks again.
  item.pszText = const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(text.data()));
}

LRESULT ListViewPeer::CustomDraw(NMLVCUSTOMDRAW& draw) {
  // Each cell is drawn clipped to its own rectangle, so that nothing of a
  // text (marks stacked on a letter rise above it) lands in another cell:
  // the context's state is saved before the clip and put back once the
  // cell is drawn, or at the latest when its row is.
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      EndCellClip();
      const auto row = static_cast<WPARAM>(draw.nmcd.dwItemSpec);
      RECT cell{};
      cell.top = draw.iSubItem;
      cell.left = LVIR_BOUNDS;
      if (!SendMessageW(Handle(), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) {
        return CDRF_DODEFAULT;
      }
      // The first column's bounds are the whole row's.
      if (draw.iSubItem == 0) {
        cell.right =
            cell.left + static_cast<LONG>(SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, 0, 0));
      }
      savedDc_ = SaveDC(draw.nmcd.hdc);
      if (savedDc_ == 0) return CDRF_DODEFAULT;
      clippedDc_ = draw.nmcd.hdc;
      IntersectClipRect(clippedDc_, cell.left, cell.top, cell.right, cell.bottom);
      return CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
    case CDDS_ITEMPOSTPAINT:
      EndCellClip();
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

void ListViewPeer::EndCellClip() {
  if (clippedDc_ != nullptr) RestoreDC(clippedDc_, savedDc_);
  clippedDc_ = nullptr;
  savedDc_ = 0;
}

int ListViewPeer::FindItem(const LVFINDINFOW& find, int start) const {
  // Typing in the list jumps to the next row whose name starts with the
  // typed text (the only search the control asks an owner-data list for).
  if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.psz == nullptr) return -1;
  const TListItems& items = listView_.Items();
  const int count = items.Count();
  const int wanted = static_cast<int>(std::wcslen(find.psz));
  const bool wrap = (find.flags & LVFI_WRAP) != 0;
  for (int step = 0; step < count; ++step) {
    int index = start + step;
    if (index >= count) {
      if (!wrap) break;
      index -= count;
    }
    const std::u16string_view caption = items[index].Caption();
    const int length = static_cast<int>(caption.size());
    const bool partial = (find.flags & LVFI_PARTIAL) != 0;
    if (partial ? length < wanted : length != wanted) continue;
    if (CompareStringOrdinal(reinterpret_cast<const wchar_t*>(caption.data()), wanted, find.psz,
                             wanted, TRUE) == CSTR_EQUAL) {
      return index;
    }
  }
  return -1;
}

void ListViewPeer::CopySelectedRow() {
  const TListItems& items = listView_.Items();
  const auto selected = static_cast<int>(
      SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  // With no row selected there is nothing to copy, and the clipboard keeps
  // what it has.
  if (selected < 0 || selected >= items.Count()) return;
  // The name as ServeText draws it.
  CopyTextToClipboard(Handle(), RowCopyText(items[selected], NameDisplayOptions(selected)));
}

DisplayOptions ListViewPeer::NameDisplayOptions(int row) const {
  return {.drawable = &coverage_,
          .markLookAlikes = listView_.Items().LookAlikes().Marked(static_cast<std::size_t>(row))};
}

bool ListViewPeer::Notify(NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      if ((item.mask & LVIF_TEXT) != 0) ServeText(item);
      result = 0;
      return true;
    }
    case LVN_ODFINDITEMW: {
      const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
      const int start = find.iStart < 0 ? 0 : find.iStart;
      result = FindItem(find.lvfi, start);
      return true;
    }
    case NM_CUSTOMDRAW:
      result = CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
      return true;
    case LVN_KEYDOWN:
      // Sent as the key arrives, before the control moves the selection.
      if (IsCopyKey(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey)) {
        DispatchUserEvent(listView_, [this] { CopySelectedRow(); });
      }
      return false;
    case LVN_COLUMNCLICK:
      // The headers can be clicked, but the list is never sorted.
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace vcl::win32
