// The application's message loop. The keys a form acts on wherever the
// focus is (vcl/form_keys.h) go to the form first; keyboard navigation
// between the controls (Tab, Shift+Tab) is the dialog manager's, applied to
// each form.
#include "vcl/win32/win32_api.h"

#include "vcl/form_keys.h"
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

TShiftState HeldShiftState() {
  return {.Shift = GetKeyState(VK_SHIFT) < 0,
          .Ctrl = GetKeyState(VK_CONTROL) < 0,
          .Alt = GetKeyState(VK_MENU) < 0};
}

// A key press goes to the window of the control that has the focus; the
// form sees it here, before that control does, so no control can keep a
// key of the form's from it. A key with Alt held arrives as a system key.
bool IsFormKey(const MSG& message, FormPeer& form) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  auto& model = dynamic_cast<TForm&>(form.Control());
  return FormKeyDown(model, static_cast<TKeyCode>(message.wParam), HeldShiftState());
}

bool IsTakenByForm(MSG& message) {
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  auto* form = dynamic_cast<FormPeer*>(NativeWindow::FromHandle(root));
  if (form == nullptr) return false;
  if (IsFormKey(message, *form)) return true;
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
    if (IsTakenByForm(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32WidgetSet::QuitMessageLoop() {
  PostQuitMessage(0);
}

}  // namespace vcl::win32
