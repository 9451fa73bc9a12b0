// The Windows program's widget set.
#include "vcl/win32/win32_widget_set.h"

namespace vcl::win32 {

Win32WidgetSet& WidgetSet() {
  static Win32WidgetSet widgetSet;
  return widgetSet;
}

}  // namespace vcl::win32

namespace vcl {

TWidgetSet& PlatformWidgetSet() {
  return win32::WidgetSet();
}

}  // namespace vcl
