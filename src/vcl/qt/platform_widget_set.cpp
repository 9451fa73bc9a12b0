// The Linux program's widget set.
#include "vcl/qt/qt_widget_set.h"

namespace vcl {
namespace {

// Holds the widget set for the whole process and never destroys it. What
// it makes of Qt (the QApplication, the icon) ends with the application
// object, inside main. When Qt itself ends the process with exit() (its
// display connection broke), main's objects are left as they are, and so
// must this one be: Qt's own globals go first at that exit, and a
// QApplication or QIcon destroyed after them would crash the process.
union ProcessWidgetSet {
  ProcessWidgetSet() : widgetSet() {}
  // Empty on purpose: the member is never destroyed.
  ~ProcessWidgetSet() {}
  ProcessWidgetSet(const ProcessWidgetSet&) = delete;
  ProcessWidgetSet& operator=(const ProcessWidgetSet&) = delete;

  qt::QtWidgetSet widgetSet;
};

}  // namespace

TWidgetSet& PlatformWidgetSet() {
  static ProcessWidgetSet holder;
  return holder.widgetSet;
}

}  // namespace vcl
