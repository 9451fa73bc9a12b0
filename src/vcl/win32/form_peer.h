// The form's window: a top-level window whose client area is the form's
// client size, with the frame the form's border icons ask for.
#pragma once

#include "vcl/forms.h"
#include "vcl/win32/native_window.h"

namespace vcl::win32 {

class Win32WidgetSet;

class FormPeer final : public TFormPeer, public NativeWindow {
 public:
  FormPeer(Win32WidgetSet& widgetSet, TForm& form);
  ~FormPeer() override;

  void BoundsChanged() override;
  void CaptionChanged() override;
  TSize FrameSize() override;
  void Show() override;

  DWORD Style() const;
  DWORD ExStyle() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ClientSizeChanged(int width, int height);
  void FocusControl();

  Win32WidgetSet& widgetSet_;
  TForm& form_;
  bool resizedByUser_ = false;  // inside WM_SIZE: the model follows the window
  HWND lastFocus_ = nullptr;    // the control that had the focus when the form was left
};

}  // namespace vcl::win32
