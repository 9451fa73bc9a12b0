// The widget set of the benchmarks that show no window.
#include "common/headless_form.h"

namespace vcl {

TWidgetSet& PlatformWidgetSet() {
  static proclist::bench::NoViewWidgetSet widgetSet;
  return widgetSet;
}

}  // namespace vcl
