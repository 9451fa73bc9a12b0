// What the in-process window tests share: the main window built from the
// real form resource over the Win32 widget set, and ways to read the native
// windows back.
#pragma once

#include "vcl/win32/win32_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "vcl/forms.h"
#include "vcl/win32/win32_widget_set.h"

namespace win32_testing {

// A fresh application with the main window created from TFORM1, not yet
// shown. Error reports are captured, never shown.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the window as TApplication::Run does (OnShow first) and handles
  // the messages that follows.
  void ShowForm();

  HWND FormWindow() const;
  HWND ListWindow() const;
  HWND PanelWindow() const;
  HWND ButtonWindow() const;
  HWND LabelWindow() const;

  std::unique_ptr<vcl::TApplication> application_;
  TForm1* form_ = nullptr;
  std::vector<vcl::win32::ErrorMessageRequest> reports_;

 private:
  vcl::win32::ErrorMessageInterceptor previousInterceptor_;
};

// Handles every message waiting for this thread's windows.
void PumpMessages();

HWND WindowOf(vcl::TControl& control);
// A wide text for a failure message (as UTF-8).
std::string Narrow(const std::wstring& text);
std::wstring ClassNameOf(HWND window);
std::wstring TextOf(HWND window);
// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window);
RECT ClientRectOf(HWND window);

// The ranges of characters `font` has glyphs for, as GDI tells them.
std::vector<WCRANGE> FontRanges(HFONT font);

int ListItemCount(HWND list);
std::wstring ListItemText(HWND list, int item, int column);
// Every row's texts, as the control gets them from its owner.
std::vector<std::vector<std::wstring>> ListRows(HWND list);
// The number on the count label ("プロセス数 : 123" -> 123), or -1.
int LabelNumber(const std::wstring& labelText);

// A window's client area as it is drawn now, read back from the window's
// own pixels (children included): one COLORREF-ordered value (0x00BBGGRR)
// per pixel, row by row.
class ClientPixels {
 public:
  explicit ClientPixels(HWND window);

  int Width() const { return width_; }
  int Height() const { return height_; }
  COLORREF At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  // Whether every pixel of the rows [top, bottom) is `color`.
  bool RowsAre(int top, int bottom, COLORREF color) const;
  // Where the two differ, for a failure message: the bounding box of the
  // differing pixels and how many they are ("" when equal).
  std::string DifferenceFrom(const ClientPixels& other) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
};

// Records the messages sent to windows of this thread while it lives.
class SentMessageRecorder {
 public:
  using Filter = std::function<void(const CWPSTRUCT&)>;
  explicit SentMessageRecorder(Filter filter);
  ~SentMessageRecorder();
  SentMessageRecorder(const SentMessageRecorder&) = delete;
  SentMessageRecorder& operator=(const SentMessageRecorder&) = delete;

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
  HHOOK hook_;
};

// Records the messages this thread takes from its queue (WM_PAINT among
// them) while it lives.
class RetrievedMessageRecorder {
 public:
  using Filter = std::function<void(const MSG&)>;
  explicit RetrievedMessageRecorder(Filter filter);
  ~RetrievedMessageRecorder();
  RetrievedMessageRecorder(const RetrievedMessageRecorder&) = delete;
  RetrievedMessageRecorder& operator=(const RetrievedMessageRecorder&) = delete;

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
  HHOOK hook_;
};

// A thread of this process that waits until it is released.
class ParkedThread {
 public:
  ParkedThread();
  ~ParkedThread();
  ParkedThread(const ParkedThread&) = delete;
  ParkedThread& operator=(const ParkedThread&) = delete;

 private:
  HANDLE release_;
  HANDLE thread_;
};

}  // namespace win32_testing
