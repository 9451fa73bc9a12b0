#include "vcl/qt/button_peer.h"

#include <QKeyEvent>
#include <memory>

#include "vcl/forms.h"
#include "vcl/qt/appearance.h"
#include "vcl/qt/qt_text.h"

namespace vcl::qt {
namespace {

// A focused button clicks on Enter as well as on Space, as the Windows
// dialog manager has it; a QPushButton does so only as a dialog's default
// button, which would also draw it as one.
class FormButton final : public QPushButton {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

ButtonPeer::ButtonPeer(TButton& button, QWidget* parent)
    : button_(button), widget_(std::make_unique<FormButton>(), parent) {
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
