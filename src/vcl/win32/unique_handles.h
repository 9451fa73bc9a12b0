// Owners of the Win32 handles the widget set creates: each handle is
// released exactly once, by the object that made it.
#pragma once

#include "vcl/win32/win32_api.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace vcl::win32 {

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};

using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;

// A window this object created. Unlike a unique_ptr it can be told that
// Windows destroyed the window on its own (a parent's destruction takes its
// children along), and it lets go of the handle before destroying it, so
// the messages sent while the window dies never find a half-destroyed owner.
class OwnedWindow {
 public:
  OwnedWindow() = default;
  explicit OwnedWindow(HWND window) : window_(window) {}
  ~OwnedWindow() { Destroy(); }
  OwnedWindow(const OwnedWindow&) = delete;
  OwnedWindow& operator=(const OwnedWindow&) = delete;

  HWND get() const { return window_; }
  void Reset(HWND window) {
    Destroy();
    window_ = window;
  }
  // The window is gone already: drop the handle without destroying it.
  HWND Forget() { return std::exchange(window_, nullptr); }
  void Destroy() {
    if (HWND window = Forget()) DestroyWindow(window);
  }

 private:
  HWND window_ = nullptr;
};

// A GDI object selected into a device context for a scope; the object it
// replaced is selected back at the end, so the context leaves as it came.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (old_ != nullptr) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;  // null when the selection failed: nothing to put back
};

// The device context of a window's client area, released at the end.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;

  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A window's device context selected to a font, for measuring text. The
// font goes out of the context before the context is released.
class MeasuringDC {
 public:
  MeasuringDC(HWND window, HFONT font) : dc_(window), font_(dc_.get(), font) {}

  HDC get() const { return dc_.get(); }

 private:
  WindowDC dc_;
  SelectedObject font_;
};

// The paint bracket of WM_PAINT.
class PaintBracket {
 public:
  explicit PaintBracket(HWND window) : window_(window) { BeginPaint(window_, &paint_); }
  ~PaintBracket() { EndPaint(window_, &paint_); }
  PaintBracket(const PaintBracket&) = delete;
  PaintBracket& operator=(const PaintBracket&) = delete;

  HDC dc() const { return paint_.hdc; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

}  // namespace vcl::win32
