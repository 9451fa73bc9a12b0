/*
 * Reaches a control's widget by casting its peer across to WidgetPeer, and skips setting a
 * geometry the widget already has.
 */
#include "vcl/qt/widget_peer.h"

namespace vcl::qt {

QWidget* WidgetOf(const TControl& control) {
  const auto* peer = dynamic_cast<const WidgetPeer*>(control.Peer());
  return peer != nullptr ? peer->Widget() : nullptr;
}

void ApplyBounds(const TControl& control, QWidget* widget) {
  if (widget == nullptr) return;
  const QRect bounds(control.Left(), control.Top(), control.Width(), control.Height());
  if (widget->geometry() != bounds) widget->setGeometry(bounds);
}

}  // namespace vcl::qt
