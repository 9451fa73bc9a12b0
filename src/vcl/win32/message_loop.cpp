// The application's message loop. Keyboard navigation between the controls
// (Tab, Shift+Tab) is the dialog manager's, applied to each form.
#include "vcl/win32/win32_api.h"

#include "vcl/win32/button_peer.h"
#include "vcl/win32/form_peer.h"
#include "vcl/win32/win32_widget_set.h"

namespace vcl::win32 {
namespace {

// Enter clicks the focused button, as Space does. The dialog manager does
// so only for a dialog's default push button, and a form is no dialog: it
// would send the form IDOK instead.
bool IsEnterOnButton(const MSG& message) {
  return message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
         message.hwnd == GetFocus() &&
         dynamic_cast<ButtonPeer*>(NativeWindow::FromHandle(message.hwnd)) != nullptr;
}

bool IsFormNavigation(MSG& message) {
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (dynamic_cast<FormPeer*>(NativeWindow::FromHandle(root)) == nullptr) return false;
  if (IsEnterOnButton(message)) {
    SendMessageW(message.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return IsDialogMessageW(root, &message) != FALSE;
}

}  // namespace

void Win32WidgetSet::RunMessageLoop(TApplication& application) {
  MSG message{};
  while (!application.Terminated()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;  // WM_QUIT, or no queue to read
    if (IsFormNavigation(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32WidgetSet::QuitMessageLoop() {
  PostQuitMessage(0);
}

}  // namespace vcl::win32
