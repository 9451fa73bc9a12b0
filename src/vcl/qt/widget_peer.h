// What every Qt peer has: the widget it shows its control with. The widget
// set uses it to parent children and to chain the tab order.
#pragma once

#include <QWidget>

#include "vcl/controls.h"

namespace vcl::qt {

class WidgetPeer {
 public:
  virtual ~WidgetPeer() = default;
  // Null once the widget is gone.
  virtual QWidget* Widget() const = 0;
};

// The widget of a control whose peer is a Qt peer, else null.
QWidget* WidgetOf(const TControl& control);

// Moves and sizes a child control's widget to the model's bounds (in its
// parent's client coordinates, which are the parent widget's).
void ApplyBounds(const TControl& control, QWidget* widget);

}  // namespace vcl::qt
