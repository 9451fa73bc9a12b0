#include "vcl/win32/form_peer.h"

#include "platform_hooks.h"
#include "vcl/win32/wide_text.h"
#include "vcl/win32/win32_widget_set.h"
#include "vcl/win32/window_classes.h"

namespace vcl::win32 {
namespace {

// Sets a flag for the length of a scope, whatever way it ends.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

bool IsMainFormOnTaskBar(const TForm& form) {
  const TApplication* application = form.Application();
  return application != nullptr && application->MainForm() == &form &&
         application->MainFormOnTaskBar;
}

}  // namespace

FormPeer::FormPeer(Win32WidgetSet& widgetSet, TForm& form)
    : NativeWindow(form), widgetSet_(widgetSet), form_(form) {
  const TSize frame = FrameSize();
  // Created hidden; TForm::Show places it and makes it visible.
  CreateOwnWindow(ExStyle(), FormWindowClass(form.ClassName()).c_str(), WideText(form.Caption()),
                  Style(), form.Left(), form.Top(), frame.cx, frame.cy, nullptr, 0);
  SetFont(widgetSet.Font(form.Font()));
  if (form.Application() != nullptr && form.Application()->MainForm() == &form) {
    widgetSet.MainFormWindowCreated(*this);
  }
}

FormPeer::~FormPeer() {
  widgetSet_.FormWindowDestroyed(*this);
}

DWORD FormPeer::Style() const {
  // A sizeable frame with a caption. The minimise and maximise boxes come
  // only with the system menu. Scroll bars never: the form does not scroll.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  const TBorderIcons& icons = form_.BorderIcons;
  if (icons.SystemMenu) {
    style |= WS_SYSMENU;
    if (icons.Minimize) style |= WS_MINIMIZEBOX;
    if (icons.Maximize) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

DWORD FormPeer::ExStyle() const {
  // The main form is the application's taskbar button; there is no hidden
  // application window to own it.
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (IsMainFormOnTaskBar(form_)) exStyle |= WS_EX_APPWINDOW;
  if (form_.BorderIcons.Help && !form_.BorderIcons.Minimize && !form_.BorderIcons.Maximize) {
    exStyle |= WS_EX_CONTEXTHELP;
  }
  return exStyle;
}

TSize FormPeer::FrameSize() {
  RECT frame{0, 0, form_.ClientWidth(), form_.ClientHeight()};
  AdjustWindowRectEx(&frame, Style(), FALSE, ExStyle());
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void FormPeer::BoundsChanged() {
  // While the user resizes the window, the model follows the window, not the
  // other way round (the model's position may be stale by then).
  if (resizedByUser_ || Handle() == nullptr) return;
  const TSize frame = FrameSize();
  SetWindowPos(Handle(), nullptr, form_.Left(), form_.Top(), frame.cx, frame.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormPeer::CaptionChanged() {
  SetWindowTextW(Handle(), WideText(form_.Caption()));
}

void FormPeer::Show() {
  ShowWindow(Handle(), SW_SHOWDEFAULT);
  UpdateWindow(Handle());
}

void FormPeer::ClientSizeChanged(int width, int height) {
  if (width == form_.ClientWidth() && height == form_.ClientHeight()) return;
  ScopedFlag resizing(resizedByUser_);
  form_.SetClientSize(width, height);
}

void FormPeer::FocusControl() {
  HWND target = lastFocus_;
  if (target == nullptr || !IsWindow(target) || !IsChild(Handle(), target)) {
    target = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  }
  if (target != nullptr) SetFocus(target);
}

LRESULT FormPeer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleChildNotification(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) ClientSizeChanged(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_CLOSE:
      DispatchUserEvent(form_, [this] { form_.Close(); });
      return 0;
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Handle(), focus)) lastFocus_ = focus;
      }
      return DefaultProc(message, wParam, lParam);
    case WM_SETFOCUS:
      FocusControl();
      return 0;
    case WM_QUERYENDSESSION:
      // The program holds nothing that could be lost: the session may end.
      return TRUE;
    case WM_ENDSESSION:
      // The session ends: the program ends as when its window is closed, so
      // that main returns and destroys the form and the application in
      // order. (FALSE: another program refused, and the session goes on.)
      if (wParam != FALSE) form_.Close();
      return 0;
    case WM_SETTINGCHANGE:
      // The user may have changed the number format: later refreshes use
      // the new thousands separator.
      FormatSettings().ThousandSeparator = proclist::ReadUserThousandSeparator();
      return DefaultProc(message, wParam, lParam);
    default:
      return DefaultProc(message, wParam, lParam);
  }
}

}  // namespace vcl::win32
