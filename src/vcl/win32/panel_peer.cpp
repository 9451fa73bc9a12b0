/*
 * Gives a panel its native window and draws it in layers: the erase message fills the background,
 * then the paint message adds the outer bevel, the inner one and the caption. Bevels and caption
 * are read from the model at each paint. Messages from child controls are passed to their own
 * peers first.
 */
#include "vcl/win32/panel_peer.h"

#include "vcl/win32/wide_text.h"
#include "vcl/win32/win32_widget_set.h"
#include "vcl/win32/window_classes.h"

namespace vcl::win32 {
namespace {

UINT OuterEdge(TBevelCut cut) {
  switch (cut) {
    case TBevelCut::bvLowered:
      return BDR_SUNKENOUTER;
    case TBevelCut::bvRaised:
      return BDR_RAISEDOUTER;
    default:
      return 0;
  }
}

UINT InnerEdge(TBevelCut cut) {
  switch (cut) {
    case TBevelCut::bvLowered:
      return BDR_SUNKENINNER;
    case TBevelCut::bvRaised:
      return BDR_RAISEDINNER;
    default:
      return 0;
  }
}

// A one-pixel bevel, drawn inside `rect`, which then shrinks past it.
void DrawBevel(HDC dc, RECT& rect, UINT edge) {
  // With no edge `rect` stays whole. For a 100 by 40 client area, two bevels leave (2, 2, 98, 38)
  // for the caption.
  if (edge != 0) DrawEdge(dc, &rect, edge, BF_RECT | BF_ADJUST);
}

}  // namespace

PanelPeer::PanelPeer(Win32WidgetSet& widgetSet, TPanel& panel)
    : NativeWindow(panel), panel_(panel), font_(widgetSet.Font(panel.Font())) {
  HWND parent = ParentHandle(panel);
  // A control parent: the dialog manager's Tab goes into its children.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (panel.Visible) style |= WS_VISIBLE;
  // Messages arrive during this call already, so `panel_` and `font_` must be set before it.
  CreateOwnWindow(WS_EX_CONTROLPARENT, PanelWindowClass().c_str(), WideText(panel.Caption()), style,
                  panel.Left(), panel.Top(), panel.Width(), panel.Height(), parent,
                  widgetSet.NextControlId());
  SetFont(font_);
}

void PanelPeer::CaptionChanged() {
  SetWindowTextW(Handle(), WideText(panel_.Caption()));
  // The erase (TRUE) is needed because the caption is drawn with a transparent background: the old
  // text would show through the new.
  InvalidateRect(Handle(), nullptr, TRUE);
}

void PanelPeer::Paint() {
  PaintBracket paint(Handle());
  RECT rect{};
  GetClientRect(Handle(), &rect);
  DrawBevel(paint.dc(), rect, OuterEdge(panel_.BevelOuter));
  // Must follow the outer bevel, whose call has moved `rect` inwards.
  DrawBevel(paint.dc(), rect, InnerEdge(panel_.BevelInner));
  const String& caption = panel_.Caption();
  if (caption.empty()) return;
  const SelectedObject font(paint.dc(), font_);
  SetBkMode(paint.dc(), TRANSPARENT);
  SetTextColor(paint.dc(), ColorRef(panel_.Font().Color));
  DrawTextW(paint.dc(), WideText(caption), static_cast<int>(caption.size()), &rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT PanelPeer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleChildNotification(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
      Paint();
      return 0;
    default:
      return DefaultProc(message, wParam, lParam);
  }
}

}  // namespace vcl::win32
