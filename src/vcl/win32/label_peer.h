// The label's window: a static text that measures its caption in its font,
// so that the model can size it to fit.
#pragma once

#include "vcl/stdctrls.h"
#include "vcl/win32/native_window.h"

namespace vcl::win32 {

class Win32WidgetSet;

class LabelPeer final : public TControlPeer, public NativeWindow {
 public:
  LabelPeer(Win32WidgetSet& widgetSet, TLabel& label);

  void BoundsChanged() override { ApplyChildBounds(); }
  void CaptionChanged() override;
  TSize TextExtent(std::u16string_view text) override;

 private:
  TLabel& label_;
  HFONT font_;
};

}  // namespace vcl::win32
