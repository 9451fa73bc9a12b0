/*
 * Creates a native push button from the model's caption, visibility and font, copies later
 * captions to it, and turns its click notification into TButton::Click().
 */
#include "vcl/win32/button_peer.h"

#include "vcl/forms.h"
#include "vcl/win32/wide_text.h"
#include "vcl/win32/win32_widget_set.h"

namespace vcl::win32 {

ButtonPeer::ButtonPeer(Win32WidgetSet& widgetSet, TButton& button)
    : NativeWindow(button), button_(button) {
  HWND parent = ParentHandle(button);
  DWORD style = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
  if (button.Visible) style |= WS_VISIBLE;
  CreateSystemWindow(0, L"BUTTON", WideText(button.Caption()), style, parent,
                     widgetSet.NextControlId());
  SetFont(widgetSet.Font(button.Font()));
}

void ButtonPeer::CaptionChanged() {
  SetWindowTextW(Handle(), WideText(button_.Caption()));
}

void ButtonPeer::Command(UINT code) {
  // Other notification codes are ignored. The click goes through DispatchUserEvent instead of
  // calling Click() directly.
  if (code == BN_CLICKED) DispatchUserEvent(button_, [this] { button_.Click(); });
}

}  // namespace vcl::win32
