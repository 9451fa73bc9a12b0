#include "vcl/qt/widget_peer.h"

#include "vcl/forms.h"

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

void DispatchUserEvent(TControl& control, const std::function<void()>& handler) {
  TForm* form = control.ParentForm();
  TApplication* application = form != nullptr ? form->Application() : nullptr;
  if (application != nullptr) {
    application->Dispatch(handler);
  } else {
    // A form made outside an application has no error report to go to.
    handler();
  }
}

}  // namespace vcl::qt
