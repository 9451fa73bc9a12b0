// The Linux program's widget set.
#include "vcl/qt/qt_widget_set.h"

namespace vcl {

TWidgetSet& PlatformWidgetSet() {
  static qt::QtWidgetSet widgetSet;
  return widgetSet;
}

}  // namespace vcl
