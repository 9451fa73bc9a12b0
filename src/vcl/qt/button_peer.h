// The button's peer: a QPushButton whose click runs the model's OnClick
// through the application.
#pragma once

#include <QPushButton>

#include "vcl/qt/native_widget.h"
#include "vcl/qt/widget_peer.h"
#include "vcl/stdctrls.h"

namespace vcl::qt {

class ButtonPeer final : public TControlPeer, public WidgetPeer {
 public:
  ButtonPeer(TButton& button, QWidget* parent);
  void BoundsChanged() override;
  void CaptionChanged() override;
  QWidget* Widget() const override { return widget_.get(); }

 private:
  TButton& button_;
  NativeWidget<QPushButton> widget_;
};

}  // namespace vcl::qt
