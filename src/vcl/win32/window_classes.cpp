#include "vcl/win32/window_classes.h"

#include "vcl/win32/win32_api.h"

#include <map>

#include "vcl/sysutils.h"
#include "vcl/win32/native_window.h"
#include "vcl/win32/system_error_text.h"
#include "vcl/win32/wide_text.h"
#include "wide_ascii.h"

namespace vcl::win32 {
namespace {

// The application icon of the executable, in the sizes Windows asks for;
// shared icons, which Windows frees with the module.
HICON MainIcon(int sizeMetricX, int sizeMetricY) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                       GetSystemMetrics(sizeMetricX), GetSystemMetrics(sizeMetricY),
                                       LR_SHARED));
}

void Register(const std::wstring& name, UINT style, bool withIcon) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = NativeWindow::OwnClassProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // No class brush: each window erases in its control's colour.
  windowClass.hbrBackground = nullptr;
  windowClass.lpszClassName = name.c_str();
  if (withIcon) {
    windowClass.hIcon = MainIcon(SM_CXICON, SM_CYICON);
    windowClass.hIconSm = MainIcon(SM_CXSMICON, SM_CYSMICON);
  }
  if (RegisterClassExW(&windowClass) == 0) {
    const DWORD error = GetLastError();
    if (error != ERROR_CLASS_ALREADY_EXISTS) {
      throw Exception(u"Cannot register the window class " + FromWide(name) + u": " +
                      SystemErrorText(error));
    }
  }
}

}  // namespace

const std::wstring& FormWindowClass(std::string_view formClassName) {
  static std::map<std::string, std::wstring, std::less<>> registered;
  if (auto found = registered.find(formClassName); found != registered.end()) return found->second;
  std::wstring name = proclist::AsciiToWide(formClassName);
  Register(name, CS_DBLCLKS, true);
  return registered.emplace(std::string(formClassName), std::move(name)).first->second;
}

const std::wstring& PanelWindowClass() {
  static const std::wstring name = [] {
    std::wstring panel = L"TPanel";
    // Redrawn whole on every resize: its bevel and centred caption move.
    Register(panel, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, false);
    return panel;
  }();
  return name;
}

}  // namespace vcl::win32
