// The native side of one peer: its window, the way its messages reach it,
// and the rule that no C++ exception leaves a window procedure (unwinding
// through Win32's own frames is undefined).
//
// Windows of the widget set's own classes (form, panel) get their messages
// through OwnClassProc; windows of the system's classes (button, static,
// list view) get SystemClassProc in place of their class's procedure, which
// it passes their messages on to. Either way the message reaches WindowProc of
// the peer. Notifications that Windows sends to a parent (WM_COMMAND,
// WM_NOTIFY) are handed to the child's peer by its parent.
#pragma once

#include "vcl/win32/win32_api.h"

#include "vcl/controls.h"
#include "vcl/win32/unique_handles.h"

namespace vcl::win32 {

class NativeWindow {
 public:
  explicit NativeWindow(TControl& control);
  virtual ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  HWND Handle() const { return window_.get(); }
  TControl& Control() const { return *control_; }

  // The peer of a window of the widget set, or null for any other window.
  static NativeWindow* FromHandle(HWND window);

  // The window procedure of the widget set's own window classes.
  static LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;

  // A WM_COMMAND notification from this (child) window, sent to its parent.
  virtual void Command(UINT /*code*/) {}
  // A WM_NOTIFY notification from this window; true when handled.
  // The header is the start of the notification's structure, which the
  // handler may fill in (LVN_GETDISPINFOW).
  virtual bool Notify(NMHDR& /*header*/, LRESULT& /*result*/) { return false; }

 protected:
  // Creates a window of a system class at the control's bounds and
  // subclasses it. Throws when Windows refuses.
  void CreateSystemWindow(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                          HWND parent, int id);
  // Creates a window of one of the widget set's own classes.
  void CreateOwnWindow(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                       int left, int top, int width, int height, HWND parent, int id);

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

  // The parent's part of its children's notifications (commands, notify
  // messages, static and button colours); true when the message was one.
  bool HandleChildNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // The peer of a direct child window of this one, or null.
  NativeWindow* ChildFromHandle(HWND window) const;
  // Fills the background in the control's colour.
  LRESULT EraseBackground(HDC dc);
  // Places the window at the control's bounds (in the parent's client area).
  void ApplyChildBounds();
  void SetFont(HFONT font);
  // The brush of a colour: the system's own for a system colour, else one
  // this window keeps.
  HBRUSH Brush(TColor color);

 private:
  static LRESULT CALLBACK SystemClassProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) noexcept;
  LRESULT GuardedWindowProc(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void Adopt(HWND window);
  // Cuts the window off from this peer: its messages no longer reach it.
  void Unhook();
  // Unhooks a window that Windows is destroying on its own, and forgets it.
  void Detach();

  TControl* control_;
  WNDPROC systemProc_ = nullptr;  // the class's procedure of a system window
  UniqueBrush ownBrush_;          // for a colour that is not a system colour
  TColor ownBrushColor_ = 0;
  // Last, so that the window goes first, while everything it may still ask
  // for is there.
  OwnedWindow window_;
};

// The window of a child control's parent, whose peer the widget set
// creates first.
HWND ParentHandle(const TControl& control);

// The error of a Win32 call that failed: `what`, then the system's text for
// the calling thread's last error. Call it straight after the failed call,
// before anything else can change that error.
Exception LastError(String what);

// The COLORREF of a colour of the model.
COLORREF ColorRef(TColor color);
// The colour a control shows: its own, or its parent's when ParentColor.
TColor EffectiveColor(const TControl& control);

}  // namespace vcl::win32
