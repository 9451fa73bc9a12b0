// The list view's window: an owner-data SysListView32 over the model's
// rows. The control keeps only the row count; it asks for each text it
// paints and gets a pointer into the model's own string, so there is no
// second copy of the rows and a refresh costs one repaint: of the rows in
// view when the count changed, else of the cells in view whose text did.
// Only a text that must be drawn otherwise than it is (vcl/display_text.h)
// is served from a copy of the peer's own: in the list's font, with a name
// that looks like another of the list marked. Each cell is drawn clipped
// to its own rectangle.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "vcl/comctrls.h"
#include "vcl/shown_marks.h"
#include "vcl/shown_texts.h"
#include "vcl/win32/glyph_coverage.h"
#include "vcl/win32/native_window.h"
#include "vcl/win32/win32_api.h"

namespace vcl::win32 {

class Win32WidgetSet;

class ListViewPeer final : public TListViewPeer, public NativeWindow {
 public:
  ListViewPeer(Win32WidgetSet& widgetSet, TListView& listView);

  void BoundsChanged() override { ApplyChildBounds(); }
  int TopIndex() override;
  int CurrentIndex() override;
  void ClearSelection() override;
  void RowsReplaced(int top, int current) override;
  void RowsUpdated(int first, int last) override;
  bool Notify(NMHDR& header, LRESULT& result) override;

  DWORD Style() const;

 private:
  void InsertColumns();
  void SetItemState(int item, UINT state, UINT mask);
  // Makes `row` (-1: none) the control's current row, not selected.
  void SetCurrentRow(int row);
  void ScrollToTop(int top);
  int HeaderWidth() const;
  void InvalidateRows();
  // Keeps the texts of the rows in view now; returns the cells that differ
  // from what they showed.
  const std::vector<ShownTexts::Cell>& UpdateShownTexts();
  // The options row `row`'s name is drawn with, and copied with, so that
  // what is pasted is what was shown.
  DisplayOptions NameDisplayOptions(int row) const;
  void ServeText(LVITEMW& item);
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
  void EndCellClip();
  int FindItem(const LVFINDINFOW& find, int start) const;
  // Ctrl+C: the selected row's cells as they are shown, on the clipboard.
  void CopySelectedRow();

  TListView& listView_;
  HWND header_ = nullptr;  // the list's own child, gone with it
  GlyphCoverage coverage_;
  // A text served by pointer must stay unchanged until the control has sent
  // two more text requests, so each display copy is formed into the next of
  // three strings in turn. A copy is longer than its text; each string keeps
  // the storage of the longest copy it has held, and forming one no longer
  // than that allocates nothing.
  std::array<String, 3> displayCopies_;
  std::size_t nextDisplayCopy_ = 0;
  ShownTexts shownTexts_;
  ShownMarks shownMarks_;
  std::vector<ShownTexts::Cell> changedCells_;
  // The context a cell is being drawn into, clipped to the cell, and its
  // state saved before the clip; null between cells.
  HDC clippedDc_ = nullptr;
  int savedDc_ = 0;
};

}  // namespace vcl::win32
