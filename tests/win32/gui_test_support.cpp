/*
 * Builds the main window for a test, reads native windows back as plain values, and watches the
 * thread's messages. The fixture redirects error reports before it creates the application and
 * puts the old receiver back after the application is gone. The readers ask the windows
 * themselves, by message or through GDI, so tests compare what Windows holds and not the form's
 * model. The recorders install thread hooks whose procedures reach their filter through a
 * file-level pointer, so one recorder of each kind can be active at a time.
 */
#include "gui_test_support.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <type_traits>

#include "vcl/win32/native_window.h"

namespace win32_testing {
namespace {

// A hook procedure gets no pointer of the caller's, so it finds the filter here. A second recorder
// of the same kind would replace the first one's filter, and its destructor would leave null
// behind.
SentMessageRecorder::Filter* activeFilter = nullptr;
RetrievedMessageRecorder::Filter* activeRetrievedFilter = nullptr;

// ReleaseDC needs the window the DC came from, so this deleter carries it. A DC from GetDC must be
// released, one from CreateCompatibleDC deleted; hence two deleters.
struct WindowDcRelease {
  HWND window;
  void operator()(HDC dc) const noexcept { ReleaseDC(window, dc); }
};
struct MemoryDcDelete {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
struct GdiObjectDelete {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};

DWORD WINAPI WaitForRelease(void* event) {
  WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
  return 0;
}

}  // namespace

void FormTest::SetUp() {
  // Set before the application exists, so that errors during its creation are captured too. The
  // lambda holds `this`, which is why TearDown must take it out again.
  previousInterceptor_ = vcl::win32::WidgetSet().SetErrorMessageInterceptor(
      [this](const vcl::win32::ErrorMessageRequest& request) { reports_.push_back(request); });
  application_ = std::make_unique<vcl::TApplication>(vcl::win32::WidgetSet());
  application_->Initialize();
  application_->MainFormOnTaskBar = true;
  application_->CreateForm(form_);
  // A fatal failure here skips the test's body, but TearDown still runs.
  ASSERT_NE(form_, nullptr);
  ASSERT_NE(FormWindow(), nullptr);
}

void FormTest::TearDown() {
  // Order matters: the application goes while reports are still captured, then leftover messages
  // are drained, and last the previous interceptor returns, before `reports_` is destroyed with
  // the fixture.
  application_.reset();
  PumpMessages();
  vcl::win32::WidgetSet().SetErrorMessageInterceptor(std::move(previousInterceptor_));
}

void FormTest::ShowForm() {
  form_->Show();
  PumpMessages();
}

HWND FormTest::FormWindow() const {
  return WindowOf(*form_);
}
HWND FormTest::ListWindow() const {
  return WindowOf(*form_->ListView1);
}
HWND FormTest::PanelWindow() const {
  return WindowOf(*form_->Panel1);
}
HWND FormTest::ButtonWindow() const {
  return WindowOf(*form_->Button1);
}
HWND FormTest::LabelWindow() const {
  return WindowOf(*form_->Label1);
}

void PumpMessages() {
  MSG message{};
  // Never waits: it ends when the queue is empty, including messages posted by the handlers it
  // calls. It also removes a pending WM_QUIT, so in TearDown a quit left by one test cannot end
  // the next test's loop.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

HWND WindowOf(vcl::TControl& control) {
  // The cast gives null both for a control without a peer and for a peer of another kind, so
  // callers get a null handle in either case.
  auto* native = dynamic_cast<vcl::win32::NativeWindow*>(control.Peer());
  return native != nullptr ? native->Handle() : nullptr;
}

std::string Narrow(const std::wstring& text) {
  // The first call only measures. The length is passed explicitly, so no terminator is counted;
  // four katakana take 12 bytes. An empty text gives length 0 and an empty result.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                      length, nullptr, nullptr);
  return narrow;
}

std::wstring ClassNameOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  // One extra character for the terminator that GetWindowTextW writes. It returns the length
  // without it, so "Form1" uses a buffer of 6 and is cut back to 5.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

RECT RectInParent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // A RECT is laid out as two POINTs, so both corners are converted in one call, from screen
  // coordinates to the parent's.
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT ClientRectOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

std::vector<WCRANGE> FontRanges(HFONT font) {
  const std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDelete> dc(CreateCompatibleDC(nullptr));
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_NE(dc, nullptr);
  if (dc == nullptr) return {};
  const HGDIOBJ previous = SelectObject(dc.get(), font);
  // Called without a buffer it returns the bytes needed, or 0 on failure. GLYPHSET already has
  // room for one range, so the checks accept only sets with more than that.
  const DWORD size = GetFontUnicodeRanges(dc.get(), nullptr);
  EXPECT_GT(size, sizeof(GLYPHSET));
  std::vector<std::uint8_t> storage(size);
  auto* const set = reinterpret_cast<GLYPHSET*>(storage.data());
  std::vector<WCRANGE> ranges;
  if (size > sizeof(GLYPHSET) && GetFontUnicodeRanges(dc.get(), set) == size) {
    // The ranges run on past the one-element array GLYPHSET declares, and are copied because
    // `storage` ends with the function.
    ranges.assign(set->ranges, set->ranges + set->cRanges);
  }
  SelectObject(dc.get(), previous);
  return ranges;
}

int ListItemCount(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring ListItemText(HWND list, int item, int column) {
  wchar_t text[512] = {};
  LVITEMW request{};
  request.iSubItem = column;
  request.pszText = text;
  // The size counts the terminator, so a longer text is cut to 511 characters. The zeroed buffer
  // gives an empty text if nothing is written.
  request.cchTextMax = 512;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
               reinterpret_cast<LPARAM>(&request));
  return text;
}

std::vector<std::vector<std::wstring>> ListRows(HWND list) {
  std::vector<std::vector<std::wstring>> rows;
  const int count = ListItemCount(list);
  for (int item = 0; item < count; ++item) {
    std::vector<std::wstring>& row = rows.emplace_back();
    for (int column = 0; column < 5; ++column) row.push_back(ListItemText(list, item, column));
  }
  return rows;
}

int LabelNumber(const std::wstring& labelText) {
  const std::wstring prefix = L"プロセス数 : ";
  // A text that is the prefix alone is refused here, so std::stoi below never gets an empty
  // string. "Label1" fails the comparison and gives -1; a sign or trailing space fails the digit
  // check.
  if (labelText.size() <= prefix.size() || labelText.compare(0, prefix.size(), prefix) != 0) {
    return -1;
  }
  const std::wstring digits = labelText.substr(prefix.size());
  if (digits.find_first_not_of(L"0123456789") != std::wstring::npos) return -1;
  return std::stoi(digits);
}

ClientPixels::ClientPixels(HWND window) {
  const RECT client = ClientRectOf(window);
  width_ = client.right;
  height_ = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width_;
  // With the top row first, the pixel at (x, y) is at y * width_ + x, the index used throughout
  // the class.
  info.bmiHeader.biHeight = -height_;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const std::unique_ptr<std::remove_pointer_t<HDC>, WindowDcRelease> windowDc(
      GetDC(window), WindowDcRelease{window});
  const std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDelete> memoryDc(
      CreateCompatibleDC(windowDc.get()));
  void* bits = nullptr;
  const std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDelete> bitmap(
      CreateDIBSection(windowDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  EXPECT_NE(bitmap, nullptr);
  if (bitmap == nullptr) return;
  const HGDIOBJ previous = SelectObject(memoryDc.get(), bitmap.get());
  EXPECT_TRUE(BitBlt(memoryDc.get(), 0, 0, width_, height_, windowDc.get(), 0, 0, SRCCOPY));
  // GDI may batch its drawing; the copy must be finished before the program reads the bitmap's
  // memory directly.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  // A DIB holds blue in the low byte; a COLORREF holds red there.
  for (int index = 0; index < width_ * height_; ++index) {
    const std::uint32_t pixel = pixels[index];
    // The pixel 0x00FF8000 (red FF, green 80, blue 00) becomes the COLORREF 0x000080FF. At 32 bits
    // per pixel the rows have no padding, so one running index covers the image.
    pixels_.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
  }
  // `bitmap` is declared after `memoryDc` and so destroyed before it; it must be out of the DC by
  // then to be deleted.
  SelectObject(memoryDc.get(), previous);
}

bool ClientPixels::RowsAre(int top, int bottom, COLORREF color) const {
  // Rows below the client area are skipped, so a range without any row in it counts as matching.
  for (int y = top; y < bottom && y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (pixels_[static_cast<std::size_t>(y * width_ + x)] != color) return false;
    }
  }
  return true;
}

std::string ClientPixels::DifferenceFrom(const ClientPixels& other) const {
  if (width_ != other.width_ || height_ != other.height_) {
    return std::to_string(width_) + "x" + std::to_string(height_) + " against " +
           std::to_string(other.width_) + "x" + std::to_string(other.height_);
  }
  // The box starts inside out, so the first differing pixel sets all four edges. Differences at
  // (3,4) and (5,4) alone give "2 pixels differ within 3,4 3x1".
  int left = width_;
  int top = height_;
  int right = -1;
  int bottom = -1;
  int count = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const auto at = static_cast<std::size_t>(y * width_ + x);
      if (pixels_[at] == other.pixels_[at]) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ within " + std::to_string(left) + "," +
         std::to_string(top) + " " + std::to_string(right - left + 1) + "x" +
         std::to_string(bottom - top + 1);
}

SentMessageRecorder::SentMessageRecorder(Filter filter) {
  static Filter stored;
  // The filter is in place before the hook is installed, so the hook procedure has one from its
  // first call.
  stored = std::move(filter);
  activeFilter = &stored;
  // No module and this thread's id: the hook procedure lies in this program and sees only messages
  // sent to this thread's windows.
  hook_ = SetWindowsHookExW(WH_CALLWNDPROC, HookProc, nullptr, GetCurrentThreadId());
  EXPECT_NE(hook_, nullptr);
}

SentMessageRecorder::~SentMessageRecorder() {
  // The hook is removed before the pointer is cleared, so no further call comes in between.
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  activeFilter = nullptr;
}

LRESULT CALLBACK SentMessageRecorder::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && activeFilter != nullptr) {
    (*activeFilter)(*reinterpret_cast<const CWPSTRUCT*>(lParam));
  }
  // Passed on whatever the code, so other hooks in the chain still see the message.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

RetrievedMessageRecorder::RetrievedMessageRecorder(Filter filter) {
  static Filter stored;
  stored = std::move(filter);
  activeRetrievedFilter = &stored;
  // Sees messages as they leave the queue. The sent-message hook does not see those, since they
  // are dispatched and not sent.
  hook_ = SetWindowsHookExW(WH_GETMESSAGE, HookProc, nullptr, GetCurrentThreadId());
  EXPECT_NE(hook_, nullptr);
}

RetrievedMessageRecorder::~RetrievedMessageRecorder() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  activeRetrievedFilter = nullptr;
}

LRESULT CALLBACK RetrievedMessageRecorder::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Only messages taken off the queue, not those merely peeked at.
  if (code == HC_ACTION && wParam == PM_REMOVE && activeRetrievedFilter != nullptr) {
    (*activeRetrievedFilter)(*reinterpret_cast<const MSG*>(lParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The event is manual-reset and starts unsignalled. `release_` is declared before `thread_`, so it
// exists when the thread is given it.
ParkedThread::ParkedThread()
    : release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread_(CreateThread(nullptr, 0, WaitForRelease, release_, 0, nullptr)) {
  EXPECT_NE(release_, nullptr);
  EXPECT_NE(thread_, nullptr);
}

ParkedThread::~ParkedThread() {
  SetEvent(release_);
  // Waits for the thread to end before closing the event, since the thread may still be using that
  // handle.
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  CloseHandle(release_);
}

}  // namespace win32_testing
