#include "vcl/qt/button_peer.h"

#include <memory>

#include "vcl/forms.h"
#include "vcl/qt/appearance.h"
#include "vcl/qt/qt_text.h"

namespace vcl::qt {

ButtonPeer::ButtonPeer(TButton& button, QWidget* parent)
    : button_(button), widget_(std::make_unique<QPushButton>(), parent) {
  widget_->setFont(ToQFont(button.Font()));
  widget_->setText(ToQString(button.Caption()));
  widget_->setAutoDefault(false);
  widget_->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(widget_.get(), &QPushButton::clicked, widget_.get(),
                   [this] { DispatchUserEvent(button_, [this] { button_.Click(); }); });
}

void ButtonPeer::BoundsChanged() {
  ApplyBounds(button_, widget_.get());
}

void ButtonPeer::CaptionChanged() {
  if (widget_) widget_->setText(ToQString(button_.Caption()));
}

}  // namespace vcl::qt
