#include "vcl/win32/native_window.h"

#include <cwchar>
#include <exception>
#include <new>
#include <string>

#include "utf.h"
#include "vcl/forms.h"
#include "vcl/win32/system_error_text.h"
#include "vcl/win32/wide_text.h"

namespace vcl::win32 {
namespace {

// The window property that leads from a window to its peer.
constexpr wchar_t kPeerProperty[] = L"proclist.peer";

String CreateErrorText(const TControl& control) {
  return u"Cannot create the window of " + proclist::AsciiToUtf16(control.Name);
}

// The report of an exception that is not a std::exception: the program
// throws none, so this is the last line of defence of the window procedure.
void ReportUnknownError(TApplication& application) noexcept {
  try {
    application.HandleException(Exception(u"Unknown error"));
  } catch (const std::bad_alloc& error) {
    // No memory left even for the message: report that instead.
    application.HandleException(error);
  }
}

}  // namespace

NativeWindow::NativeWindow(TControl& control) : control_(&control) {}

NativeWindow::~NativeWindow() {
  // Cut the window off from this peer before its owner destroys it: the
  // messages of its destruction go to the default procedure, not to a peer
  // whose derived part is already gone. Children's peers still get theirs.
  Unhook();
}

NativeWindow* NativeWindow::FromHandle(HWND window) {
  if (window == nullptr) return nullptr;
  return static_cast<NativeWindow*>(GetPropW(window, kPeerProperty));
}

void NativeWindow::Adopt(HWND window) {
  window_.Reset(window);
  SetPropW(window, kPeerProperty, this);
}

void NativeWindow::Unhook() {
  HWND window = window_.get();
  if (window == nullptr) return;
  RemovePropW(window, kPeerProperty);
  // Give the window its class's procedure back, unless another procedure
  // has since been put in front of this one (it calls ours, which passes
  // everything on once the peer is gone).
  if (systemProc_ != nullptr &&
      GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SystemClassProc)) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

void NativeWindow::Detach() {
  Unhook();
  window_.Forget();
}

void NativeWindow::CreateSystemWindow(DWORD exStyle, const wchar_t* className, const wchar_t* text,
                                      DWORD style, HWND parent, int id) {
  const TControl& control = Control();
  HWND window = CreateWindowExW(exStyle, className, text, style, control.Left(), control.Top(),
                                control.Width(), control.Height(), parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) throw LastError(CreateErrorText(control));
  Adopt(window);
  // The window's procedure is replaced, the class's kept to pass messages
  // on to: comctl32's SetWindowSubclass would read a window property for
  // every message, and under Wine each read is a call to its server (a list
  // view handles several messages for each row it paints).
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  systemProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SystemClassProc)));
  if (systemProc_ == nullptr) {
    Exception error = LastError(CreateErrorText(control));
    Unhook();
    window_.Destroy();
    throw error;
  }
}

void NativeWindow::CreateOwnWindow(DWORD exStyle, const wchar_t* className, const wchar_t* text,
                                   DWORD style, int left, int top, int width, int height,
                                   HWND parent, int id) {
  // OwnClassProc adopts the window at WM_NCCREATE, so that the messages of
  // its creation already reach this peer.
  HWND window = CreateWindowExW(exStyle, className, text, style, left, top, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), this);
  if (window == nullptr) throw LastError(CreateErrorText(Control()));
}

LRESULT CALLBACK NativeWindow::OwnClassProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* peer = static_cast<NativeWindow*>(create->lpCreateParams);
    if (peer != nullptr) {
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
      peer->Adopt(window);
    }
  }
  auto* peer = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (peer == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = peer->GuardedWindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) peer->Detach();
  return result;
}

LRESULT CALLBACK NativeWindow::SystemClassProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) noexcept {
  auto* peer = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (peer == nullptr) {
    // Detached while a procedure put in front of ours still calls it.
    const auto classProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
    return CallWindowProcW(classProc, window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    // Windows destroys the window on its own (its parent went first).
    const WNDPROC systemProc = peer->systemProc_;
    peer->Detach();
    return CallWindowProcW(systemProc, window, message, wParam, lParam);
  }
  return peer->GuardedWindowProc(message, wParam, lParam);
}

LRESULT NativeWindow::GuardedWindowProc(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    return WindowProc(message, wParam, lParam);
  } catch (const std::exception& error) {
    if (TApplication* application = ApplicationOf(*control_)) application->HandleException(error);
  } catch (...) {
    if (TApplication* application = ApplicationOf(*control_)) ReportUnknownError(*application);
  }
  return 0;
}

LRESULT NativeWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(message, wParam, lParam);
}

LRESULT NativeWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (systemProc_ != nullptr)
    return CallWindowProcW(systemProc_, Handle(), message, wParam, lParam);
  return DefWindowProcW(Handle(), message, wParam, lParam);
}

bool NativeWindow::HandleChildNotification(UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      NativeWindow* child = ChildFromHandle(reinterpret_cast<HWND>(lParam));
      if (child == nullptr) return false;
      child->Command(HIWORD(wParam));
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      NativeWindow* child = header != nullptr ? ChildFromHandle(header->hwndFrom) : nullptr;
      return child != nullptr && child->Notify(*header, result);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      NativeWindow* child = ChildFromHandle(reinterpret_cast<HWND>(lParam));
      TControl& painted = child != nullptr ? child->Control() : Control();
      const TColor background = EffectiveColor(painted);
      auto* dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ColorRef(painted.Font().Color));
      SetBkColor(dc, ColorRef(background));
      result = reinterpret_cast<LRESULT>(Brush(background));
      return true;
    }
    default:
      return false;
  }
}

NativeWindow* NativeWindow::ChildFromHandle(HWND window) const {
  // The model knows the children, so no window property is read: under Wine
  // each GetPropW is a call to its server, and a list view sends a
  // notification for every text it paints.
  const auto* container = dynamic_cast<const TWinControl*>(control_);
  if (container == nullptr || window == nullptr) return nullptr;
  for (TControl* child : container->Controls()) {
    auto* peer = dynamic_cast<NativeWindow*>(child->Peer());
    if (peer != nullptr && peer->Handle() == window) return peer;
  }
  return nullptr;
}

HBRUSH NativeWindow::Brush(TColor color) {
  if (IsSystemColor(color)) return GetSysColorBrush(SystemColorIndex(color));
  if (ownBrush_ == nullptr || ownBrushColor_ != color) {
    ownBrush_.reset(CreateSolidBrush(ColorRef(color)));
    ownBrushColor_ = color;
  }
  return ownBrush_.get();
}

LRESULT NativeWindow::EraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(Handle(), &client);
  FillRect(dc, &client, Brush(EffectiveColor(Control())));
  return 1;
}

void NativeWindow::ApplyChildBounds() {
  const TControl& control = Control();
  SetWindowPos(Handle(), nullptr, control.Left(), control.Top(), control.Width(), control.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeWindow::SetFont(HFONT font) {
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

Exception LastError(String what) {
  const DWORD error = GetLastError();
  return Exception(std::move(what) + u": " + SystemErrorText(error));
}

COLORREF ColorRef(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(SystemColorIndex(color));
  return color & 0x00FFFFFF;
}

HWND ParentHandle(const TControl& control) {
  return dynamic_cast<const NativeWindow&>(*control.Parent()->Peer()).Handle();
}

TColor EffectiveColor(const TControl& control) {
  const TControl* source = &control;
  while (source->ParentColor && source->Parent() != nullptr) source = source->Parent();
  return source->Color;
}

}  // namespace vcl::win32
