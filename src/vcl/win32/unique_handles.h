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

// A device context of a window's client area, selected to a font for
// measuring text; released with the original font put back.
class MeasuringDC {
 public:
  MeasuringDC(HWND window, HFONT font)
      : window_(window), dc_(GetDC(window)), oldFont_(SelectObject(dc_, font)) {}
  ~MeasuringDC() {
    if (dc_ == nullptr) return;
    SelectObject(dc_, oldFont_);
    ReleaseDC(window_, dc_);
  }
  MeasuringDC(const MeasuringDC&) = delete;
  MeasuringDC& operator=(const MeasuringDC&) = delete;

  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ oldFont_;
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
