// The error report's message box: the error icon and one OK button, owned by
// the main form's window so that it is modal to it.
#include "vcl/win32/win32_api.h"

#include <utility>

#include "vcl/win32/wide_text.h"
#include "vcl/win32/win32_widget_set.h"

namespace vcl::win32 {

namespace {

constexpr UINT kErrorMessageFlags = MB_ICONERROR | MB_OK;

}  // namespace

void Win32WidgetSet::ShowErrorMessage(const String& title, const String& text) {
  if (errorMessageInterceptor_) {
    errorMessageInterceptor_({MainFormWindow(), ToWide(title), ToWide(text), kErrorMessageFlags});
    return;
  }
  // No copies: the report must get through even when memory has run out.
  MessageBoxW(MainFormWindow(), WideText(text), WideText(title), kErrorMessageFlags);
}

ErrorMessageInterceptor Win32WidgetSet::SetErrorMessageInterceptor(
    ErrorMessageInterceptor interceptor) {
  return std::exchange(errorMessageInterceptor_, std::move(interceptor));
}

}  // namespace vcl::win32
