// The panel's window: a container of the widget set's own class, with the
// model's bevels and a centred caption.
#pragma once

#include "vcl/stdctrls.h"
#include "vcl/win32/native_window.h"

namespace vcl::win32 {

class Win32WidgetSet;

class PanelPeer final : public TControlPeer, public NativeWindow {
 public:
  PanelPeer(Win32WidgetSet& widgetSet, TPanel& panel);

  void BoundsChanged() override { ApplyChildBounds(); }
  void CaptionChanged() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();

  TPanel& panel_;
  HFONT font_;
};

}  // namespace vcl::win32
