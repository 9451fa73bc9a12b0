// What every Qt peer has: the widget it shows its control with. The widget
// set uses it to parent children and to chain the tab order.
#pragma once

#include <QWidget>
#include <functional>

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

// Runs the handler of a user's action through the application of the
// control's form, which reports an error it raises and carries on.
void DispatchUserEvent(TControl& control, const std::function<void()>& handler);

}  // namespace vcl::qt
