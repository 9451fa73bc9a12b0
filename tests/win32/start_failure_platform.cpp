// The program's own main() with a window creation that fails put in: this
// file stands in for the process's widget set. PROCLIST_START_FAILURE names
// the window class whose creation Windows refuses (through a CBT hook, the
// system's own way to veto a window), and the error code the refusal
// leaves. The error report's message box is written to the standard output
// ("message box: TITLE | TEXT") instead of waiting for a user.
#include "vcl/win32/win32_api.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "utf.h"
#include "vcl/win32/wide_text.h"
#include "vcl/win32/win32_widget_set.h"
#include "wide_ascii.h"

namespace vcl {
namespace {

// What PROCLIST_START_FAILURE asks for, as "CLASS:ERROR" ("SysListView32:5"):
// set once at start, before the first window.
std::wstring refusedClass;
DWORD refusalError = 0;

LRESULT CALLBACK RefuseCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    wchar_t name[64] = {};
    GetClassNameW(reinterpret_cast<HWND>(wParam), name, static_cast<int>(std::size(name)));
    if (CompareStringOrdinal(name, -1, refusedClass.c_str(), -1, TRUE) == CSTR_EQUAL) {
      SetLastError(refusalError);
      return 1;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void InstallRefusal() {
  const char* failure = std::getenv("PROCLIST_START_FAILURE");
  if (failure == nullptr) return;
  const std::string text(failure);
  const std::size_t colon = text.find(':');
  refusedClass = proclist::AsciiToWide(text.substr(0, colon));
  if (colon != std::string::npos)
    refusalError = std::strtoul(text.c_str() + colon + 1, nullptr, 10);
  SetWindowsHookExW(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
}

win32::Win32WidgetSet& StartUpWidgetSet() {
  static win32::Win32WidgetSet widgetSet;
  InstallRefusal();
  widgetSet.SetErrorMessageInterceptor([](const win32::ErrorMessageRequest& request) {
    const bool errorBox = request.flags == (MB_ICONERROR | MB_OK);
    std::printf("message box%s: %s | %s\n", errorBox ? "" : " (not an error box)",
                proclist::Utf16ToUtf8(win32::FromWide(request.title)).c_str(),
                proclist::Utf16ToUtf8(win32::FromWide(request.text)).c_str());
    std::fflush(stdout);
  });
  return widgetSet;
}

}  // namespace

TWidgetSet& PlatformWidgetSet() {
  static win32::Win32WidgetSet& widgetSet = StartUpWidgetSet();
  return widgetSet;
}

}  // namespace vcl
