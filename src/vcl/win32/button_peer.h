// The button's window: a push button whose click runs the model's OnClick.
#pragma once

#include "vcl/stdctrls.h"
#include "vcl/win32/native_window.h"

namespace vcl::win32 {

class Win32WidgetSet;

class ButtonPeer final : public TControlPeer, public NativeWindow {
 public:
  ButtonPeer(Win32WidgetSet& widgetSet, TButton& button);

  void BoundsChanged() override { ApplyChildBounds(); }
  void CaptionChanged() override;
  void Command(UINT code) override;

 private:
  TButton& button_;
};

}  // namespace vcl::win32
